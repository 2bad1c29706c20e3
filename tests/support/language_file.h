// A compiled language file in a test: read whole, its rule image (after
// the 512-byte header) checked, swapped into place and bound to a new text
// context.
#pragma once

#include <cstdint>
#include <vector>

struct tts_context;

// Reads `path` into `file` (which must outlive the context) and binds its
// image to a new text context in `*text`. False when the file is missing
// or short, its image fails the check, or the context cannot be made or
// take the rules; `*text` is then either null or a context the caller ends
// (CMD_EXIT) as usual.
bool bind_language_file(const char *path, std::vector<uint8_t> *file, tts_context **text);
