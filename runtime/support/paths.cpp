#include "paths.h"

#include <cstring>
#include <string>

#include "file/file.h"
#include "textconv.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void PathRootOf(const char* path, CRefString& root) {
  if (!path) {
    root.Clear();
    return;
  }
  size_t length = strnlen(path, kMaxPath - 1);
  size_t pair = 0;
  while (pair + 1 < length && !(IsSeparator(path[pair]) && IsSeparator(path[pair + 1]))) ++pair;
  size_t end;
  if (pair + 1 < length) {
    // A network path: server name, separator, share name, separator.
    end = pair + 2;
    for (int part = 0; part < 2 && end < length; ++part) {
      while (end < length && !IsSeparator(path[end])) ++end;
      if (end < length) ++end;
    }
  } else {
    end = 0;
    while (end < length && !IsSeparator(path[end])) ++end;
    if (end < length) ++end;
  }
  root = CRefString(path, static_cast<int32_t>(end));
}

int32_t FileNameOf(const char* path, char* out, int32_t size) {
  if (!path) path = "";
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (IsSeparator(*p) || *p == ':') name = p + 1;
  size_t length = std::strlen(name);
  if (!out) return static_cast<int32_t>(length + 1);
  if (size <= 0) return 0;
  if (length > static_cast<size_t>(size) - 1) length = static_cast<size_t>(size) - 1;
  std::memcpy(out, name, length);
  out[length] = 0;
  return 0;
}

int32_t FileTitleOf(const char* path, char* out, int32_t size) { return FileNameOf(path, out, size); }

BOOL FullPathOf(char* out, const char* path) {
  if (!out) return FALSE;
  std::string full;
  if (!path || !FileFullPath(path, &full) || full.size() >= kMaxPath) {
    CopyAnsi(out, path, kMaxPath);
    return FALSE;
  }
  // Names keep their case and their characters on this system, so the full
  // path needs no case folding or re-spelling from the directory.
  std::memcpy(out, full.c_str(), full.size() + 1);
  return TRUE;
}
