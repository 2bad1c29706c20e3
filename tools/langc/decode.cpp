// Reads a language file back into its in-memory form, checking every offset
// against the file's size.
#include <algorithm>

#include "cwcodes.h"
#include "model.h"

namespace prl::langc {

namespace {

class Reader {
 public:
  Reader(const uint8_t *img, size_t size) : img_(img), size_(size) {}
  bool has(size_t at, size_t n) const { return at <= size_ && n <= size_ - at; }
  uint16_t w16(size_t at) const { return get16(img_ + at); }
  uint32_t w32(size_t at) const { return get32(img_ + at); }
  uint8_t byte(size_t at) const { return img_[at]; }
  size_t size() const { return size_; }

 private:
  const uint8_t *img_;
  size_t size_;
};

// A string of the first-letter form (2-byte units ending with the first unit
// whose second byte is 0). False when it runs off the image.
bool read_units(const Reader &r, size_t &at, size_t end, std::string &s) {
  s.clear();
  while (at + 2 <= end) {
    const uint8_t a = r.byte(at), b = r.byte(at + 1);
    at += 2;
    if (b == 0) {
      if (a != 0) s += static_cast<char>(a);
      return true;
    }
    if (a == 0) return false;
    s += static_cast<char>(a);
    s += static_cast<char>(b);
  }
  return false;
}

void decode_phoneme_defaults(const Reader &r, size_t at, size_t end, Phoneme &p) {
  std::vector<AttrEntry> attrs;
  size_t q = at;
  bool clean = true;
  int prev = -1000;
  while (q < end) {
    const uint16_t h = r.w16(q);
    const size_t len = h & CW_ATTR_LENGTH_MASK;
    const int key = static_cast<int8_t>(h >> 8);
    if ((h & 1) || q + 2 + len > end || key <= prev) {
      clean = false;
      break;
    }
    AttrEntry e;
    e.key = static_cast<uint8_t>(h >> 8);
    for (size_t i = 0; i < len; i += 2) e.words.push_back(r.w16(q + 2 + i));
    attrs.push_back(std::move(e));
    prev = key;
    q += 2 + len;
  }
  if (clean) {
    p.attrs = std::move(attrs);
  } else {
    for (size_t i = at; i < end; i += 2) p.raw.push_back(r.w16(i));
  }
}

}  // namespace

bool decode(const std::vector<uint8_t> &file, Decoded &out, std::string &error) {
  out = Decoded{};
  Language &lang = out.lang;
  if (file.size() < kFileHeaderSize + kParamTable) {
    error = "file too short: " + std::to_string(file.size()) +
            " bytes; a language file has a 512-byte header and an "
            "image of at least " +
            std::to_string(kParamTable) + " bytes";
    return false;
  }
  // Speaker line.
  size_t e = kSpeakerOffset;
  while (e < kFileHeaderSize && file[e] != '\n' && file[e] != 0) ++e;
  lang.speaker.assign(file.begin() + kSpeakerOffset, file.begin() + static_cast<std::ptrdiff_t>(e));
  for (size_t i = 0; i < kFileHeaderSize; ++i) {
    const bool speaker_line = i >= kSpeakerOffset && i <= e;
    if (!speaker_line && file[i] != 0) {
      out.notes.push_back("the file header holds other data besides the speaker name (first at byte " +
                          std::to_string(i) + "); it is not kept");
      break;
    }
  }
  const Reader r(file.data() + kFileHeaderSize, file.size() - kFileHeaderSize);
  out.image_size = r.size();
  lang.lang = std::string{static_cast<char>(r.byte(kLanguageCode)), static_cast<char>(r.byte(kLanguageCode + 1))};
  for (size_t w : {0, 4, 8, 16, 28})
    if (r.w32(w) != 0)
      out.notes.push_back("header word " + std::to_string(w / 4) + " is " + hex_text(r.w32(w)) + "; it is not kept");

  // Parameter table.
  const uint32_t table = r.w32(kWordPhonemes);
  const size_t count = r.w16(kParamCount) / 2;
  const size_t names = r.w16(kNameCount) / 2;
  if (table < kParamTable || (table - kParamTable) % 8 || !r.has(table, 2)) {
    error = "phoneme table offset " + hex_text(table) + " does not follow a parameter table inside the image";
    return false;
  }
  const size_t n = (table - kParamTable) / 8;
  if (n != count + 1) {
    error = "the parameter table holds " + std::to_string(n) + " entries but the image counts " +
            std::to_string(count) + " parameters (expected " + std::to_string(count + 1) + " entries)";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t k = count - i;
    Param p;
    p.name =
        std::string{static_cast<char>(r.byte(kParamTable + 2 * k)), static_cast<char>(r.byte(kParamTable + 2 * k + 1))};
    p.type = static_cast<int16_t>(r.w16(kParamTable + 2 * n + 2 * k));
    p.rate = static_cast<int16_t>(r.w16(kParamTable + 4 * n + 2 * k));
    p.base = static_cast<int16_t>(r.w16(kParamTable + 6 * n + 2 * k));
    lang.params.push_back(p);
  }
  if (r.w16(kParamTable) != 0x2020 || r.w16(kParamTable + 2 * n) || r.w16(kParamTable + 4 * n) ||
      r.w16(kParamTable + 6 * n))
    out.notes.push_back("entry 0 of the parameter table holds data; it is not kept");
  lang.name_count =
      static_cast<int>(names) == std::max<int>(0, static_cast<int>(count) - 4) ? -1 : static_cast<int>(names);

  // Name block (optional): feature and attribute names.
  const uint32_t nb = r.w32(kWordNames);
  if (nb) {
    size_t q = nb;
    bool ok = true;
    while (ok) {
      if (!r.has(q, 1)) {
        ok = false;
        break;
      }
      const uint8_t kind = r.byte(q);
      if (kind == 0) break;
      if (!r.has(q, 3) || !r.has(q + 3, r.byte(q + 2))) {
        ok = false;
        break;
      }
      const uint8_t value = r.byte(q + 1);
      std::string name(reinterpret_cast<const char *>(file.data() + kFileHeaderSize + q + 3), r.byte(q + 2));
      if (kind == 1 && value < 32)
        lang.feature_names[value] = name;
      else if (kind == 2)
        lang.key_names.emplace_back(value, name);
      else if (kind == 3 && value >= 1 && value <= 2 && name.size() > value)
        lang.marks.emplace_back(name.substr(value), name.substr(0, value));
      else
        ok = false;
      q += 3 + name.size();
    }
    if (!ok) out.notes.push_back("the name block at " + hex_text(nb) + " is damaged; names are partly lost");
  }

  // Phoneme table.
  out.phoneme_offset = table;
  size_t q = table;
  for (;;) {
    if (!r.has(q, 2)) {
      error = "phoneme table runs off the end of the image at " + hex_text(static_cast<uint32_t>(q));
      return false;
    }
    const uint16_t len = r.w16(q);
    if (len == 0) break;
    if (len < 12 || (len & 1) || !r.has(q, len)) {
      error = "bad phoneme record at " + hex_text(static_cast<uint32_t>(q)) + ": length " + std::to_string(len);
      return false;
    }
    Phoneme p;
    const uint16_t key = r.w16(q + 2);
    if (key >> 8) p.symbol += static_cast<char>(key >> 8);
    if ((key & 0xFF) || !(key >> 8)) p.symbol += static_cast<char>(key & 0xFF);
    p.features = r.w32(q + 4);
    p.mask = r.w32(q + 8);
    decode_phoneme_defaults(r, q + 12, q + len, p);
    lang.phonemes.push_back(std::move(p));
    q += len;
  }

  // Rule sections: each region ends where the swap ends it.
  uint32_t at[kSections];
  for (int s = 0; s < kSections; ++s) at[s] = r.w32(kSectionWord[s]);
  const uint32_t w13 = r.w32(kWordCharBlock), w14 = r.w32(kWordExtBlock);
  const uint32_t region_end[kSections] = {at[1], at[5], w14 ? w14 : w13, at[4], r.w32(36), at[2]};
  for (int s = 0; s < kSections; ++s) {
    out.section_offset[s] = at[s];
    if (!at[s]) continue;
    uint32_t end = region_end[s];
    if ((at[s] & 1) || (end & 1) || end < at[s] || end > r.size()) {
      error = "section " + std::to_string(s) + " at " + hex_text(at[s]) + " has no valid end (" + hex_text(end) + ")";
      return false;
    }
    std::vector<uint16_t> words;
    for (uint32_t i = at[s]; i < end; i += 2) words.push_back(r.w16(i));
    lang.sections[s] = std::move(words);
  }

  // Character blocks.
  out.char_offset = w13;
  if (!r.has(w13, kCharBlockSize)) {
    error = "character block at " + hex_text(w13) + " lies outside the image";
    return false;
  }
  for (int c = 0; c < 128; ++c) lang.classes[c] = static_cast<int8_t>(r.byte(w13 + c));
  out.ext_offset = w14;
  if (w14) {
    if (!r.has(w14, kExtBlockSize)) {
      error = "extended character block at " + hex_text(w14) + " lies outside the image";
      return false;
    }
    lang.extended = true;
    for (int c = 0; c < 128; ++c) {
      lang.digraphs[c] = {r.byte(w14 + 2 * c), r.byte(w14 + 2 * c + 1)};
      lang.ext_classes[c] = static_cast<int8_t>(r.byte(w14 + 256 + c));
      lang.ext_low_classes[c] = static_cast<int8_t>(r.byte(w14 + 384 + c));
    }
    if (lang.ext_low_classes != lang.classes) {
      out.notes.push_back(
          "the extended block's classes for 0-127 differ from the character block's; the extended "
          "block's (the ones in use) are shown");
      lang.classes = lang.ext_low_classes;
    }
  } else {
    lang.ext_low_classes = lang.classes;
  }

  // Lexicon.
  const uint32_t lex = r.w32(kWordLexiconBlock);
  out.lex_offset = lex;
  if (lex) {
    lang.lex_form = LexForm::Block;
    if (!r.has(lex, 4) || r.w32(lex) < 4 || !r.has(lex, r.w32(lex))) {
      error = "lexicon block at " + hex_text(lex) + " lies outside the image";
      return false;
    }
    const size_t end = lex + r.w32(lex);
    size_t p = lex + 4;
    while (p < end) {
      LexEntry le;
      while (p < end && r.byte(p) != 0) le.word += static_cast<char>(r.byte(p++));
      ++p;
      while (p < end && r.byte(p) != 0x7F) le.transcription += static_cast<char>(r.byte(p++));
      if (p >= end) {
        error = "lexicon block: the entry for '" + le.word + "' is not closed by 0x7F";
        return false;
      }
      ++p;
      lang.lexicon.push_back(std::move(le));
    }
  } else {
    lang.lex_form = LexForm::Runs;
    const size_t runs = w13 + kCharBlockSize;
    for (int x = 0; x < 128; ++x) {
      size_t p = runs + r.w16(w13 + 128 + 2 * x);
      for (;;) {
        if (!r.has(p, 1)) {
          error = "lexicon run of character " + std::to_string(x) + " runs off the end of the image";
          return false;
        }
        if (r.byte(p) == 0x7F) break;
        LexEntry le;
        std::string rest;
        if (!read_units(r, p, r.size(), rest) || !read_units(r, p, r.size(), le.transcription)) {
          error = "lexicon run of character " + std::to_string(x) + ": an entry runs off the end of the image";
          return false;
        }
        le.word = std::string(1, static_cast<char>(x)) + rest;
        lang.lexicon.push_back(std::move(le));
      }
    }
  }
  return true;
}

}  // namespace prl::langc
