#include <cstring>

#include "guid.h"
#include "speech/prlapi.h"

namespace {

struct IidNameEntry {
  const char* name;
  const GUID* iid;
};

// In the order in which an identifier is compared.
constexpr IidNameEntry kIidNames[] = {
    {"IID_IUnknown", &IID_IUnknown},
    {"IID_IClassFactory", &IID_IClassFactory},
    {"IID_ILexPronounceW", &IID_ILexPronounceW},
    {"IID_ILexPronounceA", &IID_ILexPronounceA},
    {"IID_IAudio", &IID_IAudio},
    {"IID_IAudioDest", &IID_IAudioDest},
    {"IID_IAudioDestNotifySink", &IID_IAudioDestNotifySink},
    {"IID_IAudioMultiMediaDevice", &IID_IAudioMultiMediaDevice},
    {"IID_IAudioSource", &IID_IAudioSource},
    {"IID_IAudioSourceNotifySink", &IID_IAudioSourceNotifySink},
    {"IID_ITTSAttributesW", &IID_ITTSAttributesW},
    {"IID_ITTSAttributesA", &IID_ITTSAttributesA},
    {"IID_ITTSBufNotifySink", &IID_ITTSBufNotifySink},
    {"IID_ITTSCentralW", &IID_ITTSCentralW},
    {"IID_ITTSCentralA", &IID_ITTSCentralA},
    {"IID_ITTSDialogsW", &IID_ITTSDialogsW},
    {"IID_ITTSDialogsA", &IID_ITTSDialogsA},
    {"IID_ITTSEnumW", &IID_ITTSEnumW},
    {"IID_ITTSEnumA", &IID_ITTSEnumA},
    {"IID_ITTSFindW", &IID_ITTSFindW},
    {"IID_ITTSFindA", &IID_ITTSFindA},
    {"IID_ITTSNotifySinkW", &IID_ITTSNotifySinkW},
    {"IID_ITTSNotifySinkA", &IID_ITTSNotifySinkA},
    {"IID_IVTxtNotifySinkW", &IID_IVTxtNotifySinkW},
    {"IID_IVTxtNotifySinkA", &IID_IVTxtNotifySinkA},
    {"IID_IVoiceTextW", &IID_IVoiceTextW},
    {"IID_IVoiceTextA", &IID_IVoiceTextA},
    {"IID_IVTxtAttributesW", &IID_IVTxtAttributesW},
    {"IID_IVTxtAttributesA", &IID_IVTxtAttributesA},
    {"IID_IVTxtDialogsW", &IID_IVTxtDialogsW},
    {"IID_IVTxtDialogsA", &IID_IVTxtDialogsA},
    {"IID_ITTSPrlAttributes2W", &IID_ITTSPrlAttributes2W},
    {"IID_ITTSPrlAttributes2A", &IID_ITTSPrlAttributes2A},
};
static_assert(sizeof(kIidNames) / sizeof(kIidNames[0]) == 33);

}  // namespace

int32_t IidName(const GUID& iid, char* out, DWORD size) {
  if (!out || size == 0) return 0;
  for (const IidNameEntry& entry : kIidNames) {
    if (!entry.iid || !(*entry.iid == iid)) continue;
    size_t length = std::strlen(entry.name);
    if (length + 1 > size) {
      out[0] = 0;
      return 0;
    }
    std::memcpy(out, entry.name, length + 1);
    return static_cast<int32_t>(length);
  }
  return GuidToString(iid, out, size);
}
