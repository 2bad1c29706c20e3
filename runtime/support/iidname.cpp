#include <cstring>

#include "guid.h"

namespace {

struct IidNameEntry {
  const char* name;
  const GUID* iid;  // null while the identifier is not known to this build
};

// In the order in which an identifier is compared.
constexpr IidNameEntry kIidNames[] = {
    {"IID_IUnknown", &IID_IUnknown},
    {"IID_IClassFactory", &IID_IClassFactory},
    {"IID_ILexPronounceW", nullptr},
    {"IID_ILexPronounceA", nullptr},
    {"IID_IAudio", nullptr},
    {"IID_IAudioDest", nullptr},
    {"IID_IAudioDestNotifySink", nullptr},
    {"IID_IAudioMultiMediaDevice", nullptr},
    {"IID_IAudioSource", nullptr},
    {"IID_IAudioSourceNotifySink", nullptr},
    {"IID_ITTSAttributesW", nullptr},
    {"IID_ITTSAttributesA", nullptr},
    {"IID_ITTSBufNotifySink", nullptr},
    {"IID_ITTSCentralW", nullptr},
    {"IID_ITTSCentralA", nullptr},
    {"IID_ITTSDialogsW", nullptr},
    {"IID_ITTSDialogsA", nullptr},
    {"IID_ITTSEnumW", nullptr},
    {"IID_ITTSEnumA", nullptr},
    {"IID_ITTSFindW", nullptr},
    {"IID_ITTSFindA", nullptr},
    {"IID_ITTSNotifySinkW", nullptr},
    {"IID_ITTSNotifySinkA", nullptr},
    {"IID_IVTxtNotifySinkW", nullptr},
    {"IID_IVTxtNotifySinkA", nullptr},
    {"IID_IVoiceTextW", nullptr},
    {"IID_IVoiceTextA", nullptr},
    {"IID_IVTxtAttributesW", nullptr},
    {"IID_IVTxtAttributesA", nullptr},
    {"IID_IVTxtDialogsW", nullptr},
    {"IID_IVTxtDialogsA", nullptr},
    {"IID_ITTSPrlAttributes2W", nullptr},
    {"IID_ITTSPrlAttributes2A", nullptr},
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
