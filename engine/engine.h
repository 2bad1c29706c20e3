// CEngine: the engine object a client holds after selecting a voice mode.
// One object speaks with one mode at a time on one audio destination. It
// has nine interface parts (ITTSAttributesW/A, ITTSCentralW/A,
// ITTSDialogsW/A, ITTSPrlAttributes2W/A and a tag notify sink only the core
// driver sees), owns its audio output (CAudioDev) and core driver (CCore),
// holds the current mode's shared resources and user lexicon, the table of
// the client's notify sinks and the cached attribute values.
//
// Apartment-threaded: interface calls, the output's timer and every
// destination notification run on the thread that selected the mode; the
// reference count is plain. Counted as a live object of the module.
//
// Text: TextData reads at most the SDATA's size (wide: size / 2 units),
// stopping at a NUL; wide text is converted to the system code page first.
//
// Notices: the client's sinks get only the speech API's attribute codes
// (0 real time, 1 pitch, 2 speed, 3 volume); the toolbar, when linked, gets
// the engine's own change code and detail.
#pragma once

#include <cstdint>

#include "audiodev.h"
#include "base/wintypes.h"
#include "coresinks.h"
#include "dialogs/dialoghost.h"
#include "locks.h"
#include "notifysinks.h"
#include "resmgr.h"
#include "speech/prlapi.h"
#include "speech/speechapi.h"

class CCore;
class CModeTable;
class CTTSUlexResource;
class CToolbarLink;

// The cached attribute values; each setter refuses (E_UNEXPECTED) a value
// outside its range and keeps the old one.
struct CVoiceAttributes {
  WORD pitch = 0;      // hertz, 30 to 250
  DWORD realTime = 0;  // any
  DWORD speed = 0;     // words per minute, 15 to 500
  DWORD volume = 0;    // two 16-bit channel levels, any

  HRESULT SetPitch(WORD hertz);
  HRESULT SetRealTime(DWORD value);
  HRESULT SetSpeed(DWORD wordsPerMinute);
  HRESULT SetVolume(DWORD level);
};

class CEngine final : public IUnknown, public ICoreEngine {
 public:
  CEngine(CModeTable* modes, CTTSResourceManager* resources);
  ~CEngine();
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Init(int32_t modeIndex, IUnknown* audio);
  BOOL GetNewMode(int32_t modeIndex, ModeInstance& instance, CTTSUlexResource*& ulex);

  // ---- speaking (ITTSCentral) ----
  HRESULT ModeGetW(TTSMODEINFOW* mode);
  HRESULT ModeGetA(TTSMODEINFOA* mode);
  HRESULT PosnGet(QWORD* position);
  HRESULT TextDataA(DWORD charset, DWORD flags, SDATA text, void* sink, REFIID sinkIid);
  HRESULT TextDataW(DWORD charset, DWORD flags, SDATA text, void* sink, REFIID sinkIid);
  HRESULT ToFileTime(QWORD* position, FILETIME* fileTime);
  HRESULT AudioPause();
  HRESULT AudioResume();
  HRESULT AudioReset();
  HRESULT Register(void* sink, REFIID iid, DWORD* key);
  HRESULT UnRegister(DWORD key);

  // ---- attributes ----
  HRESULT PitchGet(WORD* hertz);
  HRESULT PitchSet(WORD hertz);
  HRESULT RealTimeGet(DWORD* value);
  HRESULT RealTimeSet(DWORD value);
  HRESULT SpeedGet(DWORD* wordsPerMinute);
  HRESULT SpeedSet(DWORD wordsPerMinute);
  HRESULT VolumeGet(DWORD* level);
  HRESULT VolumeSet(DWORD level);

  HRESULT ReadingModeGet(WORD* mode);
  HRESULT ReadingModeSet(WORD mode);
  HRESULT PhoneticCharGet(WORD kind, char* character);
  HRESULT PhoneticCharSet(WORD kind, char character);
  HRESULT AttributeGet(WORD index, DWORD* value);
  HRESULT AttributeSet(WORD index, DWORD value);
  HRESULT VoiceParameterGet(WORD index, DWORD* value);
  HRESULT VoiceParameterSet(WORD index, DWORD value);

  void NotifyChange(int32_t code, int32_t detail);
  BOOL SetAttribute(int32_t index, DWORD value);
  BOOL SetVoiceParameter(int32_t index, int32_t value);
  BOOL SetMode(int32_t modeIndex, BOOL force);
  BOOL LoadModeDefaults(int32_t modeIndex);
  BOOL LoadUlex(const char* path);
  BOOL CreateUlex(const char* path);
  BOOL UnloadUlex();

