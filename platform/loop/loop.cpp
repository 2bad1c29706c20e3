#include "loop/loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "module/module_internal.h"
#include "sync/sync.h"

namespace {

thread_local Loop* tCurrentLoop = nullptr;

constexpr QWORD kNoTime = ~QWORD{0};

}  // namespace

// ---- the loop ----

struct LoopHandle::State {
  std::mutex mutex;
  Loop* loop;  // null once the loop has ended
};

struct Loop::Impl {
  struct Timer {
    QWORD interval;
    QWORD due;
    uint64_t order;              // ties between timers due at the same time go by this
    std::function<bool()> fire;  // false: the timer's target is gone, drop it
  };
  // A window timer's key is (window number, id); other timers use window 0.
  using TimerKey = std::pair<uintptr_t, UINT_PTR>;

  explicit Impl(Clock c, Loop* self) : clock(c), handleState(std::make_shared<LoopHandle::State>()) {
    handleState->loop = self;
  }

  const Clock clock;
  const std::shared_ptr<LoopHandle::State> handleState;
  int epollFd = -1;
  int eventFd = -1;
  int timerFd = -1;
  std::atomic<QWORD> fakeNow{0};
  std::atomic<bool> quitRequested{false};

  std::mutex mutex;  // guards everything below
  std::deque<std::function<void()>> queue;
  std::deque<std::function<void()>> round;  // taken from the queue, not run yet
  std::map<TimerKey, Timer> timers;
  uint64_t nextOrder = 1;
  UINT_PTR nextTimerId = 1;

  QWORD now() const { return clock == Clock::Fake ? fakeNow.load() : GetTickCount64(); }

  void signalLocked() const {
    if (eventFd < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(eventFd, &one, sizeof one);
  }

  void drainLocked() const {
    for (int fd : {eventFd, timerFd}) {
      uint64_t count;
      if (fd >= 0) [[maybe_unused]]
        const ssize_t n = read(fd, &count, sizeof count);
    }
  }

  QWORD earliestDueLocked() const {
    QWORD due = kNoTime;
    for (const auto& [key, timer] : timers) due = std::min(due, timer.due);
    return due;
  }

  // Points the timerfd at the next timer (system clock only).
  void armLocked() const {
    if (timerFd < 0 || clock == Clock::Fake) return;
    itimerspec spec{};
    const QWORD due = earliestDueLocked();
    if (due != kNoTime) {
      spec.it_value.tv_sec = static_cast<time_t>(due / 1000u);
      spec.it_value.tv_nsec = static_cast<long>(due % 1000u) * 1000000L;
      if (due == 0) spec.it_value.tv_nsec = 1;  // a zero time would disarm it
    }
    timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
  }

  void setTimer(TimerKey key, QWORD interval, std::function<bool()> fire) {
    std::lock_guard<std::mutex> lock(mutex);
    Timer& t = timers[key];
    t.interval = interval;
    t.due = now() + interval;
    t.order = nextOrder++;
    t.fire = std::move(fire);
    armLocked();
  }

  bool killTimer(TimerKey key) {
    std::lock_guard<std::mutex> lock(mutex);
    const bool found = timers.erase(key) != 0;
    if (found) armLocked();
    return found;
  }

  void killWindowTimers(uintptr_t window) {
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(timers, [window](const auto& entry) { return entry.first.first == window; });
    armLocked();
  }

  UINT_PTR newTimerId() {
    std::lock_guard<std::mutex> lock(mutex);
    return nextTimerId++;
  }

  // Runs the round in progress (one that a nested dispatch, from inside one
  // of its tasks, continues where the outer one left off), or else starts a
  // new round with every task queued now.
  bool runTasks() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (round.empty()) {
        drainLocked();
        round.swap(queue);
      }
    }
    bool ran = false;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (round.empty()) break;
        task = std::move(round.front());
        round.pop_front();
      }
      ran = true;
      try {
        task();
      } catch (...) {
        // The rest of the round stays first in line for the next dispatch.
        std::lock_guard<std::mutex> lock(mutex);
        if (!round.empty()) signalLocked();
        throw;
      }
    }
    return ran;
  }

  bool fireDueTimers() {
    struct ArmOnExit {
      Impl& impl;
      ~ArmOnExit() {
        std::lock_guard<std::mutex> lock(impl.mutex);
        impl.armLocked();
      }
    } arm{*this};

    const QWORD time = now();
    std::vector<std::tuple<QWORD, uint64_t, TimerKey>> due;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (const auto& [key, timer] : timers) {
        if (timer.due <= time) due.emplace_back(timer.due, timer.order, key);
      }
    }
    std::sort(due.begin(), due.end());
    bool ran = false;
    for (const auto& [when, order, key] : due) {
      std::function<bool()> fire;
      {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = timers.find(key);
        // Stopped or restarted by an earlier callback of this round.
        if (it == timers.end() || it->second.due > time) continue;
        it->second.due = time + it->second.interval;
        fire = it->second.fire;
      }
      ran = true;
      if (!fire()) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = timers.find(key);
        if (it != timers.end() && it->second.order == order) timers.erase(it);
      }
    }
    return ran;
  }
};

