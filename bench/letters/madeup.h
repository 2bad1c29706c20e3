// Made-up words for the letter rules: spellings no dictionary holds, built
// from the dictionary's own words so that they look like the language.
#pragma once

#include <string>
#include <vector>

namespace prl::bench {

// n words, the same for the same dictionary: the front of one word joined to
// the back of another (cut at random places), kept only when neither the
// dictionary nor an earlier made-up word has it.
std::vector<std::string> made_up_words(const std::vector<std::string> &dictionary, size_t n);

}  // namespace prl::bench
