// An engine object that does nothing, for tests of who makes, selects and
// releases engine objects: every operation of ITTSCentralA answers
// E_NOTIMPL. It starts with no reference (the interface QueryInterface
// hands out holds the first) and deletes itself at its last Release; a test
// derives from it for identity or counting.
#pragma once

#include "com_object.h"
#include "speech/speechapi.h"

class StubCentralA : public ComObject<ITTSCentralA, IID_ITTSCentralA> {
 public:
  HRESULT Inject(const char*) override { return E_NOTIMPL; }
  HRESULT ModeGet(TTSMODEINFOA*) override { return E_NOTIMPL; }
  HRESULT Phoneme(DWORD, DWORD, SDATA, SDATA*) override { return E_NOTIMPL; }
  HRESULT PosnGet(QWORD*) override { return E_NOTIMPL; }
  HRESULT TextData(DWORD, DWORD, SDATA, void*, IID) override { return E_NOTIMPL; }
  HRESULT ToFileTime(QWORD*, FILETIME*) override { return E_NOTIMPL; }
  HRESULT AudioPause() override { return E_NOTIMPL; }
  HRESULT AudioResume() override { return E_NOTIMPL; }
  HRESULT AudioReset() override { return E_NOTIMPL; }
  HRESULT Register(void*, IID, DWORD*) override { return E_NOTIMPL; }
  HRESULT UnRegister(DWORD) override { return E_NOTIMPL; }
};
