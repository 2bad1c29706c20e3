// A recording IAudioDestNotifySink for the destination tests: each
// notification becomes one word ("start", "stop1", "free", "mark7").
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "speech/speechapi.h"

class RecordingSink final : public IAudioDestNotifySink {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IAudioDestNotifySink)) return E_NOINTERFACE;
    *object = static_cast<IAudioDestNotifySink*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT AudioStop(WORD reason) override { return Add("stop" + std::to_string(reason)); }
  HRESULT AudioStart() override { return Add("start"); }
  HRESULT FreeSpace(DWORD bytes, BOOL) override {
    lastFree = bytes;
    return Add("free");
  }
  HRESULT BookMark(DWORD id, BOOL flushed) override { return Add((flushed ? "flushed" : "mark") + std::to_string(id)); }

  // The words so far, space-separated, and forgets them.
  std::string Take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    words.clear();
    return text;
  }
  bool Has(const std::string& word) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& w : words)
      if (w == word) return true;
    return false;
  }

  std::atomic<ULONG> refs{1};
  std::atomic<DWORD> lastFree{0};

 private:
  HRESULT Add(std::string word) {
    std::lock_guard<std::mutex> lock(mutex);
    words.push_back(std::move(word));
    return S_OK;
  }
  std::mutex mutex;
  std::vector<std::string> words;
};
