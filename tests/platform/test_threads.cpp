// The layer's shared state under threads at once: posts and window messages
// from other threads into a running loop, window timers, apartments and class
// activation, registry reads and writes. Run under the thread sanitizer, this
// is where a race in the shared tables shows.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "com/com.h"
#include "com_object.h"
#include "loop/loop.h"
#include "registry/registry.h"
#include "scratch_dir.h"

namespace {

// {0c6b9e50-5f1a-4d8e-a2b4-7d3e9f10c201}
constexpr CLSID CLSID_Busy = {0x0c6b9e50, 0x5f1a, 0x4d8e, {0xa2, 0xb4, 0x7d, 0x3e, 0x9f, 0x10, 0xc2, 0x01}};

// A class with nothing but IUnknown, so the activation rounds exercise class lookup, creation and
// reference counting alone.
class Plain final : public ComObject<IUnknown, IID_IUnknown> {};

class PlainFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
 public:
  // The outer object is ignored, and each call makes a new Plain, so the worker and the factory
  // share no instance.
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override { return ComCreate<Plain>(iid, object); }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// Counted in the window procedure and read by the loop's condition. They stand at file scope
// because a window procedure is a plain function pointer and cannot capture the test's locals.
std::atomic<int> gMessages{0}, gTimers{0};

LRESULT BusyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) ++gMessages;
  if (message == WM_TIMER) ++gTimers;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(PlatformThreads, LoopWindowsComAndRegistryFromSeveralThreadsAtOnce) {
  ScratchDir dir;
  // The environment is set before any thread starts, as setenv must not run while another thread
  // reads the environment.
  setenv("PRL470_MACHINE_REG", (dir / "machine.reg").c_str(), 1);
  setenv("PRL470_USER_REG", (dir / "user.reg").c_str(), 1);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  Loop& loop = *Loop::current();
  WNDCLASSA wc{};
  wc.lpfnWndProc = BusyProc;
  wc.hInstance = PRL_THIS_MODULE;
  wc.lpszClassName = "Busy";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const HWND window = CreateWindowExA(0, "Busy", "", 0, 0, 0, 0, 0, nullptr, nullptr, PRL_THIS_MODULE, nullptr);
  ASSERT_NE(window, nullptr);
  auto* factory = new PlainFactory;
  // The test's own reference, given back by the Release after the class is revoked.
  factory->AddRef();
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Busy, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

  constexpr int kRounds = 200;
  gMessages = 0;
  gTimers = 0;
  std::atomic<int> posted{0}, created{0}, written{0};
  const LoopHandle handle = loop.handle();
  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // a playback thread
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_TRUE(handle.post([&] { ++posted; }));
      EXPECT_TRUE(PostMessageA(window, WM_USER, 0, 0));
      // True for i = 0, 50, 100 and 150, which gives timers 1 to 4 with a period of 10 ms. They
      // are not killed here and repeat while the loop runs, so the count of ticks is checked with
      // >= and not ==.
      if (i % 50 == 0) {
        EXPECT_NE(SetTimer(window, 1 + i / 50, 10, nullptr), 0u);
      }
    }
  });
  threads.emplace_back([&] {  // a worker with its own apartment
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    for (int i = 0; i < kRounds; ++i) {
      IUnknown* object = nullptr;
      if (CoCreateInstance(CLSID_Busy, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                           reinterpret_cast<void**>(&object)) == S_OK) {
        object->Release();
        ++created;
      }
    }
    CoUninitialize();
  });
  threads.emplace_back([&] {  // settings written and read back
    // 20 rounds, each overwriting the same value with "0" to "19".
    for (int i = 0; i < kRounds / 10; ++i) {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Busy", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
          ERROR_SUCCESS) {
        continue;
      }
      const std::string value = std::to_string(i);
      if (RegSetValueExA(key, "n", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS) {
        ++written;
      }
      char back[16] = {};
      DWORD size = sizeof back;
      // The result is not checked; the read is here to run against the other threads' work.
      RegQueryValueExA(key, "n", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &size);
      RegCloseKey(key);
    }
  });
  // The loop runs meanwhile, with work arriving from all sides.
  EXPECT_TRUE(loop.runUntil([&] { return posted == kRounds && gMessages == kRounds && gTimers >= 4; }, 30000));
  // The loop's condition covers neither created nor written, so both are final only after the
  // join. The threads also hold references to this function's locals.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(created, kRounds);
  EXPECT_EQ(written, kRounds / 10);

  // The window goes first, because a class cannot be unregistered while a window of it exists.
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(UnregisterClassA("Busy", PRL_THIS_MODULE));
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  factory->Release();
  CoUninitialize();
  // The handle outlives the apartment's loop, and a post through it must then report failure.
  EXPECT_FALSE(handle.post([] {}));
  unsetenv("PRL470_MACHINE_REG");
  unsetenv("PRL470_USER_REG");
}

}  // namespace
