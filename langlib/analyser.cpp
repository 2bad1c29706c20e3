// The chart parser behind norm_analyse. All working state of a call lives
// in one thread-local record that each call resets.
#include "analyser.h"

#include <cstring>

namespace nordlex {

namespace {

struct ChartEdge {  // a complete edge
  uint8_t category, start, end;
  uint8_t morph;  // morph record, or kRuleBuilt
  uint8_t boundary;
  uint8_t child_count;
  int16_t children[5];
  uint16_t a, b;  // features offered to the right, accepted from the left
};

struct ActiveEdge {
  uint8_t boundary;  // of the last part consumed; 1 while there is none
  uint8_t category, start, end;
  uint16_t next;  // grammar record expected next
  uint8_t child_count;
  int16_t children[5];
  uint16_t features;
};

struct MorphRecord {
  uint8_t length, left_verbatim, verbatim, mark_after, mark_before, section;
  const uint8_t *entry;
};

constexpr uint8_t kRuleBuilt = 255;
constexpr int kMaxChildren = 5;

struct State {
  const MorphTables *t;
  char work[kWorkMax + 1];
  uint8_t length;
  uint8_t candidate[kWorkMax + 1];
  ChartEdge complete[kMaxComplete];
  uint16_t complete_count;
  ActiveEdge active[kMaxActive];
  uint16_t active_count;
  MorphRecord morphs[kMaxMorphs];
  uint8_t morph_count;
  bool found, full, overflow, carry;
  uint32_t out_pos;
  char out[kOutputSize];
  AnalysisInfo *info;
};

thread_local State g_state;

bool char_in_set(int c, const char *set, bool zero_member) {
  if (c == 0) return zero_member;
  return std::strchr(set, c) != nullptr;
}

bool is_consonant(int c) { return char_in_set(c, kConsonants, false); }

int count_vowels(const State &s, int from) {
  int v = 0;
  for (int i = from; i < s.length; ++i) v += char_in_set(static_cast<unsigned char>(s.work[i]), kVowels, false);
  return v;
}

const char *category_name(const State &s, uint8_t c) { return c < s.t->category_count ? s.t->categories[c] : ""; }

bool is_lexical(const State &s, uint8_t c) {
  const char *n = category_name(s, c);
  return n[0] >= 'a' && n[0] <= 'z';
}

bool suffix_class_ok(const State &s, uint8_t boundary, uint8_t category) {
  const char first = category_name(s, category)[0];
  const bool sbe = first == 's' || first == 'b' || first == 'e';
  if (boundary == 2) return sbe;
  if (boundary == 4) return !sbe;
  return true;
}

bool section_name_cmp(const char *category, const LexSection &section) {
  const size_t n = std::strlen(category);
  return n > 0 && std::strncmp(category, section.name, n) == 0;
}

int lex_compare(const uint8_t *entry, const uint8_t *candidate, int n) {
  for (int i = 0; i < n; ++i) {
    if (entry[i] == candidate[i]) continue;
    const int d = static_cast<int8_t>(candidate[i] | 0xE0) - static_cast<int8_t>(entry[i] | 0xE0);
    if (d != 0) return d;
  }
  return 0;
}

// Index of the candidate among the n-byte entries in [first, end), or -1.
int lex_search(const uint8_t *first, const uint8_t *end, const uint8_t *candidate, int n) {
  if (n == 0) return 0;
  const int count = static_cast<int>((end - first) / n);
  if (count <= 0) return -1;
  int low = -1, high = count;
  for (;;) {
    const int middle = (low + high) / 2;
    const int d = lex_compare(first + middle * n, candidate, n);
    if (d == 0) return middle;
    if (d > 0) {
      if (high - middle <= 1) return -1;
      low = middle;
    } else {
      if (middle - low <= 1) return -1;
      high = middle;
    }
  }
}

// Writes one byte right to left; false once the buffer is used up.
bool put(State &s, char c) {
  if (s.out_pos == 0) {
    s.overflow = true;
    return false;
  }
  s.out[--s.out_pos] = c;
  return true;
}

void put_text(State &s, const char *text) {
  if (text == nullptr) return;
  for (size_t i = std::strlen(text); i > 0; --i)
    if (!put(s, text[i - 1])) return;
}

void emit_edge(State &s, int index) {
  const ChartEdge &e = s.complete[index];
  if (e.morph == kRuleBuilt) {
    for (int i = e.child_count; i > 0; --i) emit_edge(s, e.children[i - 1]);
    return;
  }
  const MorphRecord &m = s.morphs[e.morph];
  if (s.info && s.info->morph_count < kMaxMorphs) s.info->morphs[s.info->morph_count++] = {e.start, e.end, m.section};
  if (m.mark_after) put(s, static_cast<char>(m.mark_after));
  const bool own_letters = s.carry && m.verbatim == 1;
  const uint8_t *letters = own_letters ? reinterpret_cast<const uint8_t *>(s.work) + e.start : m.entry;
  const int count = own_letters ? e.end - e.start : m.length;
  s.carry = m.left_verbatim != 0;
  for (int i = count; i > 0; --i) put_text(s, s.t->output_map[letters[i - 1]]);
  if (m.mark_before) put(s, static_cast<char>(m.mark_before));
}

int parse_predict(State &s, uint8_t category, int position);
int parse_complete(State &s, int edge, int kind);

bool is_right_side(const State &s, unsigned record) {
  return record < s.t->grammar_count && s.t->grammar[record].head == 0;
}

int predict_next_of_last_active(State &s) {
  const ActiveEdge &last = s.active[s.active_count - 1];
  return parse_predict(s, s.t->grammar[last.next].category, last.end);
}

int parse_combine(State &s, int ai, int ei) {
  const ActiveEdge a = s.active[ai];
  const ChartEdge e = s.complete[ei];
  if (!is_right_side(s, a.next)) return 1;
  const GrammarRule &sym = s.t->grammar[a.next];
  if (e.category != sym.category) return 1;
  if (a.boundary != 1 && is_lexical(s, e.category) && e.start < e.end && !suffix_class_ok(s, a.boundary, e.category))
    return 1;
  if ((sym.flags & kFeatureTest) && (a.features & sym.test_mask & e.b) == 0) return 1;
  if (a.child_count >= kMaxChildren) return 1;
  const bool grown = a.start < a.end;
  uint16_t g;
  switch (sym.mode) {
    case kModeAnd:
      g = e.a & a.features;
      break;
    case kModeOr:
      g = grown ? (e.a | a.features) : e.a;
      break;
    case kModeKeep:
      g = grown ? a.features : e.a;
      break;
    default:
      g = e.a;
      break;
  }
  g &= sym.result_mask;

  if (is_right_side(s, a.next + 1u)) {
    ActiveEdge &n = s.active[s.active_count];
    n = a;
    n.boundary = e.boundary;
    n.end = e.end;
    n.next = static_cast<uint16_t>(a.next + 1);
    n.children[n.child_count++] = static_cast<int16_t>(ei);
    n.features = g;
    const int index = s.active_count++;
    if (s.active_count == kMaxActive) {
      s.full = true;
      return 0;
    }
    if (parse_complete(s, index, 1) == 0) return 0;
    return predict_next_of_last_active(s) ? 1 : 0;
  }

  ChartEdge &c = s.complete[s.complete_count];
  c.category = a.category;
  c.start = a.start;
  c.end = e.end;
  c.morph = kRuleBuilt;
  c.boundary = e.boundary;
  c.child_count = a.child_count;
  std::memcpy(c.children, a.children, sizeof c.children);
  c.children[c.child_count++] = static_cast<int16_t>(ei);
  c.a = g;
  const ChartEdge &first = s.complete[c.children[0]];
  c.b = is_lexical(s, first.category) ? first.b : g;
  const int index = s.complete_count++;
  if (s.complete_count == kMaxComplete) {
    s.full = true;
    return 0;
  }
  if (c.category == kCatWord && c.start == 0 && c.end == s.length) {
    s.found = true;
    s.out_pos = kOutputSize - 1;
    s.out[s.out_pos] = 0;
    if (s.info) s.info->morph_count = 0;
    emit_edge(s, index);
  }
  return parse_complete(s, index, 2) != 0;
}

int parse_complete(State &s, int edge, int kind) {
  if (s.found) return 1;
  if (kind == 2) {
    const int start = s.complete[edge].start;
    for (int i = 0; i < s.active_count; ++i) {
      if (s.active[i].end != start) continue;
      if (parse_combine(s, i, edge) == 0) return 0;
      if (s.found) return 1;
    }
  } else {
    const int end = s.active[edge].end;
    for (int i = 0; i < s.complete_count; ++i) {
      if (s.complete[i].start != end) continue;
      if (parse_combine(s, edge, i) == 0) return 0;
      if (s.found) return 1;
    }
  }
  return 1;
}

// Applies a section's context condition to the candidate of the span
// [p, p + span): false when it fails; otherwise the boundary class, and the
// candidate's length as the condition leaves it.
bool apply_condition(State &s, uint16_t condition, int p, int span, int &n, uint8_t &boundary) {
  const unsigned char *w = reinterpret_cast<const unsigned char *>(s.work);
  const int end = p + span;
  const int last = span >= 1 ? w[end - 1] : 0;
  const int before_last = span >= 2 ? w[end - 2] : 0;
  const int next = w[end];
  const int previous = p > 0 ? w[p - 1] : 0;  // none at the start of the word
  uint8_t *c = s.candidate;
  switch (condition) {
    case 2:
      if (n < 2 || !char_in_set(last, kDoubling, false)) return false;
      if (before_last == last) {
        if (next != 'e' && next != 'i') return false;
        if (next == 'i') {
          const int after = w[end + 1];
          if (after != 'g' && after != 'n') return false;
          if (after == 'n' && w[end + 2] != 'g') return false;
        }
        boundary = 2;
        --n;
      } else {
        boundary = char_in_set(next, kAfterPlainEnd, true) ? 1 : 4;
      }
      return true;
    case 4:
      if (n < 3 || !char_in_set(last, kLiquids, false)) return false;
      if (before_last != 'e') {
        if (next != 'e' && next != 'i') return false;
        boundary = 2;
        return true;
      }
      if (n < 4) return false;
      boundary = char_in_set(next, kAfterEForm, true) ? 1 : 4;
      if (c[n - 4] == c[n - 3]) {
        c[n - 3] = c[n - 1];
        n -= 2;
      } else {
        c[n - 2] = c[n - 1];
        n -= 1;
      }
      return true;
    case 8:
      return n >= 2 && next == last;
    case 32:
      return !is_consonant(next);
    case 64:
      return is_consonant(next);
    case 128:
      return !(is_consonant(previous) && previous == w[p]);
    case 256:
      return !is_consonant(previous);
    case 512:
      return is_consonant(previous);
    case 1024:
      return char_in_set(previous, kSibilants, false);
    default:
      return true;
  }
}

int lex_lookup(State &s, uint8_t category, int position) {
  const MorphTables &t = *s.t;
  const char *name = category_name(s, category);
  int first = 0;
  while (first < t.section_count && !section_name_cmp(name, t.sections[first])) ++first;
  int last = first;
  while (last < t.section_count && section_name_cmp(name, t.sections[last])) ++last;
  const int rest = s.length - position;
  for (int span = rest; span >= 0; --span) {
    for (int si = first; si < last; ++si) {
      const LexSection &sec = t.sections[si];
      if (sec.word_final && span != rest) continue;
      int n = 0;
      for (int i = 0; i < span; ++i) {
        const char ch = s.work[position + i];
        if (ch == 'a' && i + 1 < span && s.work[position + i + 1] == 'a') {
          s.candidate[n++] = '}';
          ++i;
        } else {
          s.candidate[n++] = static_cast<uint8_t>(ch);
        }
      }
      uint8_t boundary = 1;
      if (!apply_condition(s, sec.condition, position, span, n, boundary)) continue;
      if (n < sec.min_length || n >= sec.length_limit || n + 1 >= 20) continue;
      const uint32_t from = sec.offsets[n], to = sec.offsets[n + 1];
      if (to < from || to > t.blob_size) continue;
      if (n > 0 && from == to) continue;
      const int r = lex_search(t.blob + from, t.blob + to, s.candidate, n);
      if (r < 0) continue;
      uint16_t a = sec.feature_a, b = sec.feature_b;
      if (sec.per_word && a == 0) {
        const uint32_t slot = static_cast<uint32_t>(sec.bases[n]) + static_cast<uint32_t>(r);
        if (slot >= t.per_word_count) continue;  // tables that do not fit: no such entry
        a = t.per_word[slot];
      }
      if (sec.per_word && b == 0) b = a;
      MorphRecord &m = s.morphs[s.morph_count];
      m = {static_cast<uint8_t>(n),
           sec.left_verbatim,
           sec.verbatim,
           sec.mark_after,
           sec.mark_before,
           static_cast<uint8_t>(si),
           t.blob + from + static_cast<uint32_t>(r * n)};
      const int morph = s.morph_count++;
      if (s.morph_count == kMaxMorphs) {
        s.full = true;
        return 0;
      }
      ChartEdge &e = s.complete[s.complete_count];
      e = {category,
           static_cast<uint8_t>(position),
           static_cast<uint8_t>(position + span),
           static_cast<uint8_t>(morph),
           boundary,
           0,
           {-1, -1, -1, -1, -1},
           a,
           b};
      const int index = s.complete_count++;
      if (s.complete_count == kMaxComplete) {
        s.full = true;
        return 0;
      }
      if (parse_complete(s, index, 2) == 0) return 0;
      if (s.found) return 1;
    }
  }
  return 1;
}

int parse_predict(State &s, uint8_t category, int position) {
  if (s.found) return 0;
  if (is_lexical(s, category)) {
    for (int i = 0; i < s.complete_count; ++i)
      if (s.complete[i].category == category && s.complete[i].start == position) return 1;
    return lex_lookup(s, category, position);
  }
  for (int i = 0; i < s.active_count; ++i)
    if (s.active[i].category == category && s.active[i].start == position) return 1;
  const int vowels = count_vowels(s, position);
  const MorphTables &t = *s.t;
  for (int r = 0; r < t.rule_count; ++r) {
    const RuleIndexEntry &rule = t.rules[r];
    if (rule.head >= t.grammar_count || t.grammar[rule.head].category != category) continue;
    if (rule.min_vowels > vowels || !is_right_side(s, rule.head + 1u)) continue;
    ActiveEdge &n = s.active[s.active_count];
    n = {1,
         category,
         static_cast<uint8_t>(position),
         static_cast<uint8_t>(position),
         static_cast<uint16_t>(rule.head + 1),
         0,
         {-1, -1, -1, -1, -1},
         0xFFFF};
    const int index = s.active_count++;
    if (s.active_count == kMaxActive) {
      s.full = true;
      return 0;
    }
    if (parse_complete(s, index, 1) == 0) return 0;
    if (predict_next_of_last_active(s) == 0) return 0;
  }
  return 1;
}

// The work form; false when it would be over kWorkMax characters.
bool norm_map_word(State &s, const char *word) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(word);
  while (*p == ' ' || *p == '\t') ++p;
  int n = 0;
  for (; *p; ++p) {
    unsigned char c = *p;
    if (c == '-') {
      c = 127;
    } else if (c == '4' || c == '5' || c == '7' || c == '8' || c == '9') {
      c = '~';
    } else if (c == 0x84 || c == 0x8E || c == 0x91 || c == 0x92) {
      c = '{';
    } else if (c == 0x86 || c == 0x8F) {
      c = '}';
    } else if (c == 0x94 || c == 0x99 || c == 0x9B || c == 0x9D) {
      c = '|';
    } else if (c >= 'A' && c <= ']') {
      c = static_cast<unsigned char>(c + 0x20);
    } else if (c < 0x5E || c > 0x7F) {
      continue;
    }
    if (n == kWorkMax) return false;
    s.work[n++] = static_cast<char>(c);
  }
  s.work[n] = 0;
  s.length = static_cast<uint8_t>(n);
  return true;
}

void norm_upcase(State &s) {
  for (int i = 0; i < s.length; ++i)
    if (s.work[i] >= 'a' && s.work[i] <= '}') s.work[i] = static_cast<char>(s.work[i] - 32);
}

}  // namespace

