/*
 * Rewrites lines of tokens in place, first macros and then, as a separate step, constants. One
 * Expander collects the macro definitions of all files before any use is expanded; from there
 * expand and apply call each other, apply building lines from a macro body and expand resolving
 * the uses inside them one level deeper. Mistakes go to Diags and work continues with the next
 * line, so one run can report several. A const line written in a macro body is seen by
 * substitute_constants only if that runs after expand_macros. Every line passed in must hold at
 * least one token, because the first is read without a check.
 */
#include "expand.h"

#include <map>

#include "code.h"

namespace prl::langc {

namespace {

constexpr int kMaxDepth = 16;  // macros applied inside macros, at most
// Lines all applications together may make; macros that apply others many
// times over grow as a power of their depth, so the total is bounded too.
constexpr size_t kMaxExpandedLines = size_t{1} << 20;

// params and the arguments of a use are matched by position. pos is the 'macro' keyword, quoted
// when a name is defined twice or the body is not closed.
struct Macro {
  std::vector<std::string> params;
  std::vector<Line> body;
  Pos pos;
};

using Args = std::vector<std::vector<Token>>;

bool is_end_macro(const Line &l) { return l.tokens.size() == 2 && l.tokens[0].is("end") && l.tokens[1].is("macro"); }

bool good_name(const Token &t) { return !t.quoted && is_identifier(t.text) && !is_reserved_word(t.text); }

// take_definitions must have run on all files before the first expand: find hands out pointers
// into macros_, which stay valid because expansion adds no entry.
class Expander {
 public:
  explicit Expander(Diags &d) : d_(d) {}
  void take_definitions(std::vector<Line> &lines);
  void expand(const std::vector<Line> &in, int depth, std::vector<Line> &out);

 private:
  const Macro *find(const Line &l);
  bool read_args(const Line &l, size_t start, Args &args);
  void apply(const std::string &name, const Macro &m, const Args &args, const Line &at, int depth,
             std::vector<Line> &out);

