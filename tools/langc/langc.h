// Language compiler: turns language sources (plain text, see FORMAT.md) into
// language files (a 512-byte header with the speaker name, then the rule
// image in big-endian byte order), and prints a language file back as source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace prl::langc {

// Size of the language file header in front of the rule image.
inline constexpr size_t kFileHeaderSize = 512;
// Offset of the speaker name line in the file header.
inline constexpr size_t kSpeakerOffset = 128;

// One source text; `name` is the file name used in messages.
struct Source {
  std::string name;
  std::string text;
};

struct Diagnostic {
  std::string file;
  int line = 0;    // 1-based; 0 when the message concerns the whole input
  int column = 0;  // 1-based; 0 when unknown
  std::string message;
  // "file:line:column: error: message"
  std::string to_string() const;
};

struct Output {
  std::vector<uint8_t> bytes;  // the language file; empty when there are errors
  std::vector<Diagnostic> errors;
  // Phoneme codes (record offsets in the phoneme table) by symbol and feature
  // bit values by name, for callers that inspect elements.
  std::map<std::string, int16_t> phoneme_codes;
  std::map<std::string, uint32_t> features;

  bool ok() const { return errors.empty(); }
  // The rule image: the file after its header (empty when there are errors).
  std::vector<uint8_t> image() const;
  // All messages, one per line.
  std::string error_text() const;
};

// Compiles one language from its sources, taken in the order given.
Output compile(const std::vector<Source> &sources);
Output compile(std::string_view text, std::string_view name = "<source>");
// Reads the named files; a directory stands for its *.lang files in name order.
Output compile_files(const std::vector<std::string> &paths);

struct Dump {
  std::string text;  // the file as source text
  std::vector<Diagnostic> errors;
  // Why compiling the text does not give the file back (also written as
  // comments at the top of the text); empty when it does.
  std::vector<std::string> lost;
  bool ok() const { return errors.empty(); }
  bool exact() const { return ok() && lost.empty(); }
};

// Prints a language file as source text with explanatory comments. The text
// is compiled again: where that does not give the file back, the reasons
// are listed in `lost` and at the top of the text.
Dump dump(const std::vector<uint8_t> &file, std::string_view name = "<file>");

// Reads a whole file; false (with a message) when it cannot be read.
bool read_file(const std::string &path, std::vector<uint8_t> &bytes, std::string &error);

}  // namespace prl::langc