const char *norm_analyse(const MorphTables &tables, const char *word, AnalysisInfo *info) {
  State *state = &g_state;
  // Hide where the state lives, so that the parser's functions take it as
  // the plain pointer they are given and not as a thread-local address
  // looked up again at every use.
  asm("" : "+r"(state));
  State &s = *state;
  s.t = &tables;
  s.info = info;
  if (info) *info = AnalysisInfo{};
  if (word == nullptr) return word;
  if (!norm_map_word(s, word)) {
    if (info) info->too_long = true;
    return word;
  }
  if (info) info->work_length = s.length;
  if (s.length == 0) return word;
  s.active_count = s.complete_count = 0;
  s.morph_count = 0;
  s.found = s.full = s.overflow = s.carry = false;
  s.out_pos = 0;
  parse_predict(s, kCatWord, 0);
  if (info) {
    info->table_full = s.full;
    info->active_edges = s.active_count;
    info->complete_edges = s.complete_count;
    info->morph_records = s.morph_count;
  }
  if (s.found && !s.overflow) {
    if (info) {
      info->found = true;
      for (int i = 0, j = info->morph_count - 1; i < j; ++i, --j) {
        const AnalysisMorph m = info->morphs[i];
        info->morphs[i] = info->morphs[j];
        info->morphs[j] = m;
      }
    }
    return s.out + s.out_pos;
  }
  if (info) info->morph_count = 0;
  norm_upcase(s);
  return s.work;
}

}  // namespace nordlex
