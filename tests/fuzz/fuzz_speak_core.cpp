// Text straight through the synthesis core with the American English voice
// (CoreSpeaker, as prl-speak speaks). Input: the text, or 0xFF, a flags
// byte (bit 0 transcription only), a two-byte reading mode (high byte
// first), then the text. The text may hold index marks (byte 1) and
// phonetic escapes (byte 2).
//
// Invariants beyond the sanitizers: speech and transcription are bounded by
// the text's length, markers are reported in order within the samples made,
// and every index mark reported is text of the input.
#include <string>
#include <vector>

#include "corespeak.h"
#include "fuzz_util.h"
#include "tts.h"

namespace {

constexpr int32_t kRate = 16000;
// The most speech one text byte may give at the normal speed: 3 s.
constexpr int64_t kSamplesPerByte = 3 * kRate;

std::vector<uint8_t> *g_file = nullptr;
std::vector<std::string> *g_marks = nullptr;

void OnIndexMark(void *, const char *mark) { g_marks->push_back(mark ? mark : "(null)"); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  CoreSpeaker probe;
  std::string error;
  FUZZ_CHECK(probe.OpenFile(PRL_FUZZ_ENUS_LANG, kRate, &error), "%s", error.c_str());
  const std::string bytes = fuzz::ReadFile(PRL_FUZZ_ENUS_LANG);
  g_file = new std::vector<uint8_t>(bytes.begin(), bytes.end());
  g_marks = new std::vector<std::string>;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  bool transcribe = false;
  int32_t mode = -1;
  if (size >= 4 && data[0] == 0xFF) {
    transcribe = (data[1] & 1) != 0;
    mode = data[2] << 8 | data[3];
    data += 4;
    size -= 4;
  }
  const std::string_view text = fuzz::AsText(data, size);

  CoreSpeaker speaker;
  std::string error;
  FUZZ_CHECK(speaker.Open(*g_file, kRate, &error), "%s", error.c_str());
  g_marks->clear();
  tts_ctrl(speaker.TextContext(), CMD_INDEX_CB, reinterpret_cast<intptr_t>(&OnIndexMark));
  if (mode >= 0) tts_ctrl(speaker.TextContext(), CMD_MODE, mode);
  if (transcribe) {
    const std::string phonemes = speaker.Transcribe(text);
    FUZZ_CHECK(phonemes.size() <= 64 * (size + 4), "a transcription of %zu bytes for %zu text bytes", phonemes.size(),
               size);
  } else {
    std::vector<int16_t> samples;
    speaker.Speak(text, &samples, 1000);
    const int64_t bound = static_cast<int64_t>(size + 4) * kSamplesPerByte;
    FUZZ_CHECK(static_cast<int64_t>(samples.size()) <= bound, "%zu samples for %zu text bytes", samples.size(), size);
    int64_t last = 0;
    for (const CoreSpeaker::Marker &m : speaker.Markers()) {
      FUZZ_CHECK(m.sample >= last && m.sample <= static_cast<int64_t>(samples.size()), "a marker at sample %lld",
                 static_cast<long long>(m.sample));
      last = m.sample;
    }
  }
  for (const std::string &mark : *g_marks) {
    FUZZ_CHECK(text.find(mark) != std::string_view::npos, "index mark \"%s\" is not in the text", mark.c_str());
  }
  return 0;
}
