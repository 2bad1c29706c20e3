// The editor's automation class: while the program runs, its class object
// is registered (multiple use) with the object runtime, so a client in this
// process can CoCreateInstance a text document. A document answers
// QueryInterface for IUnknown and for its dispatch interface (which has no
// operations) and holds an application lock while it lives; LockServer
// locks likewise. Nothing outside the process can reach the class.
#pragma once

#include <functional>

#include "com/com.h"

class CTextDoc;

inline constexpr CLSID CLSID_PrlDemoDocument = {
    0x7A2C4E91, 0x5B3D, 0x11D4, {0x8F, 0x60, 0x00, 0xA0, 0xC9, 0xE4, 0x1D, 0x27}};
inline constexpr IID IID_IPrlDemoDocument = {
    0x7A2C4E93, 0x5B3D, 0x11D4, {0x8F, 0x60, 0x00, 0xA0, 0xC9, 0xE4, 0x1D, 0x27}};

class CDemoAutomation {
 public:
  // lastUnlock runs when the last lock goes (the last document released).
  explicit CDemoAutomation(std::function<void()> lastUnlock = {});
  ~CDemoAutomation();  // revokes
  CDemoAutomation(const CDemoAutomation&) = delete;
  CDemoAutomation& operator=(const CDemoAutomation&) = delete;

  // Registers the class object; needs an apartment on the thread.
  HRESULT Register();
  void Revoke();
  bool registered() const { return cookie_ != 0; }

  int locks() const { return locks_; }
  int documentsMade() const { return made_; }

  // For the class object and the documents.
  void Lock();
  void Unlock();
  void DocumentMade() { ++made_; }

 private:
  std::function<void()> lastUnlock_;
  IClassFactory* factory_ = nullptr;
  DWORD cookie_ = 0;
  int locks_ = 0;
  int made_ = 0;
};
