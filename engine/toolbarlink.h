// CToolbarLink: the engine's callback object for the speech toolbar, a
// separate program reached as a local server (CLSID_SpeechToolbar). The link
// registers itself with the server (Advise, with its IToolbarSink2 part and
// its ITTSPrlAttributes2A part), passes every change notice of the engine on
// (Notify), and lets the toolbar read and change the voice through its
// attribute parts, which forward to the engine's own.
//
// The toolbar may disconnect at any time; the link then drops the server
// without calling into it again and stays idle (notices go nowhere, the
// attribute parts answer E_FAIL) until the engine releases it. When no
// toolbar class is reachable the link stays idle and the engine runs on.
//
// The link does not count its engine pointer: the engine owns the link and
// disconnects it before it goes.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "speech/prlapi.h"

class CToolbarLink final : public IUnknown {
 public:
  CToolbarLink();
  ~CToolbarLink();
  CToolbarLink(const CToolbarLink&) = delete;
  CToolbarLink& operator=(const CToolbarLink&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // 1 linked or idle (no toolbar reachable), 0 when the toolbar refused.
  BOOL Connect(void* engineAttributes, REFIID iid);
  // Engine side: Unadvise when registered, release the server, forget the
  // engine.
  void Disconnect();
  void Notify(DWORD code, DWORD detail);
  // Toolbar side: the server is gone; nothing is called into it.
  HRESULT OnDisconnect();

  bool Registered() const { return m_cookie != 0; }
  bool HasServer() const { return m_server != nullptr; }

 private:
  template <typename I>
  class XAttributes final : public I {
   public:
    XAttributes(CToolbarLink& link, I*& target) : m_link(link), m_target(target) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_link.QueryInterface(iid, object); }
    ULONG AddRef() override { return m_link.AddRef(); }
    ULONG Release() override { return m_link.Release(); }
    HRESULT ReadingModeGet(WORD* m) override { return m_target ? m_target->ReadingModeGet(m) : E_FAIL; }
    HRESULT ReadingModeSet(WORD m) override { return m_target ? m_target->ReadingModeSet(m) : E_FAIL; }
    HRESULT PhoneticCharGet(WORD k, char* c) override { return m_target ? m_target->PhoneticCharGet(k, c) : E_FAIL; }
    HRESULT PhoneticCharSet(WORD k, char c) override { return m_target ? m_target->PhoneticCharSet(k, c) : E_FAIL; }
    HRESULT AttributeGet(WORD i, DWORD* v) override { return m_target ? m_target->AttributeGet(i, v) : E_FAIL; }
    HRESULT AttributeSet(WORD i, DWORD v) override { return m_target ? m_target->AttributeSet(i, v) : E_FAIL; }
    HRESULT VoiceParameterGet(WORD i, DWORD* v) override {
      return m_target ? m_target->VoiceParameterGet(i, v) : E_FAIL;
    }
    HRESULT VoiceParameterSet(WORD i, DWORD v) override {
      return m_target ? m_target->VoiceParameterSet(i, v) : E_FAIL;
    }

   private:
    CToolbarLink& m_link;
    I*& m_target;
  };
  template <typename I>
  class XSink final : public I {
   public:
    explicit XSink(CToolbarLink& link) : m_link(link) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_link.QueryInterface(iid, object); }
    ULONG AddRef() override { return m_link.AddRef(); }
    ULONG Release() override { return m_link.Release(); }
    HRESULT Disconnect() override { return m_link.OnDisconnect(); }

   private:
    CToolbarLink& m_link;
  };

  ULONG m_refs = 0;
  IToolbarServer* m_server = nullptr;
  DWORD m_cookie = 0;
  ITTSPrlAttributes2W* m_engineW = nullptr;
  ITTSPrlAttributes2A* m_engineA = nullptr;
  XAttributes<ITTSPrlAttributes2W> m_attrW{*this, m_engineW};
  XAttributes<ITTSPrlAttributes2A> m_attrA{*this, m_engineA};
  XSink<IToolbarSink> m_sink{*this};
  XSink<IToolbarSink2> m_sink2{*this};
};

// The current user's key and value that switch the link on.
inline constexpr const char* kToolbarKey = "Software\\Kestrel-Parlora AB\\Parlora 470\\Toolbar";
inline constexpr const char* kToolbarShow = "Show";
