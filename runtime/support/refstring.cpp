#include "refstring.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "base/text.h"

namespace {

// The shared empty representation: count -1, length 0, capacity 0, text "".
struct EmptyBlock {
  CRefString::Rep rep;
  char text[4];
};
static_assert(offsetof(EmptyBlock, text) == sizeof(CRefString::Rep));

EmptyBlock g_empty = {{-1, 0, 0}, {0, 0, 0, 0}};

// Strings are bounded by their 32-bit length fields. Running past that (or
// out of storage) is not something the engine can recover from in a string
// operation, so it stops with a clear message instead of corrupting memory.
[[noreturn]] void StringOverflow() {
  std::fputs("CRefString: out of storage for a text\n", stderr);
  std::abort();
}

int32_t CheckedSum(int32_t a, int32_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX - 64) StringOverflow();
  return static_cast<int32_t>(sum);
}

std::atomic_ref<int32_t> Count(CRefString::Rep* rep) { return std::atomic_ref<int32_t>(rep->refs); }
// The count as other threads' copies and releases leave it.
int32_t Refs(CRefString::Rep* rep) { return Count(rep).load(std::memory_order_acquire); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Lower case of the system code page (Windows-1252).
char LowerChar(char c) { return static_cast<char>(Cp1252ToLower(static_cast<BYTE>(c))); }

int32_t TextLength(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

}  // namespace

char* CRefString::EmptyRep() { return g_empty.text; }

CRefString::CRefString(const CRefString& other) {
  InitEmpty();
  if (Refs(other.GetRep()) < 0) {
    AssignChars(other.Length(), other.m_text);
  } else {
    m_text = other.m_text;
    Count(GetRep()).fetch_add(1, std::memory_order_relaxed);
  }
}

CRefString::CRefString(const char* text) {
  InitEmpty();
  int32_t n = TextLength(text);
  if (n > 0) {
    Allocate(n);
    std::memcpy(m_text, text, static_cast<size_t>(n));
  }
}

CRefString::CRefString(const char* chars, int32_t count) {
  InitEmpty();
  if (count > 0 && chars) {
    Allocate(count);
    std::memcpy(m_text, chars, static_cast<size_t>(count));
  }
}

CRefString::~CRefString() { FreeRep(GetRep()); }

CRefString& CRefString::operator=(const CRefString& other) {
  if (m_text == other.m_text) return *this;
  if (Refs(other.GetRep()) < 0 || (Refs(GetRep()) < 0 && !IsSharedEmpty())) {
    AssignChars(other.Length(), other.m_text);
  } else {
    Count(other.GetRep()).fetch_add(1, std::memory_order_relaxed);
    FreeRep(GetRep());
    m_text = other.m_text;
  }
  return *this;
}

CRefString& CRefString::operator=(CRefString&& other) noexcept {
  if (this != &other) {
    FreeRep(GetRep());
    m_text = other.m_text;
    other.InitEmpty();
  }
  return *this;
}

CRefString& CRefString::operator=(const char* text) {
  AssignChars(TextLength(text), text ? text : "");
  return *this;
}

CRefString& CRefString::operator=(char ch) {
  AssignChars(1, &ch);
  return *this;
}

void CRefString::Clear() {
  if (Refs(GetRep()) < 0)
    AssignChars(0, "");
  else
    ReleaseRep();
}

CRefString& CRefString::operator+=(const char* text) {
  AppendChars(TextLength(text), text);
  return *this;
}

CRefString& CRefString::operator+=(char ch) {
  AppendChars(1, &ch);
  return *this;
}

CRefString& CRefString::operator+=(const CRefString& other) {
  AppendChars(other.Length(), other.m_text);
  return *this;
}

CRefString operator+(const CRefString& a, const CRefString& b) {
  CRefString r;
  r.JoinChars(a.Length(), a.m_text, b.Length(), b.m_text);
  return r;
}

CRefString operator+(const CRefString& a, const char* b) {
  CRefString r;
  r.JoinChars(a.Length(), a.m_text, TextLength(b), b);
  return r;
}

CRefString operator+(const char* a, const CRefString& b) {
  CRefString r;
  r.JoinChars(TextLength(a), a, b.Length(), b.m_text);
  return r;
}

CRefString CRefString::Substr(int32_t start, int32_t count) const {
  int32_t length = Length();
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  CRefString r;
  if (start >= length) return r;
  if (count > length - start) count = length - start;
  CopyRange(r, count, start, 0);
  return r;
}

CRefString CRefString::From(int32_t start) const {
  if (start < 0) start = 0;
  return Substr(start, Length() - start);
}

CRefString CRefString::Head(int32_t n) const {
  int32_t length = Length();
  if (n < 0) n = 0;
  if (n > length) n = length;
  CRefString r;
  CopyRange(r, n, 0, 0);
  return r;
}

CRefString CRefString::Tail(int32_t n) const {
  int32_t length = Length();
  if (n < 0) n = 0;
  if (n > length) n = length;
  CRefString r;
  CopyRange(r, n, length - n, 0);
  return r;
}

void CRefString::ToLower() {
  Unshare();
  if (IsSharedEmpty()) return;
  int32_t length = Length();
  for (int32_t i = 0; i < length; ++i) m_text[i] = LowerChar(m_text[i]);
}

void CRefString::TrimEnd() {
  Unshare();
  int32_t length = Length();
  int32_t end = length;
  while (end > 0 && IsSpace(m_text[end - 1])) --end;
  if (end != length) SetLength(end);
}

void CRefString::TrimStart() {
  Unshare();
  int32_t length = Length();
  int32_t skip = 0;
  while (skip < length && IsSpace(m_text[skip])) ++skip;
  if (skip == 0) return;
  std::memmove(m_text, m_text + skip, static_cast<size_t>(length - skip) + 1);
  SetLength(length - skip);
}

int32_t CRefString::FindLast(char ch) const {
  for (int32_t i = Length() - 1; i >= 0; --i)
    if (m_text[i] == ch) return i;
  return -1;
}

int32_t CRefString::FindAny(const char* set) const {
  if (!set) return -1;
  int32_t length = Length();
  for (int32_t i = 0; i < length; ++i)
    if (m_text[i] != 0 && std::strchr(set, m_text[i])) return i;
  return -1;
}

int32_t CRefString::Find(const char* text) const {
  if (!text) return -1;
  size_t at = std::string_view(m_text, static_cast<size_t>(Length())).find(text);
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t CRefString::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t n = VPrintf(format, args);
  va_end(args);
  return n;
}

// Measures the formatted text first and formats it into storage of that size,
// so the text is held whole whatever its length. The text is formatted into
// a separate block because an argument may be this string's own text.
int32_t CRefString::VPrintf(const char* format, va_list args) {
  if (!format) return -1;
  va_list measure;
  va_copy(measure, args);
  int need = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (need < 0) return -1;
  if (need > INT32_MAX - 64) StringOverflow();
  CRefString formatted;
  if (need > 0) {
    formatted.Allocate(need);
    std::vsnprintf(formatted.m_text, static_cast<size_t>(need) + 1, format, args);
  }
  Rep* rep = GetRep();
  if (Refs(rep) <= 1 && rep->capacity >= need)
    AssignChars(need, formatted.m_text);  // keeps the string's own block
  else
    *this = std::move(formatted);
  return need;
}

char* CRefString::WriteBuffer(int32_t n) {
  if (n < 0) n = 0;
  Rep* rep = GetRep();
  if (Refs(rep) <= 1 && rep->capacity >= n) return m_text;
  int32_t length = rep->length;
  char* old = m_text;
  Allocate(n > length ? n : length);
  std::memcpy(m_text, old, static_cast<size_t>(length) + 1);
  SetLength(length);
  FreeRep(reinterpret_cast<Rep*>(old - sizeof(Rep)));
  return m_text;
}

int32_t CRefString::CommitBuffer(int32_t n) {
  Unshare();
  int32_t capacity = Capacity();
  int32_t length;
  if (n < 0)
    length = static_cast<int32_t>(strnlen(m_text, static_cast<size_t>(capacity)));
  else
    length = n < capacity ? n : capacity;
  SetLength(length);
  return length;
}

int32_t CRefString::RefCount() const { return Count(GetRep()).load(std::memory_order_relaxed); }

void CRefString::Allocate(int32_t n) {
  if (n <= 0) {
    InitEmpty();
    return;
  }
  CheckedSum(n, 0);
  void* block = std::malloc(sizeof(Rep) + static_cast<size_t>(n) + 1);
  if (!block) StringOverflow();
  Rep* rep = static_cast<Rep*>(block);
  rep->refs = 1;
  rep->length = n;
  rep->capacity = n;
  m_text = static_cast<char*>(block) + sizeof(Rep);
  m_text[n] = 0;
}

void CRefString::AssignChars(int32_t n, const char* source) {
  if (n < 0) n = 0;
  PrepareOverwrite(n);
  if (n > 0) std::memmove(m_text, source, static_cast<size_t>(n));
  SetLength(n);
}

void CRefString::PrepareOverwrite(int32_t n) {
  Rep* rep = GetRep();
  if (Refs(rep) > 1 || rep->capacity < n) {
    ReleaseRep();
    Allocate(n);
  }
}

void CRefString::Unshare() {
  Rep* rep = GetRep();
  if (Refs(rep) < 2) return;
  char* old = m_text;
  int32_t length = rep->length;
  Allocate(length);
  std::memcpy(m_text, old, static_cast<size_t>(length));
  FreeRep(rep);
}

void CRefString::AppendChars(int32_t n, const char* source) {
  if (n <= 0 || !source) return;
  Rep* rep = GetRep();
  int32_t total = CheckedSum(rep->length, n);
  if (Refs(rep) <= 1 && total <= rep->capacity) {
    std::memmove(m_text + rep->length, source, static_cast<size_t>(n));
    SetLength(total);
    return;
  }
  // The source may lie in the old block (a string appended to itself), so the
  // old block is let go only after the new one holds both runs.
  CRefString joined;
  joined.JoinChars(rep->length, m_text, n, source);
  *this = std::move(joined);
}

void CRefString::JoinChars(int32_t n1, const char* s1, int32_t n2, const char* s2) {
  if (n1 < 0) n1 = 0;
  if (n2 < 0) n2 = 0;
  int32_t total = CheckedSum(n1, n2);
  if (total == 0) return;
  Allocate(total);
  if (n1 > 0) std::memcpy(m_text, s1, static_cast<size_t>(n1));
  if (n2 > 0) std::memcpy(m_text + n1, s2, static_cast<size_t>(n2));
}

void CRefString::CopyRange(CRefString& target, int32_t count, int32_t index, int32_t extra) const {
  if (count < 0) count = 0;
  if (extra < 0) extra = 0;
  CRefString copy;
  int32_t total = CheckedSum(count, extra);
  if (total > 0) {
    copy.Allocate(total);
    if (count > 0) std::memcpy(copy.m_text, m_text + index, static_cast<size_t>(count));
    std::memset(copy.m_text + count, 0, static_cast<size_t>(extra));
  }
  target = std::move(copy);
}

void CRefString::FreeRep(Rep* rep) {
  if (rep == &g_empty.rep) return;
  if (Count(rep).fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) std::free(rep);
}

void CRefString::ReleaseRep() {
  FreeRep(GetRep());
  InitEmpty();
}

void CRefString::ConstructArray(CRefString* slots, int32_t n) {
  for (int32_t i = 0; i < n; ++i) new (&slots[i]) CRefString();
}

void CRefString::ClearArray(CRefString* strings, int32_t n) {
  for (int32_t i = 0; i < n; ++i) strings[i].Clear();
}

void CRefString::SetLength(int32_t length) {
  if (IsSharedEmpty()) return;
  GetRep()->length = length;
  m_text[length] = 0;
}

uint32_t HashText(const char* text) {
  uint32_t h = 0;
  if (!text) return h;
  for (const char* p = text; *p; ++p)
    h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return h;
}
