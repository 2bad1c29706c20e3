// In-memory form of one language: what the compiler builds from sources, what
// the layout turns into a language file and what the dump reads back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lexer.h"

namespace prl::langc {

inline constexpr int kMaxParams = 32;
inline constexpr int kMaxNames = 31;
inline constexpr int kMaxAttrWords = 127;        // data length is 7 bits of bytes / 2
inline constexpr int kMaxPhonemeTable = 0x7FFE;  // codes are signed 16-bit offsets
inline constexpr int kMaxRuleLength = 0x7FFE;    // rule length words are read as signed 16-bit
inline constexpr int kMaxNesting = 64;           // rules round a rule, as the engine's check allows
inline constexpr int kSections = 6;
inline constexpr int kClassDefault = -5;  // characters a source does not mention are skipped

// Image header: byte offsets of the header words.
inline constexpr size_t kWordLexiconBlock = 12;  // word 3
inline constexpr size_t kWordNames = 60;         // word 15: this compiler's name block
inline constexpr size_t kWordPhonemes = 32;      // word 8
inline constexpr size_t kWordCharBlock = 52;     // word 13
inline constexpr size_t kWordExtBlock = 56;      // word 14
inline constexpr size_t kLanguageCode = 64;
inline constexpr size_t kNameCount = 106;
inline constexpr size_t kParamCount = 110;
inline constexpr size_t kParamTable = 112;
// Header word offset of each rule section 0-5.
inline constexpr size_t kSectionWord[kSections] = {36, 40, 48, 20, 24, 44};
// Sections in the order they are laid out (the order of the swap regions).
inline constexpr int kSectionOrder[kSections] = {3, 4, 0, 1, 5, 2};

inline constexpr size_t kCharBlockSize = 384;
inline constexpr size_t kExtBlockSize = 512;

struct Param {
  std::string name;  // two characters
  int16_t type = 0;  // transition type code
  int16_t rate = 0;
  int16_t base = 0;
};

// A default attribute entry of a phoneme record. No words: an entry without a value.
struct AttrEntry {
  uint8_t key = 0;
  std::vector<uint16_t> words;
  Pos pos;
};

struct Phoneme {
  std::string symbol;  // one or two bytes
  uint32_t features = 0;
  uint32_t mask = 0;
  std::vector<AttrEntry> attrs;  // laid out in ascending order of (key << 8) as signed
  std::vector<uint16_t> raw;     // words stored after the entries, as written
  Pos pos;
};

enum class LexForm { Runs, Block };

struct LexEntry {
  std::string word;
  std::string transcription;
  Pos pos;
};

struct Language {
  std::string lang;
  std::string speaker;
  std::vector<Param> params;
  int name_count = -1;                                     // -1: the parameters from 5 on (parameters - 4)
  std::array<std::string, 32> feature_names;               // by bit; empty: not declared
  std::vector<std::pair<uint8_t, std::string>> key_names;  // declared attribute names
  // Named feature sets (value, mask): names for rules only, not kept in the file.
  std::map<std::string, std::pair<uint32_t, uint32_t>> feature_sets;
  // Word marks (name, phoneme symbol) in declaration order: the symbols a
  // marked lexicon word carries in front of its transcription.
  std::vector<std::pair<std::string, std::string>> marks;
  std::vector<Phoneme> phonemes;
  std::array<int8_t, 128> classes{};          // class codes 0-127
  bool extended = false;                      // an extended character block is emitted
  std::array<int8_t, 128> ext_classes{};      // class codes 128-255
  std::array<int8_t, 128> ext_low_classes{};  // extended block's codes for 0-127
  std::array<std::array<uint8_t, 2>, 128> digraphs{};
  LexForm lex_form = LexForm::Runs;
  std::vector<LexEntry> lexicon;  // any order; laid out sorted
  // Whole section programs (leading word, rules, end word); absent: not given.
  std::array<std::optional<std::vector<uint16_t>>, kSections> sections;

  Language();
  int effective_name_count() const;
};

// Lays the language out as a file. Limit violations are reported at the
// offending item's position (or at `where` for the whole language).
std::vector<uint8_t> layout(const Language &lang, Diags &diags, const Pos &where);

// Phoneme codes: the byte offset of each phoneme's record in the phoneme table.
std::vector<int32_t> phoneme_codes(const Language &lang);
size_t phoneme_record_size(const Phoneme &p);

// Sorts phoneme default entries into their stored order (ascending signed key).
void sort_attrs(std::vector<AttrEntry> &attrs);

// Lexicon entries sorted by word in unsigned byte order.
std::vector<LexEntry> sorted_lexicon(const std::vector<LexEntry> &entries);

// Reads a language file back. Anything a source cannot say exactly is noted
// in `notes`; a file that cannot be read as a language file gives an error.
struct Decoded {
  Language lang;
  std::vector<std::string> notes;
  std::array<uint32_t, kSections> section_offset{};  // for the dump's comments
  uint32_t phoneme_offset = 0, char_offset = 0, ext_offset = 0, lex_offset = 0;
  size_t image_size = 0;
};
bool decode(const std::vector<uint8_t> &file, Decoded &out, std::string &error);

// Big-endian helpers.
inline uint16_t get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t get32(const uint8_t *p) { return static_cast<uint32_t>(get16(p)) << 16 | get16(p + 2); }
void put16(std::vector<uint8_t> &v, size_t at, uint16_t x);
void put32(std::vector<uint8_t> &v, size_t at, uint32_t x);
void push16(std::vector<uint8_t> &v, uint16_t x);

}  // namespace prl::langc
