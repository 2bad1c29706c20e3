// The text-to-speech enumerator (class CLSID_TTSEnumerator): ITTSEnumW/A
// and ITTSFindW/A over the modes of every engine listed in the machine
// store under HKEY_LOCAL_MACHINE "Software\Voice\TextToSpeech\Engine".
//
// Each value there names an engine by its class identifier text. A new
// enumerator creates each listed engine's mode enumerator (in the order of
// the values, each class once; an engine that cannot be created or answers
// no ITTSEnumA is skipped) and reads all of its modes; Next, Skip, Reset and
// Clone then run across those modes, engine after engine. A clone shares
// the list and copies the position.
//
// Find ranks the modes itself (ModeDistance; no rank record: the default
// weights; no wanted record: every mode scores 0) and takes the first mode
// of the smallest distance, so it fails (TTSERR_INVALIDMODE) only when
// there is no mode. Select hands the call to the engine that listed the
// mode (TTSERR_INVALIDMODE when none did). A null out pointer is
// E_INVALIDARG (for Next only when n > 0).
#pragma once

#include "speech/speechapi.h"

HRESULT TTSEnumGetClassObject(REFCLSID clsid, REFIID iid, void** object);

// The key the engines are listed under.
inline constexpr const char* kTTSEngineKey = "Software\\Voice\\TextToSpeech\\Engine";
