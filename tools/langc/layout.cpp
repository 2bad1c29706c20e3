// Language file layout: header, parameter table, phoneme table, rule sections
// in swap-region order, character blocks, lexicon and the name block.
#include <algorithm>
#include <cstring>

#include "cwcodes.h"
#include "model.h"

namespace prl::langc {

Language::Language() {
  classes.fill(kClassDefault);
  ext_classes.fill(kClassDefault);
  ext_low_classes.fill(kClassDefault);
  for (auto &d : digraphs) d = {0, 0};
}

int Language::effective_name_count() const {
  if (name_count >= 0) return name_count;
  return std::max<int>(0, static_cast<int>(params.size()) - 4);
}

void put16(std::vector<uint8_t> &v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x >> 8);
  v[at + 1] = static_cast<uint8_t>(x);
}

void put32(std::vector<uint8_t> &v, size_t at, uint32_t x) {
  put16(v, at, static_cast<uint16_t>(x >> 16));
  put16(v, at + 2, static_cast<uint16_t>(x));
}

void push16(std::vector<uint8_t> &v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

size_t phoneme_record_size(const Phoneme &p) {
  size_t n = 12 + 2 * p.raw.size();
  for (const AttrEntry &a : p.attrs) n += 2 + 2 * a.words.size();
  return n;
}

std::vector<int32_t> phoneme_codes(const Language &lang) {
  std::vector<int32_t> codes;
  int32_t off = 0;
  for (const Phoneme &p : lang.phonemes) {
    codes.push_back(off);
    off += static_cast<int32_t>(phoneme_record_size(p));
  }
  return codes;
}

void sort_attrs(std::vector<AttrEntry> &attrs) {
  std::stable_sort(attrs.begin(), attrs.end(), [](const AttrEntry &a, const AttrEntry &b) {
    return static_cast<int8_t>(a.key) < static_cast<int8_t>(b.key);
  });
}

namespace {

bool byte_less(const std::string &a, const std::string &b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
}

uint16_t symbol_key(const std::string &s) {
  if (s.size() == 2) return static_cast<uint16_t>(static_cast<uint8_t>(s[0]) << 8 | static_cast<uint8_t>(s[1]));
  return s.empty() ? 0 : static_cast<uint8_t>(s[0]);
}

// A string of the first-letter form: 2-byte units, ending with the first unit
// whose second byte is 0 (one zero after an odd length, two after an even one).
void push_units(std::vector<uint8_t> &v, const std::string &s) {
  v.insert(v.end(), s.begin(), s.end());
  v.push_back(0);
  if (s.size() % 2 == 0) v.push_back(0);
}

void push_names_block(const Language &lang, std::vector<uint8_t> &img) {
  bool any = !lang.key_names.empty() || !lang.marks.empty();
  for (const std::string &n : lang.feature_names) any = any || !n.empty();
  if (!any) return;
  put32(img, kWordNames, static_cast<uint32_t>(img.size()));
  auto push_name = [&](uint8_t kind, uint8_t value, const std::string &name) {
    img.push_back(kind);
    img.push_back(value);
    img.push_back(static_cast<uint8_t>(name.size()));
    img.insert(img.end(), name.begin(), name.end());
  };
  for (int b = 0; b < 32; ++b)
    if (!lang.feature_names[b].empty()) push_name(1, static_cast<uint8_t>(b), lang.feature_names[b]);
  for (const auto &[key, name] : lang.key_names) push_name(2, key, name);
  // A mark: the length of its symbol, then the symbol and the name.
  for (const auto &[name, symbol] : lang.marks) push_name(3, static_cast<uint8_t>(symbol.size()), symbol + name);
  img.push_back(0);
  if (img.size() % 2) img.push_back(0);
}

}  // namespace

std::vector<LexEntry> sorted_lexicon(const std::vector<LexEntry> &entries) {
  std::vector<LexEntry> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const LexEntry &a, const LexEntry &b) { return byte_less(a.word, b.word); });
  return sorted;
}

