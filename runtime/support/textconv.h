// Text helpers shared by the engine's ANSI and wide interfaces. ANSI text is
// the system code page (Windows-1252); wide text is UTF-16.
#pragma once

#include <cstdint>

#include "base/wintypes.h"

// Wide to ANSI into `size` bytes; a character the code page lacks becomes
// '?'. Returns the bytes written with the terminator, 0 when the text does
// not fit (the buffer then holds an empty text) or an argument is null.
int32_t WideToAnsi(char* out, const WCHAR* text, int32_t size);

// ANSI to wide into `size` wide characters; returns the characters written
// with the terminator, 0 when the text does not fit or an argument is null.
int32_t AnsiToWide(WCHAR* out, const char* text, int32_t size);

// Copies at most n - 1 characters and terminates within n; returns the
// length of the copy.
int32_t CopyAnsi(char* out, const char* text, int32_t n);

int32_t WideLength(const WCHAR* text);
int32_t AnsiLength(const char* text);
