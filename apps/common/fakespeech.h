// Fakes of the speech objects a client program creates, for tests and for the
// window test program: the text-to-speech enumerator (ITTSFindA and
// ITTSEnumA over a scripted list of modes), the engine object (ITTSCentralA
// and ITTSDialogsA) and the audio destination (IAudioMultiMediaDevice).
//
// FakeSpeech is the IComHost that makes them. Every object counts its
// references and frees itself at the last Release; live() tells how many are
// still alive, so a test can check that a program gave everything back. The
// calls the program makes go to log() in order, one line each, e.g.
// "Create ITTSFindA", "Find", "FindSelect m1", "Register m1", "free engine m1".
// An engine made by Select holds the audio object it was given until it is
// freed, and the sinks registered with it until UnRegister or its end.
//
// Engine notifications are posted to the calling thread's loop
// (Loop::current()), never made inside a call: NotifyStart/NotifyStop post
// AudioStart/AudioStop to every registered sink, and with autoAudio a
// successful TextData posts both in turn.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/comhost.h"
#include "speech/prlapi.h"
#include "speech/speechapi.h"

// A mode record of the product (or of `product`), its identifier made from n.
TTSMODEINFOA FakeMode(const std::string& name, DWORD n, const char* product = "Parlora 470");

struct FakeSpeechScript {
  std::vector<TTSMODEINFOA> modes;  // what Next hands out, in order
  HRESULT comInit = S_OK;
  std::set<std::string> createFails;  // "ITTSFindA", "ITTSEnumA", "audio"
  HRESULT queryEnum = S_OK;           // QueryInterface of the enumerator for ITTSEnumA
  HRESULT find = S_OK;
  bool foundSet = false;  // else the first mode is found
  TTSMODEINFOA found{};
  HRESULT next = S_OK;  // a failure of every Next
  HRESULT clone = S_OK;
  std::set<std::string> selectFails;  // mode names whose Select fails
  // Engine results by operation ("Register", "TextData", "AudioPause",
  // "AudioResume", "AudioReset", "ModeGet", "UnRegister", "Dialogs" for the
  // query of ITTSDialogsA), or by "operation mode-name" for one engine.
  // The private attributes: "Attributes" for the query, "ReadingModeGet",
  // "ReadingModeSet", "AttributeGet", "AttributeSet", "VoiceParameterGet",
  // "VoiceParameterSet".
  std::map<std::string, HRESULT> engine;
  // A failing ModeGet still fills the record (as a half-done call may).
  bool modeGetFillsOnFailure = false;
  bool autoAudio = false;
  // Called with the text bytes and flags of every TextData.
  std::function<void(const std::string&, DWORD)> onText;
};

class FakeEngine;

class FakeSpeech : public IComHost {
 public:
  FakeSpeechScript script;

  HRESULT Initialize() override;
  void Uninitialize() override;
  HRESULT Create(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) override;

  const std::vector<std::string>& log() const { return log_; }
  void clearLog() { log_.clear(); }
  int live() const { return live_; }
  // The criteria and weights of the last Find.
  const TTSMODEINFOA& lastCriteria() const { return criteria_; }
  const TTSMODEINFORANK& lastRank() const { return rank_; }
  // Every TextData: the bytes up to the terminator and the flags.
  struct Text {
    std::string bytes;
    DWORD flags;
    DWORD size;
  };
  const std::vector<Text>& texts() const { return texts_; }
  std::vector<void*> dialogParents;

  // The newest engine still alive, or null.
  FakeEngine* engine() const;
  void NotifyStart();
  void NotifyStop();

  // For the objects.
  void Log(std::string line) { log_.push_back(std::move(line)); }
  void Born() { ++live_; }
  void Died() { --live_; }
  void SetCriteria(const TTSMODEINFOA& c, const TTSMODEINFORANK& r) { criteria_ = c, rank_ = r; }
  void AddText(Text t) { texts_.push_back(std::move(t)); }
  std::string ModeName(const GUID& id) const;
  const TTSMODEINFOA* ModeById(const GUID& id) const;
  HRESULT EngineResult(const std::string& op, const std::string& mode) const;
  void EngineBorn(FakeEngine* e) { engines_.push_back(e); }
  void EngineDied(FakeEngine* e);

