// GUID text form and the names of interface identifiers in the log.
//
// Text form: "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", lower-case
// hexadecimal, 38 characters with the braces.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "com/com.h"

// Reads the text form: the text must be exactly 38 characters (else FALSE and
// `out` is untouched). Each field is read from its fixed position by the
// standard unsigned base-16 conversion, which stops at the first character
// that is not a hexadecimal digit; braces and hyphens are not examined.
BOOL ParseGuid(GUID& out, const char* text);

// Writes the 38 characters and a terminator into `out` (at least 39 bytes);
// returns 38.
int32_t FormatGuid(const GUID& guid, char* out);

// As FormatGuid into a buffer of `size` bytes; when fewer than 39 fit, writes
// an empty text (if size > 0) and returns 0.
int32_t GuidToString(const GUID& guid, char* out, DWORD size);

// The name of a known interface identifier, or its GUID text form; returns the
// characters written, or 0 (empty text when size > 0) when they do not fit.
int32_t IidName(const GUID& iid, char* out, DWORD size);
