#include "enginemaker.h"

#include <atomic>

namespace {

// Until the engine object exists, selecting a mode makes nothing.
HRESULT NoEngine(CModeTable*, CTTSResourceManager*, int32_t, IUnknown*, REFIID, void** central) {
  if (central) *central = nullptr;
  return E_NOTIMPL;
}

std::atomic<EngineMakerFn> gMaker{NoEngine};

}  // namespace

HRESULT MakeEngineObject(CModeTable* modes, CTTSResourceManager* resources, int32_t modeIndex, IUnknown* audio,
                         REFIID iid, void** central) {
  return gMaker.load()(modes, resources, modeIndex, audio, iid, central);
}

void SetEngineMaker(EngineMakerFn maker) { gMaker = maker ? maker : NoEngine; }
