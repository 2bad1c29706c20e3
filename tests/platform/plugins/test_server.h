// The in-process server the COM tests load: one class whose objects report
// the server's own counts.
#pragma once

#include "com/com.h"

// {6f1d2a40-93b1-4c57-8e0a-2b7c41d5e901}
inline constexpr CLSID CLSID_TestServerObject = {
    0x6f1d2a40, 0x93b1, 0x4c57, {0x8e, 0x0a, 0x2b, 0x7c, 0x41, 0xd5, 0xe9, 0x01}};
// {6f1d2a41-93b1-4c57-8e0a-2b7c41d5e901}
inline constexpr IID IID_ITestCounter = {0x6f1d2a41, 0x93b1, 0x4c57, {0x8e, 0x0a, 0x2b, 0x7c, 0x41, 0xd5, 0xe9, 0x01}};

// The window class the server registers when it is loaded.
inline constexpr char kTestServerWindowClass[] = "TestServerWindow";

class ITestCounter : public IUnknown {
 public:
  // Objects of the server alive now (class objects included).
  virtual LONG LiveObjects() = 0;
  // Outstanding LockServer(TRUE) calls.
  virtual LONG ServerLocks() = 0;

 protected:
  ~ITestCounter() = default;
};
