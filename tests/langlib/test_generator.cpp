// The lexicon generator: what it builds from a source, and every source it
// refuses, named by file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "morphgen.h"
#include "section_headers.h"

namespace nordlex::gen {
namespace {

// The result indexes lx.sections and lx.entries as well as the headers. It is used unchecked, so
// callers must pass a name that exists: -1 would read before the array.
int section(const char *name) {
  for (int i = 0; i < kSectionCount; ++i)
    if (std::string(kSectionHeaders[i].name) == name) return i;
  return -1;
}

// The source is deliberately out of order and mixes one-byte and two-byte letters. A "." stands
// for no letters and no classes, "-" for no feature word, and feature words are read as
// hexadecimal.
TEST(Generator, SortsEntriesAndLaysOutOffsetsBasesAndFeatures) {
  Lexicon lx;
  std::string error;
  ASSERT_TRUE(build_lexicon({{"a.lex",
                              "rndr hus 333 0002\n"
                              "# comment line\n"
                              "rndr bil 333 0001   # trailing comment\n"
                              "rndr øl 33 0004\n"
                              "rndr sø 32 0008\n"
                              "endp . . 1000\n"
                              "endp en 63 0801\n"
                              "plac århus 33333 -\n"}},
                            lx, error))
      << error;
  const LexSection &r = lx.sections[section("rndr")];
  // Length 2: "sø" (s = 19) before "øl" (ø = 28); length 3: bil before hus.
  const uint8_t *two = lx.blob.data() + r.offsets[2];
  // Each letter is one byte here although ø takes two in the source, so the two words of length 2
  // fill 4 bytes.
  EXPECT_EQ(two[0] & 31, 19);
  // "sø 32" puts class 2 on the ø: 64 + 28 = 92.
  EXPECT_EQ(two[1], (2 << 5) | 28);
  EXPECT_EQ(two[2] & 31, 28);
  EXPECT_EQ(r.offsets[3] - r.offsets[2], 4u);
  EXPECT_EQ(r.offsets[4] - r.offsets[3], 6u);
  EXPECT_EQ(lx.blob[r.offsets[3]] & 31, 2);  // b
  // The features must move with their words when these are sorted: sø was read after øl but comes
  // first, so 0x0008 leads.
  EXPECT_EQ(lx.per_word[r.bases[2]], 0x0008);
  EXPECT_EQ(lx.per_word[r.bases[2] + 1], 0x0004);
  EXPECT_EQ(lx.per_word[r.bases[3]], 0x0001);
  EXPECT_EQ(lx.per_word[r.bases[3] + 1], 0x0002);
  const LexSection &p = lx.sections[section("endp")];
  EXPECT_EQ(lx.per_word[p.bases[0]], 0x1000) << "the empty morph's slot";
  EXPECT_EQ(lx.per_word[p.bases[2]], 0x0801);
  EXPECT_EQ(lx.entries[section("plac")], 1);
  EXPECT_EQ(lx.sections[section("plac")].offsets[6] - lx.sections[section("plac")].offsets[5], 5u);
  const std::string cpp = write_tables(lx);
  // The 59 is the number of sections and has to change with it.
  EXPECT_NE(cpp.find("const LexSection kLexSections[59]"), std::string::npos);
  EXPECT_NE(cpp.find("kLexPerWordCount = " + std::to_string(lx.per_word.size())), std::string::npos);
}

// Each text is refused on its own, with a fresh lexicon. The line number counts blank lines, as
// the third line of the duplicate case shows, and that case also shows that letters alone make a
// duplicate: its classes and feature differ from the first entry's.
TEST(Generator, RefusesBadSourcesWithFileAndLine) {
  struct Case {
    const char *text, *where, *why;
  };
  const Case cases[] = {
      {"rndr hus 333 0002\nrnxx hus 333 0002\n", "t.lex:2:", "unknown section \"rnxx\""},
      {"rndr hüs 333 0002\n", "t.lex:1:", "letter \"ü\" is outside the letter codes"},
      {"rndr hUs 333 0002\n", "t.lex:1:", "letter \"U\""},
      {"rndr hus 333 0002\n\nrndr hus 335 0004\n", "t.lex:3:", "duplicate of t.lex:1 in section rndr"},
      {"rnor abcdefghijklmn 33333333333333 0001\n", "t.lex:1:", "length 14 is outside section rnor's 2 to 13"},
      {"sufs e 6 0001\n", "t.lex:1:", "length 1 is outside section sufs's 2 to 8"},
      {"rnor . . 0001\n", "t.lex:1:", "length 0 is outside"},
      {"rnod kate 3333 0001\n", "t.lex:1:", "condition 2 needs the entry to end in one of"},
      {"rnoa cykx 3333 0001\n", "t.lex:1:", "condition 4 needs"},
      {"rndr baad 3333 0001\n", "t.lex:1:", "\"aa\" is read as one letter"},
      {"rndr hus 33 0002\n", "t.lex:1:", "2 classes for 3 letters"},
      {"rndr hus 339 0002\n", "t.lex:1:", "class \"9\" is not 0-7"},
      {"rndr hus 333\n", "t.lex:1:", "expected 4 fields"},
      {"rndr hus 333 -\n", "t.lex:1:", "section rndr needs a per-word feature word"},
      {"plac hus 333 0001\n", "t.lex:1:", "section plac has no per-word features"},
      {"rndr hus 333 12345\n", "t.lex:1:", "feature word \"12345\""},
  };
  for (const Case &c : cases) {
    Lexicon lx;
    std::string error;
    EXPECT_FALSE(build_lexicon({{"t.lex", c.text}}, lx, error)) << c.text;
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix; the reason may stand anywhere in the message.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST(Generator, RefusesAPerWordTablePastSixteenBitIndexes) {
  std::string text;
  // Writes n in base 25 with the lowest digit first, using b to z: 0 is "bbbb", 1 is "cbbb", 26 is
  // "ccbb". Four digits give 390625 different words, so none repeats, and without the letter a no
  // "aa" can arise.
  const auto letters = [](int n) {
    std::string s;
    for (int i = 0; i < 4; ++i, n /= 25) s += static_cast<char>('b' + n % 25);
    return s;
  };
  // endp and ev00 keep a slot each for the empty morph.
  for (int i = 0; i < 65534; ++i) text += "rndr " + letters(i) + " 3333 0001\n";
  Lexicon lx;
  std::string error;
  ASSERT_TRUE(build_lexicon({{"big.lex", text}}, lx, error)) << error;
  // 65534 words and the two empty slots make 65536 features, the last at index 65535, the highest
  // that 16 bits hold.
  EXPECT_EQ(lx.per_word.size(), 65536u);
  // The loop ended at 65533, so this word is new and the refusal cannot be for a duplicate.
  text += "rndr " + letters(65534) + " 3333 0001\n";
  ASSERT_FALSE(build_lexicon({{"big.lex", text}}, lx, error));
  EXPECT_NE(error.find("past 16-bit indexes"), std::string::npos) << error;
  EXPECT_EQ(error.rfind("big.lex:", 0), 0u) << error;
}

TEST(Generator, CommandNamesTheLineAndWritesNothing) {
  const std::string dir = ::testing::TempDir();
  const std::string src = dir + "/bad.lex", out = dir + "/out.cpp", err = dir + "/err.txt";
  // A file left by an earlier run would make the last check fail.
  std::remove(out.c_str());
  // The temporary stream closes at the end of this statement, so the source is on disk before the
  // command reads it.
  std::ofstream(src) << "rndr hus 333 0002\nbad line\n";
  const std::string cmd = std::string(PRL_NORDLEX_GEN) + " " + out + " " + src + " 2>" + err;
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::ifstream e(err);
  std::string message;
  std::getline(e, message);
  // The path appears just as it was given on the command line, followed by the line with too few
  // fields.
  EXPECT_EQ(message.rfind(src + ":2:", 0), 0u) << message;
  EXPECT_FALSE(std::ifstream(out).good());
}

}  // namespace
}  // namespace nordlex::gen
