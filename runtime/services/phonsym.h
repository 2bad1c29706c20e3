// The phonetic symbol file of a voice mode: for each phoneme symbol the text
// the engine shows in its place. Text lines, no header; each holds a symbol,
// a blank, then the text, of which only the graphic characters count.
#pragma once

#include "base/wintypes.h"
#include "refstring.h"
#include "resources.h"
#include "stringmap.h"

class CTTSPhonSymResource : public CTTSResource {
 public:
  // Texts are cut to what their first kMaxText characters hold; a lookup's
  // buffer holds kLookupBuffer bytes.
  static constexpr int32_t kMaxText = 255;
  static constexpr int32_t kLookupBuffer = kMaxText + 1;

  CTTSPhonSymResource() = default;
  const char* GetName() const override { return m_name; }
  void FreeData() override { m_map.RemoveAll(); }

  // Replaces the map's contents with the file's symbols; 0 only when the
  // file cannot be opened.
  BOOL Load(const char* path);

  // Copies the symbol's text with its terminator into `out` (kLookupBuffer
  // bytes); 0 (out untouched) for an empty or unknown symbol. Symbols are
  // compared exactly.
  BOOL Lookup(const char* symbol, char* out) const;

  const StringMap& GetMap() const { return m_map; }

 private:
  CRefString m_name;
  StringMap m_map;
};
