// The one way the mode enumerator makes an engine object: a creation
// function that makes the object (counted as a live object of the module),
// initialises it for the mode index and the audio destination, and asks it
// for the requested ITTSCentral interface. On any failure nothing stays
// alive and the out pointer is null.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "com/com.h"

class CModeTable;
class CTTSResourceManager;

using EngineMakerFn = HRESULT (*)(CModeTable* modes, CTTSResourceManager* resources, int32_t modeIndex, IUnknown* audio,
                                  REFIID iid, void** central);

HRESULT MakeEngineObject(CModeTable* modes, CTTSResourceManager* resources, int32_t modeIndex, IUnknown* audio,
                         REFIID iid, void** central);

// Replaces the creation function (null restores the built-in one); for tests.
void SetEngineMaker(EngineMakerFn maker);