  Diags &d_;
  std::map<std::string, Macro> macros_;
  std::vector<std::string> applying_;  // the macros being applied, outermost first
  size_t made_ = 0;                    // lines made by applications so far
  // Stays set once the line limit is hit, so the limit is reported once and later uses make
  // nothing.
  bool too_big_ = false;
};

// Moves definitions into macros_ and leaves the other lines in their old order. `lines` is
// replaced only at the end, so the references into it hold while a definition is read.
void Expander::take_definitions(std::vector<Line> &lines) {
  std::vector<Line> kept;
  size_t i = 0;
  while (i < lines.size()) {
    const Line &l = lines[i];
    if (is_end_macro(l)) {
      d_.error(l.tokens[0].pos, "'end macro' without a 'macro' to close");
      ++i;
      continue;
    }
    if (!l.tokens[0].is("macro")) {
      kept.push_back(l);
      ++i;
      continue;
    }
    const Line &head = l;
    Macro m;
    m.pos = head.tokens[0].pos;
    // A bad heading does not stop the reading: the body is still taken out of the file and
    // checked, and only the final registration is skipped. Otherwise the body lines would be taken
    // for ordinary source.
    bool ok = true;
    std::string name;
    if (head.tokens.size() < 2) {
      d_.error(head.end, "missing operand: expected 'macro NAME PARAMETER...'");
      ok = false;
    } else if (!good_name(head.tokens[1])) {
      d_.error(head.tokens[1].pos,
               "a macro name begins with a letter, holds letters, digits, '_' and '-', and is no keyword");
      ok = false;
    } else {
      name = head.tokens[1].text;
      // macros_ is shared by all files, so this also finds a definition from an earlier file. The
      // first one stands.
      auto it = macros_.find(name);
      if (it != macros_.end()) {
        d_.error(head.tokens[1].pos,
                 "macro '" + name + "' is already defined on line " + std::to_string(it->second.pos.line));
        ok = false;
      }
    }
    for (size_t k = 2; k < head.tokens.size(); ++k) {
      const Token &p = head.tokens[k];
      if (p.quoted || !is_identifier(p.text)) {
        d_.error(p.pos, "a macro parameter is a name: a letter, then letters, digits, '_' and '-'");
        ok = false;
        continue;
      }
      for (const std::string &q : m.params)
        if (q == p.text) {
          d_.error(p.pos, "parameter '" + p.text + "' is given twice");
          ok = false;
        }
      m.params.push_back(p.text);
    }
    ++i;
    bool closed = false;
    while (i < lines.size()) {
      if (is_end_macro(lines[i])) {
        closed = true;
        ++i;
        break;
      }
      // Stops without stepping past the line, so the outer loop reads it as the start of its own
      // definition and a forgotten 'end macro' does not swallow the next macro.
      if (lines[i].tokens[0].is("macro")) break;
      m.body.push_back(lines[i]);
      ++i;
    }
    if (!closed) {
      d_.error(m.pos, "macro not closed: expected 'end macro'" +
                          std::string(i < lines.size() ? " before the next 'macro' on line " +
                                                             std::to_string(lines[i].tokens[0].pos.line)
                                                       : " before the end of the file"));
      ok = false;
    }
    // Every $NAME of the body is a parameter.
    for (const Line &bl : m.body)
      for (const Token &t : bl.tokens) {
        // A quoted token or a lone '$' is plain text. apply uses the same test, so the tokens it
        // replaces are the ones checked here.
        if (t.quoted || t.text.size() < 2 || t.text[0] != '$') continue;
        bool known = false;
        // Compares all that follows the '$': "$ab" matches parameter "ab" but not "a".
        for (const std::string &q : m.params) known = known || t.text.compare(1, std::string::npos, q) == 0;
        if (!known) {
          d_.error(t.pos, "'" + t.text + "' is not a parameter of macro '" + name + "'");
          ok = false;
        }
      }
    if (ok) macros_.emplace(name, std::move(m));
  }
  lines = std::move(kept);
}

// Looks up the macro named by the second token, and reports and returns null when it is missing,
// quoted or unknown. Callers skip the use on null without a message of their own.
const Macro *Expander::find(const Line &l) {
  if (l.tokens.size() < 2) {
    d_.error(l.end, "missing operand: expected the name of a macro after '" + l.tokens[0].text + "'");
    return nullptr;
  }
  auto it = l.tokens[1].quoted ? macros_.end() : macros_.find(l.tokens[1].text);
  if (it == macros_.end()) {
    d_.error(l.tokens[1].pos, "undefined macro '" + l.tokens[1].text + "': define it with 'macro'");
    return nullptr;
  }
  return &it->second;
}

// Arguments: a token, or the tokens between '(' and the matching ')'.
bool Expander::read_args(const Line &l, size_t start, Args &args) {
  // `start` is 2 behind "apply NAME" and 0 for an argument line of apply-each. The tokens a ( b c
  // ) ( ) make three arguments: one token, two tokens and an empty one.
  args.clear();
  for (size_t k = start; k < l.tokens.size(); ++k) {
    const Token &t = l.tokens[k];
    if (t.is(")")) {
      d_.error(t.pos, "')' without '(' in the arguments");
      return false;
    }
    if (!t.is("(")) {
      args.push_back({t});
      continue;
    }
    std::vector<Token> group;
    int open = 1;
    size_t j = k + 1;
    for (; j < l.tokens.size(); ++j) {
      if (l.tokens[j].is("(")) ++open;
      // The parenthesis that closes the group ends the loop before it is stored, while inner ones
      // are kept: ( a ( b ) ) gives a ( b ).
      if (l.tokens[j].is(")") && --open == 0) break;
      group.push_back(l.tokens[j]);
    }
    if (j == l.tokens.size()) {
      d_.error(t.pos, "argument not closed: expected ')'");
      return false;
    }
    args.push_back(std::move(group));
    // Leaves k on the closing ')', which the loop's own step then passes.
    k = j;
  }
  return true;
}

// Builds the body with its parameters replaced and hands it to expand. `at` is the line of the
// use, where the messages point. The checks come before any line is built, so a refused use adds
// nothing to `out`.
void Expander::apply(const std::string &name, const Macro &m, const Args &args, const Line &at, int depth,
                     std::vector<Line> &out) {
  // A macro that applies itself, directly or through others, never ends:
  // it is refused before anything is made of it.
  for (const std::string &a : applying_)
    if (a == name) {
      d_.error(at.tokens[0].pos, "macro '" + name + "' applies itself");
      return;
    }
  // Uses written in a file have depth 0, so depths 0 to 15 are allowed and 16 is refused.
  if (depth >= kMaxDepth) {
    d_.error(at.tokens[0].pos, "macros apply one another more than " + std::to_string(kMaxDepth) +
                                   " deep (does macro '" + name + "' apply itself?)");
    return;
  }
  if (too_big_) return;
  // Tested before adding, so made_ never passes 1048576: with 1048570 lines made, a body of 10 is
  // refused. The whole body counts, including lines later left out for an empty argument.
  if (made_ + m.body.size() > kMaxExpandedLines) {
    too_big_ = true;
    d_.error(at.tokens[0].pos, "macros make more than " + std::to_string(kMaxExpandedLines) + " lines");
    return;
  }
  made_ += m.body.size();
  if (args.size() != m.params.size()) {
    std::string list;
    for (const std::string &p : m.params) list += " " + p;
    d_.error(at.tokens[0].pos, "macro '" + name + "' takes " + std::to_string(m.params.size()) + " argument" +
                                   (m.params.size() == 1 ? "" : "s") +
                                   (list.empty() ? "" : " (" + list.substr(1) + ")") + ", found " +
                                   std::to_string(args.size()));
    return;
  }
  std::vector<Line> lines;
  for (const Line &bl : m.body) {
    Line nl;
    // Body tokens and the line end keep the positions of the definition, while argument tokens
    // keep those of the use. Later messages point to whichever text the token came from.
    nl.end = bl.end;
    bool drop = false;
    for (const Token &t : bl.tokens) {
      if (t.quoted || t.text.size() < 2 || t.text[0] != '$') {
        nl.tokens.push_back(t);
        continue;
      }
      for (size_t p = 0; p < m.params.size(); ++p)
        if (t.text.compare(1, std::string::npos, m.params[p]) == 0) {
          // A line that holds an empty argument is left out.
          drop = drop || args[p].empty();
          // An argument of several tokens is spliced in whole, so the line may grow: "x $A" with
          // the argument ( b c ) becomes x b c.
          nl.tokens.insert(nl.tokens.end(), args[p].begin(), args[p].end());
        }
    }
    // Lines without tokens are not passed on, which keeps the reads of tokens[0] in expand valid.
    if (!drop && !nl.tokens.empty()) lines.push_back(std::move(nl));
  }
  // The name is on the stack only while its own lines are expanded. Using a macro twice in a row
  // is therefore allowed, and using it inside itself is not.
  applying_.push_back(name);
  expand(lines, depth + 1, out);
  applying_.pop_back();
}

// Copies ordinary lines and puts the made lines where the use stood, which keeps the source order.
// A use that fails leaves nothing behind. `out` must not be the vector behind `in`, since lines
// are read by reference while `out` grows.
void Expander::expand(const std::vector<Line> &in, int depth, std::vector<Line> &out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const Line &l = in[i];
    Args args;
    if (l.tokens[0].is("apply")) {
      const Macro *m = find(l);
      if (m && read_args(l, 2, args)) apply(l.tokens[1].text, *m, args, l, depth, out);
      continue;
    }
    if (!l.tokens[0].is("apply-each")) {
      out.push_back(l);
      continue;
    }
    // apply-each NAME, then one line of arguments per application, then end.
    const Macro *m = find(l);
    if (l.tokens.size() > 2) {
      d_.error(l.tokens[2].pos, "unexpected '" + l.tokens[2].text +
                                    "': 'apply-each NAME' stands alone; the arguments follow, one line per use");
      // With no macro the block is still walked to its 'end', so its argument lines are not
      // mistaken for directives.
      m = nullptr;
    }
    size_t j = i + 1;
    // Only a line holding the single token 'end' closes the block; a longer line that begins with
    // it is read as arguments.
    while (j < in.size() && !(in[j].tokens.size() == 1 && in[j].tokens[0].is("end"))) {
      if (m && read_args(in[j], 0, args)) apply(l.tokens[1].text, *m, args, in[j], depth, out);
      ++j;
    }
    if (j == in.size()) d_.error(l.tokens[0].pos, "apply-each not closed: expected 'end'");
    // Continues behind the 'end' line. In an unclosed block j is in.size(), so the outer loop
    // finishes.
    i = j;
  }
}

}  // namespace

