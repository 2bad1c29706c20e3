// The engine's class object: its only product is the mode enumerator.
// Counted as a live object of the module; its reference count is plain.
#pragma once

#include "com/com.h"

class CModeTable;
class CTTSResourceManager;

class CEnumFactory final : public IClassFactory {
 public:
  // Both pointers are borrowed from the shared-objects holder.
  CEnumFactory(CModeTable* modes, CTTSResourceManager* resources);
  ~CEnumFactory();
  CEnumFactory(const CEnumFactory&) = delete;
  CEnumFactory& operator=(const CEnumFactory&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // CLASS_E_NOAGGREGATION with an outer object; else a new CEnum asked for iid.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  // E_FAIL without the holder.
  HRESULT LockServer(BOOL lock) override;

  CModeTable* ModeTable() const { return m_modes; }

 private:
  ULONG m_refs = 0;
  CModeTable* m_modes;
  CTTSResourceManager* m_resources;
};
