// Library entry points: compiling sources and files, dumping language files.
#include "langc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lexer.h"
#include "model.h"
#include "parse.h"
#include "print.h"

namespace prl::langc {

std::string Diagnostic::to_string() const {
  std::string s = file.empty() ? std::string("<input>") : file;
  if (line > 0) s += ":" + std::to_string(line);
  if (line > 0 && column > 0) s += ":" + std::to_string(column);
  return s + ": error: " + message;
}

std::vector<uint8_t> Output::image() const {
  if (bytes.size() < kFileHeaderSize) return {};
  return std::vector<uint8_t>(bytes.begin() + kFileHeaderSize, bytes.end());
}

std::string Output::error_text() const {
  std::string s;
  for (const Diagnostic &d : errors) s += d.to_string() + "\n";
  return s;
}

Output compile(const std::vector<Source> &sources) { return compile_sources(sources); }

Output compile(std::string_view text, std::string_view name) {
  return compile_sources({Source{std::string(name), std::string(text)}});
}

bool read_file(const std::string &path, std::vector<uint8_t> &bytes, std::string &error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

Output compile_files(const std::vector<std::string> &paths) {
  Output out;
  std::vector<std::string> files;
  for (const std::string &p : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      std::vector<std::string> in_dir;
      for (const auto &entry : std::filesystem::directory_iterator(p, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".lang") in_dir.push_back(entry.path().string());
      if (ec) out.errors.push_back(Diagnostic{p, 0, 0, "cannot list the directory: " + ec.message()});
      if (in_dir.empty() && !ec) out.errors.push_back(Diagnostic{p, 0, 0, "the directory holds no .lang file"});
      std::sort(in_dir.begin(), in_dir.end());
      files.insert(files.end(), in_dir.begin(), in_dir.end());
    } else {
      files.push_back(p);
    }
  }
  std::vector<Source> sources;
  for (const std::string &f : files) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_file(f, bytes, error)) {
      out.errors.push_back(Diagnostic{f, 0, 0, error});
      continue;
    }
    sources.push_back(Source{f, std::string(bytes.begin(), bytes.end())});
  }
  if (!out.errors.empty()) return out;
  return compile_sources(sources);
}

namespace {

// Why compiling `text` does not give `file`; empty when it does.
std::vector<std::string> round_trip(const std::string &text, const std::vector<uint8_t> &file) {
  std::vector<std::string> why;
  Output again = compile(text, "dump");
  for (const Diagnostic &e : again.errors) {
    // The messages quote the text, which may hold any byte: they go into a
    // comment line as printable characters.
    std::string message;
    for (char c : e.message) {
      const auto u = static_cast<unsigned char>(c);
      message += u >= 32 && u < 127 ? std::string(1, c) : "\\x" + hex_text(u, 2).substr(2);
    }
    why.push_back((e.line > 0 ? "line " + std::to_string(e.line) + ": " : std::string()) + message);
  }
  if (again.ok() && again.bytes != file) {
    size_t at = 0;
    while (at < file.size() && at < again.bytes.size() && file[at] == again.bytes[at]) ++at;
    why.push_back("compiling this text gives another file (" + std::to_string(again.bytes.size()) + " bytes for " +
                  std::to_string(file.size()) + ", the first difference at byte " + std::to_string(at) +
                  "): the file holds what a source cannot say (see the notes)");
  }
  return why;
}

}  // namespace

Dump dump(const std::vector<uint8_t> &file, std::string_view name) {
  Dump d;
  Decoded decoded;
  std::string error;
  if (!decode(file, decoded, error)) {
    d.errors.push_back(Diagnostic{std::string(name), 0, 0, error});
    return d;
  }
  std::string text = print_language(decoded, name);
  // The promise of the dump is that compiling it gives the file back: try.
  d.lost = round_trip(text, file);
  if (!d.lost.empty()) {
    // Said at the top, listed at the end, so that the line numbers are
    // those of the text as written.
    text = "# NOT EXACT: compiling this text does not give the file back (see the end)\n" + text;
    d.lost = round_trip(text, file);
    text += "\n# NOT EXACT: compiling this text does not give the file back:\n";
    for (const std::string &why : d.lost) text += "#   " + why + "\n";
  }
  d.text = std::move(text);
  return d;
}

}  // namespace prl::langc
