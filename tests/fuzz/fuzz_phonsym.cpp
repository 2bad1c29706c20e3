// Phonetic symbol files: any bytes as a symbol file. Every text holds only
// graphic characters and fits a lookup buffer, every symbol is found with
// its text, and the symbols written out one per line read back the same.
#include <cstring>
#include <map>
#include <string>

#include "fuzz_util.h"
#include "phonsym.h"

namespace {

using Symbols = std::map<std::string, std::string>;

Symbols SymbolsOf(const CTTSPhonSymResource &file) {
  Symbols symbols;
  const StringMap &map = file.GetMap();
  for (const StringMap::Node *node = map.First(); node; node = map.Next(node)) {
    FUZZ_CHECK(symbols.emplace(node->key.Text(), node->value.Text()).second, "symbol \"%s\" twice", node->key.Text());
  }
  FUZZ_CHECK(static_cast<int32_t>(symbols.size()) == map.Count(), "count %d for %zu symbols", map.Count(),
             symbols.size());
  return symbols;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = fuzz::TempPath("symbols.txt");
  fuzz::WriteFile(path, fuzz::AsText(data, size));
  CTTSPhonSymResource file;
  FUZZ_CHECK(file.Load(path.c_str()), "a readable file refused");
  const Symbols symbols = SymbolsOf(file);

  std::string written;
  for (const auto &[symbol, text] : symbols) {
    FUZZ_CHECK(!symbol.empty(), "an empty symbol");
    FUZZ_CHECK(text.size() <= static_cast<size_t>(CTTSPhonSymResource::kMaxText), "a text of %zu characters",
               text.size());
    for (unsigned char c : text) FUZZ_CHECK(c >= 33 && c <= 126, "character %u in a text", c);
    char out[CTTSPhonSymResource::kLookupBuffer];
    FUZZ_CHECK(file.Lookup(symbol.c_str(), out), "symbol \"%s\" not found", symbol.c_str());
    FUZZ_CHECK(text == out, "symbol \"%s\" gives \"%s\", not \"%s\"", symbol.c_str(), out, text.c_str());
    written += symbol + " " + text + "\n";
  }

  const std::string again = fuzz::TempPath("written.txt");
  fuzz::WriteFile(again, written);
  CTTSPhonSymResource reread;
  FUZZ_CHECK(reread.Load(again.c_str()), "the written file refused");
  FUZZ_CHECK(SymbolsOf(reread) == symbols, "the symbols written out read back different");
  return 0;
}
