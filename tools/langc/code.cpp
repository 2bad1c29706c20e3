/*
 * Turns rule instructions between their source text and 16-bit words, in both directions. Encoding
 * starts from an opcode entry and a Cursor over one line: encode_instruction picks an operand
 * reader by the entry's kind, and the readers consume tokens, report errors to Diags and add
 * words. Decoding goes the other way: format_instruction finds the entry by the first word and
 * prints the operands, refusing words it can't write. Both sides share the opcode table, the
 * condition tables and a Symbols built once by make_symbols from the language. A change to a word
 * layout therefore has to be made in the encoder and the formatter together.
 */
#include "code.h"

#include "cwcodes.h"

namespace prl::langc {

namespace {

// The # operator takes the argument before macro expansion, so the text is the constant's own
// spelling, such as "CW_NOP", while the second use gives its value. The spelling in a source file
// is thus tied to the constant's name.
#define OP(name, kind) \
  { #name, name, Operands::kind }
// Single source for both directions: the name finds the entry when encoding, the code when
// formatting. The kind fixes how many words follow the opcode, so a wrong kind shifts the reading
// of everything after it.
const std::vector<OpInfo> kOps = {
    OP(CW_NOP, None),
    OP(CW_END, None),
    OP(CW_RULE, RuleBegin),
    OP(CW_RULE_REPEAT, RuleBegin),
    OP(CW_CHANGED, None),
    OP(CW_SCAN_CODE, Code),
    OP(CW_FOCUS_CODE, Code),
    OP(CW_SKIP_CODE, Code),
    OP(CW_MATCH_CODE, Code),
    OP(CW_OPT_CODE, Code),
    OP(CW_SCAN_FEAT, Feat),
    OP(CW_FOCUS_FEAT, Feat),
    OP(CW_SKIP_FEAT, Feat),
    OP(CW_MATCH_FEAT, Feat),
    OP(CW_OPT_FEAT, Feat),
    OP(CW_FOCUS_ELEM, Pattern),
    OP(CW_REPEAT_ELEM, CountPattern),
    OP(CW_MATCH_CODE_LEFT, Code),
    OP(CW_OPT_CODE_LEFT, Code),
    OP(CW_MATCH_FEAT_LEFT, Feat),
    OP(CW_OPT_FEAT_LEFT, Feat),
    OP(CW_REPEAT_ELEM_LEFT, CountPattern),
    OP(CW_FOCUS_NEXT, None),
    OP(CW_DELETE, Count8),
    OP(CW_REPLACE_NEXT, Replace),
    OP(CW_REPLACE, Replace),
    OP(CW_SETFEAT_NEXT, Feat),
    OP(CW_SETFEAT, Feat),
    OP(CW_MARK_PAIR, None),
    OP(CW_LEFT_OF_FOCUS, None),
    OP(CW_GOTO_FIRST, None),
    OP(CW_GOTO_LAST, None),
    OP(CW_GET_ATTR, Attr),
    OP(CW_SET_ATTR_S8, Attr),
    OP(CW_SET_ATTR_U8, Attr),
    OP(CW_SET_ATTR, Attr),
    OP(CW_LOAD, Imm),
    OP(CW_LOAD_R, None),
    OP(CW_NEG_R, None),
    OP(CW_ADD, Imm),
    OP(CW_ADD_R, None),
    OP(CW_SUB, Imm),
    OP(CW_SUB_R, None),
    OP(CW_ABS, None),
    OP(CW_MUL, Imm),
    OP(CW_MUL_R, None),
    OP(CW_DIV, Imm),
    OP(CW_DIV_R, None),
    OP(CW_DIV2, Imm),
    OP(CW_DIV2_R, None),
    OP(CW_MUL_SHR, ImmCount),
    OP(CW_SHR16, Word),
    OP(CW_SHR, Word),
    OP(CW_SHL, Word),
    OP(CW_PUSH_A, None),
    OP(CW_PUSH_B, None),
    OP(CW_POP_A, None),
    OP(CW_POP_B, None),
    OP(CW_GET_V0, None),
    OP(CW_GET_V1, None),
    OP(CW_GET_V2, None),
    OP(CW_GET_V3, None),
    OP(CW_SET_V0, None),
    OP(CW_SET_V1, None),
    OP(CW_SET_V2, None),
    OP(CW_SET_V3, None),
    OP(CW_GET_VAR, Var),
    OP(CW_SET_VAR, Var),
    OP(CW_SKIP_WORD, Word),
    OP(CW_SKIP_WORD_500, Word),
    OP(CW_SKIP_WORD_504, Word),
};
#undef OP

// Tells whether a condition word is followed by a constant word. read_pattern and
// format_instruction both ask here; if they disagreed, a constant would be taken for the next
// condition.
bool has_constant(int cond) {
  return cond == CW_COND_LT || cond == CW_COND_LE || cond == CW_COND_EQ || cond == CW_COND_NE || cond == CW_COND_GE ||
         cond == CW_COND_GT;
}

struct CondOp {
  const char *text;
  int code;
};
// Used in both directions: text to code in read_pattern, code to text in format_instruction. Every
// code here has to be listed in has_constant too, or its constant is neither read nor printed.
const CondOp kCompare[] = {{"<", CW_COND_LT},  {"<=", CW_COND_LE}, {"=", CW_COND_EQ},
                           {"!=", CW_COND_NE}, {">=", CW_COND_GE}, {">", CW_COND_GT}};

// Destinations of the store conditions, by condition code.
std::string store_name(int cond) {
  if (cond == CW_COND_TO_V0) return "V0";
  if (cond == CW_COND_TO_V1) return "V1";
  if (cond == CW_COND_TO_V2) return "V2";
  if (cond == CW_COND_TO_V3) return "V3";
  if (cond >= CW_COND_TO_VAR0 && cond <= CW_COND_TO_VAR4) return "VAR" + std::to_string(cond - CW_COND_TO_VAR0);
  // The second half of the registers has its own base code, hence the + 5: CW_COND_TO_VAR5 + 2
  // gives 2 + 5, "VAR7".
  if (cond >= CW_COND_TO_VAR5 && cond <= CW_COND_TO_VAR9) return "VAR" + std::to_string(cond - CW_COND_TO_VAR5 + 5);
  // The empty string means the code is no store condition; store_code and the formatter test for
  // it.
  return {};
}

// Inverts store_name by trying each condition code from 0 to 63, so the register names are spelled
// in one place only. Gives -1 for a name that is no register.
int store_code(std::string_view name) {
  for (int c = 0; c < 64; ++c)
    if (!store_name(c).empty() && store_name(c) == name) return c;
  return -1;
}

// Recognizes the token after a condition key: a comparison, "->" or "?N" with a raw condition
// code. A quoted token is never an operator, so a phoneme spelled "=" can still be written in
// quotes.
bool is_cond_op(const Token *t) {
  if (!t || t->quoted) return false;
  for (const CondOp &op : kCompare)
    if (t->text == op.text) return true;
  if (t->text == "->") return true;
  int64_t v;
  return t->text.size() > 1 && t->text[0] == '?' && parse_int(t->text.substr(1), v);
}

// High word first; feat_at in format_instruction joins the halves in the same order. For example
// 0x00010002 becomes the words 1 and 2.
void push32(std::vector<uint16_t> &out, uint32_t x) {
  out.push_back(static_cast<uint16_t>(x >> 16));
  out.push_back(static_cast<uint16_t>(x));
}

// Splits ".last", ".first", ".hi" (or ".time") and ".lo" (or ".value") off
// a condition key.
std::string_view strip_select(std::string_view text, uint16_t &select, bool &ok) {
  ok = true;
  // Two rounds let a key carry one word suffix and one byte suffix in either order: "x.last.hi"
  // and "x.hi.last" both leave "x" with both bits set. The first word and the low byte are the
  // defaults, so their suffixes are removed without setting a bit.
  for (int round = 0; round < 2; ++round) {
    auto ends = [&](std::string_view suffix) {
      // The strict comparison keeps a token that is nothing but a suffix whole, so the key never
      // becomes empty.
      if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
        text.remove_suffix(suffix.size());
        return true;
      }
      return false;
    };
    if (ends(".last")) {
      select |= CW_COND_LAST_WORD;
    } else if (ends(".first")) {
    } else if (ends(".hi") || ends(".time")) {
      select |= CW_COND_HIGH_BYTE;
    } else {
      ends(".lo") || ends(".value");
    }
  }
  return text;
}

// Reads "{ phoneme [features] conditions }", each part optional but in this order, because the
// words are stored in that order with only header flags to tell which are present. Appends to out
// only on success.
bool read_pattern(Cursor &c, const Symbols &s, std::vector<uint16_t> &out, Diags &d) {
  const Token *open = c.peek();
  if (!open || !open->is("{")) {
    d.error(c.here(), "expected an element pattern '{ ... }', found " + c.what());
    return false;
  }
  c.take();
  bool have_code = false, have_feat = false;
  uint16_t code = 0;
  uint32_t v = 0, m = 0;
  std::vector<uint16_t> conds;
  for (;;) {
    const Token *t = c.peek();
    if (!t) {
      d.error(c.here(), "element pattern not closed: expected '}'");
      return false;
    }
    if (t->is("}")) {
      c.take();
      break;
    }
    // The bracket is tested before the condition lookahead and the phoneme, since neither may
    // begin with one.
    if (t->is("[")) {
      if (have_feat || !conds.empty()) {
        d.error(t->pos,
                have_feat ? "an element pattern has one feature set" : "the feature set comes before the conditions");
        return false;
      }
      if (!read_features(c, s, v, m, d)) return false;
      have_feat = true;
      continue;
    }
    // Looks one token ahead: a key and a phoneme can be spelled alike, and only the operator
    // behind it marks the token as a key.
    if (is_cond_op(c.peek(1))) {
      const Token &key_tok = c.take();
      uint16_t select = 0;
      bool ok = true;
      // A quoted key is taken literally, so a name that itself ends in ".hi" or ".last" can be
      // given in quotes.
      std::string_view key_text =
          key_tok.quoted ? std::string_view(key_tok.text) : strip_select(key_tok.text, select, ok);
      int key = 0;
      if (!resolve_key(key_tok, key_text, s, key, d)) return false;
      const Token &op = c.take();
      int cond = -1;
      for (const CondOp &co : kCompare)
        if (op.text == co.text) cond = co.code;
      if (op.text == "->") {
        const Token *dest = c.peek();
        cond = dest && !dest->quoted ? store_code(dest->text) : -1;
        if (cond < 0) {
          d.error(c.here(), "expected a register after '->' (V0 to V3 or VAR0 to VAR9), found " + c.what());
          return false;
        }
        c.take();
      } else if (cond < 0) {
        // is_cond_op has already parsed this number, so only its range is left to check. The code
        // has to fit the condition field, which holds 0 to 63.
        int64_t raw = 0;
        parse_int(op.text.substr(1), raw);
        if (raw < 0 || raw > 63) {
          d.error(op.pos, "condition code out of range: expected 0 to 63");
          return false;
        }
        cond = static_cast<int>(raw);
      }
      // Key in the high byte, selection bits and condition code in the low byte. Key 5 without a
      // selection gives 0x0500 | cond.
      conds.push_back(static_cast<uint16_t>(key << 8 | select | cond));
      // Applies to the raw form as well: "?N" with the code of a comparison needs its constant,
      // just like the operator.
      if (has_constant(cond)) {
        int64_t k;
        if (!read_int(c, -32768, 32767, "comparison constant", k, d)) return false;
        conds.push_back(static_cast<uint16_t>(k));
      }
      continue;
    }
    // Whatever is left can only be a phoneme, and that is accepted only while nothing else has
    // been read.
    if (have_code || have_feat || !conds.empty()) {
      d.error(t->pos, have_code ? "an element pattern has one phoneme; expected a feature set, a condition or '}'"
                                : "the phoneme comes first in an element pattern");
      return false;
    }
    if (!read_code(c, s, code, d)) return false;
    have_code = true;
  }
  // Word 0 is held free for the header, whose length is known only when all parts are in place.
  std::vector<uint16_t> words(1, 0);
  uint16_t header = 0;
  if (have_code) {
    header |= CW_PAT_CODE;
    words.push_back(code);
  }
  if (have_feat) {
    header |= CW_PAT_FEAT;
    push32(words, v);
    push32(words, m);
  }
  if (!conds.empty()) header |= CW_PAT_COND;
  words.insert(words.end(), conds.begin(), conds.end());
  // The length counts bytes and includes the header: a lone phoneme gives 2 words, 4 bytes; a
  // phoneme with a feature set gives 1 + 1 + 4 = 6 words, 12 bytes.
  const size_t bytes = 2 * words.size();
  // A longer pattern would spill out of the length bits into the flags of the same word.
  if (bytes > CW_PAT_LENGTH_MASK) {
    d.error(open->pos, "element pattern too long: " + std::to_string(bytes) + " bytes, at most " +
                           std::to_string(CW_PAT_LENGTH_MASK));
    return false;
  }
  words[0] = static_cast<uint16_t>(header | bytes);
  out.insert(out.end(), words.begin(), words.end());
  return true;
}

// Reads "[mode] key" with an optional point, index and byte choice. A scalar key gives one word,
// mode and key; a key below CW_ATTR_SCALAR_KEY gives a second one with index and byte flag. Words
// may already be appended when it fails, so the caller has to discard them.
bool read_attr(const OpInfo &op, Cursor &c, const Symbols &s, std::vector<uint16_t> &out, Diags &d) {
  int mode = 0;
  const Token *t = c.peek();
  if (t && !t->quoted) {
    // An unquoted set, insert or delete in first place is taken as the mode; an attribute of that
    // name needs quotes there. Without a mode word the mode is 0, the same as "set".
    if (t->text == "set") {
      c.take();
    } else if (t->text == "insert") {
      mode = 1;
      c.take();
    } else if (t->text == "delete") {
      mode = -1;
      c.take();
    } else if (t->text.rfind("mode=", 0) == 0) {
      int64_t v;
      if (!parse_int(t->text.substr(5), v) || v < -128 || v > 127) {
        d.error(t->pos, "mode out of range: expected mode=N with N from -128 to 127");
        return false;
      }
      mode = static_cast<int>(v);
      c.take();
    }
  }
  if (c.done()) {
    d.error(c.here(), std::string("expected an attribute key after ") + op.name);
    return false;
  }
  const Token &key_tok = c.take();
  // KEY, KEY.POINT, KEY.FIELD or KEY.POINT.FIELD: the points first (index
  // 0), last (-2) and new (-1, the place after the last), the fields time
  // (the high byte) and value (the low byte).
  std::string_view key_text = key_tok.text;
  bool have_point = false, have_field = false, high = false;
  int64_t index = 0;
  // The whole name is looked up first, so a declared name containing a dot, such as one ending in
  // ".time", is not split.
  if (!key_tok.quoted && !s.key_of.count(std::string(key_text))) {
    auto ends = [&](std::string_view suffix) {
      if (key_text.size() > suffix.size() && key_text.substr(key_text.size() - suffix.size()) == suffix) {
        key_text.remove_suffix(suffix.size());
        return true;
      }
      return false;
    };
    // The field is removed before the point, so only KEY.POINT.FIELD is understood, not
    // KEY.FIELD.POINT.
    if (ends(".time") || ends(".hi")) {
      have_field = high = true;
    } else if (ends(".value") || ends(".lo")) {
      have_field = true;
    }
    if (ends(".first")) {
      have_point = true;
    } else if (ends(".last")) {
      have_point = true;
      index = -2;
    } else if (ends(".new")) {
      have_point = true;
      index = -1;
    }
  }
  int key = 0;
  if (!resolve_key(key_tok, key_text, s, key, d)) return false;
  // The mode is kept as a signed byte: delete, -1, is stored as 0xFF in the high byte, and the
  // formatter's int8_t cast gets -1 back.
  out.push_back(static_cast<uint16_t>((mode & 0xFF) << 8 | key));
  const bool vector = key < CW_ATTR_SCALAR_KEY;
  if (!vector && (have_point || have_field)) {
    d.error(key_tok.pos, "a scalar attribute has no points or fields");
    return false;
  }
  if (c.peek() && c.peek()->is("[")) {
    const Token &open = c.take();
    if (!vector) {
      d.error(open.pos, "a scalar attribute has no word index");
      return false;
    }
    if (have_point || have_field) {
      d.error(open.pos, "the word index comes before the field: KEY[i].time, KEY[i].value");
      return false;
    }
    // The range is what seven signed bits hold, the width the index has in its word.
    if (!read_int(c, -64, 63, "word index", index, d)) return false;
    if (!c.peek() || !c.peek()->is("]")) {
      d.error(c.here(), "expected ']' after the word index, found " + c.what());
      return false;
    }
    c.take();
  }
  // After "]" the byte choice arrives as a token of its own, unlike the suffix that was cut from
  // the key above.
  const Token *sel = c.peek();
  if (sel && (sel->is(".hi") || sel->is(".lo") || sel->is(".time") || sel->is(".value"))) {
    c.take();
    if (!vector) {
      d.error(sel->pos, "a scalar attribute has no byte selection");
      return false;
    }
    if (have_field) {
      d.error(sel->pos, "the field is given twice");
      return false;
    }
    high = sel->text == ".hi" || sel->text == ".time";
  }
  // The mask makes the index seven-bit two's complement: -2 becomes 0x7E. The formatter reads 126,
  // sees that it is at least 64 and subtracts 128 to get -2.
  if (vector)
    out.push_back(static_cast<uint16_t>((index & 0x7F) << CW_ATTR_INDEX_SHIFT | (high ? CW_ATTR_HIGH_BYTE : 0)));
  return true;
}

}  // namespace

const std::vector<OpInfo> &all_ops() { return kOps; }

const OpInfo *find_op(std::string_view name) {
  for (const OpInfo &op : kOps)
    if (name == op.name) return &op;
  return nullptr;
}

const OpInfo *find_op_code(uint16_t code) {
  for (const OpInfo &op : kOps)
    if (op.code == code) return &op;
  return nullptr;
}

// Builds the name tables for both directions. Where names or codes collide, emplace keeps the
// first entry, so the printing side checks that a name leads back to its value.
Symbols make_symbols(const Language &lang) {
  Symbols s;
  const std::vector<int32_t> codes = phoneme_codes(lang);
  for (size_t i = 0; i < lang.phonemes.size(); ++i) {
    s.code_of.emplace(lang.phonemes[i].symbol, codes[i]);
    s.symbol_of.emplace(codes[i], lang.phonemes[i].symbol);
  }
  for (int b = 0; b < 32; ++b) {
    // A name that no source could declare (a damaged file's) is not
    // printed: the bit stands for itself.
    if (is_identifier(lang.feature_names[b])) s.bit_name[b] = lang.feature_names[b];
    // Even a name that is not printed can be looked up, for example when written in quotes.
    if (!lang.feature_names[b].empty()) s.bit_of[lang.feature_names[b]] = b;
  }
  s.sets = lang.feature_sets;
  auto add_key = [&](const std::string &name, int key) {
    auto it = s.key_of.find(name);
    // The same name for the same key is harmless; for two different keys it is marked, and
    // resolve_key then rejects it rather than choosing one.
    if (it != s.key_of.end() && it->second != key) s.ambiguous.insert(name);
    s.key_of.emplace(name, key);
  };
  for (const auto &[key, name] : lang.key_names) add_key(name, key);
  s.param_count = static_cast<int>(lang.params.size());
  // A parameter's key is its position in the list, which is why a key below param_count is a
  // parameter's.
  for (size_t i = 0; i < lang.params.size(); ++i) add_key(lang.params[i].name, static_cast<int>(i));
  for (const auto &[name, key] : s.key_of) {
    if (s.ambiguous.count(name)) continue;
    // A name is printed only where it reads back as the same key.
    if (quote_token(name) != name || name.find('.') != std::string::npos) continue;
    int64_t num;
    // An unquoted number that happens to be a name would be confusing in a dump, so such a key is
    // printed as a number.
    if (parse_int(name, num)) continue;
    auto it = s.key_name.find(key);
    // Declared attribute names win over parameter names.
    bool declared = false;
    for (const auto &kn : lang.key_names) declared = declared || (kn.second == name && kn.first == key);
    // Names come in sorted order. A declared name replaces whatever is there, so among several
    // declared names of one key the last in that order is printed.
    if (it == s.key_name.end() || declared) s.key_name[key] = name;
  }
  return s;
}

// Takes the token and sets value only on success; on failure the cursor stays at the offending
// token.
bool read_int(Cursor &c, int64_t lo, int64_t hi, const char *what, int64_t &value, Diags &d) {
  const Token *t = c.peek();
  int64_t v = 0;
  if (!t || t->quoted || !parse_int(t->text, v)) {
    d.error(c.here(), std::string("expected ") + what + " (a number), found " + c.what());
    return false;
  }
  if (v < lo || v > hi) {
    d.error(t->pos, std::string(what) + " out of range: " + t->text + " is not in " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    return false;
  }
  c.take();
  value = v;
  return true;
}

// Brackets are refused unless quoted, since they delimit the other operands. The code:N form names
// a code without a declared symbol, and format_code falls back to it.
bool read_code(Cursor &c, const Symbols &s, uint16_t &code, Diags &d) {
  const Token *t = c.peek();
  if (!t || (!t->quoted && (t->text == "[" || t->text == "]" || t->text == "{" || t->text == "}" || t->text == "(" ||
                            t->text == ")"))) {
    d.error(c.here(), "expected a phoneme symbol, found " + c.what());
    return false;
  }
  if (!t->quoted && t->text.rfind("code:", 0) == 0) {
    int64_t v;
    if (!parse_int(t->text.substr(5), v) || v < 0 || v > 0xFFFF) {
      d.error(t->pos, "expected code:N with N from 0 to 65535");
      return false;
    }
    code = static_cast<uint16_t>(v);
    c.take();
    return true;
  }
  if (t->text.empty() || t->text.size() > 2) {
    d.error(t->pos, "expected a phoneme symbol (one or two characters), found '" + t->text + "'");
    return false;
  }
  auto it = s.code_of.find(t->text);
  if (it == s.code_of.end()) {
    d.error(t->pos, "undefined phoneme '" + t->text + "': declare it with 'phoneme'");
    return false;
  }
  code = static_cast<uint16_t>(it->second);
  c.take();
  return true;
}

// Declared names come first, so a feature declared as "bit3" may stand for another bit. Otherwise
// "bit31" gives 3 * 10 + 1 = 31, and "bit32" gives -1.
int feature_bit(const Symbols &s, std::string_view name) {
  auto it = s.bit_of.find(std::string(name));
  if (it != s.bit_of.end()) return it->second;
  if (name.size() < 4 || name.size() > 5 || name.substr(0, 3) != "bit") return -1;
  int b = 0;
  for (char ch : name.substr(3)) {
    if (ch < '0' || ch > '9') return -1;
    b = b * 10 + (ch - '0');
  }
  return b < 32 ? b : -1;
}

// Value and mask start at zero and collect the items by OR. '+' sets the bit in both, '-' in the
// mask only, '*' in the value only: [+bit0 -bit1 *bit2] gives value 5 and mask 3.
bool read_features(Cursor &c, const Symbols &s, uint32_t &value, uint32_t &mask, Diags &d) {
  if (!c.peek() || !c.peek()->is("[")) {
    d.error(c.here(), "expected a feature set '[ ... ]', found " + c.what());
    return false;
  }
  c.take();
  value = mask = 0;
  for (;;) {
    const Token *t = c.peek();
    if (!t) {
      d.error(c.here(), "feature set not closed: expected ']'");
      return false;
    }
    c.take();
    if (t->is("]")) return true;
    std::string_view name = t->text;
    char sign = '+';
    if (!t->quoted && !name.empty() && (name[0] == '+' || name[0] == '-' || name[0] == '*')) {
      sign = name[0];
      name.remove_prefix(1);
    }
    // Quotes switch off both the sign and the set lookup: a quoted item is a feature name with
    // '+'.
    auto set = t->quoted ? s.sets.end() : s.sets.find(std::string(name));
    if (set != s.sets.end()) {
      if (sign != '+') {
        d.error(t->pos, "feature set '" + std::string(name) + "' stands as it is: write it without '-' or '*'");
        return false;
      }
      value |= set->second.first;
      mask |= set->second.second;
      continue;
    }
    int b = feature_bit(s, name);
    if (b < 0) {
      d.error(t->pos,
              "undefined feature '" + std::string(name) + "': declare it with 'feature' (or write bit0 to bit31)");
      return false;
    }
    const uint32_t bit = 1u << b;
    if (sign != '-') value |= bit;
    if (sign != '*') mask |= bit;
  }
}

// Names are tried before numbers, and a quoted token is never read as a number. The caller passes
// text separately because it may have cut suffixes from the token.
bool resolve_key(const Token &t, std::string_view text, const Symbols &s, int &key, Diags &d) {
  std::string name(text);
  if (s.ambiguous.count(name)) {
    d.error(t.pos, "attribute name '" + name + "' is ambiguous: it names more than one key");
    return false;
  }
  auto it = s.key_of.find(name);
  if (it != s.key_of.end()) {
    key = it->second;
    return true;
  }
  int64_t v;
  if (!t.quoted && parse_int(text, v)) {
    if (v < 0 || v > 255) {
      d.error(t.pos, "attribute key out of range: expected 0 to 255");
      return false;
    }
    key = static_cast<int>(v);
    return true;
  }
  d.error(t.pos, "undefined attribute '" + name + "': expected a parameter name, an attribute name or a key number");
  return false;
}

bool encode_instruction(const OpInfo &op, const Token &at, Cursor &c, const Symbols &s, std::vector<uint16_t> &out,
                        Diags &d) {
  // The instruction is built here and reaches out only after all checks, so a failed one leaves no
  // partial words. That is why the cases below may push a word even when the read failed.
  std::vector<uint16_t> words{static_cast<uint16_t>(op.code)};
  int64_t a = 0, b = 0;
  uint16_t code = 0;
  uint32_t v = 0, m = 0;
  bool ok = true;
  switch (op.kind) {
    case Operands::None:
      break;
    case Operands::RuleBegin:
      d.error(at.pos, std::string(op.name) + " begins a rule: write a 'rule' or 'repeat' block");
      return false;
    case Operands::Code:
      ok = read_code(c, s, code, d);
      words.push_back(code);
      break;
    case Operands::Feat:
      ok = read_features(c, s, v, m, d);
      push32(words, v);
      push32(words, m);
      break;
    case Operands::Pattern:
      ok = read_pattern(c, s, words, d);
      break;
    case Operands::CountPattern:
      ok = read_int(c, 0, 255, "required repetitions", a, d) && read_int(c, 0, 255, "optional repetitions", b, d);
      // The required count goes to the high part and the optional count to the low byte, both
      // ahead of the pattern.
      words.push_back(static_cast<uint16_t>(a << CW_REPEAT_REQUIRED_SHIFT | b));
      ok = ok && read_pattern(c, s, words, d);
      break;
    case Operands::Count8:
      ok = read_int(c, 0, 255, "element count", a, d);
      words.push_back(static_cast<uint16_t>(a));
      break;
    case Operands::Replace: {
      ok = read_int(c, 0, 255, "number of elements replaced", a, d);
      std::vector<uint16_t> codes;
      while (ok && !c.done()) {
        // Checked before each read, so exactly CW_REPLACE_MAX_CODES symbols still pass.
        if (codes.size() == static_cast<size_t>(CW_REPLACE_MAX_CODES)) {
          d.error(c.here(), "too many new elements: at most " + std::to_string(CW_REPLACE_MAX_CODES));
          return false;
        }
        ok = read_code(c, s, code, d);
        codes.push_back(code);
      }
      // The low byte holds the number of new codes times CW_REPLACE_UNIT, the high byte the number
      // of elements replaced. No symbols at all is valid and leaves a low byte of 0.
      words.push_back(static_cast<uint16_t>(a << 8 | (CW_REPLACE_UNIT * codes.size())));
      words.insert(words.end(), codes.begin(), codes.end());
      break;
    }
    case Operands::Attr:
      ok = read_attr(op, c, s, words, d);
      break;
    case Operands::Imm:
      // Signed and unsigned spellings are both accepted: -1 and 65535 give the same word 0xFFFF,
      // which is printed back as -1.
      ok = read_int(c, -32768, 65535, "value", a, d);
      words.push_back(static_cast<uint16_t>(a));
      break;
    case Operands::ImmCount:
      ok = read_int(c, -32768, 65535, "value", a, d) && read_int(c, -32768, 65535, "shift count", b, d);
      words.push_back(static_cast<uint16_t>(a));
      words.push_back(static_cast<uint16_t>(b));
      break;
    case Operands::Word:
      ok = read_int(c, -32768, 65535, "operand word", a, d);
      words.push_back(static_cast<uint16_t>(a));
      break;
    case Operands::Var:
      ok = read_int(c, 0, 9, "variable index", a, d);
      words.push_back(static_cast<uint16_t>(a));
      break;
  }
  if (!ok) return false;
  if (!c.done()) {
    d.error(c.here(), std::string("unexpected ") + c.what() + " after the operands of " + op.name);
    return false;
  }
  out.insert(out.end(), words.begin(), words.end());
  return true;
}

// Forces quotes around symbols that would be read as something else when bare: an operator, a "?"
// form or a code:N form.
std::string format_symbol(std::string_view symbol) {
  static const char *const reserved[] = {"_", "/", "->", "<", "<=", "=", "!=", ">=", ">"};
  bool force = false;
  for (const char *r : reserved) force = force || symbol == r;
  force = force || (!symbol.empty() && symbol[0] == '?') || symbol.rfind("code:", 0) == 0;
  return quote_token(symbol, force);
}

std::string format_code(uint16_t code, const Symbols &s) {
  auto it = s.symbol_of.find(static_cast<int16_t>(code));
  // The word is looked up as a signed number, so 0xFFFF is searched as -1. The symbol is used only
  // if it leads back to this code; with two codes for one symbol, the second prints as code:N.
  if (it != s.symbol_of.end()) {
    auto back = s.code_of.find(it->second);
    if (back != s.code_of.end() && back->second == it->first) return format_symbol(it->second);
  }
  return "code:" + std::to_string(code);
}

std::string format_features(uint32_t value, uint32_t mask, const Symbols &s) {
  std::string out = "[";
  for (int b = 0; b < 32; ++b) {
    const uint32_t bit = 1u << b;
    // Bits in neither word are left out; the rest get the sign that read_features turns into the
    // same two bits.
    if (!((value | mask) & bit)) continue;
    if (out.size() > 1) out += ' ';
    out += (value & mask & bit) ? '+' : (mask & bit) ? '-' : '*';
    out += s.bit_name[b].empty() ? "bit" + std::to_string(b) : s.bit_name[b];
  }
  return out + "]";
}

std::string format_key(int key, const Symbols &s) {
  auto it = s.key_name.find(key);
  if (it != s.key_name.end()) return it->second;
  return hex_text(static_cast<uint32_t>(key), 2);
}

// Checks that there are enough words before reading each operand, so damaged or cut-off input
// gives false. On false, used is unchanged but text may already hold a partial result and must be
// ignored.
bool format_instruction(const uint16_t *w, size_t n, const Symbols &s, std::string &text, size_t &used) {
  if (n == 0) return false;
  const OpInfo *op = find_op_code(w[0]);
  if (!op || op->kind == Operands::RuleBegin) return false;
  text = op->name;
  size_t p = 1;
  auto need = [&](size_t k) { return p + k <= n; };
  auto feat_at = [&](size_t at) {
    uint32_t v = static_cast<uint32_t>(w[at]) << 16 | w[at + 1];
    uint32_t m = static_cast<uint32_t>(w[at + 2]) << 16 | w[at + 3];
    return format_features(v, m, s);
  };
  auto pattern = [&]() -> bool {
    if (!need(1)) return false;
    const uint16_t h = w[p];
    const size_t len = (h & CW_PAT_LENGTH_MASK) / 2;
    // The length includes the header word, so zero is impossible, and the entire pattern has to
    // lie within the n words.
    if ((h & 0x1001) || len < 1 || !need(len)) return false;
    const size_t end = p + len;
    size_t q = p + 1;
    std::string out = "{";
    auto add = [&](const std::string &part) { out += (out.size() > 1 ? " " : "") + part; };
    if (h & CW_PAT_CODE) {
      if (q + 1 > end) return false;
      add(format_code(w[q++], s));
    }
    if (h & CW_PAT_FEAT) {
      if (q + 4 > end) return false;
      add(feat_at(q));
      q += 4;
    }
    if (h & CW_PAT_COND) {
      if (q >= end) return false;
      // Conditions carry no count; they run to the end of the pattern, and a comparison takes one
      // more word.
      while (q < end) {
        const uint16_t cw = w[q++];
        const int cond = cw & CW_COND_CODE_MASK;
        std::string key = format_key(cw >> 8, s);
        if (cw & CW_COND_LAST_WORD) key += ".last";
        if (cw & CW_COND_HIGH_BYTE) key += (cw >> 8) < s.param_count ? ".time" : ".hi";
        std::string dest = store_name(cond);
        if (!dest.empty()) {
          add(key + " -> " + dest);
        } else if (has_constant(cond)) {
          if (q >= end) return false;
          const char *optext = "";
          for (const CondOp &co : kCompare)
            if (co.code == cond) optext = co.text;
          add(key + " " + optext + " " + std::to_string(static_cast<int16_t>(w[q++])));
        } else {
          add(key + " ?" + std::to_string(cond));
        }
      }
    } else if (q != end) {
      return false;
    }
    text += " " + out + "}";
    p = end;
    return true;
  };
  switch (op->kind) {
    case Operands::None:
    case Operands::RuleBegin:
      break;
    case Operands::Code:
      if (!need(1)) return false;
      text += " " + format_code(w[p++], s);
      break;
    case Operands::Feat:
      if (!need(4)) return false;
      text += " " + feat_at(p);
      p += 4;
      break;
    case Operands::Pattern:
      if (!pattern()) return false;
      break;
    case Operands::CountPattern:
      if (!need(1)) return false;
      text += " " + std::to_string(w[p] >> 8) + " " + std::to_string(w[p] & 0xFF);
      ++p;
      if (!pattern()) return false;
      break;
    case Operands::Count8:
      // A set high byte can't be expressed in source, so the instruction is refused rather than
      // printed with a loss.
      if (!need(1) || (w[p] & 0xFF00)) return false;
      text += " " + std::to_string(w[p++]);
      break;
    case Operands::Replace: {
      if (!need(1)) return false;
      const int low = w[p] & 0xFF;
      // The byte must be a whole multiple of CW_REPLACE_UNIT, otherwise it names no number of
      // codes.
      if (low % CW_REPLACE_UNIT) return false;
      const size_t k = static_cast<size_t>(low / CW_REPLACE_UNIT);
      text += " " + std::to_string(w[p] >> 8);
      ++p;
      if (!need(k)) return false;
      for (size_t i = 0; i < k; ++i) text += " " + format_code(w[p++], s);
      break;
    }
    case Operands::Attr: {
      if (!need(1)) return false;
      const int mode = static_cast<int8_t>(w[p] >> 8);
      const int key = w[p] & 0xFF;
      ++p;
      const bool set_family = op->code != CW_GET_ATTR;
      if (mode == 1)
        text += " insert";
      else if (mode == -1)
        text += " delete";
      else if (mode != 0)
        text += " mode=" + std::to_string(mode);
      else if (set_family)
        text += " set";
      text += " " + format_key(key, s);
      if (key < CW_ATTR_SCALAR_KEY) {
        if (!need(1) || (w[p] & ~0xFE80)) return false;
        int index = (w[p] >> CW_ATTR_INDEX_SHIFT) & 0x7F;
        if (index >= 64) index -= 128;
        const bool high = w[p] & CW_ATTR_HIGH_BYTE;
        if (key < s.param_count) {
          // A parameter's words are its target points: named points and fields.
          if (index == 0 || index == -1 || index == -2)
            text += index == 0 ? ".first" : index == -1 ? ".new" : ".last";
          else
            text += "[" + std::to_string(index) + "]";
          text += high ? ".time" : ".value";
        } else {
          text += "[" + std::to_string(index) + "]" + (high ? ".hi" : ".lo");
        }
        ++p;
      }
      break;
    }
    case Operands::Imm:
      if (!need(1)) return false;
      text += " " + std::to_string(static_cast<int16_t>(w[p++]));
      break;
    case Operands::ImmCount:
      if (!need(2)) return false;
      // The value prints as signed but the shift count as unsigned; both texts lie in the range
      // the encoder accepts and give the same words.
      text += " " + std::to_string(static_cast<int16_t>(w[p])) + " " + std::to_string(w[p + 1]);
      p += 2;
      break;
    case Operands::Word:
      if (!need(1)) return false;
      text += " " + std::to_string(w[p++]);
      break;
    case Operands::Var:
      if (!need(1) || w[p] > 9) return false;
      text += " " + std::to_string(w[p++]);
      break;
  }
  used = p;
  return true;
}

}  // namespace prl::langc
