#include "morphgen.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "section_headers.h"

namespace nordlex::gen {

namespace {

struct Entry {
  std::vector<uint8_t> bytes;  // entry bytes
  uint16_t feature = 0;
  std::string where;  // file:line
};

std::string where(const Source &s, int line) { return s.name + ":" + std::to_string(line); }

// Letter codes of UTF-8 letters; false for anything outside them.
bool parse_letters(const std::string &text, std::vector<uint8_t> &codes, std::string &bad) {
  codes.clear();
  if (text == ".") return true;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') {
      codes.push_back(static_cast<uint8_t>(c & 31));
      ++i;
    } else if (c == '~') {
      codes.push_back(30);
      ++i;
    } else if (c == '-') {
      codes.push_back(31);
      ++i;
    } else if (c == 0xC3 && i + 1 < text.size()) {
      const unsigned char d = static_cast<unsigned char>(text[i + 1]);
      if (d == 0xA6) {
        codes.push_back(27);  // æ
      } else if (d == 0xB8) {
        codes.push_back(28);  // ø
      } else if (d == 0xA5) {
        codes.push_back(29);  // å
      } else {
        bad = text.substr(i, 2);
        return false;
      }
      i += 2;
    } else {
      size_t len = 1;
      if (c >= 0xC0) len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      bad = text.substr(i, len);
      return false;
    }
  }
  return true;
}

bool in_set(uint8_t code, const char *set) {
  for (const char *p = set; *p; ++p)
    if ((*p & 31) == code) return true;
  return false;
}

// Why no candidate can ever equal these letter codes under the section's
// context condition; empty when one can.
std::string never_matches(const LexSection &sec, const std::vector<uint8_t> &codes) {
  for (size_t i = 0; i + 1 < codes.size(); ++i)
    if (codes[i] == 1 && codes[i + 1] == 1) return "\"aa\" is read as one letter (å), so this entry never matches";
  const size_t n = codes.size();
  switch (sec.condition) {
    case 2:
      if (n == 0 || !in_set(codes[n - 1], kDoubling))
        return "condition 2 needs the entry to end in one of \"" + std::string(kDoubling) + "\"";
      break;
    case 4:
      if (n < 2 || !in_set(codes[n - 1], kLiquids))
        return "condition 4 needs at least two letters ending in one of \"" + std::string(kLiquids) + "\"";
      break;
    case 8:
      if (n < 2) return "condition 8 needs at least two letters";
      break;
    default:
      break;
  }
  return {};
}

int section_index(const std::string &name) {
  for (int i = 0; i < kSectionCount; ++i)
    if (name == kSectionHeaders[i].name) return i;
  return -1;
}

bool parse_hex(const std::string &text, uint16_t &value) {
  std::string t = text;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
  if (t.empty() || t.size() > 4) return false;
  unsigned v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    v = v * 16 + static_cast<unsigned>(d);
  }
  value = static_cast<uint16_t>(v);
  return true;
}

bool reads_per_word(const LexSection &s) { return s.per_word && (s.feature_a == 0 || s.feature_b == 0); }

bool less_by_codes(const Entry &x, const Entry &y) {
  for (size_t i = 0; i < x.bytes.size() && i < y.bytes.size(); ++i) {
    const int a = x.bytes[i] & 31, b = y.bytes[i] & 31;
    if (a != b) return a < b;
  }
  return x.bytes.size() < y.bytes.size();
}

}  // namespace