bool is_reserved_word(const std::string &name) {
  static const char *const words[] = {
      "set",      "insert",  "delete",  "none",        "dur",     "end",        "raw",     "runs",  "block",
      "repeat",   "rule",    "rewrite", "macro",       "apply",   "apply-each", "const",   "mark",  "section",
      "language", "speaker", "param",   "param-names", "feature", "attribute",  "phoneme", "class", "extended",
      "digraph",  "lexicon", "word",    "V0",          "V1",      "V2",         "V3"};
  for (const char *w : words)
    if (name == w) return true;
  if (find_op(name)) return true;
  // Exactly one digit: VAR3 is reserved, VAR10 is not.
  if (name.size() == 4 && name.compare(0, 3, "VAR") == 0 && name[3] >= '0' && name[3] <= '9') return true;
  // With an empty symbol table feature_bit can only know names that no source has declared.
  Symbols none;
  return feature_bit(none, name) >= 0;
}

void expand_macros(std::vector<std::vector<Line>> &files, Diags &d) {
  Expander x(d);
  // A full pass of its own, so that a use may stand before its definition or in an earlier file.
  // The same Expander serves all files, which makes the line limit hold for their total.
  for (std::vector<Line> &f : files) x.take_definitions(f);
  for (std::vector<Line> &f : files) {
    std::vector<Line> out;
    x.expand(f, 0, out);
    f = std::move(out);
  }
}

