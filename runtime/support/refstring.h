// CRefString: the engine's 8-bit string (system code page) with value
// semantics. Copies share one reference-counted representation until one of
// them is written (copy on write).
//
// The object holds a single pointer: the first character of its
// representation. The representation's header (count, length, capacity) lies
// immediately before the characters, so the text is always a plain
// zero-terminated string and the length is one read away.
//
// Every empty string that owns no storage points at one static shared empty
// representation (count -1), which is never counted, written or freed.
// Allocation carries no slack: capacity is exactly what was asked for.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "base/wintypes.h"

class CRefString {
 public:
  // The header in front of the characters.
  struct Rep {
    int32_t refs;      // strings pointing here; -1 on the shared empty one
    int32_t length;    // characters in use, terminator not counted
    int32_t capacity;  // characters the block holds, terminator not counted
  };

  CRefString() { InitEmpty(); }
  CRefString(const CRefString& other);
  CRefString(CRefString&& other) noexcept : m_text(other.m_text) { other.InitEmpty(); }
  CRefString(const char* text);  // NOLINT: implicit on purpose, like the engine's text literals
  CRefString(const char* chars, int32_t count);
  ~CRefString();

  CRefString& operator=(const CRefString& other);
  CRefString& operator=(CRefString&& other) noexcept;
  CRefString& operator=(const char* text);
  CRefString& operator=(char ch);

  // Makes the string empty (see the class comment on the shared empty text).
  void Clear();

  CRefString& operator+=(const char* text);
  CRefString& operator+=(char ch);
  CRefString& operator+=(const CRefString& other);

  friend CRefString operator+(const CRefString& a, const CRefString& b);
  friend CRefString operator+(const CRefString& a, const char* b);
  friend CRefString operator+(const char* a, const CRefString& b);

  // Extracting: each returns a new string; negative counts and starts count
  // as 0, positions past the end are cut to the length.
  CRefString Substr(int32_t start, int32_t count) const;
  CRefString From(int32_t start) const;
  CRefString Head(int32_t n) const;
  CRefString Tail(int32_t n) const;

  // In place; each makes the representation the string's own first.
  void ToLower();    // lower case of the system code page
  void TrimEnd();    // drops trailing " \t\n\v\f\r"
  void TrimStart();  // drops leading white space; the capacity stays

  // Searching: a character index, or -1.
  int32_t FindLast(char ch) const;
  int32_t FindAny(const char* set) const;
  int32_t Find(const char* text) const;

  // Replaces the text by the formatted text, held whole whatever its length.
  // Returns the new length, or -1 (text unchanged) when the format fails.
  int32_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int32_t VPrintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  // Direct writing: WriteBuffer returns room for at least n characters that
  // holds the current text; CommitBuffer ends the writing with the length n
  // (-1: the length of the terminated text), never beyond the capacity, and
  // returns the length.
  char* WriteBuffer(int32_t n);
  int32_t CommitBuffer(int32_t n = -1);

  // Reading.
  const char* Text() const { return m_text; }
  operator const char*() const { return m_text; }  // NOLINT: read as plain text
  int32_t Length() const { return GetRep()->length; }
  int32_t Capacity() const { return GetRep()->capacity; }
  int32_t RefCount() const;
  bool IsEmpty() const { return GetRep()->length == 0; }
  bool IsSharedEmpty() const { return m_text == EmptyRep(); }

  // Building blocks, shared with the file classes.
  static char* EmptyRep();
  void InitEmpty() { m_text = EmptyRep(); }
  void Allocate(int32_t n);
  void AssignChars(int32_t n, const char* source);
  void PrepareOverwrite(int32_t n);
  void Unshare();
  void AppendChars(int32_t n, const char* source);
  void JoinChars(int32_t n1, const char* s1, int32_t n2, const char* s2);
  void CopyRange(CRefString& target, int32_t count, int32_t index, int32_t extra) const;
  static void FreeRep(Rep* rep);
  void ReleaseRep();
  static void ConstructArray(CRefString* slots, int32_t n);
  static void ClearArray(CRefString* strings, int32_t n);

 private:
  Rep* GetRep() const { return reinterpret_cast<Rep*>(m_text - sizeof(Rep)); }
  // Moves the terminator to `length`; never writes the shared empty text.
  void SetLength(int32_t length);

  char* m_text;
};

static_assert(sizeof(CRefString) == sizeof(char*), "a string is one pointer");
static_assert(sizeof(CRefString::Rep) == 12, "the header is three 32-bit fields");

// Hash of the engine's string-keyed tables: h = h * 33 + byte over the text,
// each byte taken as a signed 8-bit value, in wrapping 32-bit arithmetic.
uint32_t HashText(const char* text);
