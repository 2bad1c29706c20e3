// The synthesizer's commands: creation and destruction of a state, its
// settings, the parameter table and the choice of the type's functions.
#include <algorithm>
#include <cstring>

#include "syntstate.h"
#include "tts.h"

namespace {
template <typename T>
T *allocate(size_t count = 1) {
  return static_cast<T *>(core_calloc(count, sizeof(T)));
}

void free_state(synt_state *s) {
  if (!s) return;
  if (synt_tables *t = s->tables) {
    if (synt_voice *v = t->voice) {
      core_free(v->coef);
      core_free(v->gen);
      core_free(v);
    }
    core_free(t->params);
    core_free(t->gain);
    core_free(t->resonance);
    core_free(t->bandwidth1);
    core_free(t->radius);
    core_free(t->bandwidth2);
    core_free(t);
  }
  core_free(s);
}

void load_param_table(synt_state *s) {
  std::memcpy(s->tables->params, s->table_choice ? synt_table_b : synt_table_a, sizeof(synt_param) * SYNT_PARAMS);
}

// Frame update and generator of the type for the current rate, and the
// tilt coefficient of the type's output filter.
void choose_functions(synt_state *s) {
  if (s->type == SYNT_TYPE_FORMANT) {
    s->update = synt_update0;
    if (synt_wide_available())
      s->generator = s->sample_rate == 16000 ? synt_generate0_16k_wide : synt_generate0_wide;
    else
      s->generator = s->sample_rate == 16000 ? synt_generate0_16k : synt_generate0;
    synt_coef0_of(s)->tilt = synt_tilt_coefficient(SYNT_TILT_OMEGA0, s->sample_rate);
  } else {
    s->update = synt_update1;
    s->generator = synt_generate1;
    synt_coef1_of(s)->tilt = synt_tilt_coefficient(SYNT_TILT_OMEGA1, s->sample_rate);
  }
}

// The type's coefficient record and generator state, with their initial
// noise taps, pitch counter and noise register; false when one fails.
template <typename Coef, typename Gen>
bool allocate_voice(synt_voice *v) {
  auto *coef = allocate<Coef>();
  auto *gen = allocate<Gen>();
  v->coef = coef;
  v->gen = gen;
  if (!coef || !gen) return false;
  coef->noise_mask = 0x1D87;
  gen->pitch_counter = 512;
  gen->noise = 0xFFF8;
  return true;
}

// Allocates every record of a state of type 0 or 1; false when one fails.
bool allocate_records(synt_state *s) {
  synt_tables *t = s->tables = allocate<synt_tables>();
  if (!t) return false;
  t->voice = allocate<synt_voice>();
  t->params = allocate<synt_param>(SYNT_PARAMS);
  t->gain = allocate<int16_t>(SYNT_GAINS);
  t->resonance = allocate<int16_t>(SYNT_FREQS);
  t->bandwidth1 = allocate<int16_t>(SYNT_BANDWIDTHS);
  t->radius = allocate<int16_t>(SYNT_FREQS);
  t->bandwidth2 = allocate<int16_t>(SYNT_BANDWIDTHS);
  if (!t->voice || !t->params || !t->gain || !t->resonance || !t->bandwidth1 || !t->radius || !t->bandwidth2)
    return false;
  return s->type == SYNT_TYPE_FORMANT ? allocate_voice<synt_coef0, synt_gen0>(t->voice)
                                      : allocate_voice<synt_coef1, synt_gen1>(t->voice);
}

int32_t set_param_names(synt_state *s, const int16_t *list) {
  if (!list) return SYNT_ERR_ARGUMENT;
  s->names = list;
  // The count word gives the list's length when negative; a name can only
  // locate one of the frame's 32 words, so no more entries are read.
  int32_t n = list[0] < 0 ? -int32_t{list[0]} : SYNT_NAME_SCAN;
  n = std::min<int32_t>(n, SYNT_FRAME_WORDS);
  for (int32_t e = 0; e < SYNT_PARAMS; ++e) {
    synt_param &p = s->tables->params[e];
    const auto key = static_cast<uint16_t>((static_cast<uint8_t>(p.name[0]) << 8) | static_cast<uint8_t>(p.name[1]));
    p.position = -1;
    for (int32_t i = 2; i < n; ++i) {
      if (static_cast<uint16_t>(list[i]) == key) {
        p.position = static_cast<int16_t>(i);
        break;
      }
    }
  }
  return SYNT_OK;
}

int32_t set_sample_rate(synt_state *s, intptr_t value) {
  if (value <= 0 || value > SYNT_MAX_SAMPLE_RATE) return SYNT_ERR_ARGUMENT;
  const auto rate = static_cast<int32_t>(value);
  const bool halve = s->type == SYNT_TYPE_REDUCED && rate >= 16000;
  s->halving = halve ? 1 : 0;
  s->sample_rate = halve ? rate / 2 : rate;
  synt_build_rate_tables(s->tables, s->sample_rate);
  choose_functions(s);
  return SYNT_OK;
}
}  // namespace