  // ---- ICoreEngine ----
  BOOL ResetVoice() override;
  BOOL SwitchMode(int32_t modeIndex) override;
  int32_t GetModeIndex() override { return m_modeIndex; }
  int32_t FindModeByLanguage(const char* language, const char* accent) override;
  int32_t FindModeBySpeaker(const char* speaker) override;
  LANGID GetModeLanguageID(int32_t modeIndex) override;
  LANGID LanguageIDFromName(const char* language, const char* accent) override;
  BOOL LookupUserWord(const char* word, char* out, int32_t size) override;
  BOOL TranslateWord(const char* symbol, char* out) override;

  // ---- toolbar ----
  BOOL RegisterToolbar();
  void UnregisterToolbar();
  // Drops the link without calling into the server (the server went away).
  void ToolbarDisconnected();

  // ---- dialogs (enginedlg.cpp) ----
  // With a null parent: S_OK and nothing shown. The lexicon browser first
  // takes the engine's lock (TTSERR_ENGINEBUSY when another thread holds it).
  HRESULT ShowDialog(int32_t kind, void* parent, const char* title);
  HRESULT ShowDialog(int32_t kind, void* parent, const WCHAR* title);

  // For tests and the dialogs.
  CModeTable* Modes() const { return m_modes; }
  CTTSResourceManager* Resources() const { return m_resources; }
  CCore* Core() const { return m_core; }
  CAudioDev* AudioDev() const { return m_audioDev; }
  CNotifySinkTable& Sinks() { return m_sinks; }
  const CVoiceAttributes& Attributes() const { return m_attributes; }
  const ModeInstance& Mode() const { return m_mode; }
  CTTSUlexResource* Ulex() const { return m_ulex; }
  CMutexObject& Mutex() { return m_mutex; }
  ITTSPrlAttributes2A* PrivateA() { return &m_prlA; }
  ITagNotifySink* TagSink() { return &m_tagSink; }

  // Voice value (26-100) and hertz (30-250) conversions.
  static int32_t HertzToVoice(WORD hertz);
  static WORD VoiceToHertz(int32_t value);
  // Volume percent and the level in both channels.
  static DWORD PercentToLevel(DWORD percent);
  static DWORD LevelToPercent(DWORD level);

 private:
  // The interface parts: each forwards to the engine.
  template <typename I>
  class Part : public I {
   public:
    explicit Part(CEngine& engine) : m_engine(engine) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_engine.QueryInterface(iid, object); }
    ULONG AddRef() override { return m_engine.AddRef(); }
    ULONG Release() override { return m_engine.Release(); }

