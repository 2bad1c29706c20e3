// The language compiler on any source text. Bad text gets errors and no
// file; a file it makes passes the core's check, prints back as source that
// compiles to the same file, binds and speaks a short text.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_speaker.h"
#include "fuzz_util.h"
#include "langc.h"

namespace {

// Whether a file with fewer parameters than the core needs counts as a
// fault. Off: the compiler's library makes such files (its tests use small
// languages); the command refuses to write them with the core's reason.
constexpr bool kFewParamsRefused = false;

// Whether sources with a macro that applies itself are compiled. The
// compiler refuses such a macro before expanding it, and bounds the lines
// all applications make.
constexpr bool kSelfApplyingMacros = true;

// True when the body of some macro has a line "apply NAME" for its own name.
bool HasSelfApplyingMacro(std::string_view text) {
  std::string name;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    const auto word = [&](std::string_view keyword) {
      return line.size() > keyword.size() && line.starts_with(keyword) &&
             (line[keyword.size()] == ' ' || line[keyword.size()] == '\t');
    };
    const auto rest = [&](size_t from) {
      std::string_view r = line.substr(from);
      r.remove_prefix(std::min(r.find_first_not_of(" \t"), r.size()));
      return std::string(r.substr(0, r.find_first_of(" \t\r#")));
    };
    if (word("macro")) {
      name = rest(5);
    } else if (line.starts_with("end macro")) {
      name.clear();
    } else if (!name.empty() && (word("apply") || word("apply-each"))) {
      if (rest(line.starts_with("apply-each") ? 10 : 5) == name) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!kSelfApplyingMacros && HasSelfApplyingMacro(fuzz::AsText(data, size))) return 0;
  const prl::langc::Output out = prl::langc::compile(fuzz::AsText(data, size), "fuzz.lang");
  if (!out.ok()) {
    FUZZ_CHECK(out.bytes.empty(), "a file made despite errors");
    return 0;
  }
  const int32_t fault = fuzz::CappedSpeaker::Check(out.bytes);
  if (!kFewParamsRefused && fault == TTS_RULES_TOO_FEW_PARAMS) return 0;
  FUZZ_CHECK(fault == TTS_RULES_OK, "the core refuses a compiled file (fault %d)", fault);

  const prl::langc::Dump dumped = prl::langc::dump(out.bytes, "fuzz.prl");
  FUZZ_CHECK(dumped.exact(), "a compiled file does not print exactly: %s",
             !dumped.errors.empty() ? dumped.errors[0].to_string().c_str()
             : !dumped.lost.empty() ? dumped.lost[0].c_str()
                                    : "");
  const prl::langc::Output again = prl::langc::compile(dumped.text, "dump.lang");
  FUZZ_CHECK(again.ok(), "the dump of a compiled file does not compile:\n%s\n--- dump:\n%s", again.error_text().c_str(),
             dumped.text.c_str());
  FUZZ_CHECK(again.bytes == out.bytes, "the dump compiles to another file");

  fuzz::CappedSpeaker speaker;
  if (!speaker.Open(out.bytes)) return 0;
  speaker.Speak("moon note sea. 12, x3?");
  speaker.Speak("x-3 - a-b -");
  return 0;
}