// Access to a loop's timers for the window emulation below.
struct LoopInternals {
  static Loop::Impl& Of(Loop& loop) { return *loop.impl_; }
  static void DropWindowsOf(const Loop* loop);
};

Loop::Loop(Clock clock) : impl_(std::make_unique<Impl>(clock, this)) {
  Impl& m = *impl_;
  m.epollFd = epoll_create1(EPOLL_CLOEXEC);
  m.eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  m.timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  bool ok = m.epollFd >= 0 && m.eventFd >= 0 && m.timerFd >= 0;
  for (int fd : {m.eventFd, m.timerFd}) {
    if (!ok) break;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ok = epoll_ctl(m.epollFd, EPOLL_CTL_ADD, fd, &ev) == 0;
  }
  if (!ok) {
    for (int* fd : {&m.epollFd, &m.eventFd, &m.timerFd}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }
}

Loop::~Loop() {
  {
    // From here on handles refuse; a post through one that is under way
    // finishes first.
    std::lock_guard<std::mutex> lock(impl_->handleState->mutex);
    impl_->handleState->loop = nullptr;
  }
  LoopInternals::DropWindowsOf(this);
  if (tCurrentLoop == this) tCurrentLoop = nullptr;
  for (int fd : {impl_->epollFd, impl_->eventFd, impl_->timerFd}) {
    if (fd >= 0) close(fd);
  }
}

Loop* Loop::current() { return tCurrentLoop; }

bool Loop::valid() const { return impl_->epollFd >= 0; }

int Loop::fd() const { return impl_->epollFd; }

bool Loop::fakeClock() const { return impl_->clock == Clock::Fake; }

QWORD Loop::now() const { return impl_->now(); }

void Loop::post(std::function<void()> task) {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> lock(m.mutex);
  if (m.queue.empty()) m.signalLocked();
  m.queue.push_back(std::move(task));
}

LoopHandle Loop::handle() const { return LoopHandle(impl_->handleState); }

bool LoopHandle::post(std::function<void()> task) const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->loop == nullptr) return false;
  state_->loop->post(std::move(task));
  return true;
}

bool LoopHandle::alive() const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->loop != nullptr;
}

void Loop::quit() {
  Impl& m = *impl_;
  m.quitRequested = true;
  std::lock_guard<std::mutex> lock(m.mutex);
  m.signalLocked();
}

Loop::TimerId Loop::startTimer(DWORD intervalMs, std::function<void()> callback) {
  Impl& m = *impl_;
  const UINT_PTR id = m.newTimerId();
  m.setTimer({0, id}, std::max<DWORD>(intervalMs, 1), [callback = std::move(callback)] {
    callback();
    return true;
  });
  return id;
}

bool Loop::stopTimer(TimerId id) { return impl_->killTimer({0, static_cast<UINT_PTR>(id)}); }

bool Loop::dispatch() {
  const bool tasks = impl_->runTasks();
  const bool timers = impl_->fireDueTimers();
  return tasks || timers;
}

void Loop::runUntilIdle() {
  while (dispatch()) {
  }
}

void Loop::run() {
  runUntil([this] { return impl_->quitRequested.exchange(false); });
}