   protected:
    CEngine& m_engine;
  };
  template <typename I>
  class XAttributes final : public Part<I> {
   public:
    using Part<I>::Part;
    HRESULT PitchGet(WORD* v) override { return this->m_engine.PitchGet(v); }
    HRESULT PitchSet(WORD v) override { return this->m_engine.PitchSet(v); }
    HRESULT RealTimeGet(DWORD* v) override { return this->m_engine.RealTimeGet(v); }
    HRESULT RealTimeSet(DWORD v) override { return this->m_engine.RealTimeSet(v); }
    HRESULT SpeedGet(DWORD* v) override { return this->m_engine.SpeedGet(v); }
    HRESULT SpeedSet(DWORD v) override { return this->m_engine.SpeedSet(v); }
    HRESULT VolumeGet(DWORD* v) override { return this->m_engine.VolumeGet(v); }
    HRESULT VolumeSet(DWORD v) override { return this->m_engine.VolumeSet(v); }
  };
  template <typename I, typename Char, typename ModeInfo, bool kAnsi>
  class XCentral final : public Part<I> {
   public:
    using Part<I>::Part;
    HRESULT Inject(const Char*) override { return E_NOTIMPL; }
    HRESULT ModeGet(ModeInfo* m) override {
      if constexpr (kAnsi)
        return this->m_engine.ModeGetA(m);
      else
        return this->m_engine.ModeGetW(m);
    }
    HRESULT Phoneme(DWORD, DWORD, SDATA, SDATA*) override { return E_NOTIMPL; }
    HRESULT PosnGet(QWORD* p) override { return this->m_engine.PosnGet(p); }
    HRESULT TextData(DWORD c, DWORD f, SDATA t, void* s, IID i) override {
      if constexpr (kAnsi)
        return this->m_engine.TextDataA(c, f, t, s, i);
      else
        return this->m_engine.TextDataW(c, f, t, s, i);
    }
    HRESULT ToFileTime(QWORD* p, FILETIME* f) override { return this->m_engine.ToFileTime(p, f); }
    HRESULT AudioPause() override { return this->m_engine.AudioPause(); }
    HRESULT AudioResume() override { return this->m_engine.AudioResume(); }
    HRESULT AudioReset() override { return this->m_engine.AudioReset(); }
    HRESULT Register(void* s, IID i, DWORD* k) override { return this->m_engine.Register(s, i, k); }
    HRESULT UnRegister(DWORD k) override { return this->m_engine.UnRegister(k); }
  };
  // The dialogs live in their own library (enginedlg.cpp); there is no
  // translation dialog.
  template <typename I, typename Char>
  class XDialogs final : public Part<I> {
   public:
    using Part<I>::Part;
    HRESULT AboutDlg(void* p, const Char* t) override { return this->m_engine.ShowDialog(kPrlDialogAbout, p, t); }
    HRESULT LexiconDlg(void* p, const Char* t) override { return this->m_engine.ShowDialog(kPrlDialogLexicon, p, t); }
    HRESULT GeneralDlg(void* p, const Char* t) override { return this->m_engine.ShowDialog(kPrlDialogGeneral, p, t); }
    HRESULT TranslateDlg(void*, const Char*) override { return E_NOTIMPL; }
  };
  template <typename I, bool kAnsi>
  class XPrlAttributes final : public Part<I> {
   public:
    using Part<I>::Part;
    HRESULT ReadingModeGet(WORD* m) override { return this->m_engine.ReadingModeGet(m); }
    HRESULT ReadingModeSet(WORD m) override { return this->m_engine.ReadingModeSet(m); }
    HRESULT PhoneticCharGet(WORD k, char* c) override {
      return kAnsi ? this->m_engine.PhoneticCharGet(k, c) : E_NOTIMPL;
    }
    HRESULT PhoneticCharSet(WORD k, char c) override {
      return kAnsi ? this->m_engine.PhoneticCharSet(k, c) : E_NOTIMPL;
    }
    HRESULT AttributeGet(WORD i, DWORD* v) override { return this->m_engine.AttributeGet(i, v); }
    HRESULT AttributeSet(WORD i, DWORD v) override { return this->m_engine.AttributeSet(i, v); }
    HRESULT VoiceParameterGet(WORD i, DWORD* v) override { return this->m_engine.VoiceParameterGet(i, v); }
    HRESULT VoiceParameterSet(WORD i, DWORD v) override { return this->m_engine.VoiceParameterSet(i, v); }
  };
  class XTagNotifySink final : public ITagNotifySink {
   public:
    explicit XTagNotifySink(CEngine& engine) : m_engine(engine) {}
    HRESULT PitchChanged(WORD hertz) override;
    HRESULT SpeedChanged(WORD wordsPerMinute) override;
    HRESULT VolumeChanged(WORD level) override;

   private:
    CEngine& m_engine;
  };

  void ReleaseMode(ModeInstance& instance, CTTSUlexResource*& ulex);

  ULONG m_refs = 0;
  CModeTable* m_modes;
  int32_t m_modeIndex = -1;
  CVoiceAttributes m_attributes;
  CNotifySinkTable m_sinks;
  CAudioDev* m_audioDev = nullptr;
  CCore* m_core = nullptr;
  CToolbarLink* m_toolbar = nullptr;
  ModeInstance m_mode{};
  CTTSUlexResource* m_ulex = nullptr;
  CTTSResourceManager* m_resources;
  CMutexObject m_mutex;

  XAttributes<ITTSAttributesW> m_attrW{*this};
  XAttributes<ITTSAttributesA> m_attrA{*this};
  XCentral<ITTSCentralW, WCHAR, TTSMODEINFOW, false> m_centralW{*this};
  XCentral<ITTSCentralA, char, TTSMODEINFOA, true> m_centralA{*this};
  XDialogs<ITTSDialogsW, WCHAR> m_dialogsW{*this};
  XDialogs<ITTSDialogsA, char> m_dialogsA{*this};
  XPrlAttributes<ITTSPrlAttributes2W, false> m_prlW{*this};
  XPrlAttributes<ITTSPrlAttributes2A, true> m_prlA{*this};
  XTagNotifySink m_tagSink{*this};
};
