// The compiler proper: reads the directives of all sources (pass 1), then
// resolves phonemes, lexicon and rules against the declared names (pass 2).
#include "parse.h"

#include <algorithm>
#include <map>
#include <set>

#include "code.h"
#include "cwcodes.h"
#include "expand.h"

namespace prl::langc {

namespace {

struct ClassName {
  const char *name;
  int code;
};
const ClassName kClassNames[] = {
    {"other08", -6}, {"ignore", -5},       {"other20", -4}, {"joiner", -3}, {"terminator", -2},
    {"digit", -1},   {"alone", 0},         {"letter", 1},   {"lower", 2},   {"upper", 3},
    {"capable", 4},  {"capable-alone", 5}, {"by-range", 6},
};

const char *const kDirectives[] = {"language", "speaker", "param",    "param-names", "feature", "attribute",
                                   "phoneme",  "class",   "extended", "digraph",     "lexicon", "word",
                                   "section",  "rule",    "repeat",   "rewrite",     "mark",    "group"};

bool is_directive(const Token &t) {
  for (const char *d : kDirectives)
    if (t.is(d)) return true;
  return false;
}

// The words of a ".word" line; false after an error.
bool read_words(const Line &l, std::vector<uint16_t> &out, Diags &d) {
  Cursor c(l, 1);
  if (c.done()) {
    d.error(c.here(), "missing operand: expected words after .word");
    return false;
  }
  while (!c.done()) {
    int64_t w;
    if (!read_int(c, -32768, 65535, "word", w, d)) return false;
    out.push_back(static_cast<uint16_t>(w));
  }
  return true;
}

bool is_alnum7(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

struct Block {
  const Line *head = nullptr;
  std::vector<const Line *> body;
};

struct RuleItem {
  bool repeat = false;   // kind 1: repeat while a pass changed the list
  bool rewrite = false;  // the one-line shorthand, else a block of instructions
  bool group = false;    // "group PATTERN": the pattern's tests guard the nested rules
  Block block;
  std::vector<RuleItem> nested;  // rules inside this one, after its instructions
};

bool begins_rule_block(const Token &t) { return t.is("rule") || t.is("repeat") || t.is("group"); }

struct SectionDecl {
  bool seen = false;
  bool raw = false;
  Pos pos;
  std::vector<RuleItem> items;
  std::vector<const Line *> raw_lines;
};

struct ClassSet {
  int code;
  Pos pos;
};

class Compiler {
 public:
  Compiler(const std::vector<Source> &sources, Output &out) : sources_(sources), out_(out) {}
  void run();

 private:
  // pass 1
  void directive(size_t file, size_t &i);
  Block take_block(size_t file, size_t &i, const char *what);
  RuleItem take_rule(size_t file, size_t &i, int depth);
  void do_language(const Line &l);
  void do_speaker(const Line &l);
  void do_param(const Line &l);
  void do_param_names(const Line &l);
  void do_feature(const Line &l);
  void do_attribute(const Line &l);
  void do_class(const Line &l);
  void do_digraph(const Line &l);
  void do_lexicon(const Line &l);
  void do_word(const Line &l);
  void do_section(const Line &l);
  // pass 2
  void resolve_phoneme(size_t index, const Block &b);
  void resolve_lexicon();
  void resolve_feature_sets();
  void resolve_marks();
  void do_mark(const Line &l);
  void resolve_sections();
  bool encode_rule(const RuleItem &item, std::vector<uint16_t> &out);
  bool encode_block(const RuleItem &item, std::vector<uint16_t> &out);
  bool encode_rewrite(const Line &l, bool guard, std::vector<uint16_t> &out);
  bool read_char(const Token &t, std::string_view text, int &ch);
  bool expect_end(const Line &l, size_t n, const char *usage);

  const std::vector<Source> &sources_;
  Output &out_;
  Diags diags_;
  Language lang_;
  Symbols syms_;
  std::vector<std::string> names_;
  std::vector<std::vector<Line>> files_;
  bool have_lang_ = false, have_speaker_ = false, have_lex_form_ = false, have_name_count_ = false;
  Pos name_count_pos_;
  std::vector<Pos> param_pos_;
  std::vector<Block> phoneme_blocks_;
  std::map<int, ClassSet> class_set_;  // character -> class given
  std::map<int, Pos> digraph_pos_;
  std::vector<const Line *> word_lines_;
  std::vector<const Line *> set_lines_;   // feature NAME [...]
  std::vector<const Line *> mark_lines_;  // mark NAME SYMBOL
  std::array<SectionDecl, kSections> sections_;
  int current_section_ = -1;  // the section that rules join, per file
};

bool Compiler::expect_end(const Line &l, size_t n, const char *usage) {
  if (l.tokens.size() < n) {
    diags_.error(l.end, std::string("missing operand: expected ") + usage);
    return false;
  }
  if (l.tokens.size() > n) {
    diags_.error(l.tokens[n].pos, "unexpected '" + l.tokens[n].text + "': expected " + usage);
    return false;
  }
  return true;
}

void Compiler::run() {
  names_.reserve(sources_.size());
  for (const Source &s : sources_) names_.push_back(s.name);
  for (size_t f = 0; f < sources_.size(); ++f) files_.push_back(tokenize(sources_[f].text, &names_[f], diags_));
  expand_macros(files_, diags_);
  std::set<std::string> taken;
  for (const auto &file : files_)
    for (const Line &l : file) {
      const Token &t = l.tokens[0];
      if (l.tokens.size() > 1 &&
          (t.is("phoneme") || t.is("feature") || t.is("attribute") || t.is("param") || t.is("mark")))
        taken.insert(l.tokens[1].text);
    }
  substitute_constants(files_, taken, diags_);
  const Pos whole{names_.empty() ? nullptr : &names_[0], 0, 0};
  if (sources_.empty()) diags_.error(whole, "no source given");
  for (size_t f = 0; f < files_.size(); ++f) {
    current_section_ = -1;
    size_t i = 0;
    while (i < files_[f].size()) directive(f, i);
  }
  if (!have_lang_) diags_.error(whole, "missing 'language': every language names its two-letter code");
  if (!have_speaker_) diags_.error(whole, "missing 'speaker': every language names its speaker");
  if (have_name_count_ && lang_.name_count > static_cast<int>(lang_.params.size()) + 1)
    diags_.error(name_count_pos_, "param-names " + std::to_string(lang_.name_count) + " needs at least " +
                                      std::to_string(lang_.name_count - 1) + " parameters");
  // Class codes for 128-255 and digraphs need the extended block.
  for (const auto &[ch, set] : class_set_) {
    if (ch < 128) {
      lang_.classes[ch] = static_cast<int8_t>(set.code);
      lang_.ext_low_classes[ch] = static_cast<int8_t>(set.code);
    } else if (!lang_.extended) {
      diags_.error(set.pos, "classes of characters 128-255 need the extended block: add 'extended'");
      break;
    } else {
      lang_.ext_classes[ch - 128] = static_cast<int8_t>(set.code);
    }
  }
  if (!lang_.extended && !digraph_pos_.empty())
    diags_.error(digraph_pos_.begin()->second, "digraphs need the extended block: add 'extended'");
  // Names of keys must not clash with parameter names.
  for (const auto &[key, name] : lang_.key_names)
    for (size_t p = 0; p < lang_.params.size(); ++p)
      if (lang_.params[p].name == name)
        diags_.error(param_pos_[p], "parameter name '" + name + "' is also an attribute name");

  // Pass 2: phonemes first (their codes are the rules' operands), then the
  // feature sets and marks, which name features and phonemes.
  syms_ = make_symbols(lang_);
  for (size_t p = 0; p < phoneme_blocks_.size(); ++p) resolve_phoneme(p, phoneme_blocks_[p]);
  syms_ = make_symbols(lang_);
  resolve_feature_sets();
  resolve_marks();
  syms_ = make_symbols(lang_);
  resolve_lexicon();
  resolve_sections();

  if (!diags_.any()) {
    std::vector<uint8_t> bytes = layout(lang_, diags_, whole);
    if (!diags_.any()) out_.bytes = std::move(bytes);
  }
  out_.errors = diags_.list();
  if (!out_.errors.empty()) out_.bytes.clear();
  if (out_.ok()) {
    for (const auto &[sym, code] : syms_.code_of) out_.phoneme_codes[sym] = static_cast<int16_t>(code);
    for (const auto &[name, bit] : syms_.bit_of) out_.features[name] = 1u << bit;
  }
}

Block Compiler::take_block(size_t file, size_t &i, const char *what) {
  Block b;
  b.head = &files_[file][i++];
  while (i < files_[file].size()) {
    const Line &l = files_[file][i];
    if (l.tokens[0].is("end")) {
      if (l.tokens.size() > 1) diags_.error(l.tokens[1].pos, "unexpected '" + l.tokens[1].text + "' after 'end'");
      ++i;
      return b;
    }
    if (is_directive(l.tokens[0])) {
      diags_.error(b.head->tokens[0].pos, std::string(what) + " not closed: expected 'end' before '" +
                                              l.tokens[0].text + "' on line " + std::to_string(l.tokens[0].pos.line));
      return b;
    }
    b.body.push_back(&l);
    ++i;
  }
  diags_.error(b.head->tokens[0].pos, std::string(what) + " not closed: expected 'end' before the end of the file");
  return b;
}

// A rule block: "rule", "repeat" or "group PATTERN" at line i, its
// instructions, then the rules nested inside it, up to its "end". depth is
// the number of rules around it.
RuleItem Compiler::take_rule(size_t f, size_t &i, int depth) {
  const Line &head = files_[f][i++];
  const Token &t = head.tokens[0];
  RuleItem item;
  item.group = t.is("group");
  item.repeat = t.is("repeat");
  item.block.head = &head;
  const char *what = item.group ? "group" : item.repeat ? "repeat rule" : "rule";
  if (!item.group && head.tokens.size() > 1)
    diags_.error(head.tokens[1].pos,
                 "unexpected '" + head.tokens[1].text + "': a rule block begins with '" + t.text + "' alone");
  if (item.group && head.tokens.size() < 2)
    diags_.error(head.end, "missing operand: expected 'group FOCUS... [/ LEFT... _ RIGHT...]'");
  bool deep_reported = false;
  while (i < files_[f].size()) {
    const Line &l = files_[f][i];
    const Token &lt = l.tokens[0];
    if (lt.is("end")) {
      if (l.tokens.size() > 1) diags_.error(l.tokens[1].pos, "unexpected '" + l.tokens[1].text + "' after 'end'");
      if (item.group && item.nested.empty()) diags_.error(t.pos, "empty group: a group holds at least one rule");
      ++i;
      return item;
    }
    if (begins_rule_block(lt) || lt.is("rewrite")) {
      if (depth >= kMaxNesting && !deep_reported) {
        diags_.error(lt.pos, "rules nested too deep: at most " + std::to_string(kMaxNesting) + " rules round a rule");
        deep_reported = true;
      }
      if (lt.is("rewrite")) {
        item.nested.push_back({l.tokens.size() > 1 && l.tokens[1].is("repeat"), true, false, Block{&l, {}}, {}});
        ++i;
      } else {
        item.nested.push_back(take_rule(f, i, depth + 1));
      }
      continue;
    }
    if (is_directive(lt)) {
      diags_.error(t.pos, std::string(what) + " not closed: expected 'end' before '" + lt.text + "' on line " +
                              std::to_string(lt.pos.line));
      return item;
    }
    if (item.group)
      diags_.error(lt.pos, "unexpected '" + lt.text +
                               "': a group holds rules only (its tests are its pattern; write a rule block for "
                               "other tests)");
    else if (!item.nested.empty())
      diags_.error(lt.pos, "unexpected '" + lt.text + "': instructions come before the rules nested in a rule");
    else
      item.block.body.push_back(&l);
    ++i;
  }
  diags_.error(t.pos, std::string(what) + " not closed: expected 'end' before the end of the file");
  return item;
}

void Compiler::directive(size_t f, size_t &i) {
  const Line &l = files_[f][i];
  const Token &t = l.tokens[0];
  if (t.is("phoneme")) {
    if (l.tokens.size() < 2) {
      diags_.error(l.end, "missing operand: expected 'phoneme SYMBOL features...'");
      ++i;
      return;
    }
    const Token &sym = l.tokens[1];
    if (sym.text.empty() || sym.text.size() > 2 || sym.text.find('\0') != std::string::npos) {
      diags_.error(sym.pos, "a phoneme symbol has one or two characters, found '" + sym.text + "'");
    } else {
      for (const Phoneme &p : lang_.phonemes)
        if (p.symbol == sym.text) {
          diags_.error(sym.pos, "phoneme '" + sym.text + "' is already declared on line " + std::to_string(p.pos.line));
          break;
        }
    }
    Phoneme p;
    p.symbol = sym.text;
    p.pos = sym.pos;
    Block b;
    if (l.tokens.back().is("end")) {
      b.head = &l;
      ++i;
    } else {
      b = take_block(f, i, "phoneme");
    }
    lang_.phonemes.push_back(std::move(p));
    phoneme_blocks_.push_back(std::move(b));
    return;
  }
  if (begins_rule_block(t)) {
    RuleItem item = take_rule(f, i, 0);
    if (current_section_ < 0) {
      diags_.error(t.pos, "rule outside a section: write 'section N' first");
    } else if (sections_[current_section_].raw) {
      diags_.error(t.pos, "section " + std::to_string(current_section_) + " is raw: it holds .word lines only");
    } else {
      sections_[current_section_].items.push_back(std::move(item));
    }
    return;
  }
  ++i;
  if (t.is("rewrite")) {
    if (current_section_ < 0)
      diags_.error(t.pos, "rule outside a section: write 'section N' first");
    else if (sections_[current_section_].raw)
      diags_.error(t.pos, "section " + std::to_string(current_section_) + " is raw: it holds .word lines only");
    else
      sections_[current_section_].items.push_back(
          {l.tokens.size() > 1 && l.tokens[1].is("repeat"), true, false, Block{&l, {}}, {}});
  } else if (t.is(".word")) {
    if (current_section_ < 0 || !sections_[current_section_].raw)
      diags_.error(t.pos, ".word outside a rule needs a raw section ('section N raw')");
    else
      sections_[current_section_].raw_lines.push_back(&l);
  } else if (t.is("language")) {
    do_language(l);
  } else if (t.is("speaker")) {
    do_speaker(l);
  } else if (t.is("param")) {
    do_param(l);
  } else if (t.is("param-names")) {
    do_param_names(l);
  } else if (t.is("feature")) {
    do_feature(l);
  } else if (t.is("attribute")) {
    do_attribute(l);
  } else if (t.is("class")) {
    do_class(l);
  } else if (t.is("extended")) {
    if (expect_end(l, 1, "'extended' alone")) lang_.extended = true;
  } else if (t.is("digraph")) {
    do_digraph(l);
  } else if (t.is("lexicon")) {
    do_lexicon(l);
  } else if (t.is("word")) {
    do_word(l);
  } else if (t.is("mark")) {
    do_mark(l);
  } else if (t.is("section")) {
    do_section(l);
  } else if (t.is("end")) {
    diags_.error(t.pos, "unexpected 'end': no block is open");
  } else if (!t.quoted && find_op(t.text)) {
    diags_.error(t.pos, "instruction " + t.text + " outside a rule: put it inside 'rule' ... 'end'");
  } else {
    diags_.error(t.pos,
                 "unknown directive '" + t.text +
                     "': expected language, speaker, param, param-names, feature, attribute, phoneme, class, "
                     "extended, digraph, lexicon, word, mark, section, rule, repeat, rewrite, group, const, macro "
                     "or apply");
  }
}

void Compiler::do_language(const Line &l) {
  if (!expect_end(l, 2, "'language XX' with a two-letter code")) return;
  const Token &c = l.tokens[1];
  auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
  if (c.text.size() != 2 || !letter(c.text[0]) || !letter(c.text[1])) {
    diags_.error(c.pos, "language code must be two ASCII letters, found '" + c.text + "'");
    return;
  }
  if (have_lang_) diags_.error(l.tokens[0].pos, "language given twice");
  have_lang_ = true;
  lang_.lang = c.text;
}

void Compiler::do_speaker(const Line &l) {
  if (!expect_end(l, 2, "'speaker \"NAME\"'")) return;
  const Token &n = l.tokens[1];
  if (have_speaker_) diags_.error(l.tokens[0].pos, "speaker given twice");
  have_speaker_ = true;
  // The engine reads one line of at most 79 characters at byte 128 and
  // accepts a mode whose speaker begins with the line's leading run of
  // letters and digits, a run of at least five.
  if (n.text.size() > 78) {
    diags_.error(n.pos, "speaker name too long: at most 78 characters");
    return;
  }
  for (char ch : n.text)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) {
      diags_.error(n.pos, "speaker name must not hold control characters");
      return;
    }
  size_t run = 0;
  while (run < n.text.size() && is_alnum7(n.text[run])) ++run;
  if (run < 5) {
    diags_.error(n.pos, "speaker name '" + n.text +
                            "' can never match a voice mode: it must begin with at least five "
                            "letters or digits (it begins with " +
                            std::to_string(run) + ")");
    return;
  }
  lang_.speaker = n.text;
}

void Compiler::do_param(const Line &l) {
  if (!expect_end(l, 5, "'param NAME TYPE RATE BASE'")) return;
  const Token &name = l.tokens[1];
  if (name.text.size() != 2) {
    diags_.error(name.pos, "a parameter name has two characters, found '" + name.text + "'");
    return;
  }
  if (lang_.params.size() >= static_cast<size_t>(kMaxParams)) {
    diags_.error(l.tokens[0].pos, "too many parameters: at most " + std::to_string(kMaxParams));
    return;
  }
  Cursor c(l, 2);
  int64_t type, rate, base;
  if (!read_int(c, -32768, 65535, "transition type code", type, diags_) ||
      !read_int(c, -32768, 65535, "rate", rate, diags_) || !read_int(c, -32768, 65535, "base value", base, diags_))
    return;
  for (size_t p = 0; p < lang_.params.size(); ++p)
    if (lang_.params[p].name == name.text && is_identifier(name.text))
      diags_.error(name.pos,
                   "parameter '" + name.text + "' is already declared on line " + std::to_string(param_pos_[p].line));
  lang_.params.push_back(
      {name.text, static_cast<int16_t>(type), static_cast<int16_t>(rate), static_cast<int16_t>(base)});
  param_pos_.push_back(name.pos);
}

void Compiler::do_param_names(const Line &l) {
  if (!expect_end(l, 2, "'param-names N'")) return;
  Cursor c(l, 1);
  int64_t n;
  if (!read_int(c, 0, kMaxNames, "name count", n, diags_)) return;
  have_name_count_ = true;
  name_count_pos_ = l.tokens[1].pos;
  lang_.name_count = static_cast<int>(n);
}

void Compiler::do_feature(const Line &l) {
  if (l.tokens.size() > 2 && l.tokens[2].is("[")) {
    // A named set: checked once all features are declared.
    const Token &name = l.tokens[1];
    if (!is_identifier(name.text) || name.quoted) {
      diags_.error(name.pos, "a feature name begins with a letter and holds letters, digits, '_' and '-'");
      return;
    }
    set_lines_.push_back(&l);
    return;
  }
  if (!expect_end(l, 3, "'feature NAME BIT' or 'feature NAME [FEATURES]'")) return;
  const Token &name = l.tokens[1];
  if (!is_identifier(name.text) || name.quoted) {
    diags_.error(name.pos, "a feature name begins with a letter and holds letters, digits, '_' and '-'");
    return;
  }
  Symbols builtin;
  if (feature_bit(builtin, name.text) >= 0) {
    diags_.error(name.pos, "'" + name.text + "' is a built-in feature name");
    return;
  }
  Cursor c(l, 2);
  int64_t bit;
  if (!read_int(c, 0, 31, "bit number", bit, diags_)) return;
  for (int b = 0; b < 32; ++b)
    if (lang_.feature_names[b] == name.text) {
      diags_.error(name.pos, "feature '" + name.text + "' is already declared");
      return;
    }
  if (!lang_.feature_names[bit].empty()) {
    diags_.error(l.tokens[2].pos,
                 "bit " + std::to_string(bit) + " already belongs to feature '" + lang_.feature_names[bit] + "'");
    return;
  }
  lang_.feature_names[bit] = name.text;
}

void Compiler::do_attribute(const Line &l) {
  if (!expect_end(l, 3, "'attribute NAME KEY'")) return;
  const Token &name = l.tokens[1];
  static const char *const reserved[] = {"set", "insert", "delete", "none", "dur", "end"};
  bool bad = !is_identifier(name.text) || name.quoted;
  for (const char *r : reserved) bad = bad || name.text == r;
  if (bad) {
    diags_.error(name.pos,
                 "an attribute name begins with a letter, holds letters, digits, '_' and '-', and is not "
                 "set, insert, delete, none, dur or end");
    return;
  }
  Cursor c(l, 2);
  int64_t key;
  if (!read_int(c, 0, 255, "attribute key", key, diags_)) return;
  for (const auto &[k, n] : lang_.key_names) {
    if (n == name.text) {
      diags_.error(name.pos, "attribute '" + name.text + "' is already declared");
      return;
    }
    if (k == key) {
      diags_.error(l.tokens[2].pos, "key " + std::to_string(key) + " is already named '" + n + "'");
      return;
    }
  }
  lang_.key_names.emplace_back(static_cast<uint8_t>(key), name.text);
}

bool Compiler::read_char(const Token &t, std::string_view text, int &ch) {
  if (text.size() == 1) {
    ch = static_cast<unsigned char>(text[0]);
    return true;
  }
  int64_t v;
  if (!t.quoted && parse_int(text, v) && v >= 0 && v <= 255) {
    ch = static_cast<int>(v);
    return true;
  }
  diags_.error(t.pos, "expected a character, a character code 0-255 or a range, found '" + std::string(text) + "'");
  return false;
}

void Compiler::do_class(const Line &l) {
  if (l.tokens.size() < 3) {
    diags_.error(l.end, "missing operand: expected 'class CLASS CHARACTERS...'");
    return;
  }
  const Token &cls = l.tokens[1];
  int code = 0;
  bool found = false;
  for (const ClassName &cn : kClassNames)
    if (cls.is(cn.name)) {
      code = cn.code;
      found = true;
    }
  int64_t num;
  if (!found && !cls.quoted && parse_int(cls.text, num)) {
    if (num < -128 || num > 127) {
      diags_.error(cls.pos, "class code out of range: expected -128 to 127");
      return;
    }
    code = static_cast<int>(num);
    found = true;
  }
  if (!found) {
    diags_.error(cls.pos, "unknown class '" + cls.text +
                              "': expected ignore, joiner, terminator, digit, alone, letter, "
                              "lower, upper, capable, capable-alone, other08, other20, by-range or a code");
    return;
  }
  for (size_t k = 2; k < l.tokens.size(); ++k) {
    const Token &t = l.tokens[k];
    int lo = 0, hi = 0;
    if (t.quoted) {
      if (t.text.empty()) {
        diags_.error(t.pos, "empty character list");
        continue;
      }
      for (char ch : t.text) {
        int c = static_cast<unsigned char>(ch);
        auto [it, fresh] = class_set_.emplace(c, ClassSet{code, t.pos});
        if (!fresh)
          diags_.error(t.pos, "character " + std::to_string(c) + " already has a class (line " +
                                  std::to_string(it->second.pos.line) + ")");
      }
      continue;
    }
    const std::string &s = t.text;
    size_t dash = s.size() == 3 && s[1] == '-' ? 1 : s.find('-', 1);
    if (s.size() > 1 && dash != std::string::npos) {
      if (!read_char(t, std::string_view(s).substr(0, dash), lo) ||
          !read_char(t, std::string_view(s).substr(dash + 1), hi))
        continue;
      if (hi < lo) {
        diags_.error(t.pos, "empty character range '" + s + "'");
        continue;
      }
    } else {
      if (!read_char(t, s, lo)) continue;
      hi = lo;
    }
    for (int c = lo; c <= hi; ++c) {
      auto [it, fresh] = class_set_.emplace(c, ClassSet{code, t.pos});
      if (!fresh) {
        diags_.error(t.pos, "character " + std::to_string(c) + " already has a class (line " +
                                std::to_string(it->second.pos.line) + ")");
        break;
      }
    }
  }
}

void Compiler::do_digraph(const Line &l) {
  if (!expect_end(l, 3, "'digraph CHARACTER TEXT' (a code 128-255, one or two 7-bit characters)")) return;
  const Token &ct = l.tokens[1];
  int ch = 0;
  if (!read_char(ct, ct.text, ch)) return;
  if (ch < 128) {
    diags_.error(ct.pos, "digraphs are given for characters 128-255");
    return;
  }
  const Token &tt = l.tokens[2];
  if (tt.text.empty() || tt.text.size() > 2) {
    diags_.error(tt.pos, "a digraph has one or two characters");
    return;
  }
  for (char c : tt.text)
    if (static_cast<unsigned char>(c) >= 128 || c == 0) {
      diags_.error(tt.pos, "digraph characters are 7-bit characters");
      return;
    }
  if (!digraph_pos_.emplace(ch, ct.pos).second) {
    diags_.error(ct.pos, "character " + std::to_string(ch) + " already has a digraph");
    return;
  }
  lang_.digraphs[ch - 128] = {static_cast<uint8_t>(tt.text[0]),
                              static_cast<uint8_t>(tt.text.size() > 1 ? tt.text[1] : 0)};
}

void Compiler::do_lexicon(const Line &l) {
  if (!expect_end(l, 2, "'lexicon runs' or 'lexicon block'")) return;
  const Token &f = l.tokens[1];
  if (!f.is("runs") && !f.is("block")) {
    diags_.error(f.pos, "unknown lexicon form '" + f.text + "': expected runs or block");
    return;
  }
  if (have_lex_form_) diags_.error(l.tokens[0].pos, "lexicon form given twice");
  have_lex_form_ = true;
  lang_.lex_form = f.is("runs") ? LexForm::Runs : LexForm::Block;
}

void Compiler::do_word(const Line &l) {
  if (l.tokens.size() < 3) {
    diags_.error(l.end, "missing operand: expected 'word WORD SYMBOLS...'");
    return;
  }
  word_lines_.push_back(&l);
}

void Compiler::do_mark(const Line &l) {
  if (!expect_end(l, 3, "'mark NAME SYMBOL'")) return;
  const Token &name = l.tokens[1];
  if (!is_identifier(name.text) || name.quoted) {
    diags_.error(name.pos, "a mark name begins with a letter and holds letters, digits, '_' and '-'");
    return;
  }
  mark_lines_.push_back(&l);
}

void Compiler::resolve_feature_sets() {
  for (const Line *l : set_lines_) {
    const Token &name = l->tokens[1];
    if (feature_bit(syms_, name.text) >= 0) {
      diags_.error(name.pos, "'" + name.text + "' is already a feature name");
      continue;
    }
    if (lang_.feature_sets.count(name.text)) {
      diags_.error(name.pos, "feature set '" + name.text + "' is already declared");
      continue;
    }
    Cursor c(*l, 2);
    uint32_t v = 0, m = 0;
    if (!read_features(c, syms_, v, m, diags_)) continue;
    if (!c.done()) {
      diags_.error(c.here(), "unexpected " + c.what() + " after the feature set");
      continue;
    }
    lang_.feature_sets[name.text] = {v, m};
    syms_.sets[name.text] = {v, m};  // later sets may use this one
  }
}

void Compiler::resolve_marks() {
  for (const Line *l : mark_lines_) {
    const Token &name = l->tokens[1];
    const Token &sym = l->tokens[2];
    bool ok = true;
    for (const auto &[n, s] : lang_.marks) {
      if (n == name.text) {
        diags_.error(name.pos, "mark '" + name.text + "' is already declared");
        ok = false;
      } else if (s == sym.text) {
        diags_.error(sym.pos, "phoneme '" + sym.text + "' is already the mark '" + n + "'");
        ok = false;
      }
    }
    if (!syms_.code_of.count(sym.text)) {
      diags_.error(sym.pos, "undefined phoneme '" + sym.text + "': a mark is a phoneme; declare it with 'phoneme'");
      ok = false;
    }
    if (ok) lang_.marks.emplace_back(name.text, sym.text);
  }
}

void Compiler::do_section(const Line &l) {
  if (l.tokens.size() < 2 || l.tokens.size() > 3) {
    expect_end(l, 2, "'section N' or 'section N raw' with N from 0 to 5");
    return;
  }
  Cursor c(l, 1);
  int64_t n;
  if (!read_int(c, 0, kSections - 1, "section number", n, diags_)) return;
  bool raw = false;
  if (l.tokens.size() == 3) {
    if (!l.tokens[2].is("raw")) {
      diags_.error(l.tokens[2].pos, "unexpected '" + l.tokens[2].text + "': expected 'raw' or the end of the line");
      return;
    }
    raw = true;
  }
  SectionDecl &s = sections_[n];
  if (s.seen && s.raw != raw) {
    diags_.error(l.tokens[0].pos, "section " + std::to_string(n) + " is given both raw and as rules (line " +
                                      std::to_string(s.pos.line) + ")");
    return;
  }
  if (s.seen && raw) {
    diags_.error(l.tokens[0].pos, "raw section " + std::to_string(n) + " is given twice");
    return;
  }
  if (!s.seen) s.pos = l.tokens[0].pos;
  s.seen = true;
  s.raw = raw;
  current_section_ = static_cast<int>(n);
}

void Compiler::resolve_phoneme(size_t index, const Block &b) {
  Phoneme &p = lang_.phonemes[index];
  const Line &head = *b.head;
  size_t last = head.tokens.size();
  if (last > 2 && head.tokens.back().is("end")) --last;
  // Every declared feature is specified (mask bit set) unless the phoneme
  // says otherwise: "+f" or "f" has it, "-f" lacks it, "?f" leaves it open,
  // "*f" sets the feature bit without the mask bit.
  uint32_t declared = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (!lang_.feature_names[bit].empty()) declared |= 1u << bit;
  uint32_t value = 0, mask = declared;
  for (size_t k = 2; k < last; ++k) {
    const Token &t = head.tokens[k];
    std::string_view name = t.text;
    char sign = '+';
    if (!t.quoted && !name.empty() && std::string_view("+-*?").find(name[0]) != std::string_view::npos) {
      sign = name[0];
      name.remove_prefix(1);
    }
    int bit = feature_bit(syms_, name);
    if (bit < 0 || t.quoted) {
      diags_.error(t.pos, "undefined feature '" + std::string(name) + "': declare it with 'feature'");
      continue;
    }
    const uint32_t m = 1u << bit;
    value = (sign == '+' || sign == '*') ? value | m : value & ~m;
    mask = (sign == '+' || sign == '-') ? mask | m : mask & ~m;
  }
  p.features = value;
  p.mask = mask;

  for (const Line *l : b.body) {
    const Token &kt = l->tokens[0];
    if (kt.is(".word")) {
      read_words(*l, p.raw, diags_);
      continue;
    }
    AttrEntry e;
    e.pos = kt.pos;
    Cursor c(*l, 1);
    if (kt.is("dur")) {
      int64_t d;
      if (!read_int(c, 0, 255, "duration in frames", d, diags_)) continue;
      if (!c.done()) {
        diags_.error(c.here(), "unexpected " + c.what() + ": 'dur' takes one number of frames");
        continue;
      }
      e.key = 0;
      e.words.push_back(static_cast<uint16_t>(d));
    } else {
      int key;
      if (!resolve_key(kt, kt.text, syms_, key, diags_)) continue;
      e.key = static_cast<uint8_t>(key);
      if (c.peek() && c.peek()->is("none")) {
        c.take();
        if (!c.done()) diags_.error(c.here(), "unexpected " + c.what() + " after 'none'");
      } else if (c.done()) {
        diags_.error(c.here(), "missing value: expected target points TIME:VALUE, numbers or 'none'");
        continue;
      }
      bool ok = true;
      while (ok && !c.done()) {
        const Token &v = c.take();
        size_t colon = v.text.find(':');
        int64_t a = 0, bb = 0;
        if (!v.quoted && colon != std::string::npos) {
          if (!parse_int(v.text.substr(0, colon), a) || !parse_int(v.text.substr(colon + 1), bb)) {
            diags_.error(v.pos, "expected a target point TIME:VALUE, found '" + v.text + "'");
            ok = false;
          } else if (a < -128 || a > 127 || bb < 0 || bb > 255) {
            diags_.error(v.pos, "target point out of range: time -128 to 127, value 0 to 255");
            ok = false;
          } else {
            e.words.push_back(static_cast<uint16_t>((a & 0xFF) << 8 | bb));
          }
        } else if (!v.quoted && parse_int(v.text, a)) {
          if (a < -32768 || a > 65535) {
            diags_.error(v.pos, "value out of range: expected a 16-bit number");
            ok = false;
          } else {
            e.words.push_back(static_cast<uint16_t>(a));
          }
        } else {
          diags_.error(v.pos, "expected a target point TIME:VALUE or a number, found '" + v.text + "'");
          ok = false;
        }
      }
      if (!ok) continue;
    }
    if (e.words.size() > static_cast<size_t>(kMaxAttrWords)) {
      diags_.error(kt.pos, "attribute value too long: " + std::to_string(e.words.size()) + " words, at most " +
                               std::to_string(kMaxAttrWords));
      continue;
    }
    bool dup = false;
    for (const AttrEntry &o : p.attrs)
      if (o.key == e.key) {
        diags_.error(kt.pos, "phoneme '" + p.symbol + "' already has key " + std::to_string(e.key) + " (line " +
                                 std::to_string(o.pos.line) + ")");
        dup = true;
      }
    if (!dup) p.attrs.push_back(std::move(e));
  }
  sort_attrs(p.attrs);
}

void Compiler::resolve_lexicon() {
  std::map<std::string, int> seen;
  for (const Line *l : word_lines_) {
    const Token &w = l->tokens[1];
    LexEntry e;
    e.word = w.text;
    e.pos = w.pos;
    bool ok = !w.text.empty();
    for (char ch : w.text) ok = ok && ch != 0 && ch != 0x7F;
    if (!ok) {
      diags_.error(w.pos, "a lexicon word is not empty and holds no character 0 or 127");
      continue;
    }
    if (lang_.lex_form == LexForm::Runs && static_cast<unsigned char>(w.text[0]) >= 128) {
      diags_.error(w.pos, "a word of the first-letter form must begin with a 7-bit character");
      continue;
    }
    auto [it, fresh] = seen.emplace(w.text, w.pos.line);
    if (!fresh) {
      diags_.error(w.pos, "word '" + w.text + "' is already in the lexicon (line " + std::to_string(it->second) + ")");
      continue;
    }
    // Marks (+NAME) close the line; their symbols go in front, in the order
    // the marks are declared.
    size_t last = l->tokens.size();
    std::vector<bool> marked(lang_.marks.size(), false);
    while (last > 2) {
      const Token &t = l->tokens[last - 1];
      if (t.quoted || t.text.size() < 2 || t.text[0] != '+') break;
      size_t m = 0;
      while (m < lang_.marks.size() && lang_.marks[m].first != t.text.substr(1)) ++m;
      if (m == lang_.marks.size()) break;
      if (marked[m]) {
        diags_.error(t.pos, "mark '" + lang_.marks[m].first + "' is given twice");
        ok = false;
      }
      marked[m] = true;
      --last;
    }
    std::vector<Token> written;
    for (size_t m = 0; m < lang_.marks.size(); ++m)
      if (marked[m]) written.push_back(Token{lang_.marks[m].second, true, l->tokens[1].pos});
    written.insert(written.end(), l->tokens.begin() + 2, l->tokens.begin() + static_cast<std::ptrdiff_t>(last));
    if (written.empty()) {
      diags_.error(l->end, "missing operand: expected the transcription of '" + w.text + "'");
      continue;
    }
    // The transcription is read the way the core reads phonetic text: the
    // longest symbol first. Each written symbol must read back as itself.
    std::string trans;
    bool last_single = false;  // the last symbol read had one character
    for (size_t k = 0; k < written.size() && ok; ++k) {
      const Token &t = written[k];
      if (last_single && syms_.code_of.count(trans.substr(trans.size() - 1) + t.text.substr(0, 1))) {
        diags_.error(t.pos, "'" + trans.substr(trans.size() - 1) + "' and '" + t.text.substr(0, 1) +
                                "' read as the one symbol '" + trans.substr(trans.size() - 1) + t.text.substr(0, 1) +
                                "'");
        ok = false;
        break;
      }
      size_t i = 0;
      while (i < t.text.size()) {
        size_t n = 0;
        if (i + 1 < t.text.size() && syms_.code_of.count(t.text.substr(i, 2))) {
          n = 2;
        } else if (syms_.code_of.count(t.text.substr(i, 1))) {
          n = 1;
        } else {
          diags_.error(t.pos,
                       "undefined phoneme '" + t.text.substr(i, 1) + "' in the transcription of '" + w.text + "'");
          ok = false;
          break;
        }
        last_single = n == 1;
        i += n;
      }
      trans += t.text;
    }
    if (!ok) continue;
    for (char ch : trans)
      if (ch == 0x7F) {
        diags_.error(w.pos, "a transcription holds no character 127");
        ok = false;
        break;
      }
    if (!ok) continue;
    e.transcription = trans;
    lang_.lexicon.push_back(std::move(e));
  }
}

void Compiler::resolve_sections() {
  for (int s = 0; s < kSections; ++s) {
    const SectionDecl &sd = sections_[s];
    if (!sd.seen) continue;
    std::vector<uint16_t> prog;
    if (sd.raw) {
      for (const Line *l : sd.raw_lines) read_words(*l, prog, diags_);
    } else {
      prog.push_back(0);
      for (const RuleItem &item : sd.items) encode_rule(item, prog);
      prog.push_back(CW_END);
    }
    lang_.sections[s] = std::move(prog);
  }
}

// Appends the rule with its begin and length words; its length spans the
// rules nested inside it.
bool Compiler::encode_rule(const RuleItem &item, std::vector<uint16_t> &out) {
  std::vector<uint16_t> rule;
  bool ok = encode_block(item, rule);
  for (const RuleItem &n : item.nested) ok = encode_rule(n, rule) && ok;
  if (!ok) return false;
  const size_t length = 2 * rule.size() + 2;
  if (length > static_cast<size_t>(kMaxRuleLength)) {
    diags_.error(item.block.head->tokens[0].pos,
                 std::string(item.nested.empty() ? "rule" : "rule with the rules nested in it") +
                     " too long: " + std::to_string(length) + " bytes, at most " + std::to_string(kMaxRuleLength));
    return false;
  }
  out.push_back(static_cast<uint16_t>(item.repeat ? CW_RULE_REPEAT : CW_RULE));
  out.push_back(static_cast<uint16_t>(length));
  out.insert(out.end(), rule.begin(), rule.end());
  return true;
}

bool Compiler::encode_block(const RuleItem &item, std::vector<uint16_t> &out) {
  if (item.rewrite) return encode_rewrite(*item.block.head, false, out);
  if (item.group) return encode_rewrite(*item.block.head, true, out);
  bool ok = true;
  for (const Line *l : item.block.body) {
    const Token &t = l->tokens[0];
    Cursor c(*l, 1);
    if (t.is(".word")) {
      ok = read_words(*l, out, diags_) && ok;
      continue;
    }
    const OpInfo *op = t.quoted ? nullptr : find_op(t.text);
    if (!op) {
      diags_.error(t.pos, "unknown opcode '" + t.text + "': expected an instruction such as CW_SCAN_CODE, or .word");
      ok = false;
      continue;
    }
    ok = encode_instruction(*op, t, c, syms_, out, diags_) && ok;
  }
  return ok;
}

// rewrite [repeat] FOCUS... -> NEW... [/ LEFT... _ RIGHT...]
// rewrite [repeat] FOCUS -> [FEATURES] [/ LEFT... _ RIGHT...]
// group FOCUS... [/ LEFT... _ RIGHT...]   (guard: the tests alone)
bool Compiler::encode_rewrite(const Line &l, bool guard, std::vector<uint16_t> &out) {
  size_t k = 1;
  if (!guard && k < l.tokens.size() && l.tokens[k].is("repeat")) ++k;
  struct Item {
    bool feat = false, optional = false;
    uint16_t code = 0;
    uint32_t v = 0, m = 0;
  };
  Cursor c(l, k);
  auto read_items = [&](std::vector<Item> &items, std::initializer_list<const char *> stops, bool allow_opt) -> bool {
    for (;;) {
      const Token *t = c.peek();
      if (!t) return true;
      for (const char *s : stops)
        if (t->is(s)) return true;
      Item it;
      if (t->is("(")) {
        if (!allow_opt) {
          diags_.error(t->pos, "optional elements belong to the context, not to the focus");
          return false;
        }
        c.take();
        it.optional = true;
      }
      if (c.peek() && c.peek()->is("[")) {
        it.feat = true;
        if (!read_features(c, syms_, it.v, it.m, diags_)) return false;
      } else if (!read_code(c, syms_, it.code, diags_)) {
        return false;
      }
      if (it.optional) {
        if (!c.peek() || !c.peek()->is(")")) {
          diags_.error(c.here(), "expected ')' after the optional element, found " + c.what());
          return false;
        }
        c.take();
      }
      items.push_back(it);
    }
  };
  std::vector<Item> focus, repl, left, right;
  if (guard) {
    if (!read_items(focus, {"/"}, false)) return false;
    if (focus.empty()) {
      diags_.error(c.here(), "a group needs at least one focus element");
      return false;
    }
  } else {
    if (!read_items(focus, {"->"}, false)) return false;
    if (c.done()) {
      diags_.error(c.here(), "expected '->' and the replacement in the rewrite");
      return false;
    }
    if (focus.empty()) {
      diags_.error(c.here(), "a rewrite needs at least one focus element before '->'");
      return false;
    }
    c.take();  // ->
  }
  // A feature set in place of the new elements marks the focus element
  // instead of replacing it.
  Item mark;
  if (!guard && !c.done() && c.peek()->is("[")) {
    mark.feat = true;
    if (!read_features(c, syms_, mark.v, mark.m, diags_)) return false;
    if (!c.done() && !c.peek()->is("/")) {
      diags_.error(c.here(), "expected '/' or the end of the line after the features, found " + c.what());
      return false;
    }
    if (focus.size() != 1) {
      diags_.error(l.tokens[0].pos, "a rewrite that sets features takes exactly one focus element");
      return false;
    }
  }
  while (!c.done() && !c.peek()->is("/")) {
    Item it;
    if (!read_code(c, syms_, it.code, diags_)) return false;
    repl.push_back(it);
  }
  if (!c.done()) {
    c.take();  // '/'
    if (!read_items(left, {"_"}, true)) return false;
    if (c.done()) {
      diags_.error(c.here(), "expected '_' (the place of the focus) in the context");
      return false;
    }
    c.take();  // '_'
    if (!read_items(right, {}, true)) return false;
  }
  if (focus.size() > 255) {
    diags_.error(l.tokens[0].pos, "too many focus elements");
    return false;
  }
  if (repl.size() > static_cast<size_t>(CW_REPLACE_MAX_CODES)) {
    diags_.error(l.tokens[0].pos, "too many new elements: at most " + std::to_string(CW_REPLACE_MAX_CODES));
    return false;
  }
  auto emit = [&](const Item &it, int code_op, int feat_op) {
    out.push_back(static_cast<uint16_t>(it.feat ? feat_op : code_op));
    if (it.feat) {
      out.push_back(static_cast<uint16_t>(it.v >> 16));
      out.push_back(static_cast<uint16_t>(it.v));
      out.push_back(static_cast<uint16_t>(it.m >> 16));
      out.push_back(static_cast<uint16_t>(it.m));
    } else {
      out.push_back(it.code);
    }
  };
  emit(focus[0], CW_SCAN_CODE, CW_SCAN_FEAT);
  for (size_t i = 1; i < focus.size(); ++i) emit(focus[i], CW_MATCH_CODE, CW_MATCH_FEAT);
  for (const Item &it : right)
    emit(it, it.optional ? CW_OPT_CODE : CW_MATCH_CODE, it.optional ? CW_OPT_FEAT : CW_MATCH_FEAT);
  if (!left.empty()) {
    out.push_back(CW_LEFT_OF_FOCUS);
    for (auto it = left.rbegin(); it != left.rend(); ++it)
      emit(*it, it->optional ? CW_OPT_CODE_LEFT : CW_MATCH_CODE_LEFT,
           it->optional ? CW_OPT_FEAT_LEFT : CW_MATCH_FEAT_LEFT);
  }
  if (guard) return true;  // the nested rules follow the tests
  if (mark.feat) {
    emit(mark, CW_SETFEAT, CW_SETFEAT);
  } else {
    out.push_back(CW_REPLACE);
    out.push_back(static_cast<uint16_t>(focus.size() << 8 | (CW_REPLACE_UNIT * repl.size())));
    for (const Item &it : repl) out.push_back(it.code);
  }
  out.push_back(CW_CHANGED);
  return true;
}

}  // namespace

Output compile_sources(const std::vector<Source> &sources) {
  Output out;
  Compiler(sources, out).run();
  return out;
}

}  // namespace prl::langc
