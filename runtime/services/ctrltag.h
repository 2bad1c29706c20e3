// Control tags: short commands between backslashes in tagged text, such as a
// pause, a speed change, a bookmark or a voice selection.
//
//   tag      = "\" name [ "=" values ] "\"      two backslashes: a backslash
//   values   = value { "," value }              (lists only where allowed)
//   value    = quoted text | digits | 0 or 1 | the rest of the tag,
//              optionally named: name "=" value (or a bare name)
//
// CControlTag parses one tag into a tag id (a row of ControlTagTable) and a
// list of name and value parameters (TagParam). The parser reads nothing
// beyond the length of the text it is given, so a buffer may end right at
// (or inside) a tag. A malformed tag is still consumed: up to and including
// the next backslash, or the rest of the text when none follows; the id and
// the parameters reached before the error stay in the tag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/wintypes.h"
#include "nodelist.h"
#include "refstring.h"

// Tag ids without a table row.
constexpr int32_t kTagEscapedBackslash = 0;  // also the empty tag object
constexpr int32_t kTagUnknown = 1;           // a name not in the table

// Tag ids of the table.
constexpr int32_t kTagChr = 2;
constexpr int32_t kTagCom = 3;
constexpr int32_t kTagCtx = 4;
constexpr int32_t kTagEmp = 5;
constexpr int32_t kTagEng = 6;
constexpr int32_t kTagMrk = 7;
constexpr int32_t kTagPau = 8;
constexpr int32_t kTagPit = 9;
constexpr int32_t kTagPrn = 10;
constexpr int32_t kTagPro = 11;
constexpr int32_t kTagPrt = 12;
constexpr int32_t kTagRst = 13;
constexpr int32_t kTagSpd = 14;
constexpr int32_t kTagVce = 15;
constexpr int32_t kTagVol = 16;

// Flag bits of a table row. No flags: the tag takes no value.
constexpr DWORD kTagValueQuoted = 0x1;      // a value is a quoted text
constexpr DWORD kTagValueDigits = 0x2;      // a value is a run of decimal digits
constexpr DWORD kTagValueBinary = 0x4;      // a value is at most one digit 0 or 1
constexpr DWORD kTagValueRest = 0x8;        // the rest of the tag, character for character
constexpr DWORD kTagBareName = 0x1000;      // a named value may be a bare name
constexpr DWORD kTagNamedValues = 0x10000;  // values are name "=" value
constexpr DWORD kTagValueList = 0x20000;    // several values separated by commas

struct ControlTagInfo {
  int32_t id;
  const char* name;
  DWORD flags;
};

constexpr int32_t kControlTagCount = 15;
extern const ControlTagInfo ControlTagTable[kControlTagCount];

class TagParam {
 public:
  TagParam(const CRefString& name, const CRefString& value) : m_name(name), m_value(value) {}

  CRefString GetName() const { return m_name; }
  CRefString GetValue() const { return m_value; }
  // The value as a 32-bit integer: leading white space skipped, an optional
  // sign, then the decimal digits up to the first other character; 0 when
  // there are none. A number beyond the 32-bit range gives the nearest end
  // of the range.
  int32_t GetIntValue() const;

 private:
  CRefString m_name;  // empty for a value that is not named
  CRefString m_value;
};

class CControlTag {
 public:
  // An empty tag; with a text, Parse(text, 0).
  explicit CControlTag(const char* text = nullptr);
  ~CControlTag() { Clear(); }
  CControlTag(const CControlTag&) = delete;
  CControlTag& operator=(const CControlTag&) = delete;

  // Clears the tag and parses the zero-terminated text from offset `start`
  // (the rest of the text is visible to the parser). Returns the characters
  // consumed: 0 when no tag starts there (not a backslash, or a single
  // backslash at the very end), otherwise the count to skip, for a good tag
  // and for a malformed one alike.
  int32_t Parse(const char* text, int32_t start);
  // The same over the `length` characters at `text` (no terminator needed):
  // nothing at or beyond text + length is read.
  int32_t Parse(const char* text, size_t length, size_t start);

  // Tag id 0, no parameters, node blocks freed.
  void Clear();

  // True when the text is not null and begins with a backslash.
  static bool IsTagStart(const char* text) { return text && text[0] == '\\'; }

  int32_t GetTagId() const { return m_id; }
  int32_t GetParamCount() const { return m_params.GetCount(); }
  // The i-th parameter (from 0) in the order parsed, or null.
  const TagParam* GetParam(int32_t i) const;
  // The first parameter whose name equals `name` without regard to case.
  const TagParam* FindParam(const char* name) const;
  // The table row of the tag id, or null (ids 0 and 1).
  const ControlTagInfo* GetTagInfo() const;

 private:
  // The text under parse: its characters [0, n) and the current position.
  struct Cursor {
    const char* text;
    size_t n;
    size_t pos;
    bool AtEnd() const { return pos >= n; }
    char Peek() const { return pos < n ? text[pos] : '\0'; }
  };

  int32_t ParseTag(Cursor& c);
  bool ParseName(Cursor& c);
  bool ParseValues(Cursor& c, DWORD flags);
  bool ParseValue(Cursor& c, DWORD flags, CRefString& value);
  bool ParseNamedValue(Cursor& c, DWORD flags, CRefString& name, CRefString& value);
  static bool ReadToken(Cursor& c, CRefString& token);
  static bool ReadQuoted(Cursor& c, CRefString& value);
  static bool ReadDigits(Cursor& c, CRefString& value);
  static bool ReadBinaryDigit(Cursor& c, CRefString& value);
  static bool ReadRest(Cursor& c, CRefString& value);
  bool AppendParam(const CRefString& name, const CRefString& value);

  int32_t m_id = kTagEscapedBackslash;
  NodeList m_params{10};
};
