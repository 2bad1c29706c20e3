// The whole text path: text fed to the core one character at a time, the
// words looked up in the core lexicon or read by the rules, the phrase's
// transcription handed to the phoneme callback. From the language's table
// tests/text.txt:
//   text | input | symbols         Latin-1 text, read in the normal mode
//   spell | mode | input | symbols  the same in spelling mode `mode`
#include <gtest/gtest.h>

#include <string>

#include "tables.h"
#include "tpchar.h"
#include "tts.h"
#include "voice.h"

namespace {

using namespace voice_tables;

void collect(void *user, const char *symbol) {
  auto *out = static_cast<std::string *>(user);
  if (std::string(symbol) == " ") return;
  if (!out->empty()) out->push_back(' ');
  out->append(symbol);
}

// The transcription of `text` (its phrase rules applied), symbols separated
// by spaces and word separators left out.
std::string transcribe(Voice &v, const std::string &text) {
  std::string out;
  tts_ctrl(v.text(), CMD_USER_DATA, reinterpret_cast<intptr_t>(&out));
  tts_ctrl(v.text(), CMD_PHONEME_CB, reinterpret_cast<intptr_t>(&collect));
  tts_ctrl(v.text(), CMD_OUTPUT_FLAGS, 5);
  tts_ctrl(v.text(), CMD_CHARSET, 2);  // Latin-1 text
  for (char c : text) tpc_put_char(v.text(), static_cast<uint8_t>(c));
  tpc_put_char(v.text(), 23);
  return out;
}

TEST(VoiceTextPath, TextGivesItsTranscription) {
  auto cases = rows("text", "text");
  if (cases.empty()) GTEST_SKIP() << "no text rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(transcribe(v, c[0]), c[1]) << c[0];
  }
}

// Spelling: every character through its key in the core lexicon; a fresh
// voice for each case, in its mode.
TEST(VoiceTextPath, SpellsCharacters) {
  auto cases = rows("text", "spell");
  if (cases.empty()) GTEST_SKIP() << "no spell rows";
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 3u);
    Voice v;
    ASSERT_TRUE(v.ok());
    tts_ctrl(v.text(), CMD_MODE, static_cast<intptr_t>(number(c[0])));
    EXPECT_EQ(transcribe(v, c[1]), c[2]) << c[1];
  }
}

}  // namespace
