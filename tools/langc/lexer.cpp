#include "lexer.h"

#include <cstdio>

namespace prl::langc {

namespace {

bool is_bracket(char c) { return c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends_bare(char c) { return is_space(c) || c == '"' || is_bracket(c) || c == '\n'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Diags::error(const Pos &pos, std::string message) {
  // A runaway source (binary data, say) could give a message per line; a
  // bounded list is as useful and stays small.
  if (list_.size() >= 200) return;
  list_.push_back(Diagnostic{pos.file ? *pos.file : std::string(), pos.line, pos.column, std::move(message)});
  if (list_.size() == 200) list_.push_back(Diagnostic{pos.file ? *pos.file : std::string(), 0, 0, "too many errors"});
}

std::vector<Line> tokenize(std::string_view text, const std::string *file, Diags &diags) {
  std::vector<Line> lines;
  Line cur;
  int line = 1;
  size_t line_start = 0;
  size_t i = 0;
  auto pos_at = [&](size_t at) { return Pos{file, line, static_cast<int>(at - line_start) + 1}; };
  auto end_line = [&](size_t at) {
    cur.end = pos_at(at);
    if (!cur.tokens.empty()) lines.push_back(std::move(cur));
    cur = Line{};
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      end_line(i);
      ++i;
      ++line;
      line_start = i;
      continue;
    }
    if (is_space(c)) {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      diags.error(pos_at(i), "unexpected control character " + std::to_string(static_cast<unsigned char>(c)) +
                                 " (is this a text file?)");
      // Skip the rest of the line: one message per line is enough.
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    Token tok;
    tok.pos = pos_at(i);
    if (is_bracket(c)) {
      tok.text = std::string(1, c);
      ++i;
    } else if (c == '"') {
      tok.quoted = true;
      ++i;
      bool closed = false;
      while (i < text.size() && text[i] != '\n') {
        char q = text[i];
        if (q == '"') {
          closed = true;
          ++i;
          break;
        }
        if (q == '\\') {
          char e = i + 1 < text.size() ? text[i + 1] : '\0';
          if (e == '\\' || e == '"') {
            tok.text += e;
            i += 2;
          } else if (e == 'x' && i + 3 < text.size() && hex_digit(text[i + 2]) >= 0 && hex_digit(text[i + 3]) >= 0) {
            tok.text += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
            i += 4;
          } else {
            diags.error(pos_at(i), "unknown escape in quoted text: expected \\\\, \\\" or \\xHH");
            i += 1;
          }
          continue;
        }
        if (static_cast<unsigned char>(q) < 32 && q != '\t') {
          diags.error(pos_at(i), "unexpected control character in quoted text");
          ++i;
          continue;
        }
        tok.text += q;
        ++i;
      }
      if (!closed) diags.error(tok.pos, "quoted text not closed: expected '\"' before the end of the line");
    } else {
      size_t start = i;
      while (i < text.size() && !ends_bare(text[i]) && !(static_cast<unsigned char>(text[i]) < 32)) ++i;
      tok.text = std::string(text.substr(start, i - start));
    }
    cur.tokens.push_back(std::move(tok));
  }
  end_line(i);
  return lines;
}

bool is_identifier(std::string_view s) {
  if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

bool parse_int(std::string_view s, int64_t &value) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  int64_t v = 0;
  for (char c : s) {
    int d = base == 16 ? hex_digit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    v = v * base + d;
    if (v > 0xFFFFFFFFLL) return false;
  }
  value = neg ? -v : v;
  return true;
}

std::string quote_token(std::string_view text, bool force) {
  bool bare = !force && !text.empty() && text[0] != '#';
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == '"' || c == '\\' || is_bracket(c)) bare = false;
  }
  if (bare) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || u >= 127) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string hex_text(uint32_t value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, static_cast<unsigned>(value));
  return buf;
}

}  // namespace prl::langc
