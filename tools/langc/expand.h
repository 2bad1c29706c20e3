// Source forms resolved on the tokens before any directive is read: macros
// (lines written once and applied with arguments) and named constants (a
// name for a number wherever a number stands as a token of its own).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "lexer.h"

namespace prl::langc {

// Takes every "macro NAME PARAM..." ... "end macro" definition out of the
// files and replaces every "apply NAME ARG..." line and "apply-each NAME"
// block by the macro's lines, its parameters replaced by the arguments.
// Macros may be defined in any file, before or after their use.
void expand_macros(std::vector<std::vector<Line>> &files, Diags &d);

// Takes every "const NAME VALUE" line out of the files and writes each
// constant's value in place of its name in the operands of the other lines.
// `taken` holds the names that already mean something else (phoneme
// symbols, feature, attribute, parameter and mark names); a constant may not
// take one of them.
void substitute_constants(std::vector<std::vector<Line>> &files, const std::set<std::string> &taken, Diags &d);

// Names a constant, a macro or a macro parameter can never have: keywords
// that stand in operands.
bool is_reserved_word(const std::string &name);

}  // namespace prl::langc
