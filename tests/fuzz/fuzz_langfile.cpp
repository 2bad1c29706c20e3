// Language files: any bytes as a language file (512-byte header, then the
// rule image). The core's check either names a fault or accepts; a file it
// accepts must bind and speak a short text without a memory fault, an
// endless loop or endless output. The printed form of an accepted file
// either compiles back to the same file or says why it cannot.
#include <string>
#include <vector>

#include "fuzz_speaker.h"
#include "fuzz_util.h"
#include "langc.h"

namespace {

constexpr const char *kTexts[] = {"moon note sea. 12, x3?", "A b'c \"d\" (e) 1.5 $7 %!", "x-3 - a-b -"};

void CheckDump(const std::vector<uint8_t> &file) {
  const prl::langc::Dump dumped = prl::langc::dump(file, "fuzz.prl");
  if (!dumped.exact()) return;  // the dump says what does not come back
  const prl::langc::Output again = prl::langc::compile(dumped.text, "dump.lang");
  FUZZ_CHECK(again.ok(), "the dump of an accepted file does not compile:\n%s", again.error_text().c_str());
  FUZZ_CHECK(again.bytes == file, "the dump compiles to another file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  const int32_t fault = fuzz::CappedSpeaker::Check(file);
  FUZZ_CHECK(fault <= 0 && fault >= TTS_RULES_PROGRAM, "check result %d", fault);
  if (fault != TTS_RULES_OK) return 0;
  CheckDump(file);
  fuzz::CappedSpeaker speaker;
  if (!speaker.Open(std::move(file))) return 0;
  for (const char *text : kTexts) speaker.Speak(text);
  return 0;
}
