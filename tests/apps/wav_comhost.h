// The real speech runtime for the client tests, with each audio destination
// it makes sent to a WAV file (written as fast as the engine speaks, or in
// real time like a sound device); with no path, or the path "device", the
// destination plays to the sound device as the programs do.
#pragma once

#include <string>
#include <utility>

#include "common/comhost.h"
#include "speech/audiodest.h"

class WavComHost : public ComHost {
 public:
  explicit WavComHost(std::string path, bool realTime = false) : path_(std::move(path)), realTime_(realTime) {}
  HRESULT Create(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) override {
    const HRESULT hr = ComHost::Create(clsid, outer, context, iid, object);
    if (SUCCEEDED(hr) && clsid == CLSID_MMAudioDest && !path_.empty() && path_ != "device") {
      void* setup = nullptr;
      if (SUCCEEDED(static_cast<IUnknown*>(*object)->QueryInterface(IID_IAudioPrlSetup, &setup))) {
        static_cast<IAudioPrlSetup*>(setup)->OutputToFile(path_.c_str(), realTime_ ? TRUE : FALSE);
        static_cast<IAudioPrlSetup*>(setup)->Release();
      }
    }
    return hr;
  }

 private:
  std::string path_;
  bool realTime_;
};
