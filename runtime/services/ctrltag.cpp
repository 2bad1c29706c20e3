/*
 * Reads one backslash tag at a time with a cursor that only moves forward. The public Parse calls
 * clear the object and hand valid input to ParseTag, which takes the name, finds its flags in the
 * table and lets them pick the value reader. No reader consumes the separator after its value, so
 * ParseValues decides between another value, the closing backslash and failure. Parameters are
 * stored as they are read, and later lookups walk that same list.
 */
#include "ctrltag.h"

#include <cstring>
#include <new>

#include "base/text.h"

// Lookups search by name or by id, so the row order is free. The row count must match
// kControlTagCount, because a row left without an initializer would have a null name, which
// ParseName passes to strcmp.
const ControlTagInfo ControlTagTable[kControlTagCount] = {
    {kTagChr, "chr", kTagValueList | kTagValueQuoted},
    {kTagCom, "com", kTagValueQuoted},
    {kTagCtx, "ctx", kTagValueQuoted},
    {kTagEmp, "emp", 0},
    {kTagEng, "eng", kTagValueRest},
    {kTagMrk, "mrk", kTagValueDigits},
    {kTagPau, "pau", kTagValueDigits},
    {kTagPit, "pit", kTagValueDigits},
    {kTagPrn, "prn", kTagNamedValues | kTagBareName | kTagValueQuoted},
    {kTagPro, "pro", kTagValueBinary},
    {kTagPrt, "prt", kTagValueQuoted},
    {kTagRst, "rst", 0},
    {kTagSpd, "spd", kTagValueDigits},
    {kTagVce, "vce", kTagValueList | kTagNamedValues | kTagValueQuoted},
    {kTagVol, "vol", kTagValueDigits},
};

namespace {

constexpr char kBackslash = '\\';
constexpr char kEquals = '=';
constexpr char kComma = ',';
constexpr char kQuote = '"';

bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

}  // namespace

// ---- TagParam ----

int32_t TagParam::GetIntValue() const {
  const char* p = m_value.Text();
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulates up to one past the magnitude of the range's lower end and
  // stops there, so any run of digits stays within 64 bits.
  constexpr uint64_t kLimit = 2147483648u;
  uint64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // For "99999999999" the tenth digit brings the magnitude to 9999999999, past kLimit; the
    // eleventh is skipped and the result is INT32_MAX.
    if (magnitude < kLimit) magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
  }
  // The lower end is returned as a constant because 2147483648 does not fit in int32_t and so
  // cannot be cast and then negated.
  if (negative) return magnitude >= kLimit ? INT32_MIN : -static_cast<int32_t>(magnitude);
  return magnitude >= kLimit ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// ---- CControlTag ----

CControlTag::CControlTag(const char* text) {
  if (text) Parse(text, 0);
}

// The list holds bare pointers that this object owns, so each parameter is deleted before the node
// blocks go. Pointers handed out by GetParam and FindParam end here too.
void CControlTag::Clear() {
  m_id = kTagEscapedBackslash;
  while (auto* param = static_cast<TagParam*>(m_params.PopOldest())) delete param;
  m_params.FreeBlocks();
}

int32_t CControlTag::Parse(const char* text, int32_t start) {
  // Clearing comes before the argument checks, so a refused call also leaves an empty tag rather
  // than the previous one.
  Clear();
  if (!text || start < 0) return 0;
  size_t length = std::strlen(text);
  if (static_cast<size_t>(start) >= length) return 0;
  return Parse(text, length, static_cast<size_t>(start));
}

int32_t CControlTag::Parse(const char* text, size_t length, size_t start) {
  Clear();
  if (!text || start >= length) return 0;
  // Counts are 32-bit: a longer rest is seen only as far as they reach.
  size_t n = length - start;
  if (n > static_cast<size_t>(INT32_MAX)) n = static_cast<size_t>(INT32_MAX);
  Cursor c{text + start, n, 0};
  return ParseTag(c);
}

int32_t CControlTag::ParseTag(Cursor& c) {
  if (c.n < 2 || c.text[0] != kBackslash) return 0;
  if (c.text[1] == kBackslash) {
    m_id = kTagEscapedBackslash;
    return 2;
  }
  // Every failure from here on consumes through the next backslash.
  const void* next = std::memchr(c.text + 1, kBackslash, c.n - 1);
  // The search starts after the opening backslash. In "\pau=x\" followed by more text, the next
  // backslash is at index 6, so 7 characters are skipped.
  const auto skip = static_cast<int32_t>(next ? static_cast<const char*>(next) - c.text + 1 : c.n);

  c.pos = 1;
  if (!ParseName(c)) return skip;

  // An unknown tag ends at the next backslash, whatever it holds.
  if (m_id == kTagUnknown) return skip;

  const ControlTagInfo* info = GetTagInfo();
  // A tag without flags goes straight to the closing check, so "\rst=1\" fails there with its id
  // already set.
  if (info && info->flags != 0) {
    if (c.AtEnd() || c.Peek() != kEquals) return skip;
    ++c.pos;
    if (!ParseValues(c, info->flags)) return skip;
  }
  if (c.AtEnd() || c.Peek() != kBackslash) return skip;
  // The cursor stands on the closing backslash, which is counted as well: "\pau=500\" has it at
  // index 8 and returns 9.
  return static_cast<int32_t>(c.pos + 1);
}

// Returns true for an unknown name too, with the id set to kTagUnknown. False means an empty name,
// or a quote or comma inside it, and the id then stays as Clear left it.
bool CControlTag::ParseName(Cursor& c) {
  CRefString name;
  if (!ReadToken(c, name) || name.IsEmpty()) return false;
  name.ToLower();
  m_id = kTagUnknown;
  for (const ControlTagInfo& row : ControlTagTable) {
    if (std::strcmp(row.name, name.Text()) == 0) {
      m_id = row.id;
      break;
    }
  }
  return true;
}