std::vector<uint8_t> layout(const Language &lang, Diags &diags, const Pos &where) {
  const size_t errors_before = diags.count();
  std::vector<uint8_t> img(kParamTable, 0);
  img[kLanguageCode] = static_cast<uint8_t>(lang.lang.size() > 0 ? lang.lang[0] : ' ');
  img[kLanguageCode + 1] = static_cast<uint8_t>(lang.lang.size() > 1 ? lang.lang[1] : ' ');
  const size_t count = lang.params.size();
  put16(img, kNameCount, static_cast<uint16_t>(2 * lang.effective_name_count()));
  put16(img, kParamCount, static_cast<uint16_t>(2 * count));

  // Parameter table: names, type codes, rates, base values; entry k belongs
  // to parameter count - k, entry 0 to none.
  const size_t n = count + 1;
  for (size_t k = 0; k < n; ++k) {
    std::string name = k == 0 ? std::string("  ") : lang.params[count - k].name;
    name.resize(2, ' ');
    img.push_back(static_cast<uint8_t>(name[0]));
    img.push_back(static_cast<uint8_t>(name[1]));
  }
  for (int field = 0; field < 3; ++field)
    for (size_t k = 0; k < n; ++k) {
      if (k == 0) {
        push16(img, 0);
        continue;
      }
      const Param &p = lang.params[count - k];
      push16(img, static_cast<uint16_t>(field == 0 ? p.type : field == 1 ? p.rate : p.base));
    }

  // Phoneme table.
  const size_t table = img.size();
  put32(img, kWordPhonemes, static_cast<uint32_t>(table));
  for (const Phoneme &p : lang.phonemes) {
    if (img.size() - table > static_cast<size_t>(kMaxPhonemeTable)) {
      diags.error(p.pos, "the phoneme table is too large: the record of '" + p.symbol + "' would start at byte " +
                             std::to_string(img.size() - table) + ", beyond the 16-bit code limit " +
                             std::to_string(kMaxPhonemeTable));
      break;
    }
    push16(img, static_cast<uint16_t>(phoneme_record_size(p)));
    push16(img, symbol_key(p.symbol));
    push16(img, static_cast<uint16_t>(p.features >> 16));
    push16(img, static_cast<uint16_t>(p.features));
    push16(img, static_cast<uint16_t>(p.mask >> 16));
    push16(img, static_cast<uint16_t>(p.mask));
    std::vector<AttrEntry> attrs = p.attrs;
    sort_attrs(attrs);
    for (const AttrEntry &a : attrs) {
      push16(img, static_cast<uint16_t>(a.key << 8 | (2 * a.words.size())));
      for (uint16_t w : a.words) push16(img, w);
    }
    for (uint16_t w : p.raw) push16(img, w);
  }
  push16(img, 0);

  // Rule sections. Sections 0, 1, 2 and 5 are always present (an empty
  // program when the source has none), section 4 whenever section 3 is, so
  // that every swap region has an end.
  const std::vector<uint16_t> empty_program = {0, static_cast<uint16_t>(CW_END)};
  for (int s : kSectionOrder) {
    const std::vector<uint16_t> *prog = lang.sections[s] ? &*lang.sections[s] : nullptr;
    bool needed = s == 0 || s == 1 || s == 2 || s == 5 || (s == 4 && lang.sections[3]);
    if (!prog && !needed) continue;
    if (!prog) prog = &empty_program;
    put32(img, kSectionWord[s], static_cast<uint32_t>(img.size()));
    for (uint16_t w : *prog) push16(img, w);
  }

  if (lang.extended) {
    put32(img, kWordExtBlock, static_cast<uint32_t>(img.size()));
    for (const auto &d : lang.digraphs) {
      img.push_back(d[0]);
      img.push_back(d[1]);
    }
    for (int8_t c : lang.ext_classes) img.push_back(static_cast<uint8_t>(c));
    for (int8_t c : lang.ext_low_classes) img.push_back(static_cast<uint8_t>(c));
  }

  // Character block: class codes, first-letter index, lexicon runs.
  const size_t block = img.size();
  put32(img, kWordCharBlock, static_cast<uint32_t>(block));
  for (int8_t c : lang.classes) img.push_back(static_cast<uint8_t>(c));
  img.resize(block + kCharBlockSize, 0);
  const std::vector<LexEntry> lex = sorted_lexicon(lang.lexicon);
  if (lang.lex_form == LexForm::Runs) {
    const size_t runs = block + kCharBlockSize;
    size_t e = 0;
    bool overflow = false;
    for (int x = 0; x < 128; ++x) {
      size_t off = img.size() - runs;
      if (off > 0xFFFF && !overflow) {
        overflow = true;
        const Pos &at = e < lex.size() ? lex[e].pos : (lex.empty() ? where : lex.back().pos);
        diags.error(at,
                    "the lexicon is too large for the first-letter form (run offsets are 16-bit, this run starts at " +
                        std::to_string(off) + "); use 'lexicon block'");
      }
      put16(img, block + 128 + 2 * x, static_cast<uint16_t>(off));
      while (e < lex.size() && static_cast<uint8_t>(lex[e].word[0]) == x) {
        push_units(img, lex[e].word.substr(1));
        push_units(img, lex[e].transcription);
        ++e;
      }
      img.push_back(0x7F);
    }
    if (e < lex.size()) diags.error(lex[e].pos, "a word of the first-letter form must begin with a 7-bit character");
  } else {
    if (img.size() % 2) img.push_back(0);
    const size_t start = img.size();
    put32(img, kWordLexiconBlock, static_cast<uint32_t>(start));
    img.resize(start + 4, 0);
    for (const LexEntry &le : lex) {
      img.insert(img.end(), le.word.begin(), le.word.end());
      img.push_back(0);
      img.insert(img.end(), le.transcription.begin(), le.transcription.end());
      img.push_back(0x7F);
    }
    put32(img, start, static_cast<uint32_t>(img.size() - start));
  }
  if (img.size() % 2) img.push_back(0);

  push_names_block(lang, img);
  if (diags.count() != errors_before) return {};

  std::vector<uint8_t> file(kFileHeaderSize, 0);
  const size_t len = std::min(lang.speaker.size(), static_cast<size_t>(kFileHeaderSize - kSpeakerOffset - 1));
  std::memcpy(file.data() + kSpeakerOffset, lang.speaker.data(), len);
  file[kSpeakerOffset + len] = '\n';
  file.insert(file.end(), img.begin(), img.end());
  return file;
}

}  // namespace prl::langc
