// The engine object over the module fixture's modes, speaking to the
// scripted fake destination on a loop with a fake clock; recording client
// sinks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine.h"
#include "engine_fixture.h"
#include "loop/loop.h"
#include "speech/audiodest.h"

namespace engine_test {

// A client's ITTSBufNotifySink.
class BufSink final : public ITTSBufNotifySink {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ITTSBufNotifySink)) return E_NOINTERFACE;
    *object = static_cast<ITTSBufNotifySink*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // The count never deletes the sink: the test owns it and can still read refs after the last
  // release.
  ULONG Release() override { return --refs; }
  HRESULT TextDataDone(QWORD p, DWORD) override { return Add("done", p, 0); }
  HRESULT TextDataStarted(QWORD p) override { return Add("started", p, 0); }
  // The mark number becomes part of the kind, so bookmark 7 is counted with Count("mark7").
  HRESULT BookMark(QWORD p, DWORD m) override { return Add("mark" + std::to_string(m), p, m); }
  HRESULT WordPosition(QWORD p, DWORD o) override { return Add("word", p, o); }

  struct Note {
    std::string kind;
    QWORD position;
    DWORD value;
  };
  std::vector<std::string> Kinds(bool words = false) const {
    std::vector<std::string> k;
    for (const Note& n : notes)
      if (words || n.kind != "word") k.push_back(n.kind);
    return k;
  }
  int Count(const std::string& kind) const {
    int c = 0;
    for (const Note& n : notes) c += n.kind == kind ? 1 : 0;
    return c;
  }

  ULONG refs = 0;
  std::vector<Note> notes;
  std::function<void(const std::string&)> onNote;

 private:
  HRESULT Add(const std::string& kind, QWORD p, DWORD v) {
    notes.push_back({kind, p, v});
    // The note is stored before the callback runs, so onNote already finds it in notes.
    if (onNote) onNote(kind);
    return S_OK;
  }
};

// A client's ITTSNotifySinkA.
class NotifySink final : public ITTSNotifySinkA {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ITTSNotifySinkA)) return E_NOINTERFACE;
    *object = static_cast<ITTSNotifySinkA*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT AttribChanged(DWORD a) override { return Add("attr" + std::to_string(a)); }
  HRESULT AudioStart(QWORD) override { return Add("start"); }
  HRESULT AudioStop(QWORD) override { return Add("stop"); }
  // Visual events leave no entry in calls and do not run onCall, so expected call lists can ignore
  // them.
  HRESULT Visual(QWORD, DWORD) override { return S_OK; }

  ULONG refs = 0;
  std::vector<std::string> calls;
  std::function<void(const std::string&)> onCall;

 private:
  HRESULT Add(const std::string& c) {
    calls.push_back(c);
    if (onCall) onCall(c);
    return S_OK;
  }
};

class EngineSpeak : public EngineModule {
 protected:
  void SetUp() override {
    EngineModule::SetUp();
    scope_ = std::make_unique<LoopScope>(loop_);
    fake_ = AudioFakeCreate();
  }
  void TearDown() override {
    // The central part goes first, then the loop runs so that work still pending can finish while
    // the destination and the loop scope exist. Only then can the base class check for objects
    // left alive.
    if (central_) central_->Release();
    central_ = nullptr;
    loop_.runUntilIdle();
    if (fake_) fake_->Release();
    fake_ = nullptr;
    scope_.reset();
    EngineModule::TearDown();
  }

  // Selects mode n (1 to 3) on the fake destination.
  HRESULT Select(int n = 1) {
    auto* e = NewEnum<ITTSEnumA>(IID_ITTSEnumA);
    GUID id{};
    EXPECT_TRUE(GuidParse(Guid(n), &id));
    // The reference stored in central_ is the one TearDown releases; a test that selects again
    // must release the earlier one first, as the pointer is overwritten.
    const HRESULT hr = e->Select(id, &central_, fake_);
    e->Release();
    return hr;
  }
  CEngine* Engine() {
    // The central part sits inside the engine; its IUnknown is the engine.
    void* p = nullptr;
    central_->QueryInterface(IID_IUnknown, &p);
    // The void pointer holds an IUnknown, so the cast goes through that type first. The reference
    // just taken is given back at once: the result is borrowed and stays valid only while central_
    // is held.
    auto* engine = static_cast<CEngine*>(static_cast<IUnknown*>(p));
    engine->Release();
    return engine;
  }
  HRESULT Speak(const char* text, BufSink* sink = nullptr, DWORD flags = 0) {
    // The size includes the terminating zero, so "Hi" is passed as 3 bytes.
    SDATA data{const_cast<char*>(text), static_cast<DWORD>(strlen(text) + 1)};
    return central_->TextData(CHARSET_TEXT, flags, data, sink, IID_ITTSBufNotifySink);
  }
  // Plays and lets the loop run until the condition holds; false after
  // `rounds` rounds.
  bool PlayUntil(const std::function<bool()>& done, int rounds = 2000) {
    // The condition is tested before any audio is played, so one that already holds consumes
    // nothing. Each further round plays up to 8000 and moves the fake clock one timer period, so
    // timers come due without real waiting.
    for (int i = 0; i < rounds; ++i) {
      loop_.runUntilIdle();
      if (done()) return true;
      fake_->Play(8000);
      loop_.runUntilIdle();
      if (done()) return true;
      loop_.advance(CAudioDev::kTimerMs);
    }
    return done();
  }
  bool PlayOut(BufSink& sink) {
    // The done note alone does not end the wait: the device must also be idle and the
    // destination's queue empty. Notes accumulate, so a sink reused for a second text already
    // satisfies the first condition; use a new sink or clear its notes.
    return PlayUntil([&] { return sink.Count("done") > 0 && Engine()->AudioDev()->IsIdle() && fake_->Queued() == 0; });
  }

  // Declared before scope_, which is built on it, so that the loop is destroyed after the scope.
  Loop loop_{Loop::Clock::Fake};
  std::unique_ptr<LoopScope> scope_;
  IAudioFake* fake_ = nullptr;
  ITTSCentralA* central_ = nullptr;
};

}  // namespace engine_test
