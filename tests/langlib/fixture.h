// Small table sets for the analyser tests: a few categories, sections and
// rules, with entries written as letters and class digits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analyser.h"
#include "morph_tables.h"

namespace nordlex::test {

// A section with no marks, features A = B = 0xFFFF, no per-word features,
// condition 1, lengths 0-18.
inline LexSection plain_section(const char *name) {
  // Zeroing matters: the marks, per_word and verbatim fields stay 0, and a name under four
  // characters is padded with zero bytes, since the copy below takes no terminator.
  LexSection s{};
  std::memcpy(s.name, name, std::min<size_t>(std::strlen(name), 4));
  s.feature_a = s.feature_b = 0xFFFF;
  s.min_length = 0;
  s.length_limit = 19;
  s.condition = 1;
  return s;
}

struct FixtureEntry {
  FixtureEntry(std::string l, std::string c = "", uint16_t f = 0)
      : letters(std::move(l)), classes(std::move(c)), feature(f) {}
  FixtureEntry(const char *l) : letters(l) {}
  std::string letters;  // work-form characters
  // When given it must cover every letter, because build() reads one digit, 0 to 7, for each.
  std::string classes;  // one digit a letter; empty = all 3
  uint16_t feature = 0;
};

// The public lists are the source; build() flattens them into the private vectors and points the
// tables at those and at records, index and output. A copied fixture's tables therefore still
// point into the one it came from until build() runs on the copy.
class Fixture {
 public:
  std::vector<std::string> category_names{"WORD"};
  // Runs parallel to entry_lists: the same index gives a section and its entries.
  std::vector<LexSection> section_list;
  std::vector<std::vector<FixtureEntry>> entry_lists;
  std::vector<GrammarRule> records;
  std::vector<RuleIndexEntry> index;
  std::vector<const char *> output{std::vector<const char *>(kOutputMap, kOutputMap + 256)};

  // Numbers follow first mention, and s() adds an unknown name too, so the symbols of a rule()
  // call are numbered before a new head. The number must fit in 8 bits.
  uint8_t category(const std::string &name) {
    for (size_t i = 0; i < category_names.size(); ++i)
      if (category_names[i] == name) return static_cast<uint8_t>(i);
    category_names.push_back(name);
    return static_cast<uint8_t>(category_names.size() - 1);
  }

  // Returns the section's index; entries must be given sorted.
  int section(const LexSection &s, std::vector<FixtureEntry> entries) {
    section_list.push_back(s);
    entry_lists.push_back(std::move(entries));
    return static_cast<int>(section_list.size() - 1);
  }

  static GrammarRule sym(uint8_t category, bool test = true, uint8_t mode = kModeTake, uint16_t result = 0xFFFF,
                         uint16_t test_mask = 0xFFFF) {
    return {category, static_cast<uint8_t>(test ? kFeatureTest : 0), mode, 0, 0, test_mask, result};
  }

  // head -> symbols
  void rule(const std::string &head, std::vector<GrammarRule> symbols, uint8_t min_vowels = 0) {
    // Must come before the pushes below: records.size() is still the position of the head. It is
    // kept in 8 bits, so a rule has to start at record 255 or lower.
    index.push_back({min_vowels, static_cast<uint8_t>(records.size())});
    records.push_back({category(head), 0, kModeTake, 0, kHeadRecord, 0xFFFF, 0xFFFF});
    for (auto &s : symbols) records.push_back(s);
  }
  // Symbol of the named category with the feature test and mode "take".
  GrammarRule s(const std::string &name) { return sym(category(name)); }

  const MorphTables &build() {
    blob.clear();
    per_word.clear();
    // A fresh copy each time, which also undoes whatever a test did through built_section().
    built_sections = section_list;
    for (size_t si = 0; si < section_list.size(); ++si) {
      LexSection &sec = built_sections[si];
      // offsets[n] to offsets[n + 1] spans the entries of length n. With "ka" and "kat",
      // offsets[2] is 0, offsets[3] is 2 and offsets[4] onwards is 5.
      for (int n = 0; n < 20; ++n) {
        sec.offsets[n] = static_cast<uint32_t>(blob.size());
        sec.bases[n] = static_cast<uint16_t>(per_word.size());
        // A per-word section gets a slot for the empty morph even without such an entry; it then
        // holds 0.
        if (n == 0 && sec.per_word) {
          uint16_t empty = 0;
          for (auto &e : entry_lists[si])
            if (e.letters.empty()) empty = e.feature;
          per_word.push_back(empty);
        }
        // Entries are picked by length in the order given, so the sorting only has to hold within
        // one length: "um" may follow "ten".
        for (auto &e : entry_lists[si]) {
          if (static_cast<int>(e.letters.size()) != n || n == 0) continue;
          for (size_t i = 0; i < e.letters.size(); ++i) {
            const int cls = e.classes.empty() ? 3 : e.classes[i] - '0';
            // Class in the top three bits, letter code in the low five: 'k' (11) in class 3 gives
            // 96 + 11 = 107.
            blob.push_back(static_cast<uint8_t>((cls << 5) | (e.letters[i] & 31)));
          }
          // Pushed in step with the letters, so the i-th entry of length n has its feature at
          // bases[n] + i.
          if (sec.per_word) per_word.push_back(e.feature);
        }
      }
      sec.bases[20] = static_cast<uint16_t>(per_word.size());
    }
    names.clear();
    for (auto &n : category_names) names.push_back(n.c_str());
    // An empty vector may give a null data(); one dummy element keeps the pointer real, and the
    // count passed on is then 1.
    if (blob.empty()) blob.push_back(0);
    if (per_word.empty()) per_word.push_back(0);
    // These raw pointers go stale when a list grows, so build again after adding a rule, category
    // or section.
    tables = {built_sections.data(),
              static_cast<uint8_t>(built_sections.size()),
              records.data(),
              static_cast<uint16_t>(records.size()),
              index.data(),
              static_cast<uint16_t>(index.size()),
              per_word.data(),
              static_cast<uint32_t>(per_word.size()),
              blob.data(),
              static_cast<uint32_t>(blob.size()),
              output.data(),
              names.data(),
              static_cast<uint8_t>(names.size())};
    return tables;
  }

  // The built copy of a section, to spoil tables after build().
  LexSection &built_section(int index) { return built_sections[index]; }
  // Does not rebuild, so spoiled tables stay spoiled; analyse() would restore them first.
  const MorphTables &built() const { return tables; }

  // Analyses with the built tables.
  std::string analyse(const char *word, AnalysisInfo *info = nullptr) {
    build();
    return norm_analyse(tables, word, info);
  }

 private:
  std::vector<LexSection> built_sections;
  std::vector<uint8_t> blob;
  std::vector<uint16_t> per_word;
  std::vector<const char *> names;
  MorphTables tables{};
};

}  // namespace nordlex::test