bool Loop::runUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  Impl& m = *impl_;
  const QWORD start = m.now();
  const QWORD deadline = timeoutMs == INFINITE ? kNoTime : start + timeoutMs;
  if (m.clock == Clock::Fake) {
    for (;;) {
      if (done()) return true;
      while (dispatch()) {
        if (done()) return true;
      }
      QWORD next;
      {
        std::lock_guard<std::mutex> lock(m.mutex);
        next = m.earliestDueLocked();
      }
      if (next == kNoTime || next > deadline) {
        if (deadline != kNoTime) {
          m.fakeNow = std::max(m.fakeNow.load(), deadline);
          runUntilIdle();
        }
        return done();
      }
      m.fakeNow = std::max(m.fakeNow.load(), next);
    }
  }
  for (;;) {
    if (done()) return true;
    const QWORD now = m.now();
    if (now >= deadline) return false;
    if (dispatch()) continue;
    if (done()) return true;
    if (m.epollFd < 0) return false;  // nothing to wait on
    int waitMs = -1;
    if (deadline != kNoTime)
      waitMs = static_cast<int>(std::min<QWORD>(deadline - std::min(deadline, m.now()), INT_MAX));
    epoll_event ev;
    epoll_wait(m.epollFd, &ev, 1, waitMs);
  }
}

bool Loop::advance(DWORD ms) {
  Impl& m = *impl_;
  if (m.clock != Clock::Fake) return false;
  const QWORD target = m.fakeNow.load() + ms;
  runUntil([] { return false; }, ms);
  m.fakeNow = std::max(m.fakeNow.load(), target);
  return true;
}

LoopScope::LoopScope(Loop& loop) : previous_(tCurrentLoop) { tCurrentLoop = &loop; }

LoopScope::~LoopScope() { tCurrentLoop = previous_; }

// ---- window emulation ----

namespace {

struct WindowClass {
  std::string name;
  WNDCLASSA desc;                // lpszClassName points at name
  HMODULE procModule = nullptr;  // the module holding the procedure
  int windows = 0;
};

struct Window {
  uintptr_t number;
  Loop* loop;
  WindowClass* windowClass;  // a class is kept while it has windows
  WNDPROC proc;
  std::atomic<LONG_PTR> userData{0};
  std::atomic<bool> destroying{false};
};

struct WindowTable {
  std::mutex mutex;
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  uintptr_t nextNumber = 0x1000;
  ATOM nextAtom = 0xC000;
};

// Never destroyed, so loops that live in static storage can still leave it
// at exit.
WindowTable& Table() {
  static WindowTable* table = new WindowTable;
  return *table;
}

HWND HandleOf(uintptr_t number) { return reinterpret_cast<HWND>(number); }
uintptr_t NumberOf(HWND window) { return reinterpret_cast<uintptr_t>(window); }

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == '\0';
}

std::vector<std::unique_ptr<WindowClass>>::iterator FindClassLocked(WindowTable& t, HINSTANCE instance,
                                                                    const char* name) {
  return std::find_if(t.classes.begin(), t.classes.end(), [&](const std::unique_ptr<WindowClass>& c) {
    return c->desc.hInstance == instance && SameName(c->name, name);
  });
}

std::shared_ptr<Window> FindWindowLocked(WindowTable& t, HWND window) {
  auto it = t.windows.find(NumberOf(window));
  return it == t.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> FindWindow(HWND window) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return FindWindowLocked(t, window);
}

void RemoveWindow(uintptr_t number) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(number);
  if (it == t.windows.end()) return;
  --it->second->windowClass->windows;
  t.windows.erase(it);
}

UINT ClampInterval(UINT ms) { return std::clamp(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM); }

}  // namespace

void LoopInternals::DropWindowsOf(const Loop* loop) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::erase_if(t.windows, [loop](const auto& entry) {
    if (entry.second->loop != loop) return false;
    --entry.second->windowClass->windows;
    return true;
  });
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpszClassName[0] == '\0') {
    return 0;
  }
  // Named outside the table's lock: naming a module may wait for the loader.
  const HMODULE procModule = ModuleFromAddress(reinterpret_cast<const void*>(windowClass->lpfnWndProc));
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (FindClassLocked(t, windowClass->hInstance, windowClass->lpszClassName) != t.classes.end()) return 0;
  auto c = std::make_unique<WindowClass>();
  c->procModule = procModule;
  c->name = windowClass->lpszClassName;
  c->desc = *windowClass;
  c->desc.lpszClassName = c->name.c_str();
  c->desc.lpszMenuName = nullptr;  // not kept: there are no menus
  t.classes.push_back(std::move(c));
  return t.nextAtom++;
}

bool ModuleReleaseWindowClasses(HMODULE module) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  const auto ofModule = [module](const std::unique_ptr<WindowClass>& c) {
    return c->desc.hInstance == module || c->procModule == module;
  };
  for (const auto& c : t.classes) {
    if (ofModule(c) && c->windows > 0) return false;
  }
  std::erase_if(t.classes, ofModule);
  return true;
}

