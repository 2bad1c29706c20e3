// The message loop of an apartment thread, with the small window emulation
// the engine needs.
//
// Loop: one per apartment thread (CoInitialize gives the calling thread one,
// or adopts the loop a LoopScope already made current there). It runs
//   - posted tasks, queued from any thread, in the order they were posted;
//   - timers (periodic), in the order they fall due, ties in the order they
//     were set;
//   - window messages: PostMessageA queues them with the tasks; a window's
//     timers are delivered to its window procedure as WM_TIMER.
// Everything runs on the thread that drives the loop; nothing runs inside
// post(), SetTimer or PostMessageA. One round (dispatch) runs the tasks that
// were queued when it began, then every timer that is due; a task or timer
// that posts more work leaves it for the next round. A dispatch from inside a
// task (a modal dialog's loop) first runs the rest of the round in progress,
// so tasks always run in the order they were posted. A task, procedure or
// timer callback that throws lets the exception out of dispatch; the tasks
// of the round that had not run yet stay first in line, in order.
//
// Waiting: fd() is one descriptor (an epoll set holding an eventfd for posted
// work and a timerfd armed for the next timer) that is readable exactly when
// the loop has work. A Qt program watches it:
//
//   auto* notifier = new QSocketNotifier(loop->fd(), QSocketNotifier::Read, app);
//   QObject::connect(notifier, &QSocketNotifier::activated, [loop] { loop->dispatch(); });
//
// so the engine's timers and notifications also run inside modal dialogs.
// A program without Qt calls run() (until quit()) or runUntil(predicate).
//
// Fake clock: a loop made with Loop::Clock::Fake reads its time from a
// counter that starts at 0 and moves only through advance(ms), which steps
// through the timers that fall due in that span, firing each at its own time,
// and runs all ready work at every step (runUntilIdle). Deterministic, with no
// threads and no waiting; the descriptor then signals posted work only.
//
// Windows: a window class is registered by name for a module instance
// (names compare ignoring ASCII case). CreateWindowExA makes a hidden window
// owned by the calling thread's loop (there must be one): it sends
// WM_NCCREATE (FALSE refuses the window) and WM_CREATE (-1 refuses it) with a
// CREATESTRUCTA whose lpCreateParams is the creation parameter. The window
// keeps one user-data value (GWLP_USERDATA, 0 at first) that its procedure
// can set on creation and read back on every message. A timer message
// carries its window: the procedure gets (window, WM_TIMER, timer id,
// TIMERPROC or 0). SetTimer with the id of a running timer of that window
// restarts it with the new interval; intervals below USER_TIMER_MINIMUM are
// raised to it. KillTimer stops a timer at once, and DestroyWindow (on the
// owning thread: WM_DESTROY, its timers stopped, WM_NCDESTROY, the handle
// invalid) stops them all; messages still queued for a destroyed window are
// dropped. A handle is never reused, so a stale handle just fails.
// PostMessageA, SetTimer, KillTimer and Get/SetWindowLongPtrA may be called
// from any thread; the procedure always runs on the owning thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/wintypes.h"
#include "module/module.h"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ATOM = WORD;

struct WindowTag;
using HWND = WindowTag*;  // an opaque number, never a pointer to anything
using HMENU = void*;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR timerId, DWORD tickCount);

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr int GWLP_USERDATA = -21;

constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr UINT USER_TIMER_MINIMUM = 10;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFFu;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  void* hCursor;
  void* hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

struct CREATESTRUCTA {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  const char* lpszName;
  const char* lpszClass;
  DWORD dwExStyle;
};

class Loop;

// A reference-counted handle to a loop for other threads (an audio playback
// thread, a worker): it may outlive the loop, and post() then refuses the
// task (false) instead of touching a loop that is gone. Copies share the
// loop; an empty handle refuses every post.
class LoopHandle {
 public:
  LoopHandle() = default;
  // Any thread. False once the loop has ended (its destructor began).
  bool post(std::function<void()> task) const;
  bool alive() const;

 private:
  friend class Loop;
  struct State;
  explicit LoopHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class Loop {
 public:
  enum class Clock { System, Fake };
  using TimerId = uint64_t;

  explicit Loop(Clock clock = Clock::System);
  ~Loop();  // destroys its windows without messages and drops its work
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // The calling thread's loop, or null.
  static Loop* current();

  // False when the system refused the descriptors; such a loop runs work
  // only through dispatch and its fake clock.
  bool valid() const;
  int fd() const;
  bool fakeClock() const;
  // Milliseconds: the system's monotonic clock, or the fake clock.
  QWORD now() const;

  // Any thread, while the loop lives; a thread that may outlive the loop
  // posts through a handle.
  void post(std::function<void()> task);
  LoopHandle handle() const;
  void quit();  // makes run() return after the round in progress

  // Periodic timers not tied to a window. A callback may stop its own timer.
  TimerId startTimer(DWORD intervalMs, std::function<void()> callback);
  bool stopTimer(TimerId id);

  // One round; never blocks. True when anything ran.
  bool dispatch();
  // Rounds until nothing is ready (no task queued, no timer due).
  void runUntilIdle();
  // Until quit() (quit before run makes it return at once).
  void run();
  // Until done() holds, checked before and after every round; false when the
  // time-out (milliseconds of the loop's clock) passed first. With the fake
  // clock the loop steps through its timers as advance() does and returns
  // false once no timer is left and done() still fails.
  bool runUntil(const std::function<bool()>& done, DWORD timeoutMs = INFINITE);
  // Fake clock only (false otherwise): moves the time on by ms, firing every
  // timer at the time it falls due.
  bool advance(DWORD ms);

 private:
  friend struct LoopInternals;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes a loop the calling thread's current loop for the scope's lifetime.
class LoopScope {
 public:
  explicit LoopScope(Loop& loop);
  ~LoopScope();
  LoopScope(const LoopScope&) = delete;
  LoopScope& operator=(const LoopScope&) = delete;

 private:
  Loop* previous_;
};

// ---- window emulation ----

// 0 when the class is already registered for that instance or the
// description lacks a name or a procedure.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// FALSE while a window of the class exists.
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* windowClass);

// Position, size, parent and menu are kept for WM_CREATE only; windows are
// never shown.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
inline HWND CreateWindowA(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// On the owning thread only; FALSE otherwise or for a window already
// being destroyed.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Only GWLP_USERDATA; other indices and invalid windows give 0.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);  // the previous value

// With a window: returns the id, 0 for an invalid window; id 0 is taken as 1
// everywhere (the result, KillTimer and the WM_TIMER message). Without
// one (window null) a timer proc is required; it runs on the calling
// thread's loop and the result is a new id.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Queues the message for the window's procedure; FALSE for an invalid window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_NCCREATE: TRUE; WM_CLOSE: DestroyWindow; everything else: 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
