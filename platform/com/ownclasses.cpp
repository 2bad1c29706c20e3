#include "com/com.h"
#include "speech/audiodest.h"
#include "speech/ttsenum.h"

namespace {

// The layer's own classes, each with the function that hands out its class
// object: the speech API's enumerator and audio destination.
constexpr ComOwnClass kOwnClassTable[] = {
    {&CLSID_TTSEnumerator, TTSEnumGetClassObject},
    {&CLSID_MMAudioDest, AudioDestGetClassObject},
};
constexpr std::span<const ComOwnClass> kOwnClasses{kOwnClassTable};

std::span<const ComOwnClass> gOwnClasses = kOwnClasses;

}  // namespace

std::span<const ComOwnClass> ComOwnClasses() { return gOwnClasses; }

void ComReplaceOwnClasses(std::span<const ComOwnClass> table) { gOwnClasses = table.empty() ? kOwnClasses : table; }