BOOL UnregisterClassA(const char* className, HINSTANCE instance) {
  if (className == nullptr) return FALSE;
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = FindClassLocked(t, instance, className);
  if (it == t.classes.end() || (*it)->windows > 0) return FALSE;
  t.classes.erase(it);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* windowClass) {
  if (className == nullptr) return FALSE;
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = FindClassLocked(t, instance, className);
  if (it == t.classes.end()) return FALSE;
  if (windowClass) *windowClass = (*it)->desc;
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  Loop* loop = Loop::current();
  if (loop == nullptr || className == nullptr) return nullptr;
  auto w = std::make_shared<Window>();
  {
    WindowTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto c = FindClassLocked(t, instance, className);
    if (c == t.classes.end()) return nullptr;
    w->number = t.nextNumber++;
    w->loop = loop;
    w->windowClass = c->get();
    w->proc = (*c)->desc.lpfnWndProc;
    ++(*c)->windows;
    t.windows.emplace(w->number, w);
  }
  const HWND window = HandleOf(w->number);
  CREATESTRUCTA create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  if (w->proc(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
    RemoveWindow(w->number);
    return nullptr;
  }
  if (w->proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  std::shared_ptr<Window> w = FindWindow(window);
  if (!w || w->loop != Loop::current() || w->destroying.exchange(true)) return FALSE;
  // Even when the procedure throws, the window and its timers go.
  struct Finish {
    Window& w;
    ~Finish() {
      LoopInternals::Of(*w.loop).killWindowTimers(w.number);
      RemoveWindow(w.number);
    }
  } finish{*w};
  w->proc(window, WM_DESTROY, 0, 0);
  LoopInternals::Of(*w->loop).killWindowTimers(w->number);
  w->proc(window, WM_NCDESTROY, 0, 0);
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindow(window) ? TRUE : FALSE; }

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  std::shared_ptr<Window> w = FindWindow(window);
  if (!w || index != GWLP_USERDATA) return 0;
  return w->userData.load();
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  std::shared_ptr<Window> w = FindWindow(window);
  if (!w || index != GWLP_USERDATA) return 0;
  return w->userData.exchange(value);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc) {
  const UINT interval = ClampInterval(elapseMs);
  if (window == nullptr) {
    Loop* loop = Loop::current();
    if (loop == nullptr || timerProc == nullptr) return 0;
    auto& m = LoopInternals::Of(*loop);
    bool running;
    {
      std::lock_guard<std::mutex> lock(m.mutex);
      running = id != 0 && m.timers.count({0, id}) != 0;
    }
    const UINT_PTR timerId = running ? id : m.newTimerId();
    m.setTimer({0, timerId}, interval, [timerProc, timerId] {
      timerProc(nullptr, WM_TIMER, timerId, GetTickCount());
      return true;
    });
    return timerId;
  }
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::shared_ptr<Window> w = FindWindowLocked(t, window);
  if (!w || w->destroying) return 0;
  if (id == 0) id = 1;  // the id the caller is given is the one it kills and receives
  const uintptr_t number = w->number;
  LoopInternals::Of(*w->loop).setTimer({number, id}, interval, [number, id, timerProc] {
    std::shared_ptr<Window> target = FindWindow(HandleOf(number));
    if (!target || target->destroying) return false;
    if (timerProc) {
      timerProc(HandleOf(number), WM_TIMER, id, GetTickCount());
    } else {
      target->proc(HandleOf(number), WM_TIMER, id, 0);
    }
    return true;
  });
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  if (window == nullptr) {
    Loop* loop = Loop::current();
    return loop && loop->stopTimer(id) ? TRUE : FALSE;
  }
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::shared_ptr<Window> w = FindWindowLocked(t, window);
  if (!w) return FALSE;
  if (id == 0) id = 1;  // as SetTimer
  return LoopInternals::Of(*w->loop).killTimer({w->number, id}) ? TRUE : FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::shared_ptr<Window> w = FindWindowLocked(t, window);
  if (!w || w->destroying) return FALSE;
  w->loop->post([window, message, wParam, lParam] {
    std::shared_ptr<Window> target = FindWindow(window);
    if (target && !target->destroying) target->proc(window, message, wParam, lParam);
  });
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    default:
      return 0;
  }
}
