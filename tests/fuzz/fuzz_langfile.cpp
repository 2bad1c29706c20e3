// Language files: any bytes as a language file (512-byte header, then the
// rule image). The core's check either names a fault or accepts; a file it
// accepts must bind and speak a short text without a memory fault, an
// endless loop or endless output. The printed form of an accepted file
// either compiles back to the same file or says why it cannot. Each rule
// section the header names gets the same verdict, status and fault place
// from the section check as from its careful decoder alone.
#include <string>
#include <vector>

#include "contwork.h"
#include "fuzz_speaker.h"
#include "fuzz_util.h"
#include "langc.h"
#include "ttsrules.h"

namespace {

constexpr const char *kTexts[] = {"moon note sea. 12, x3?", "A b'c \"d\" (e) 1.5 $7 %!", "x-3 - a-b -"};

void CheckDump(const std::vector<uint8_t> &file) {
  const prl::langc::Dump dumped = prl::langc::dump(file, "fuzz.prl");
  if (!dumped.exact()) return;  // the dump says what does not come back
  const prl::langc::Output again = prl::langc::compile(dumped.text, "dump.lang");
  FUZZ_CHECK(again.ok(), "the dump of an accepted file does not compile:\n%s", again.error_text().c_str());
  FUZZ_CHECK(again.bytes == file, "the dump compiles to another file");
}

// The section check against its careful decoder, over the region from each
// section offset in the image header to the next larger one (or the end).
void CheckSections(const std::vector<uint8_t> &file) {
  constexpr size_t kHeader = 512;
  if (file.size() < kHeader + 64) return;
  const uint8_t *image = file.data() + kHeader;
  const size_t size = file.size() - kHeader;
  auto word = [image](int32_t at) { return static_cast<size_t>(tts_read32_stored(image + at)); };
  const size_t table = word(TTS_IMG_PHONEMES);
  if (table > size) return;
  std::vector<size_t> starts;
  for (int32_t at : {TTS_IMG_SECTION3, TTS_IMG_SECTION4, TTS_IMG_SECTION0, TTS_IMG_SECTION1, TTS_IMG_SECTION5,
                     TTS_IMG_SECTION2, TTS_IMG_CHARS, TTS_IMG_EXTENDED})
    if (word(at) > 0 && word(at) <= size) starts.push_back(word(at));
  for (size_t start : starts) {
    size_t end = size;
    for (size_t other : starts)
      if (other > start && other < end) end = other;
    size_t quick_at = 0, careful_at = 0;
    const uint16_t quick = cw_check_section(image + start, end - start, image + table, size - table, &quick_at);
    const uint16_t careful =
        cw_check_section_careful(image + start, end - start, image + table, size - table, &careful_at);
    FUZZ_CHECK(quick == careful && (quick == 0 || quick_at == careful_at),
               "section at %zu: status %u at %zu, the careful decoder's %u at %zu", start, quick, quick_at, careful,
               careful_at);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  CheckSections(file);
  const int32_t fault = fuzz::CappedSpeaker::Check(file);
  FUZZ_CHECK(fault <= 0 && fault >= TTS_RULES_PROGRAM, "check result %d", fault);
  if (fault != TTS_RULES_OK) return 0;
  CheckDump(file);
  fuzz::CappedSpeaker speaker;
  if (!speaker.Open(std::move(file))) return 0;
  for (const char *text : kTexts) speaker.Speak(text);
  return 0;
}
