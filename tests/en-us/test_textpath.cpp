// The whole text path: text fed to the core one character at a time, the
// words looked up in the core lexicon or read by the rules, the phrase's
// transcription handed to the phoneme callback.
#include <gtest/gtest.h>

#include <string>

#include "tpchar.h"
#include "tts.h"
#include "voice.h"

namespace {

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

struct Case {
  const char *text;
  const char *symbols;
};

TEST(EnUsTextPath, FrequentWords) {
  Voice v;
  ASSERT_TRUE(v.ok());
  const Case cases[] = {
      {"the people.", "dH ax p iy p ax l"},
      {"water", "w ao t er"},
      {"Through the world.", "tH r uw dH ax w er l d"},
      {"enough", "ih n ax f"},
      {"one two.", "w ah n t uw"},
      {"women could.", "w ih m ax n k uh d"},
      {"because again.", "b ih k ao z ax g eh n"},
      {"Friend, laugh.", "f r eh n d , l ae f"},
      {"business.", "b ih z n ax s"},
      {"knowledge.", "n aa l ax jh"},
      {"phone night.", "f ow n n ay t"},
      {"21st.", "t w eh n t iy f er s t"},
      {"$3.50.", "tH r iy d aa l er z ax n d f ih f t iy s eh n t s"},
      {"$3.5 left.", "tH r iy p oy n t f ay v d aa l er z l eh f t"},
      {"co-operate", "k ow aa p er ey t"},
      {"cr\xe8me", "k r eh m"},
  };
  for (const auto &c : cases) EXPECT_EQ(transcribe(v, c.text), c.symbols) << c.text;
}

// Spelling: every character through its key in the core lexicon (letter
// names, digits, punctuation, "@D" before a capital, controls, 8-bit letters).
TEST(EnUsTextPath, SpellsCharacters) {
  struct Spell {
    int32_t mode;
    const char *text;
    const char *symbols;
  };
  const Spell cases[] = {
      {1, "Ab1.", "ey b iy w ah n p iy r iy ax d"},  {2, "Ab", "k ae p ax t ax l ey b iy"},
      {1, "&?", "ae n d k w eh s ch ax n m aa r k"}, {1, "\x09\xe9", "t ae b iy ax k y uw t"},
      {1, "\x0b", "k aa n t r ow l k ey"},  // no name of its own: control K
  };
  for (const auto &c : cases) {
    Voice v;
    ASSERT_TRUE(v.ok());
    tts_ctrl(v.text(), CMD_MODE, c.mode);
    EXPECT_EQ(transcribe(v, c.text), c.symbols) << c.text;
  }
}

}  // namespace
