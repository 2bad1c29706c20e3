// The constant tables that drive the Danish word analyser, and their formats.
//
// A table set (MorphTables) bundles everything the analyser reads: the
// lexicon sections with their entry blob and per-word feature table, the
// morph grammar with its rule index, the category names, and the output map
// from entry bytes to respelling texts. The library's own set is
// nordlex_tables(); tests may hand the analyser a set of their own.
//
// Letter codes: the analyser works on a 7-bit work form ('a'-'z', '{' for ae,
// '|' for o-slash, '}' for a-ring, '~' from certain digits, 127 from '-');
// the letter code of such a character is its low 5 bits. An entry byte holds
// a letter code in its low 5 bits and a pronunciation class 0-7 in its high
// three bits; the class selects the letter's text in the output map.
#pragma once

#include <cstdint>

namespace nordlex {

// One lexicon section: 144 bytes, laid out as the generator writes them.
struct LexSection {
  char name[5];           // four ASCII characters and a zero byte
  uint8_t mark_before;    // written before the morph, 0 = none
  uint8_t mark_after;     // written after the morph, 0 = none
  uint8_t left_verbatim;  // 1: the morph to the left may be written from the word's own letters
  uint8_t verbatim;       // 1: written from the word's own letters when the morph to the right allows it
  uint8_t reserved0;
  uint16_t feature_b;    // features accepted from the left neighbour
  uint16_t feature_a;    // features offered to the right
  uint16_t word_final;   // non-zero: only candidates that reach the end of the word
  uint8_t min_length;    // minimum candidate length
  uint8_t length_limit;  // candidates must be shorter than this
  uint8_t per_word;      // 1: feature A (and B when B is 0) comes from the per-word table
  uint8_t reserved1;
  uint16_t condition;    // context condition (see analyser.h)
  uint16_t bases[21];    // per length 0-20: per-word table index of the first entry of that length
  uint32_t offsets[20];  // per length 0-19: blob offset of the first entry of that length
};
static_assert(sizeof(LexSection) == 144);

// One grammar symbol. A rule is a head record followed by its right-side
// records, up to the next head record.
struct GrammarRule {
  uint8_t category;
  uint8_t flags;  // bit 0: feature test
  uint8_t mode;   // feature combination: 2 and, 4 or, 16 keep, other take the part's
  uint8_t reserved;
  uint16_t head;  // 0xFFFF on a head record, 0 on a right-side record
  uint16_t test_mask;
  uint16_t result_mask;
};
static_assert(sizeof(GrammarRule) == 10);

inline constexpr uint16_t kHeadRecord = 0xFFFF;
inline constexpr uint8_t kFeatureTest = 1;
inline constexpr uint8_t kModeAnd = 2;
inline constexpr uint8_t kModeOr = 4;
inline constexpr uint8_t kModeKeep = 16;
inline constexpr uint8_t kModeTake = 8;

// One rule of the rule index: the vowels the rule needs from the predicted
// position to the end of the word, and its head record.
struct RuleIndexEntry {
  uint8_t min_vowels;
  uint8_t head;
};
static_assert(sizeof(RuleIndexEntry) == 2);

struct MorphTables {
  const LexSection *sections;
  uint8_t section_count;
  const GrammarRule *grammar;
  uint16_t grammar_count;
  const RuleIndexEntry *rules;
  uint16_t rule_count;
  const uint16_t *per_word;
  uint32_t per_word_count;
  const uint8_t *blob;
  uint32_t blob_size;
  const char *const *output_map;  // 256 texts, one per entry byte
  const char *const *categories;  // names; lower-case first letter = lexical
  uint8_t category_count;
};

// Category indexes the analyser itself names.
inline constexpr uint8_t kCatWord = 0;

// The library's own tables.
const MorphTables &nordlex_tables();

// The name of category index of the library's grammar (0-41), or "" past it.
const char *cat_name(unsigned index);

// The library's category names (42), grammar (211 records), rule index (68
// entries) and output map (256 texts).
extern const char *const kCategoryNames[42];
extern const GrammarRule kGrammar[211];
extern const RuleIndexEntry kRuleIndex[68];
extern const char *const kOutputMap[256];

// The generated lexicon (see gen/).
extern const LexSection kLexSections[59];
extern const uint8_t kLexBlob[];
extern const uint32_t kLexBlobSize;
extern const uint16_t kLexPerWord[];
extern const uint32_t kLexPerWordCount;

// Character sets. kAfterPlainEnd and kAfterEForm count the end of the word
// (a zero byte) as a member.
inline constexpr char kVowels[] = "aeyuio{|}";
inline constexpr char kSibilants[] = "szx";
inline constexpr char kConsonants[] = "qwrtpsdfghjklzxcvbnm";
inline constexpr char kAfterPlainEnd[] = "stlnrhd";
inline constexpr char kDoubling[] = "rtpsdfgklbnm";
inline constexpr char kFrontVowels[] = "ei";
inline constexpr char kAfterEForm[] = "eistldhr";
inline constexpr char kLiquids[] = "lnr";

}  // namespace nordlex
