// Lexicon pruning: turns a pronunciation dictionary (lines "WORD<TAB>symbols")
// into `word` lines of a language source, leaving out the words that the
// hand-written sources already hold and, given a compiled language without
// the dictionary, the words its letter-to-sound rules already get right.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace prl::lexprune {

struct Entry {
  std::string word;
  std::string symbols;  // space-separated phoneme symbols
};

// Parses dictionary text; false with a message naming the first bad line.
bool parse_dictionary(std::string_view text, std::vector<Entry> &out, std::string &error);

// The words that `word` lines of a language source define (quoted or not).
void collect_words(std::string_view source, std::set<std::string> &words);

// The symbols a word's pronunciation is written with, run together: the
// form in which the rules' output is compared.
std::string joined(std::string_view symbols);

struct Result {
  std::string source;     // the `word` lines kept
  size_t considered = 0;  // dictionary words not defined elsewhere
  size_t matched = 0;     // of those, the words the rules pronounce as listed
};

// Keeps the entries not in `exclude` for which `rules` (when given) yields
// something other than the dictionary's symbols (run together).
Result prune(const std::vector<Entry> &dict, const std::set<std::string> &exclude,
             const std::function<std::string(const std::string &)> &rules);

}  // namespace prl::lexprune
