// Words of a Danish word list (UTF-8, one a line) in the form the engine
// hands the word analyser: its letters in upper case with [ \ ] for æ ø å,
// between two spaces. A line splits at every character that is no letter;
// other accented letters lose their accent; runs of more than 42 letters,
// which the engine does not pass, are left out.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace nordlex::test {

inline std::vector<std::string> engine_words(const std::string &path, size_t every = 1) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  size_t n = 0;
  const auto flush = [&](std::string &run) {
    if (!run.empty() && run.size() <= 42 && n++ % every == 0) out.push_back(" " + run + " ");
    run.clear();
  };
  while (std::getline(in, line)) {
    std::string run;
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      char letter = 0;
      if (c >= 'a' && c <= 'z') {
        letter = static_cast<char>(c - 32);
      } else if (c >= 'A' && c <= 'Z') {
        letter = static_cast<char>(c);
      } else if ((c == 0xC3) && i + 1 < line.size()) {
        const unsigned char d = static_cast<unsigned char>(line[++i]) | 0x20;  // lower case
        switch (d) {
          case 0xA6:
          case 0xA4:
            letter = '[';
            break;  // æ ä
          case 0xB8:
          case 0xB6:
            letter = '\\';
            break;  // ø ö
          case 0xA5:
            letter = ']';
            break;  // å
          case 0xA0:
          case 0xA1:
          case 0xA2:
          case 0xA3:
            letter = 'A';
            break;
          case 0xA7:
            letter = 'C';
            break;
          case 0xA8:
          case 0xA9:
          case 0xAA:
          case 0xAB:
            letter = 'E';
            break;
          case 0xAC:
          case 0xAD:
          case 0xAE:
          case 0xAF:
            letter = 'I';
            break;
          case 0xB1:
            letter = 'N';
            break;
          case 0xB2:
          case 0xB3:
          case 0xB4:
          case 0xB5:
            letter = 'O';
            break;
          case 0xB9:
          case 0xBA:
          case 0xBB:
          case 0xBC:
            letter = 'U';
            break;
          case 0xBD:
          case 0xBF:
            letter = 'Y';
            break;
          default:
            break;
        }
      }
      if (letter) {
        run += letter;
      } else {
        flush(run);
      }
    }
    flush(run);
  }
  return out;
}

}  // namespace nordlex::test
