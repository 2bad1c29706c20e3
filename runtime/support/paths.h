// Path helpers on terminated texts. Both '\' and '/' separate components;
// a ':' also ends a drive or volume prefix for the name part.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "refstring.h"

constexpr int32_t kMaxPath = 260;

// The absolute, normalised form of `path` into `out` (kMaxPath characters).
// When that fails the path is copied unchanged (cut to 259 characters) and
// the result is FALSE.
BOOL FullPathOf(char* out, const char* path);

// The root of a path: for a path with a pair of consecutive separators (a
// network path) through the server name, the next separator, the share name
// and the separator after it when there is one; otherwise through the first
// separator, or the whole path when it has none. At most 259 characters of
// the path are looked at.
void PathRootOf(const char* path, CRefString& root);

// The part after the last '\', '/' or ':', copied with at most size - 1
// characters; returns 0. With a null buffer: the length the name needs,
// terminator included.
int32_t FileNameOf(const char* path, char* out, int32_t size);

// The file's display title. This system shows names as stored, extension
// included, so it is the name part (as FileNameOf).
int32_t FileTitleOf(const char* path, char* out, int32_t size);
