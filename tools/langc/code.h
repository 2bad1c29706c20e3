// Rule byte code in source form: the opcode table, the operand encoders that
// read instructions from tokens, and the formatter that prints them back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"
#include "model.h"

namespace prl::langc {

enum class Operands {
  None,
  RuleBegin,     // CW_RULE, CW_RULE_REPEAT: written as rule blocks, not as instructions
  Code,          // phoneme symbol
  Feat,          // [feature items]
  Pattern,       // {element pattern}
  CountPattern,  // required optional {element pattern}
  Count8,        // 0-255 in the low byte
  Replace,       // removed-count, then new phoneme symbols
  Attr,          // [mode] key[index].byte
  Imm,           // signed 16-bit
  ImmCount,      // signed 16-bit, count word
  Word,          // one 16-bit word
  Var,           // variable index 0-9
};

struct OpInfo {
  const char *name;
  int32_t code;
  Operands kind;
};

const std::vector<OpInfo> &all_ops();
const OpInfo *find_op(std::string_view name);
const OpInfo *find_op_code(uint16_t code);

// Names a source or a dump can use in operands.
struct Symbols {
  std::map<std::string, int32_t> code_of;                     // phoneme symbol -> code
  std::map<int32_t, std::string> symbol_of;                   // code -> symbol
  std::map<std::string, int> bit_of;                          // declared feature names -> bit
  std::array<std::string, 32> bit_name;                       // declared feature name of each bit
  std::map<std::string, std::pair<uint32_t, uint32_t>> sets;  // named feature sets: value, mask
  std::map<std::string, int> key_of;                          // attribute and parameter names -> key
  std::set<std::string> ambiguous;                            // names that stand for more than one key
  std::map<int, std::string> key_name;                        // the name printed for a key
  int param_count = 0;
};

Symbols make_symbols(const Language &lang);

// Walks the tokens of one line.
class Cursor {
 public:
  Cursor(const Line &line, size_t start) : line_(line), i_(start) {}
  bool done() const { return i_ >= line_.tokens.size(); }
  const Token *peek(size_t ahead = 0) const {
    return i_ + ahead < line_.tokens.size() ? &line_.tokens[i_ + ahead] : nullptr;
  }
  const Token &take() { return line_.tokens[i_++]; }
  Pos here() const { return done() ? line_.end : line_.tokens[i_].pos; }
  std::string what() const { return done() ? "the end of the line" : "'" + line_.tokens[i_].text + "'"; }

 private:
  const Line &line_;
  size_t i_;
};

// Reads an integer in [lo, hi] (inclusive); `what` names it in messages.
bool read_int(Cursor &c, int64_t lo, int64_t hi, const char *what, int64_t &value, Diags &d);
// Reads a phoneme symbol (or code:N) and gives its code.
bool read_code(Cursor &c, const Symbols &s, uint16_t &code, Diags &d);
// Reads a feature set "[+a -b *c]" into the value and mask words.
bool read_features(Cursor &c, const Symbols &s, uint32_t &value, uint32_t &mask, Diags &d);
// Resolves a feature name (declared, or bit0 to bit31) to its bit number; -1 if unknown.
int feature_bit(const Symbols &s, std::string_view name);
// Resolves an attribute key token: a declared attribute, a parameter name or a number 0-255.
bool resolve_key(const Token &t, std::string_view text, const Symbols &s, int &key, Diags &d);

// Reads the operands of `op` and appends the instruction's words.
bool encode_instruction(const OpInfo &op, const Token &at, Cursor &c, const Symbols &s, std::vector<uint16_t> &out,
                        Diags &d);

// Formats the instruction at w[0..n): its source text and the number of
// words it takes. False when the words do not form an instruction this
// formatter can write (the caller then writes them as raw words).
bool format_instruction(const uint16_t *w, size_t n, const Symbols &s, std::string &text, size_t &used);

std::string format_symbol(std::string_view symbol);
std::string format_code(uint16_t code, const Symbols &s);
std::string format_features(uint32_t value, uint32_t mask, const Symbols &s);
std::string format_key(int key, const Symbols &s);

}  // namespace prl::langc