 private:
  std::vector<std::string> log_;
  int live_ = 0;
  TTSMODEINFOA criteria_{};
  TTSMODEINFORANK rank_{};
  std::vector<Text> texts_;
  std::vector<FakeEngine*> engines_;
};

// The private attributes behave as the engine's: reading modes 1 and 3 are
// set (2 is E_NOTIMPL, others E_INVALIDARG) and 1, 2 or 3 read; attribute 2
// (pause) stores 1 for any non-zero value; an index outside 1 to 3 is
// E_INVALIDARG. Every call is logged with its arguments, e.g. "AttributeSet
// 2 7", "ReadingModeGet".
class FakeEngine : public ITTSCentralA, public ITTSDialogsA, public ITTSPrlAttributes2A {
 public:
  FakeEngine(FakeSpeech* world, const TTSMODEINFOA& mode, IUnknown* audio);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Inject(const char*) override { return E_NOTIMPL; }
  HRESULT ModeGet(TTSMODEINFOA* mode) override;
  HRESULT Phoneme(DWORD, DWORD, SDATA, SDATA*) override { return E_NOTIMPL; }
  HRESULT PosnGet(QWORD*) override { return E_NOTIMPL; }
  HRESULT TextData(DWORD characterSet, DWORD flags, SDATA text, void* sink, IID sinkIid) override;
  HRESULT ToFileTime(QWORD*, FILETIME*) override { return E_NOTIMPL; }
  HRESULT AudioPause() override { return Simple("AudioPause"); }
  HRESULT AudioResume() override { return Simple("AudioResume"); }
  HRESULT AudioReset() override { return Simple("AudioReset"); }
  HRESULT Register(void* sink, IID sinkIid, DWORD* key) override;
  HRESULT UnRegister(DWORD key) override;

  HRESULT AboutDlg(void* parent, const char*) override { return Dialog("AboutDlg", parent); }
  HRESULT LexiconDlg(void* parent, const char*) override { return Dialog("LexiconDlg", parent); }
  HRESULT GeneralDlg(void* parent, const char*) override { return Dialog("GeneralDlg", parent); }
  HRESULT TranslateDlg(void* parent, const char*) override { return Dialog("TranslateDlg", parent); }

  HRESULT ReadingModeGet(WORD* mode) override;
  HRESULT ReadingModeSet(WORD mode) override;
  HRESULT PhoneticCharGet(WORD, char*) override { return E_NOTIMPL; }
  HRESULT PhoneticCharSet(WORD, char) override { return E_NOTIMPL; }
  HRESULT AttributeGet(WORD index, DWORD* value) override;
  HRESULT AttributeSet(WORD index, DWORD value) override;
  HRESULT VoiceParameterGet(WORD index, DWORD* value) override;
  HRESULT VoiceParameterSet(WORD index, DWORD value) override;

  const std::string& name() const { return name_; }
  void Notify(bool start);

  // The private attributes' values: reading mode; rate, pause, volume at
  // [1] to [3]; pitch, dynamics, aspiration at [1] to [3].
  WORD readingMode = 3;
  DWORD attribute[4] = {0, 50, 1, 100};
  DWORD voice[4] = {0, 50, 26, 0};

 private:
  virtual ~FakeEngine();
  HRESULT Simple(const char* op);
  HRESULT Dialog(const char* op, void* parent);
  // One of the two tables of private values: index 1 to 3, the call logged
  // as op with its arguments and its result taken from the script.
  HRESULT TableGet(const char* op, const DWORD* table, WORD index, DWORD* value);
  // The checks of a store into such a table; on success the caller stores.
  HRESULT TableSetCheck(const char* op, WORD index, DWORD value);

  FakeSpeech* world_;
  TTSMODEINFOA mode_;
  std::string name_;
  IUnknown* audio_;
  ULONG refs_ = 1;
  DWORD nextKey_ = 1;
  std::map<DWORD, ITTSNotifySinkA*> sinks_;
};
