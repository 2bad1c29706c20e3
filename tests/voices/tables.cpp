#include "tables.h"

#include <gtest/gtest.h>

#include <fstream>

namespace voice_tables {

const char *language_dir() { return PRL_VOICE_DIR; }
const char *language_file() { return PRL_VOICE_FILE; }
const char *language_reg() { return PRL_VOICE_REG; }
const char *language_code() { return PRL_VOICE_CODE; }

namespace {

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field's escapes decoded; false on a bad one.
bool decode(const std::string &raw, std::string &field) {
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c != '\\') {
      field += c;
      continue;
    }
    char n = i + 1 < raw.size() ? raw[i + 1] : 0;
    if (n == '|' || n == '\\') {
      field += n;
      ++i;
    } else if (n == 'x' && i + 3 < raw.size() && hex(raw[i + 2]) >= 0 && hex(raw[i + 3]) >= 0) {
      field += static_cast<char>(hex(raw[i + 2]) * 16 + hex(raw[i + 3]));
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// The fields of a line: split at each "|" that no backslash escapes,
// trimmed, then decoded (so an escaped blank stays); false on a bad escape.
bool split(const std::string &line, Row &row) {
  std::string raw;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '|') {
      std::string field;
      if (!decode(trim(raw), field)) return false;
      row.push_back(field);
      raw.clear();
      continue;
    }
    raw += line[i];
    if (line[i] == '\\' && i + 1 < line.size()) raw += line[++i];
  }
  return true;
}

}  // namespace

std::vector<Row> read(const std::string &path, bool *found) {
  std::vector<Row> out;
  std::ifstream in(std::string(language_dir()) + "/" + path);
  if (found) *found = static_cast<bool>(in);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    Row row;
    if (!split(line, row)) {
      ADD_FAILURE() << path << ":" << n << ": bad escape";
      continue;
    }
    out.push_back(row);
  }
  return out;
}

std::vector<Row> rows(const std::string &table, const std::string &kind) {
  std::vector<Row> out;
  for (auto &r : read("tests/" + table + ".txt"))
    if (r[0] == kind) out.emplace_back(r.begin() + 1, r.end());
  return out;
}

double number(const std::string &field) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(field, &used);
  } catch (...) {
    used = 0;
  }
  if (used != field.size() || field.empty()) ADD_FAILURE() << "not a number: '" << field << "'";
  return v;
}

}  // namespace voice_tables
