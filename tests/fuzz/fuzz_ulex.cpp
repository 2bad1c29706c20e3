// User lexicon files: any bytes as a lexicon file. A file that is refused
// leaves the lexicon empty with a reason; a file that is read gives entries
// that the lexicon could store, that are found again, and that survive a
// save and a load unchanged (saving them again writes the same lines, in the
// map's order, which need not be the file's).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "ulex.h"

namespace {

using Entries = std::map<std::string, std::string>;

Entries EntriesOf(const CTTSUlexResource &lexicon) {
  Entries entries;
  lexicon.ForEachEntry([&](const CRefString &word, const CRefString &translation) {
    FUZZ_CHECK(entries.emplace(word.Text(), translation.Text()).second, "word \"%s\" twice", word.Text());
  });
  return entries;
}

// The lines of a saved file, sorted.
std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos, "a saved line without CR LF");
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Saves the lexicon and loads the file into a new one: the same entries.
std::vector<std::string> SaveAndReload(CTTSUlexResource &lexicon, const Entries &expected) {
  FUZZ_CHECK(lexicon.Save(), "saving failed: %s", lexicon.GetError().Text());
  const std::string path = lexicon.GetPath().Text();
  CTTSUlexResource again(path.c_str(), 1033);
  FUZZ_CHECK(again.Load(), "the saved lexicon does not load: %s", again.GetError().Text());
  FUZZ_CHECK(EntriesOf(again) == expected, "the saved lexicon reads back different");
  return LinesOf(fuzz::ReadFile(path));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::UseOwnRegistry();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string file = fuzz::TempPath("input.ulx");
  fuzz::WriteFile(file, fuzz::AsText(data, size));
  CTTSUlexResource lexicon(file.c_str(), 1033);
  if (!lexicon.Load()) {
    FUZZ_CHECK(lexicon.GetEntryCount() == 0, "a refused file left %d entries", lexicon.GetEntryCount());
    FUZZ_CHECK(!lexicon.GetError().IsEmpty(), "a refused file without a reason");
    return 0;
  }
  FUZZ_CHECK(lexicon.GetError().IsEmpty(), "a read file with an error: %s", lexicon.GetError().Text());
  const Entries entries = EntriesOf(lexicon);
  FUZZ_CHECK(static_cast<int32_t>(entries.size()) == lexicon.GetEntryCount(), "entry count");

  const std::string built = fuzz::TempPath("built.ulx");
  CTTSUlexResource copy(built.c_str(), 1033);
  for (const auto &[word, translation] : entries) {
    char found[256];
    FUZZ_CHECK(lexicon.GetEntry(word.c_str(), found, sizeof found), "\"%s\" not found", word.c_str());
    FUZZ_CHECK(translation.compare(0, sizeof found - 1, found) == 0, "\"%s\" found as \"%s\"", word.c_str(), found);
    FUZZ_CHECK(copy.CreateEntry(word.c_str(), translation.c_str()), "read entry \"%s\" cannot be stored", word.c_str());
  }

  const std::vector<std::string> saved = SaveAndReload(lexicon, entries);
  CTTSUlexResource reread(file.c_str(), 1033);
  FUZZ_CHECK(reread.Load(), "the saved file does not load");
  FUZZ_CHECK(SaveAndReload(reread, entries) == saved, "saving a read lexicon again changes the file");
  SaveAndReload(copy, entries);
  return 0;
}
