#include "toolbarlink.h"

#include <unistd.h>

#include <new>

#include "engine.h"
#include "processlog.h"
#include "regkey.h"
#include "shared.h"

namespace {

constexpr int32_t kMsgInit = 1;

}  // namespace

CToolbarLink::CToolbarLink() { EngineObjectCreated(); }

CToolbarLink::~CToolbarLink() {
  Disconnect();
  EngineObjectDestroyed();
}

HRESULT CToolbarLink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  IUnknown* part = nullptr;
  if (iid == IID_IUnknown)
    part = this;
  else if (iid == IID_ITTSPrlAttributes2W)
    part = &m_attrW;
  else if (iid == IID_ITTSPrlAttributes2A)
    part = &m_attrA;
  else if (iid == IID_IToolbarSink)
    part = &m_sink;
  else if (iid == IID_IToolbarSink2)
    part = &m_sink2;
  if (!part) return E_NOINTERFACE;
  *object = part;
  part->AddRef();
  return S_OK;
}

ULONG CToolbarLink::AddRef() { return ++m_refs; }

ULONG CToolbarLink::Release() {
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

BOOL CToolbarLink::Connect(void* engineAttributes, REFIID iid) {
  if (m_server) return TRUE;
  void* p = nullptr;
  const HRESULT created = CoCreateInstance(CLSID_SpeechToolbar, nullptr, CLSCTX_LOCAL_SERVER, IID_IToolbarServer, &p);
  if (FAILED(created) || !p) return TRUE;  // no toolbar: the link stays idle
  m_server = static_cast<IToolbarServer*>(p);
  if (!m_cookie) {
    DWORD cookie = 0;
    const HRESULT hr = m_server->Advise(static_cast<DWORD>(getpid()), 0, 0, &m_sink2, &m_attrA, &cookie);
    if (FAILED(hr)) {
      IToolbarServer* server = m_server;
      m_server = nullptr;
      server->Release();
      return FALSE;
    }
    m_cookie = cookie ? cookie : 1;
  }
  if (iid == IID_ITTSPrlAttributes2W) m_engineW = static_cast<ITTSPrlAttributes2W*>(engineAttributes);
  if (iid == IID_ITTSPrlAttributes2A) m_engineA = static_cast<ITTSPrlAttributes2A*>(engineAttributes);
  return TRUE;
}

void CToolbarLink::Disconnect() {
  IToolbarServer* server = m_server;
  m_server = nullptr;
  const DWORD cookie = m_cookie;
  m_cookie = 0;
  m_engineW = nullptr;
  m_engineA = nullptr;
  if (server) {
    if (cookie) server->Unadvise(cookie);
    server->Release();
  }
}

void CToolbarLink::Notify(DWORD code, DWORD detail) {
  if (m_server && m_cookie) m_server->Notify(code, detail);
}

HRESULT CToolbarLink::OnDisconnect() {
  // The toolbar is going away: it is not called again, not even to
  // unregister.
  IToolbarServer* server = m_server;
  m_server = nullptr;
  m_cookie = 0;
  m_engineW = nullptr;
  m_engineA = nullptr;
  if (server) server->Release();
  return S_OK;
}

// ---- the engine's side ----

BOOL CEngine::RegisterToolbar() {
  {
    CRegistryKey key(HKEY_CURRENT_USER, kToolbarKey);
    if (!key.Open(nullptr, KEY_READ)) return TRUE;
    CRefString show;
    DWORD type = 0;
    if (!key.QueryString(kToolbarShow, show, &type)) return TRUE;
    const char* text = show;
    if (!text || !text[0] || (text[0] == '0' && !text[1])) return TRUE;
  }
  if (m_toolbar) return TRUE;
  auto* link = new (std::nothrow) CToolbarLink;
  if (!link) return FALSE;
  link->AddRef();
  m_toolbar = link;
  if (!link->Connect(static_cast<ITTSPrlAttributes2A*>(&m_prlA), IID_ITTSPrlAttributes2A)) {
    // A toolbar that refuses the engine is no reason to refuse the client.
    ProcessLogWrite(kMsgInit, "RegisterToolbar: the toolbar refused Advise", 0);
    m_toolbar = nullptr;
    link->Release();
  }
  return TRUE;
}

void CEngine::UnregisterToolbar() {
  CToolbarLink* link = m_toolbar;
  m_toolbar = nullptr;
  if (!link) return;
  link->Disconnect();
  link->Release();
}
