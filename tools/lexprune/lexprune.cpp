#include "lexprune.h"

namespace prl::lexprune {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool parse_dictionary(std::string_view text, std::vector<Entry> &out, std::string &error) {
  size_t line_no = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    line = trim(line);
    if (line.empty()) continue;
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) {
      error = "line " + std::to_string(line_no) + ": expected WORD<TAB>symbols";
      return false;
    }
    Entry e{std::string(line.substr(0, tab)), std::string(trim(line.substr(tab + 1)))};
    for (char c : e.word)
      if (!((c >= 'A' && c <= 'Z') || c == '\'')) {
        error = "line " + std::to_string(line_no) + ": a word holds capital letters and apostrophes only";
        return false;
      }
    if (e.symbols.empty()) {
      error = "line " + std::to_string(line_no) + ": no pronunciation";
      return false;
    }
    out.push_back(std::move(e));
  }
  return true;
}

void collect_words(std::string_view source, std::set<std::string> &words) {
  while (!source.empty()) {
    size_t nl = source.find('\n');
    std::string_view line = trim(source.substr(0, nl));
    source.remove_prefix(nl == std::string_view::npos ? source.size() : nl + 1);
    if (line.substr(0, 5) != "word " && line.substr(0, 5) != "word\t") continue;
    line = trim(line.substr(5));
    std::string w;
    if (!line.empty() && line.front() == '"') {
      // A quoted word: \\, \" and \xHH escapes.
      for (size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          ++i;
          if (line[i] == 'x' && i + 2 < line.size()) {
            w += static_cast<char>(std::stoi(std::string(line.substr(i + 1, 2)), nullptr, 16));
            i += 2;
            continue;
          }
        }
        w += line[i];
      }
    } else {
      size_t end = line.find_first_of(" \t");
      w = std::string(line.substr(0, end));
    }
    words.insert(w);
  }
}

std::string joined(std::string_view symbols) {
  std::string out;
  for (char c : symbols)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

Result prune(const std::vector<Entry> &dict, const std::set<std::string> &exclude,
             const std::function<std::string(const std::string &)> &rules) {
  Result r;
  for (const auto &e : dict) {
    if (exclude.count(e.word)) continue;
    ++r.considered;
    if (rules && rules(e.word) == joined(e.symbols)) {
      ++r.matched;
      continue;
    }
    r.source += "word \"" + e.word + "\" " + e.symbols + "\n";
  }
  return r;
}

}  // namespace prl::lexprune
