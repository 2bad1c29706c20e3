#include "danish_text.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "contwork.h"
#include "language_file.h"
#include "opbatch.h"
#include "tpchar.h"
#include "tpelem.h"
#include "tts.h"
#include "ttsctx.h"
#include "ttsrules.h"

namespace danish {

namespace {

// Feature bits of the voice's phonemes (languages/da/make_phonemes.py).
constexpr uint32_t kPause = 1u << 18;
constexpr uint32_t kLetter = 1u << 24;
constexpr uint32_t kVowel = 1u << 3;
constexpr uint32_t kStress = 1u << 8;
constexpr uint32_t kSecond = 1u << 16;
constexpr uint32_t kLong = 1u << 27;
constexpr uint32_t kStod = 1u << 28;

std::string SymbolOf(tts_context *ctx, phoneme_element *e) {
  char symbol[4] = {0, 0, 0, 0};
  tpe_to_string(ctx, e, e->next, symbol, sizeof symbol);
  return symbol;
}

std::string Trim(const std::string &s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

bool ReadReference(const std::string &path, std::vector<std::vector<std::string>> *rows) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '|')) f.push_back(Trim(field));
    rows->push_back(f);
  }
  return true;
}

std::string Latin1(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      out.push_back(static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F)));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

Entry Analyser() {
  static Entry entry = [] {
    std::string error;
    HMODULE module = ModuleLoad(nullptr, PRL_NORDLEX_PATH, &error);
    if (!module) fprintf(stderr, "nordlex: %s\n", error.c_str());
    return module ? reinterpret_cast<Entry>(ModuleOrdinal(module, 1)) : nullptr;
  }();
  return entry;
}

DanishText::DanishText(bool with_analyser) {
  if (!bind_language_file(PRL_DANISH_FILE, &file_, &text_)) return;
  tts_ctrl(text_, CMD_CHARSET, 2);  // Latin-1 text
  tts_ctrl(text_, CMD_HOLD, 1);     // a finished utterance waits to be taken
  if (with_analyser) {
    if (!Analyser()) return;
    tts_ctrl(text_, CMD_LANGLIB, reinterpret_cast<intptr_t>(Analyser()));
  }
  ok_ = true;
}

DanishText::~DanishText() {
  if (text_) tts_ctrl(text_, CMD_EXIT, 0);
}

void DanishText::Take(std::string *out, bool stresses) {
  opb_batch *batch = nullptr;
  if (opb_save(text_, &batch) != 0) return;
  for (phoneme_element *e = batch->list.head.next; e != &batch->list.tail; e = e->next) {
    if (e->features & kPause) continue;
    if (stresses) {
      if (e->features & kVowel) out->push_back(e->features & kStress ? '1' : e->features & kSecond ? '2' : '0');
      continue;
    }
    if (!out->empty()) out->push_back(' ');
    *out += SymbolOf(text_, e);
    if (e->features & kLong) *out += " :";
    if (e->features & kStod) *out += " q";
  }
  opb_free(batch);
}

std::string DanishText::Say(const std::string &text) { return Feed(text, false); }

std::string DanishText::Stresses(const std::string &text) { return Feed(text, true); }

std::string DanishText::Feed(const std::string &text, bool stresses) {
  std::string out;
  std::string bytes = text;
  bytes.push_back(23);  // the end of the text
  for (char c : bytes) {
    for (int tries = 0; tries < 4; ++tries) {
      const int16_t answer = tpc_put_char(text_, static_cast<uint8_t>(c));
      if (answer != TPC_READY && answer != TPC_WAIT) break;
      Take(&out, stresses);
      // In spelling mode the byte has been read already.
      if (answer == TPC_READY || (tts_ctrl(text_, CMD_MODE, -1) & 1)) break;
    }
  }
  return out;
}

std::vector<std::string> DanishText::Symbols(const std::string &text) {
  std::vector<std::string> out;
  const char *p = text.data();
  const char *end = p + text.size();
  while (p < end) {
    // Two characters first, as the core reads phonetic text.
    if (end - p >= 2 &&
        tps_find_symbol(text_, static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1])))) {
      out.emplace_back(p, 2);
      p += 2;
    } else if (tps_find_symbol(text_, static_cast<uint8_t>(*p))) {
      out.emplace_back(p, 1);
      ++p;
    } else {
      out.emplace_back("?");
      ++p;
    }
  }
  return out;
}

std::string DanishText::Letters(const std::string &text, int *unread) {
  if (unread) *unread = 0;
  tps_to_elements(text_, 1, text.data(), text.data() + text.size());
  const uint16_t status = cw_run(text_, text_->section[0]);
  std::string out;
  if (status != 0) {
    out = "error " + std::to_string(status);
  } else {
    for (phoneme_element *e = text_->pending.head.next; e != &text_->pending.tail; e = e->next) {
      const std::string symbol = SymbolOf(text_, e);
      if (symbol == " ") continue;
      if (unread && (e->features & kLetter)) ++*unread;
      if (!out.empty()) out += ' ';
      out += symbol;
    }
  }
  tpe_release_pending(text_);
  return out;
}

}  // namespace danish
