// prl-langc: compiles language sources into a language file, or prints a
// language file as source text.
//
//   prl-langc compile SRC... -o OUT   (a SRC directory stands for its *.lang files)
//   prl-langc dump FILE [-o OUT]   (exit 3: the text does not compile back to the file)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "langc.h"
#include "tts.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: prl-langc compile SOURCE... -o OUTPUT\n"
               "       prl-langc dump FILE [-o OUTPUT]\n");
  return 2;
}

// What each refusal of the core's image check means, for the message.
const char *core_fault_text(int32_t fault) {
  switch (fault) {
    case TTS_RULES_TOO_SMALL:
      return "the image is too small";
    case TTS_RULES_TOO_MANY_PARAMS:
      return "more than 32 parameters";
    case TTS_RULES_TOO_FEW_PARAMS:
      return "fewer than 26 parameters";
    case TTS_RULES_TOO_MANY_NAMES:
      return "more than 31 parameter names";
    case TTS_RULES_LINK_PARAM:
      return "parameter 4's base value names no parameter";
    case TTS_RULES_PHONEME_TOO_LARGE:
      return "a phoneme record beyond the reach of a 16-bit code";
    case TTS_RULES_LEXICON_RUN:
    case TTS_RULES_LEXICON_BLOCK:
      return "the lexicon does not fit its index";
    case TTS_RULES_PROGRAM:
      return "a rule section does not decode";
    default:
      return "the image is malformed";
  }
}

bool write_file(const std::string &path, const void *data, size_t size) {
  // Written to a temporary name and renamed, so that a failed run never
  // leaves a half-written file behind.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  std::vector<std::string> inputs;
  std::string output;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o") {
      if (i + 1 >= argc || !output.empty()) return usage();
      output = argv[++i];
    } else {
      inputs.push_back(a);
    }
  }
  if (inputs.empty()) return usage();
  if (command == "compile") {
    if (output.empty()) return usage();
    prl::langc::Output out = prl::langc::compile_files(inputs);
    if (!out.ok()) {
      std::fputs(out.error_text().c_str(), stderr);
      return 1;
    }
    // A file the core would refuse is no language file: say why, write nothing.
    const size_t header = 512;
    const int32_t fault = out.bytes.size() > header
                              ? tts_check_rules(out.bytes.data() + header, out.bytes.size() - header)
                              : TTS_RULES_TOO_SMALL;
    if (fault != TTS_RULES_OK) {
      std::fprintf(stderr, "%s: error: the core refuses the compiled file: %s (fault %d)\n", output.c_str(),
                   core_fault_text(fault), fault);
      return 1;
    }
    if (!write_file(output, out.bytes.data(), out.bytes.size())) {
      std::fprintf(stderr, "%s: error: cannot write the file\n", output.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "dump") {
    if (inputs.size() != 1) return usage();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!prl::langc::read_file(inputs[0], bytes, error)) {
      std::fprintf(stderr, "%s: error: %s\n", inputs[0].c_str(), error.c_str());
      return 1;
    }
    prl::langc::Dump d = prl::langc::dump(bytes, inputs[0]);
    if (!d.ok()) {
      for (const auto &e : d.errors) std::fprintf(stderr, "%s\n", e.to_string().c_str());
      return 1;
    }
    if (output.empty()) {
      std::fwrite(d.text.data(), 1, d.text.size(), stdout);
      if (std::fflush(stdout) != 0) return 1;
    } else if (!write_file(output, d.text.data(), d.text.size())) {
      std::fprintf(stderr, "%s: error: cannot write the file\n", output.c_str());
      return 1;
    }
    // A text that does not compile back to the file is written, and said so.
    for (const std::string &why : d.lost) std::fprintf(stderr, "%s: not exact: %s\n", inputs[0].c_str(), why.c_str());
    return d.lost.empty() ? 0 : 3;
  }
  return usage();
}
