// The Danish voice on the whole text path: the compiled da.prl bound to a
// text context, with or without the analyser nordlex (loaded as the engine
// loads it, by its entry 1), text fed one byte at a time and each finished
// utterance taken as the output stage would take it (after the phrase
// rules, terminators in place). What comes out is written in the notation
// of the voice's tables: sound symbols separated by spaces, ":" after a
// long sound and "q" after one with stød, pauses left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/module.h"

struct tts_context;

namespace danish {

using Entry = const char *(*)(void *user, const char *symbols, int32_t zero);

// The reference list of Standard Danish (kind | phenomenon | word |
// transcription): each line neither empty nor a comment, its fields split
// at "|" and trimmed of spaces and tabs. False when the file cannot be read.
bool ReadReference(const std::string &path, std::vector<std::vector<std::string>> *rows);

// UTF-8 text (the reference list's) as the Latin-1 text the voice reads.
std::string Latin1(const std::string &s);

// The analyser library, loaded once per process and kept.
Entry Analyser();

class DanishText {
 public:
  explicit DanishText(bool with_analyser);
  ~DanishText();
  DanishText(const DanishText &) = delete;
  DanishText &operator=(const DanishText &) = delete;

  bool ok() const { return ok_; }
  tts_context *context() const { return text_; }

  // Latin-1 text through the scanner, the lexicon, the analyser and the
  // rules of every section; the utterances' sounds in the table notation.
  std::string Say(const std::string &text);

  // The stress of each vowel of the text's utterances, after the phrase
  // rules: 1 main, 2 secondary, 0 none, one digit a vowel.
  std::string Stresses(const std::string &text);

  // Text read as the core reads a respelling (two-character symbols
  // first): each character's symbol, or "?" for one without a symbol.
  std::vector<std::string> Symbols(const std::string &text);

  // Section 0 over the text read as a respelling: the symbols of the
  // result separated by spaces (":" and "q" kept), separators left out;
  // "error N" when the section stops with status N. `unread`, when given,
  // gets the number of elements still letters (no rule made them sounds).
  std::string Letters(const std::string &text, int *unread = nullptr);

 private:
  void Take(std::string *out, bool stresses);
  std::string Feed(const std::string &text, bool stresses);

  std::vector<uint8_t> file_;
  tts_context *text_ = nullptr;
  bool ok_ = false;
};

}  // namespace danish
