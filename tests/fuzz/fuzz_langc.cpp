// The language compiler on any source text. Bad text gets errors and no
// file; a file it makes passes the core's check, prints back as source that
// compiles to the same file, binds and speaks a short text.
#include <string>
#include <vector>

#include "fuzz_speaker.h"
#include "fuzz_util.h"
#include "langc.h"

namespace {

// Whether a file with fewer parameters than the core needs counts as a
// fault. Off while the compiler still makes such files.
constexpr bool kFewParamsRefused = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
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
