// The whole text path: text fed to the core one character at a time, the
// words looked up in the core lexicon or read by the rules, the phrase's
// transcription handed to the phoneme callback. From the language's table
// tests/text.txt:
//   text | input | symbols         Latin-1 text, read in the normal mode
//   spell | mode | input | symbols  the same in spelling mode `mode`
//   stress | input | symbols        spoken: the symbols, and ' before the
//                                   one that holds the utterance's highest
//                                   pitch (the accent of a stressed vowel)
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "syntstate.h"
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

// The elements the output stage speaks: each symbol and the frame it starts at.
struct Spoken {
  const Voice *voice;
  std::vector<std::pair<std::string, size_t>> elements;
};

void spoken(void *user, const char *symbol) {
  auto *s = static_cast<Spoken *>(user);
  s->elements.emplace_back(symbol, s->voice->frames().size());
}

// `text` through the whole path and spoken: its transcription (as
// transcribe() gives it) with ' before the symbol whose frames reach the
// highest pitch of the utterance.
std::string accented(Voice &v, const std::string &text) {
  const std::string symbols = transcribe(v, text);
  Spoken out{&v, {}};
  tts_ctrl(v.text(), CMD_OUTPUT_FLAGS, 0);
  tts_ctrl(v.text(), CMD_HOLD, 1);
  tts_ctrl(v.output(), CMD_USER_DATA, reinterpret_cast<intptr_t>(&out));
  tts_ctrl(v.output(), CMD_PHONEME_CB, reinterpret_cast<intptr_t>(&spoken));
  tts_ctrl(v.output(), CMD_OUTPUT_FLAGS, 2);
  // Each utterance the scanner holds ready is spoken; a byte it could not
  // take while one waited is given again.
  std::vector<std::vector<int16_t>> frames;
  std::vector<std::pair<std::string, size_t>> elements;
  std::string input = text;
  input.push_back(23);
  for (char c : input) {
    for (int32_t tries = 0; tries < 4; ++tries) {
      const int16_t answer = tpc_put_char(v.text(), static_cast<uint8_t>(c));
      if (answer != TPC_READY && answer != TPC_WAIT) break;
      out.elements.clear();
      v.speak_pending();
      for (auto &e : out.elements) elements.emplace_back(e.first, e.second + frames.size());
      frames.insert(frames.end(), v.frames().begin(), v.frames().end());
      if (answer == TPC_READY) break;
    }
  }
  tts_ctrl(v.output(), CMD_OUTPUT_FLAGS, 0);
  const int32_t f0 = frame_word(SYNT_F0);
  size_t top = 0;
  for (size_t f = 1; f < frames.size(); ++f)
    if (frames[f][f0] > frames[top][f0]) top = f;
  // The element spoken at that frame, and its place among the symbols.
  size_t at = 0;
  for (size_t i = 0; i < elements.size() && elements[i].second <= top; ++i) at = i;
  std::vector<std::string> list;
  std::istringstream in(symbols);
  for (std::string s; in >> s;) list.push_back(s);
  size_t next = 0;
  for (size_t i = 0; i < elements.size() && next < list.size(); ++i) {
    if (elements[i].first != list[next]) continue;
    if (i == at) list[next] = "'" + list[next];
    ++next;
  }
  std::string result;
  for (const auto &s : list) result += (result.empty() ? "" : " ") + s;
  return result;
}

// Lexical stress through the whole path: the accent falls on the vowel the
// lexicon or the letter rules stress.
TEST(VoiceTextPath, AccentFallsOnTheStressedVowel) {
  auto cases = rows("text", "stress");
  if (cases.empty()) GTEST_SKIP() << "no stress rows";
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 2u) << "stress | input | symbols";
    Voice v;
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(accented(v, c[0]), c[1]) << c[0];
  }
}

}  // namespace
