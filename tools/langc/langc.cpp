// Library entry points: compiling sources and files, dumping language files.
#include "langc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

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

Dump dump(const std::vector<uint8_t> &file, std::string_view name) {
  Dump d;
  Decoded decoded;
  std::string error;
  if (!decode(file, decoded, error)) {
    d.errors.push_back(Diagnostic{std::string(name), 0, 0, error});
    return d;
  }
  d.text = print_language(decoded, name);
  return d;
}

}  // namespace prl::langc
