// The interface identifiers of the speech API and the engine: the log names
// each one, and no two are the same.
#include <gtest/gtest.h>

#include <cstring>

#include "guid.h"
#include "speech/audiodest.h"
#include "speech/prlapi.h"

namespace {

// Pairs each identifier's spelling with its address, so the expected text always matches the
// symbol being tested. One table holds the identifiers that IidName writes by name, the other
// those it writes as GUID text, and the two tests check that division and the uniqueness of all
// values.
#define ENTRY(name) \
  { #name, &name }

// Points to the identifier rather than copying it, so comparisons have to dereference id.
struct Named {
  const char* name;
  const GUID* id;
};

const Named kNamed[] = {
    ENTRY(IID_IUnknown),
    ENTRY(IID_IClassFactory),
    ENTRY(IID_ILexPronounceW),
    ENTRY(IID_ILexPronounceA),
    ENTRY(IID_IAudio),
    ENTRY(IID_IAudioDest),
    ENTRY(IID_IAudioDestNotifySink),
    ENTRY(IID_IAudioMultiMediaDevice),
    ENTRY(IID_IAudioSource),
    ENTRY(IID_IAudioSourceNotifySink),
    ENTRY(IID_ITTSAttributesW),
    ENTRY(IID_ITTSAttributesA),
    ENTRY(IID_ITTSBufNotifySink),
    ENTRY(IID_ITTSCentralW),
    ENTRY(IID_ITTSCentralA),
    ENTRY(IID_ITTSDialogsW),
    ENTRY(IID_ITTSDialogsA),
    ENTRY(IID_ITTSEnumW),
    ENTRY(IID_ITTSEnumA),
    ENTRY(IID_ITTSFindW),
    ENTRY(IID_ITTSFindA),
    ENTRY(IID_ITTSNotifySinkW),
    ENTRY(IID_ITTSNotifySinkA),
    ENTRY(IID_IVTxtNotifySinkW),
    ENTRY(IID_IVTxtNotifySinkA),
    ENTRY(IID_IVoiceTextW),
    ENTRY(IID_IVoiceTextA),
    ENTRY(IID_IVTxtAttributesW),
    ENTRY(IID_IVTxtAttributesA),
    ENTRY(IID_IVTxtDialogsW),
    ENTRY(IID_IVTxtDialogsA),
    ENTRY(IID_ITTSPrlAttributes2W),
    ENTRY(IID_ITTSPrlAttributes2A),
};

// Identifiers the log shows as GUID text.
const Named kUnnamed[] = {
    ENTRY(IID_IAudioPrlSetup), ENTRY(IID_IToolbarServer),  ENTRY(IID_IToolbarSink),  ENTRY(IID_IToolbarSink2),
    ENTRY(CLSID_PrlEngine),    ENTRY(CLSID_TTSEnumerator), ENTRY(CLSID_MMAudioDest), ENTRY(CLSID_SpeechToolbar),
};

TEST(Identifiers, TheLogNamesEveryInterfaceOfItsList) {
  // Stops the build when an entry is added or dropped without this count being looked at.
  static_assert(std::size(kNamed) == 33);
  char buffer[64];
  for (const Named& n : kNamed) {
    // The returned length leaves out the terminating null, as strlen does.
    EXPECT_EQ(IidName(*n.id, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(n.name)));
    EXPECT_STREQ(buffer, n.name);
  }
  for (const Named& n : kUnnamed) {
    // GUID text has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all.
    EXPECT_EQ(IidName(*n.id, buffer, sizeof buffer), 38) << n.name;
    EXPECT_EQ(buffer[0], '{') << n.name;
  }
}

TEST(Identifiers, NoTwoAreTheSame) {
  std::vector<Named> all(std::begin(kNamed), std::end(kNamed));
  // Both tables are joined, so a value shared between a named and an unnamed identifier is found
  // too.
  all.insert(all.end(), std::begin(kUnnamed), std::end(kUnnamed));
  // j starts after i, so no entry meets itself and each pair is compared once. The values are
  // compared, not the addresses, which would differ even for equal identifiers.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(*all[i].id == *all[j].id) << all[i].name << " " << all[j].name;
}

}  // namespace
