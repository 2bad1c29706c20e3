// nordlex-gen OUTPUT.cpp SOURCE...: builds the lexicon tables from the
// readable sources, or names the file and line it refuses.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "morphgen.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::cerr << "usage: nordlex-gen OUTPUT.cpp SOURCE...\n";
    return 2;
  }
  std::vector<nordlex::gen::Source> sources;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot read\n";
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({argv[i], text.str()});
  }
  nordlex::gen::Lexicon lexicon;
  std::string error;
  if (!nordlex::gen::build_lexicon(sources, lexicon, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  const std::string out = argv[1];
  const std::string tmp = out + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary);
    o << nordlex::gen::write_tables(lexicon);
    if (!o) {
      std::cerr << tmp << ": cannot write\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::cerr << out << ": cannot write\n";
    return 1;
  }
  int total = 0;
  for (int n : lexicon.entries) total += n;
  std::cout << "nordlex-gen: " << total << " morphs, " << lexicon.blob.size() << " blob bytes, "
            << lexicon.per_word.size() << " per-word features\n";
  return 0;
}