bool CControlTag::ParseValues(Cursor& c, DWORD flags) {
  for (;;) {
    CRefString name;
    CRefString value;
    bool ok;
    if (flags & kTagValueRest)
      ok = ReadRest(c, value);
    else if (flags & kTagNamedValues)
      ok = ParseNamedValue(c, flags, name, value);
    else
      ok = ParseValue(c, flags, value);
    // The parameter is stored before the separator is checked, so "\pau=1,2\" fails at the comma
    // but keeps the 1.
    if (!ok || !AppendParam(name, value)) return false;

    if (c.AtEnd()) return false;
    char ch = c.Peek();
    if (ch == kBackslash) return true;  // left for the closing check
    if (ch != kComma) return false;
    ++c.pos;
    if (!(flags & kTagValueList)) return false;
  }
}

bool CControlTag::ParseValue(Cursor& c, DWORD flags, CRefString& value) {
  if (flags & kTagValueQuoted) return ReadQuoted(c, value);
  if (flags & kTagValueDigits) return ReadDigits(c, value);
  if (flags & kTagValueBinary) return ReadBinaryDigit(c, value);
  return false;
}

bool CControlTag::ParseNamedValue(Cursor& c, DWORD flags, CRefString& name, CRefString& value) {
  if (!ReadToken(c, name) || name.IsEmpty()) return false;
  if (!c.AtEnd() && c.Peek() == kEquals) {
    ++c.pos;
    return ParseValue(c, flags, value);
  }
  // A name without "=" passes only where the flags allow it, and its parameter then has an empty
  // value.
  return (flags & kTagBareName) != 0;
}

bool CControlTag::ReadToken(Cursor& c, CRefString& token) {
  size_t from = c.pos;
  for (; !c.AtEnd(); ++c.pos) {
    char ch = c.Peek();
    if (ch == kEquals || ch == kBackslash) break;
    // A comma is an error here rather than an end, so a bare name cannot be followed by another
    // value.
    if (ch == kQuote || ch == kComma) return false;
  }
  token = CRefString(c.text + from, static_cast<int32_t>(c.pos - from));
  return true;
}

bool CControlTag::ReadQuoted(Cursor& c, CRefString& value) {
  if (c.AtEnd() || c.Peek() != kQuote) return false;
  size_t from = ++c.pos;
  for (; !c.AtEnd(); ++c.pos) {
    char ch = c.Peek();
    // A backslash ends the tag even inside quotes, which agrees with ParseTag, whose skip count
    // runs to the first backslash after the opening one.
    if (ch == kBackslash) return false;
    if (ch == kQuote) break;
  }
  value = CRefString(c.text + from, static_cast<int32_t>(c.pos - from));
  // The end of the text before the closing quote ends the value; the caller
  // then fails at the end of the text.
  if (!c.AtEnd()) ++c.pos;
  return true;
}

bool CControlTag::ReadDigits(Cursor& c, CRefString& value) {
  size_t from = c.pos;
  for (; !c.AtEnd(); ++c.pos) {
    char ch = c.Peek();
    if (ch == kComma || ch == kBackslash) break;
    if (ch < '0' || ch > '9') return false;
  }
  // An empty run is accepted: "\pau=\" stores an empty value, which GetIntValue reads as 0.
  value = CRefString(c.text + from, static_cast<int32_t>(c.pos - from));
  return true;
}

bool CControlTag::ReadBinaryDigit(Cursor& c, CRefString& value) {
  if (c.AtEnd()) return true;
  char ch = c.Peek();
  if (ch == kComma || ch == kBackslash) return true;
  if (ch != '0' && ch != '1') return false;
  value = ch;
  // Just one digit is taken. In "\pro=10\" the 0 is left over, and ParseValues fails on it because
  // it is neither a comma nor a backslash.
  ++c.pos;
  return true;
}

bool CControlTag::ReadRest(Cursor& c, CRefString& value) {
  size_t from = c.pos;
  while (!c.AtEnd() && c.Peek() != kBackslash) ++c.pos;
  value = CRefString(c.text + from, static_cast<int32_t>(c.pos - from));
  return true;
}

// Ownership passes to the list only when the push succeeds; otherwise the parameter is deleted
// here and the parse fails.
bool CControlTag::AppendParam(const CRefString& name, const CRefString& value) {
  auto* param = new (std::nothrow) TagParam(name, value);
  if (!param) return false;
  if (m_params.PushNewest(param)) return true;
  delete param;
  return false;
}

const TagParam* CControlTag::GetParam(int32_t i) const {
  if (i < 0 || i >= m_params.GetCount()) return nullptr;
  const NodeList::Node* node = m_params.Oldest();
  for (; node && i > 0; --i) node = NodeList::Newer(node);
  return node ? static_cast<const TagParam*>(node->data) : nullptr;
}

const TagParam* CControlTag::FindParam(const char* name) const {
  if (!name) return nullptr;
  for (const NodeList::Node* node = m_params.Oldest(); node; node = NodeList::Newer(node)) {
    const auto* param = static_cast<const TagParam*>(node->data);
    // GetName returns a temporary string, so its text may be used only within this expression.
    if (Cp1252CompareNoCase(param->GetName().Text(), name) == 0) return param;
  }
  return nullptr;
}

const ControlTagInfo* CControlTag::GetTagInfo() const {
  for (const ControlTagInfo& row : ControlTagTable) {
    if (row.id == m_id) return &row;
  }
  return nullptr;
}