int32_t synt_create(synt_state **out, int16_t type) {
  if (!out) return SYNT_ERR_ARGUMENT;
  // Only types 0 and 1 have a signal path; any other type is refused.
  if (type != SYNT_TYPE_FORMANT && type != SYNT_TYPE_REDUCED) {
    *out = nullptr;
    return SYNT_ERR_TYPE;
  }
  synt_state *s = allocate<synt_state>();
  if (!s) return SYNT_ERR_MEMORY;
  s->type = type;
  s->frame_rate = 100;
  s->sample_rate = 11025;
  s->format = 1;
  if (!allocate_records(s)) {
    free_state(s);
    return SYNT_ERR_MEMORY;
  }
  load_param_table(s);
  synt_build_gain_table(s->tables->gain);
  synt_build_rate_tables(s->tables, s->sample_rate);
  choose_functions(s);
  *out = s;
  return SYNT_OK;
}

int32_t synt_ctrl(void *handle, int32_t command, intptr_t value) {
  const auto cmd = static_cast<int16_t>(command);
  if (cmd < SYNT_CREATE || cmd > SYNT_DESTROY || cmd == 12) return SYNT_ERR_COMMAND;
  if (!handle) return SYNT_ERR_ARGUMENT;
  if (cmd >= SYNT_CREATE && cmd <= SYNT_CREATE + 8)
    return synt_create(static_cast<synt_state **>(handle), static_cast<int16_t>(cmd - SYNT_CREATE));
  auto *s = static_cast<synt_state *>(handle);
  switch (cmd) {
    case SYNT_FRAME_CB:
      s->frame_cb = reinterpret_cast<synt_frame_cb>(value);
      return value ? SYNT_OK : SYNT_ERR_NO_FRAME_CB;
    case SYNT_USER_DATA:
      s->user = reinterpret_cast<void *>(value);
      return value ? SYNT_OK : SYNT_ERR_NO_USER_DATA;
    case SYNT_PARAM_NAMES:
      return set_param_names(s, reinterpret_cast<const int16_t *>(value));
    case SYNT_PARAM_TABLE:
      s->table_choice = static_cast<int32_t>(value);
      load_param_table(s);
      choose_functions(s);
      return SYNT_OK;
    case SYNT_FRAME_RATE:
      s->frame_rate = static_cast<int16_t>(std::clamp<intptr_t>(value, SYNT_MIN_FRAME_RATE, SYNT_MAX_FRAME_RATE));
      return SYNT_OK;
    case SYNT_FLUSH_FRAME:
      s->samples_left = 0;
      return SYNT_OK;
    case SYNT_FORMAT:
      // The generators write 16-bit samples only; a format that asks for
      // one byte per sample would let them overrun the caller's buffer.
      if ((value & 0xF) == 0) return SYNT_ERR_ARGUMENT;
      s->format = static_cast<int32_t>(value);
      return SYNT_OK;
    case SYNT_SAMPLE_RATE:
      return set_sample_rate(s, value);
    case SYNT_SAMPLES_DONE: {
      auto *out = reinterpret_cast<int16_t *>(value);
      if (!out) return SYNT_ERR_ARGUMENT;
      *out = s->samples_done;
      return SYNT_OK;
    }
    case SYNT_DESTROY:
      free_state(s);
      return SYNT_OK;
    default:
      return SYNT_ERR_COMMAND;
  }
}
