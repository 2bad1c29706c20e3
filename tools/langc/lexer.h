// Tokens of the language source format and the message collector.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "langc.h"

namespace prl::langc {

struct Pos {
  const std::string *file = nullptr;
  int line = 0;
  int column = 0;
};

struct Token {
  std::string text;     // the characters, escapes resolved
  bool quoted = false;  // written between double quotes
  Pos pos;

  bool is(std::string_view word) const { return !quoted && text == word; }
};

// One source line that holds at least one token; `end` is the position just
// after its last character (for messages about missing operands).
struct Line {
  std::vector<Token> tokens;
  Pos end;
};

class Diags {
 public:
  void error(const Pos &pos, std::string message);
  bool any() const { return !list_.empty(); }
  size_t count() const { return list_.size(); }
  const std::vector<Diagnostic> &list() const { return list_; }

 private:
  std::vector<Diagnostic> list_;
};

// Splits a source into lines of tokens. Bare tokens run up to white space, a
// double quote or one of the brackets [ ] { } ( ), each of which is a token of
// its own; a '#' at the start of a bare token begins a comment.
std::vector<Line> tokenize(std::string_view text, const std::string *file, Diags &diags);

// A name: a letter, then letters, digits, '_' and '-'.
bool is_identifier(std::string_view s);

// Reads an integer token: decimal, 0x hexadecimal, optional leading '-'.
bool parse_int(std::string_view text, int64_t &value);

// Writes a token so that tokenize() reads it back unchanged: bare when it is
// safe, else quoted with escapes.
std::string quote_token(std::string_view text, bool force = false);

// "0x" and at least `digits` upper-case hexadecimal digits.
std::string hex_text(uint32_t value, int digits = 1);

}  // namespace prl::langc
