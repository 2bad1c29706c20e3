/*
 * Creates engine objects through a replaceable function pointer. MakeEngineObject forwards to
 * whatever gMaker holds, which is MakeEngine until SetEngineMaker swaps it.
 */
#include "enginemaker.h"

#include <atomic>
#include <new>

#include "engine.h"

namespace {

// A new engine object, initialised for the mode and the destination; one
// whose initialisation fails is destroyed at once.
HRESULT MakeEngine(CModeTable* modes, CTTSResourceManager* resources, int32_t modeIndex, IUnknown* audio, REFIID iid,
                   void** central) {
  if (!central) return E_INVALIDARG;
  *central = nullptr;
  auto* engine = new (std::nothrow) CEngine(modes, resources);
  if (!engine) return E_OUTOFMEMORY;
  HRESULT hr = engine->Init(modeIndex, audio);
  if (FAILED(hr)) {
    delete engine;
    return hr;
  }
  hr = engine->QueryInterface(iid, central);
  if (FAILED(hr)) {
    *central = nullptr;
    // Deleted directly rather than released, since the failed query handed out no reference.
    delete engine;
  }
  return hr;
}

// Atomic so that a swap on one thread and a call on another never see a torn pointer; a call
// already under way finishes in the function it loaded.
std::atomic<EngineMakerFn> gMaker{MakeEngine};

}  // namespace

HRESULT MakeEngineObject(CModeTable* modes, CTTSResourceManager* resources, int32_t modeIndex, IUnknown* audio,
                         REFIID iid, void** central) {
  return gMaker.load()(modes, resources, modeIndex, audio, iid, central);
}

void SetEngineMaker(EngineMakerFn maker) { gMaker = maker ? maker : MakeEngine; }
