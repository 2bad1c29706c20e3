// Prints a decoded language file as source text. Every instruction is checked
// by encoding its text again; words that do not read back exactly are written
// as raw words, so compiling the text gives the same file.
#include "print.h"

#include "code.h"
#include "cwcodes.h"

namespace prl::langc {

namespace {

const char *class_name(int code) {
  static const char *const names[] = {"other08", "ignore", "other20", "joiner",  "terminator",    "digit",   "alone",
                                      "letter",  "lower",  "upper",   "capable", "capable-alone", "by-range"};
  return code >= -6 && code <= 6 ? names[code + 6] : nullptr;
}

bool plain_char(int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string char_item(int c) {
  if (c > 32 && c < 127) return quote_token(std::string(1, static_cast<char>(c)));
  return hex_text(static_cast<unsigned>(c), 2);
}

// "class" lines for characters [first, first + n) with the given codes.
void print_classes(std::string &out, const int8_t *codes, int first, int n) {
  for (int code = -128; code < 128; ++code) {
    std::string items;
    for (int i = 0; i < n;) {
      if (codes[i] != code) {
        ++i;
        continue;
      }
      int j = i;
      while (j + 1 < n && codes[j + 1] == code) ++j;
      const int lo = first + i, hi = first + j;
      items += ' ';
      if (lo == hi)
        items += char_item(lo);
      else if (plain_char(lo) && plain_char(hi))
        items += std::string(1, static_cast<char>(lo)) + "-" + std::string(1, static_cast<char>(hi));
      else
        items += hex_text(static_cast<unsigned>(lo), 2) + "-" + hex_text(static_cast<unsigned>(hi), 2);
      i = j + 1;
    }
    if (items.empty()) continue;
    const char *name = class_name(code);
    out += "class " + (name ? std::string(name) : std::to_string(code)) + items + "\n";
  }
}

void flush_raw(std::string &out, std::vector<uint16_t> &raw, const char *indent) {
  for (size_t i = 0; i < raw.size(); i += 8) {
    out += indent;
    out += ".word";
    for (size_t k = i; k < raw.size() && k < i + 8; ++k) out += " " + hex_text(raw[k], 4);
    out += "\n";
  }
  raw.clear();
}

bool begins_rule(uint16_t w) { return w == CW_RULE || w == CW_RULE_REPEAT; }

// True when [p, end) holds whole rules one after another, framed by their
// begin and length words.
bool rules_fill(const std::vector<uint16_t> &w, size_t p, size_t end) {
  while (p < end) {
    if (!begins_rule(w[p]) || p + 1 >= end) return false;
    const uint16_t len = w[p + 1];
    if ((len & 1) || len < 2 || len > kMaxRuleLength || p + 1 + len / 2 > end) return false;
    p = p + 1 + len / 2;
  }
  return true;
}

// The instruction at w[q] when its text reads back as the same words.
bool exact_instruction(const uint16_t *w, size_t n, const Symbols &s, std::string &text, size_t &used) {
  if (!format_instruction(w, n, s, text, used)) return false;
  Diags quiet;
  const std::string name = "<dump>";
  std::vector<Line> lines = tokenize(text, &name, quiet);
  const OpInfo *op = lines.size() == 1 && !quiet.any() ? find_op(lines[0].tokens[0].text) : nullptr;
  if (!op) return false;
  std::vector<uint16_t> again;
  Cursor c(lines[0], 1);
  return encode_instruction(*op, lines[0].tokens[0], c, s, again, quiet) && again == std::vector<uint16_t>(w, w + used);
}

void print_rule(std::string &out, const std::vector<uint16_t> &w, size_t p, const Symbols &s, int depth);

// The body of the rule whose body words are [q, end): its instructions, then
// the rules nested in it where the rest of the body is whole rules (and the
// nesting stays within what a source can say).
void print_body(std::string &out, const std::vector<uint16_t> &w, size_t q, size_t end, const Symbols &s, int depth) {
  const std::string indent(2 * static_cast<size_t>(depth + 1), ' ');
  std::vector<uint16_t> raw;
  while (q < end) {
    if (begins_rule(w[q]) && depth < kMaxNesting && rules_fill(w, q, end)) {
      flush_raw(out, raw, indent.c_str());
      while (q < end) {
        print_rule(out, w, q, s, depth + 1);
        q = q + 1 + w[q + 1] / 2;
      }
      return;
    }
    std::string text;
    size_t used = 0;
    if (!exact_instruction(w.data() + q, end - q, s, text, used)) {
      raw.push_back(w[q++]);
      continue;
    }
    flush_raw(out, raw, indent.c_str());
    out += indent + text + "\n";
    q += used;
  }
  flush_raw(out, raw, indent.c_str());
}

// The rule whose begin word is w[p], with the rules nested in it.
void print_rule(std::string &out, const std::vector<uint16_t> &w, size_t p, const Symbols &s, int depth) {
  const std::string indent(2 * static_cast<size_t>(depth), ' ');
  out += indent + (w[p] == CW_RULE ? "rule\n" : "repeat\n");
  print_body(out, w, p + 2, p + 1 + w[p + 1] / 2, s, depth);
  out += indent + "end\n";
}

// A section as rules when its words have the compiler's shape: a leading 0,
// rules framed by their begin and length words, one end word.
bool print_rules(std::string &out, const std::vector<uint16_t> &w, const Symbols &s) {
  if (w.size() < 2 || w[0] != 0 || w.back() != CW_END) return false;
  const size_t last = w.size() - 1;
  if (!rules_fill(w, 1, last)) return false;
  for (size_t p = 1; p < last; p = p + 1 + w[p + 1] / 2) print_rule(out, w, p, s, 0);
  return true;
}

std::string feature_items(const Phoneme &p, const Language &lang) {
  std::string out;
  for (int b = 0; b < 32; ++b) {
    const uint32_t bit = 1u << b;
    const bool declared = is_identifier(lang.feature_names[b]);
    const std::string name = declared ? lang.feature_names[b] : "bit" + std::to_string(b);
    const bool v = p.features & bit, m = p.mask & bit;
    if (v && m)
      out += " +" + name;
    else if (m && !declared)
      out += " -" + name;
    else if (v)
      out += " *" + name;
    else if (!m && declared)
      out += " ?" + name;
  }
  return out;
}

std::string attr_line(const AttrEntry &a, const Symbols &s) {
  if (a.key == 0 && a.words.size() == 1 && (a.words[0] >> 8) == 0) return "dur " + std::to_string(a.words[0]);
  std::string out = format_key(a.key, s);
  if (a.words.empty()) return out + " none";
  for (uint16_t w : a.words) {
    if (a.key >= CW_ATTR_SCALAR_KEY)
      out += " " + std::to_string(static_cast<int16_t>(w));
    else
      out += " " + std::to_string(static_cast<int8_t>(w >> 8)) + ":" + std::to_string(w & 0xFF);
  }
  return out;
}

// The symbols of a transcription as the core reads them (longest first).
std::string transcription(const std::string &t, const Symbols &s) {
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    size_t n = i + 1 < t.size() && s.code_of.count(t.substr(i, 2)) ? 2 : 1;
    const std::string sym = t.substr(i, n);
    // A bare "+x" at the end of a word line would read as a mark.
    out += " " + (sym.size() > 1 && sym[0] == '+' ? quote_token(sym, true) : format_symbol(sym));
    i += n;
  }
  return out;
}

}  // namespace

std::string print_language(const Decoded &d, std::string_view file_name) {
  const Language &lang = d.lang;
  const Symbols s = make_symbols(lang);
  std::string out;
  out += "# " + std::string(file_name) + ": language file, rule image of " + std::to_string(d.image_size) + " bytes\n";
  out += "# phoneme table at " + hex_text(d.phoneme_offset, 4);
  for (int sec : kSectionOrder)
    if (d.section_offset[sec]) out += ", section " + std::to_string(sec) + " at " + hex_text(d.section_offset[sec], 4);
  if (d.ext_offset) out += ", extended block at " + hex_text(d.ext_offset, 4);
  out += ", character block at " + hex_text(d.char_offset, 4);
  if (d.lex_offset) out += ", lexicon block at " + hex_text(d.lex_offset, 4);
  out += "\n";
  for (const std::string &n : d.notes) out += "# note: " + n + "\n";
  out += "\nlanguage " + quote_token(lang.lang) + "\n";
  out += "speaker " + quote_token(lang.speaker, true) + "\n";

  out += "\n# parameters in number order: name, transition type code, rate, base value\n";
  for (size_t i = 0; i < lang.params.size(); ++i) {
    const Param &p = lang.params[i];
    out += "param " + quote_token(p.name) + " " + std::to_string(p.type) + " " + std::to_string(p.rate) + " " +
           std::to_string(p.base) + "  # " + std::to_string(i) + "\n";
  }
  if (lang.name_count >= 0) out += "param-names " + std::to_string(lang.name_count) + "\n";

  bool any_feature = false;
  for (int b = 0; b < 32; ++b)
    if (!lang.feature_names[b].empty()) {
      if (!any_feature) out += "\n";
      any_feature = true;
      out += "feature " + quote_token(lang.feature_names[b]) + " " + std::to_string(b) + "\n";
    }
  if (!lang.key_names.empty()) out += "\n";
  for (const auto &[key, name] : lang.key_names)
    out += "attribute " + quote_token(name) + " " + hex_text(key, 2) + "\n";
  if (!lang.marks.empty()) out += "\n";
  for (const auto &[name, symbol] : lang.marks) out += "mark " + quote_token(name) + " " + format_symbol(symbol) + "\n";

  out += "\n";
  const std::vector<int32_t> codes = phoneme_codes(lang);
  for (size_t i = 0; i < lang.phonemes.size(); ++i) {
    const Phoneme &p = lang.phonemes[i];
    std::string head = "phoneme " + format_symbol(p.symbol) + feature_items(p, lang);
    if (p.attrs.empty() && p.raw.empty()) {
      out += head + " end  # code " + std::to_string(codes[i]) + "\n";
      continue;
    }
    out += head + "  # code " + std::to_string(codes[i]) + "\n";
    for (const AttrEntry &a : p.attrs) out += "  " + attr_line(a, s) + "\n";
    std::vector<uint16_t> raw = p.raw;
    flush_raw(out, raw, "  ");
    out += "end\n";
  }

  out += "\n";
  if (lang.extended) out += "extended\n";
  print_classes(out, lang.classes.data(), 0, 128);
  if (lang.extended) {
    print_classes(out, lang.ext_classes.data(), 128, 128);
    for (int c = 0; c < 128; ++c) {
      const auto &dg = lang.digraphs[c];
      if (!dg[0] && !dg[1]) continue;
      if (!dg[0]) {
        out +=
            "# note: the digraph of " + hex_text(static_cast<unsigned>(c + 128), 2) + " has only a second character\n";
        continue;
      }
      std::string text(1, static_cast<char>(dg[0]));
      if (dg[1]) text += static_cast<char>(dg[1]);
      out += "digraph " + hex_text(static_cast<unsigned>(c + 128), 2) + " " + quote_token(text) + "\n";
    }
  }

  out += "\nlexicon " + std::string(lang.lex_form == LexForm::Runs ? "runs" : "block") + "\n";
  for (const LexEntry &e : sorted_lexicon(lang.lexicon)) {
    // Mark symbols in front of the transcription, in declaration order, are
    // written as its marks.
    std::string rest = e.transcription, marks;
    for (const auto &[name, symbol] : lang.marks)
      if (rest.size() > symbol.size() && rest.compare(0, symbol.size(), symbol) == 0) {
        rest.erase(0, symbol.size());
        marks += " +" + name;
      }
    out += "word " + quote_token(e.word) + transcription(rest, s) + marks + "\n";
  }

  for (int sec = 0; sec < kSections; ++sec) {
    if (!lang.sections[sec]) continue;
    const std::vector<uint16_t> &w = *lang.sections[sec];
    std::string rules;
    if (print_rules(rules, w, s)) {
      out += "\nsection " + std::to_string(sec) + "\n" + rules;
    } else {
      out += "\nsection " + std::to_string(sec) + " raw\n";
      std::vector<uint16_t> raw = w;
      flush_raw(out, raw, "");
    }
  }
  return out;
}

}  // namespace prl::langc