// Works in three steps: take out the const lines of all files, resolve each value to a number,
// then write the numbers into operands. Since collecting finishes first, a constant may be used
// before the line that defines it.
void substitute_constants(std::vector<std::vector<Line>> &files, const std::set<std::string> &taken, Diags &d) {
  struct Constant {
    Token value;
    Pos pos;
    int64_t number = 0;
    bool resolved = false;
  };
  std::map<std::string, Constant> consts;
  for (std::vector<Line> &f : files) {
    std::vector<Line> kept;
    for (Line &l : f) {
      if (!l.tokens[0].is("const")) {
        kept.push_back(std::move(l));
        continue;
      }
      if (l.tokens.size() != 3) {
        if (l.tokens.size() < 3)
          d.error(l.end, "missing operand: expected 'const NAME VALUE'");
        else
          d.error(l.tokens[3].pos, "unexpected '" + l.tokens[3].text + "': expected 'const NAME VALUE'");
        continue;
      }
      const Token &name = l.tokens[1];
      if (!good_name(name)) {
        d.error(name.pos,
                "a constant name begins with a letter, holds letters, digits, '_' and '-', and is no keyword");
        continue;
      }
      if (taken.count(name.text)) {
        d.error(name.pos, "'" + name.text + "' already names a phoneme, feature, attribute, parameter or mark");
        continue;
      }
      // emplace leaves an existing entry alone, so the first definition stands and `it` gives its
      // line for the message.
      auto [it, fresh] = consts.emplace(name.text, Constant{l.tokens[2], name.pos});
      if (!fresh)
        d.error(name.pos,
                "constant '" + name.text + "' is already defined on line " + std::to_string(it->second.pos.line));
    }
    f = std::move(kept);
  }
  // A value is a number or the name of another constant.
  for (auto &[name, c] : consts) {
    // Follows the values as written, not earlier results, so the map's order has no effect. With A
    // = B and B = 5, A looks up B in the first step and reads 5 in the second.
    const Token *v = &c.value;
    for (size_t steps = 0;; ++steps) {
      int64_t n;
      if (!v->quoted && parse_int(v->text, n)) {
        c.number = n;
        c.resolved = true;
        break;
      }
      auto it = v->quoted ? consts.end() : consts.find(v->text);
      if (it == consts.end()) {
        d.error(c.value.pos,
                "the value of constant '" + name + "' is neither a number nor a constant: '" + v->text + "'");
        break;
      }
      // A chain without repeats cannot have more steps than there are constants, so a longer one
      // must run in a circle. For A = B and B = A it ends when steps reaches 3.
      if (steps > consts.size()) {
        d.error(c.value.pos, "constant '" + name + "' is defined by itself");
        break;
      }
      v = &it->second.value;
    }
  }
  if (consts.empty()) return;
  for (std::vector<Line> &f : files)
    for (Line &l : f) {
      // Lines of symbols and characters take no numbers by name; in a
      // declaration the declared name is never a constant.
      const Token &t0 = l.tokens[0];
      if (t0.is("word") || t0.is("class") || t0.is("digraph") || t0.is("rewrite") || t0.is("phoneme") ||
          t0.is("language") || t0.is("speaker") || t0.is("lexicon"))
        continue;
      // Skips the directive, and in these declarations the declared name as well.
      const size_t start = t0.is("feature") || t0.is("attribute") || t0.is("param") || t0.is("mark") ? 2 : 1;
      for (size_t k = start; k < l.tokens.size(); ++k) {
        Token &t = l.tokens[k];
        if (t.quoted) continue;
        auto it = consts.find(t.text);
        // Only the text changes; the token keeps its position, so later messages still point to
        // where the name stood. A constant whose value failed to resolve is left as a name.
        if (it != consts.end() && it->second.resolved) t.text = std::to_string(it->second.number);
      }
    }
}

}  // namespace prl::langc