bool build_lexicon(const std::vector<Source> &sources, Lexicon &out, std::string &error) {
  // entries[section][length]
  std::vector<std::vector<std::vector<Entry>>> entries(kSectionCount, std::vector<std::vector<Entry>>(20));
  std::map<std::pair<int, std::vector<uint8_t>>, std::string> seen;

  for (const Source &src : sources) {
    std::istringstream in(src.text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const size_t hash = line.find('#');
      if (hash != std::string::npos) line.resize(hash);
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      if (f.empty()) continue;
      const std::string at = where(src, number);
      if (f.size() != 4) {
        error = at + ": expected 4 fields (section, letters, classes, feature), found " + std::to_string(f.size());
        return false;
      }
      const int si = section_index(f[0]);
      if (si < 0) {
        error = at + ": unknown section \"" + f[0] + "\"";
        return false;
      }
      const LexSection &sec = kSectionHeaders[si];
      std::vector<uint8_t> codes;
      std::string bad;
      if (!parse_letters(f[1], codes, bad)) {
        error = at + ": letter \"" + bad + "\" is outside the letter codes";
        return false;
      }
      const std::string classes = f[2] == "." ? "" : f[2];
      if (classes.size() != codes.size()) {
        error =
            at + ": " + std::to_string(classes.size()) + " classes for " + std::to_string(codes.size()) + " letters";
        return false;
      }
      Entry e;
      e.where = at;
      for (size_t i = 0; i < codes.size(); ++i) {
        if (classes[i] < '0' || classes[i] > '7') {
          error = at + ": class \"" + classes.substr(i, 1) + "\" is not 0-7";
          return false;
        }
        e.bytes.push_back(static_cast<uint8_t>(((classes[i] - '0') << 5) | codes[i]));
      }
      const size_t n = codes.size();
      if (n < sec.min_length || n >= sec.length_limit) {
        error = at + ": length " + std::to_string(n) + " is outside section " + sec.name + "'s " +
                std::to_string(sec.min_length) + " to " + std::to_string(sec.length_limit - 1);
        return false;
      }
      if (const std::string why = never_matches(sec, codes); !why.empty()) {
        error = at + ": " + why + " in section " + sec.name;
        return false;
      }
      if (f[3] == "-") {
        if (reads_per_word(sec)) {
          error = at + ": section " + std::string(sec.name) + " needs a per-word feature word";
          return false;
        }
      } else if (!sec.per_word) {
        error = at + ": section " + std::string(sec.name) + " has no per-word features";
        return false;
      } else if (!parse_hex(f[3], e.feature)) {
        error = at + ": feature word \"" + f[3] + "\" is not 1-4 hexadecimal digits";
        return false;
      }
      const auto key = std::make_pair(si, codes);
      if (auto it = seen.find(key); it != seen.end()) {
        error = at + ": duplicate of " + it->second + " in section " + sec.name;
        return false;
      }
      seen.emplace(key, at);
      entries[si][n].push_back(std::move(e));
    }
  }

  out.blob.clear();
  out.per_word.clear();
  // A per-word index is base + rank, both 16-bit: the table may hold at most
  // 65536 words.
  const auto clamp16 = [](size_t v) { return static_cast<uint16_t>(std::min<size_t>(v, 0xFFFF)); };
  for (int si = 0; si < kSectionCount; ++si) {
    LexSection sec = kSectionHeaders[si];
    out.entries[si] = 0;
    for (int n = 0; n < 20; ++n) {
      auto &list = entries[si][n];
      std::sort(list.begin(), list.end(), less_by_codes);
      sec.offsets[n] = static_cast<uint32_t>(out.blob.size());
      if (sec.per_word) sec.bases[n] = clamp16(out.per_word.size());
      out.entries[si] += static_cast<int>(list.size());
      if (n == 0) {
        // The empty morph has no bytes; a per-word section keeps its slot.
        if (sec.per_word && sec.min_length == 0) {
          if (out.per_word.size() > 0xFFFF) {
            error = (list.empty() ? "section " + std::string(sec.name) : list.front().where) +
                    ": the per-word feature table is past 16-bit indexes";
            return false;
          }
          out.per_word.push_back(list.empty() ? 0 : list.front().feature);
        }
        continue;
      }
      for (const Entry &e : list) {
        out.blob.insert(out.blob.end(), e.bytes.begin(), e.bytes.end());
        if (!sec.per_word) continue;
        if (out.per_word.size() > 0xFFFF) {
          error = e.where + ": the per-word feature table is past 16-bit indexes";
          return false;
        }
        out.per_word.push_back(e.feature);
      }
    }
    if (sec.per_word) sec.bases[20] = clamp16(out.per_word.size());
    out.sections[si] = sec;
  }
  return true;
}

std::string write_tables(const Lexicon &lx) {
  std::ostringstream o;
  o << "// Generated by nordlex-gen from the lexicon sources in langlib/data; do not edit.\n"
       "#include \"morph_tables.h\"\n\nnamespace nordlex {\n\n"
       "const LexSection kLexSections[59] = {\n";
  for (const LexSection &s : lx.sections) {
    o << "    {{'" << s.name[0] << "', '" << s.name[1] << "', '" << s.name[2] << "', '" << s.name[3] << "', 0}, "
      << int(s.mark_before) << ", " << int(s.mark_after) << ", " << int(s.left_verbatim) << ", " << int(s.verbatim)
      << ", 0, " << s.feature_b << ", " << s.feature_a << ", " << s.word_final << ", " << int(s.min_length) << ", "
      << int(s.length_limit) << ", " << int(s.per_word) << ", 0, " << s.condition << ",\n     {";
    for (int i = 0; i < 21; ++i) o << (i ? ", " : "") << s.bases[i];
    o << "},\n     {";
    for (int i = 0; i < 20; ++i) o << (i ? ", " : "") << s.offsets[i];
    o << "}},\n";
  }
  o << "};\n\nconst uint8_t kLexBlob[] = {";
  for (size_t i = 0; i < lx.blob.size(); ++i) o << (i % 24 ? "" : "\n   ") << ' ' << int(lx.blob[i]) << ',';
  if (lx.blob.empty()) o << "0";
  o << "\n};\nconst uint32_t kLexBlobSize = " << lx.blob.size() << ";\n\nconst uint16_t kLexPerWord[] = {";
  for (size_t i = 0; i < lx.per_word.size(); ++i) o << (i % 16 ? "" : "\n   ") << ' ' << lx.per_word[i] << ',';
  if (lx.per_word.empty()) o << "0";
  o << "\n};\nconst uint32_t kLexPerWordCount = " << lx.per_word.size()
    << ";\n\n"
       "const MorphTables &nordlex_tables() {\n"
       "  static constexpr MorphTables tables = {kLexSections, 59, kGrammar, 211, kRuleIndex, 68,\n"
       "                                         kLexPerWord, "
    << lx.per_word.size() << ", kLexBlob, " << lx.blob.size()
    << ",\n"
       "                                         kOutputMap, kCategoryNames, 42};\n"
       "  return tables;\n}\n\n}  // namespace nordlex\n";
  return o.str();
}

}  // namespace nordlex::gen
