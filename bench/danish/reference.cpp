// prl-da-reference: the Danish voice against the hand-made reference list
// (languages/da/tests/reference.txt), every row, on the whole text path,
// with and without the analyser: the share of words exactly right and the
// phoneme accuracy (1 - edit distance / reference length, over symbols, the
// length and stød marks counted as symbols). A measurement, not a test.
//
//   prl-da-reference [REFERENCE.txt] [--rows]
//
// --rows prints each row: the reference, then what each reading gave.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "danish_text.h"

namespace {

struct Row {
  std::string kind, phenomenon, word, spoken;
};

std::vector<std::string> Split(const std::string &s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

size_t Distance(const std::vector<std::string> &a, const std::vector<std::string> &b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

struct Score {
  int words = 0, right = 0;
  size_t symbols = 0, errors = 0;
  void Add(const std::string &want, const std::string &got) {
    ++words;
    if (want == got) ++right;
    const auto w = Split(want);
    symbols += w.size();
    errors += Distance(w, Split(got));
  }
  double WordShare() const { return words ? static_cast<double>(right) / words : 0; }
  double PhonemeShare() const { return symbols ? 1.0 - static_cast<double>(errors) / symbols : 0; }
};

}  // namespace

int main(int argc, char **argv) {
  std::string path = PRL_DANISH_REFERENCE;
  bool rows = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0)
      rows = true;
    else
      path = argv[i];
  }
  std::vector<std::vector<std::string>> fields;
  if (!danish::ReadReference(path, &fields)) {
    std::fprintf(stderr, "prl-da-reference: cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<Row> list;
  for (const auto &f : fields) {
    if (f.size() != 4 || (f[0] != "check" && f[0] != "ref")) continue;
    list.push_back({f[0], f[1], f[2], f[3]});
  }
  danish::DanishText with(true), without(false);
  if (!with.ok() || !without.ok()) {
    std::fprintf(stderr, "prl-da-reference: the voice or the analyser cannot be loaded\n");
    return 1;
  }
  Score a, b;
  for (const Row &r : list) {
    const std::string text = danish::Latin1(r.word);
    const std::string got_a = with.Say(text), got_b = without.Say(text);
    a.Add(r.spoken, got_a);
    b.Add(r.spoken, got_b);
    if (rows)
      std::printf("%c%c %-5s %-12s %-14s %-28s | %-28s | %s\n", got_a == r.spoken ? 'A' : '-',
                  got_b == r.spoken ? 'P' : '-', r.kind.c_str(), r.phenomenon.c_str(), r.word.c_str(), r.spoken.c_str(),
                  got_a.c_str(), got_b.c_str());
  }
  std::printf("reference words: %d\n", a.words);
  std::printf("with the analyser:    words %.3f  phonemes %.3f\n", a.WordShare(), a.PhonemeShare());
  std::printf("without the analyser: words %.3f  phonemes %.3f\n", b.WordShare(), b.PhonemeShare());
  return 0;
}
