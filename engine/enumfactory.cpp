/*
 * Implements the COM class factory that hands out CEnum objects built on the borrowed mode table
 * and resource manager. Construction and destruction report to the module's count of live objects,
 * while AddRef and Release decide when the factory deletes itself.
 */
#include "enumfactory.h"

#include <new>

#include "cenum.h"
#include "guid.h"
#include "processlog.h"
#include "shared.h"

CEnumFactory::CEnumFactory(CModeTable* modes, CTTSResourceManager* resources) : m_modes(modes), m_resources(resources) {
  EngineObjectCreated();
}

CEnumFactory::~CEnumFactory() { EngineObjectDestroyed(); }

HRESULT CEnumFactory::QueryInterface(REFIID iid, void** object) {
  HRESULT hr = E_NOINTERFACE;
  if (object) {
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      hr = S_OK;
    }
  } else {
    hr = E_INVALIDARG;
  }
  // Logged for each outcome, including a null out pointer, so refused interfaces can be traced
  // too.
  char name[64];
  IidName(iid, name, sizeof name);
  ProcessLogWrite(37, name, hr);
  return hr;
}

ULONG CEnumFactory::AddRef() {
  ++m_refs;
  ProcessLogWrite(40, "CEnumFactory", static_cast<int32_t>(m_refs));
  return m_refs;
}

ULONG CEnumFactory::Release() {
  --m_refs;
  // Must come before the delete, because m_refs belongs to the object.
  ProcessLogWrite(41, "CEnumFactory", static_cast<int32_t>(m_refs));
  if (m_refs == 0) {
    delete this;
    return 0;
  }
  return m_refs;
}

HRESULT CEnumFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* e = new (std::nothrow) CEnum(m_modes, m_resources);
  if (!e) return E_OUTOFMEMORY;
  const HRESULT hr = e->QueryInterface(iid, object);
  // The successful query supplies the caller's reference; after a failed one nobody holds the
  // object, so it is deleted directly.
  if (FAILED(hr)) delete e;
  return hr;
}

HRESULT CEnumFactory::LockServer(BOOL lock) {
  CSharedObjects* shared = GetSharedObjects();
  if (!shared) return E_FAIL;
  shared->LockServer(lock);
  return S_OK;
}
