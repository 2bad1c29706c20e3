#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "com/com.h"
#include "loop/loop.h"
#include "sync/sync.h"

namespace {

bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

// A loop on a fake clock, current on the test's thread.
class FakeLoopTest : public ::testing::Test {
 protected:
  Loop loop_{Loop::Clock::Fake};
  LoopScope scope_{loop_};
};

TEST_F(FakeLoopTest, TasksRunInPostedOrderOnlyWhenTheLoopRuns) {
  std::vector<int> ran;
  loop_.post([&] {
    ran.push_back(1);
    loop_.post([&] { ran.push_back(4); });  // posted while running: next round
  });
  loop_.post([&] { ran.push_back(2); });
  loop_.post([&] { ran.push_back(3); });
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(loop_.dispatch());
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  loop_.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(loop_.dispatch());
}

TEST_F(FakeLoopTest, TimersFireInOrderOfTheirTimesTiesInTheOrderSet) {
  std::vector<std::pair<char, QWORD>> fired;
  loop_.startTimer(30, [&] { fired.emplace_back('A', loop_.now()); });
  loop_.startTimer(20, [&] { fired.emplace_back('B', loop_.now()); });
  loop_.startTimer(20, [&] { fired.emplace_back('C', loop_.now()); });
  ASSERT_TRUE(loop_.advance(19));
  EXPECT_TRUE(fired.empty());
  ASSERT_TRUE(loop_.advance(41));
  const std::vector<std::pair<char, QWORD>> expected = {{'B', 20}, {'C', 20}, {'A', 30}, {'B', 40},
                                                        {'C', 40}, {'A', 60}, {'B', 60}, {'C', 60}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(loop_.now(), 60u);
}

TEST_F(FakeLoopTest, StoppedTimerStaysStoppedEvenWithinTheRoundItWasDue) {
  int a = 0, b = 0;
  Loop::TimerId second = 0;
  loop_.startTimer(10, [&] {
    ++a;
    loop_.stopTimer(second);  // b is due in this same round
  });
  second = loop_.startTimer(10, [&] { ++b; });
  loop_.advance(100);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(loop_.stopTimer(second));
}

TEST_F(FakeLoopTest, RunUntilStepsThroughTimersAndHonoursItsTimeOut) {
  int ticks = 0;
  loop_.startTimer(50, [&] { ++ticks; });
  EXPECT_TRUE(loop_.runUntil([&] { return ticks == 3; }));
  EXPECT_EQ(loop_.now(), 150u);
  EXPECT_FALSE(loop_.runUntil([] { return false; }, 120));
  EXPECT_EQ(loop_.now(), 270u);
  EXPECT_EQ(ticks, 5);
}

TEST_F(FakeLoopTest, ThrowingTaskLeavesTheRestOfItsRoundQueued) {
  std::vector<int> ran;
  loop_.post([&] { ran.push_back(1); });
  loop_.post([] { throw std::runtime_error("task failed"); });
  loop_.post([&] { ran.push_back(3); });
  EXPECT_THROW(loop_.dispatch(), std::runtime_error);
  EXPECT_EQ(ran, (std::vector<int>{1}));
  loop_.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(FakeLoopTest, NestedDispatchContinuesTheOuterRoundInPostingOrder) {
  // A posts C and then runs a loop of its own until C has run (as a modal
  // dialog does); B, posted before C, must not wait for the dialog.
  std::vector<std::string> ran;
  bool closed = false;
  loop_.post([&] {
    ran.push_back("A");
    loop_.post([&] {
      ran.push_back("C");
      closed = true;
    });
    EXPECT_TRUE(loop_.runUntil([&] { return closed; }));
    ran.push_back("A closed");
  });
  loop_.post([&] { ran.push_back("B"); });
  loop_.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C", "A closed"}));

  // The same on the system clock, with a nested dispatch() of one round.
  Loop system;
  LoopScope scope(system);
  ran.clear();
  system.post([&] {
    ran.push_back("A");
    system.post([&] { ran.push_back("C"); });
    system.dispatch();  // the rest of this round: B
    ran.push_back("A again");
  });
  system.post([&] { ran.push_back("B"); });
  system.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "A again", "C"}));
}

// ---- windows ----

// What a window procedure saw, recorded through the window's own user data.
struct Owner {
  std::vector<std::string> messages;
  std::vector<UINT_PTR> timerIds;
  std::vector<QWORD> timerTimes;
  std::vector<HWND> timerWindows;
  std::vector<std::pair<WPARAM, LPARAM>> posted;
  Loop* loop = nullptr;
  bool refuseCreate = false;
  bool destroyOnTimer = false;
  bool userDataSeenAtNcDestroy = false;
};

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (owner == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      owner->messages.push_back("create");
      return owner->refuseCreate ? -1 : 0;
    case WM_TIMER:
      owner->timerIds.push_back(wParam);
      owner->timerTimes.push_back(owner->loop ? owner->loop->now() : 0);
      owner->timerWindows.push_back(window);
      if (owner->destroyOnTimer) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      owner->messages.push_back("destroy");
      return 0;
    case WM_NCDESTROY:
      owner->messages.push_back("ncdestroy");
      owner->userDataSeenAtNcDestroy = true;
      return 0;
    case WM_USER + 1:
      owner->posted.emplace_back(wParam, lParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

class WindowTest : public FakeLoopTest {
 protected:
  static constexpr const char* kClass = "AudioTimer";

  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = Instance();
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    owner_.loop = &loop_;
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    EXPECT_TRUE(UnregisterClassA(kClass, Instance()));
  }
  static HINSTANCE Instance() { return PRL_THIS_MODULE; }
  HWND Create(Owner* owner) {
    return CreateWindowExA(0, kClass, "AudioTimer", WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, Instance(), owner);
  }

  Owner owner_;
  HWND window_ = nullptr;
};

TEST_F(WindowTest, TimerOfTwoHundredMillisecondsReachesTheProcedureWithTheWindowsUserData) {
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(owner_.messages, (std::vector<std::string>{"create"}));
  EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&owner_));

  // The timer id may itself be an object's address.
  const auto id = reinterpret_cast<UINT_PTR>(&owner_);
  ASSERT_EQ(SetTimer(window_, id, 200, nullptr), id);
  loop_.advance(199);
  EXPECT_TRUE(owner_.timerIds.empty());
  loop_.advance(1);
  loop_.advance(400);
  EXPECT_EQ(owner_.timerTimes, (std::vector<QWORD>{200, 400, 600}));
  EXPECT_EQ(owner_.timerIds, (std::vector<UINT_PTR>{id, id, id}));
  EXPECT_EQ(owner_.timerWindows, (std::vector<HWND>{window_, window_, window_}));

  // Setting it again restarts it; killing it stops it.
  loop_.advance(150);
  ASSERT_EQ(SetTimer(window_, id, 200, nullptr), id);
  loop_.advance(199);
  EXPECT_EQ(owner_.timerTimes.size(), 3u);
  loop_.advance(1);
  EXPECT_EQ(owner_.timerTimes.back(), 950u);
  EXPECT_TRUE(KillTimer(window_, id));
  loop_.advance(1000);
  EXPECT_EQ(owner_.timerTimes.size(), 4u);
  EXPECT_FALSE(KillTimer(window_, id));
}

TEST_F(WindowTest, TimerIdZeroIsOneIdBothWays) {
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  const UINT_PTR id = SetTimer(window_, 0, 100, nullptr);
  EXPECT_EQ(id, 1u);
  loop_.advance(100);
  EXPECT_EQ(owner_.timerIds, (std::vector<UINT_PTR>{id})) << "the message carries the id returned";
  EXPECT_TRUE(KillTimer(window_, id));
  loop_.advance(500);
  EXPECT_EQ(owner_.timerIds.size(), 1u) << "killed by the id returned";
  EXPECT_EQ(SetTimer(window_, 0, 100, nullptr), 1u);
  EXPECT_TRUE(KillTimer(window_, 0)) << "and by the id given";
  EXPECT_FALSE(KillTimer(window_, 1));
}

TEST_F(WindowTest, DestroyWindowStopsItsTimersAndDropsItsQueuedMessages) {
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  ASSERT_NE(SetTimer(window_, 1, 200, nullptr), 0u);
  ASSERT_NE(SetTimer(window_, 2, 300, nullptr), 0u);
  ASSERT_TRUE(PostMessageA(window_, WM_USER + 1, 7, 8));
  ASSERT_TRUE(DestroyWindow(window_));
  EXPECT_EQ(owner_.messages, (std::vector<std::string>{"create", "destroy", "ncdestroy"}));
  EXPECT_TRUE(owner_.userDataSeenAtNcDestroy) << "the user data is still there for the last message";

  loop_.advance(1000);
  EXPECT_TRUE(owner_.timerIds.empty());
  EXPECT_TRUE(owner_.posted.empty());
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(DestroyWindow(window_));
  EXPECT_EQ(SetTimer(window_, 1, 200, nullptr), 0u);
  EXPECT_FALSE(PostMessageA(window_, WM_USER + 1, 0, 0));
  EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_USERDATA), 0);
}

TEST_F(WindowTest, ProcedureMayDestroyItsWindowFromItsOwnTimer) {
  owner_.destroyOnTimer = true;
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  SetTimer(window_, 5, 100, nullptr);
  loop_.advance(1000);
  EXPECT_EQ(owner_.timerIds, (std::vector<UINT_PTR>{5}));
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(WindowTest, PostedMessagesArriveInOrderWithPostedTasks) {
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  std::vector<std::string> order;
  PostMessageA(window_, WM_USER + 1, 1, -1);
  loop_.post([&] { order.push_back("task after " + std::to_string(owner_.posted.size())); });
  PostMessageA(window_, WM_USER + 1, 2, -2);
  EXPECT_TRUE(owner_.posted.empty());
  loop_.runUntilIdle();
  EXPECT_EQ(owner_.posted, (std::vector<std::pair<WPARAM, LPARAM>>{{1, -1}, {2, -2}}));
  EXPECT_EQ(order, (std::vector<std::string>{"task after 1"}));
}

TEST_F(WindowTest, ClassesAreKeptByNameAndModuleAndCreationCanBeRefused) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = Instance();
  wc.lpszClassName = "audiotimer";
  EXPECT_EQ(RegisterClassA(&wc), 0) << "already registered: names ignore case";
  WNDCLASSA found{};
  ASSERT_TRUE(GetClassInfoA(Instance(), "AUDIOTIMER", &found));
  EXPECT_EQ(found.lpfnWndProc, &OwnerProc);
  EXPECT_FALSE(GetClassInfoA(nullptr, kClass, &found)) << "another module has no such class";

  owner_.refuseCreate = true;
  EXPECT_EQ(Create(&owner_), nullptr);
  EXPECT_EQ(owner_.messages, (std::vector<std::string>{"create", "destroy", "ncdestroy"}));
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, Instance(), nullptr), nullptr);

  owner_.refuseCreate = false;
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  EXPECT_FALSE(UnregisterClassA(kClass, Instance())) << "a window of the class exists";
}

TEST_F(WindowTest, WindowsNeedALoopAndAreDestroyedOnlyByTheirOwnThread) {
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  HWND created = window_;
  std::thread([&] {
    EXPECT_EQ(Loop::current(), nullptr);
    created = Create(&owner_);
    EXPECT_FALSE(DestroyWindow(window_));
  }).join();
  EXPECT_EQ(created, nullptr);
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(WindowTest, MessagesPostedFromAnotherThreadRunOnTheOwningThread) {
  window_ = Create(&owner_);
  ASSERT_NE(window_, nullptr);
  const DWORD owningThread = GetCurrentThreadId();
  DWORD ranOn = 0;
  std::thread([&] {
    EXPECT_TRUE(PostMessageA(window_, WM_USER + 1, 3, 4));
    EXPECT_NE(SetTimer(window_, 9, 50, nullptr), 0u);
    loop_.post([&] { ranOn = GetCurrentThreadId(); });
  }).join();
  EXPECT_TRUE(owner_.posted.empty());
  loop_.advance(50);
  EXPECT_EQ(owner_.posted, (std::vector<std::pair<WPARAM, LPARAM>>{{3, 4}}));
  EXPECT_EQ(owner_.timerIds, (std::vector<UINT_PTR>{9}));
  EXPECT_EQ(ranOn, owningThread);
}

TEST_F(FakeLoopTest, ThreadTimerWithoutAWindowCallsItsTimerProc) {
  static int calls;
  calls = 0;
  const UINT_PTR id = SetTimer(nullptr, 0, 25, [](HWND window, UINT message, UINT_PTR, DWORD) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    ++calls;
  });
  ASSERT_NE(id, 0u);
  loop_.advance(100);
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(KillTimer(nullptr, id));
  loop_.advance(100);
  EXPECT_EQ(calls, 4);
}

// ---- the descriptor, on the system clock ----

TEST(LoopDescriptor, WakesAPollWhenATaskIsPostedFromAnotherThread) {
  Loop loop;
  ASSERT_TRUE(loop.valid());
  EXPECT_FALSE(Readable(loop.fd(), 0));
  DWORD ranOn = 0;
  std::thread poster([&] { loop.post([&] { ranOn = GetCurrentThreadId(); }); });
  EXPECT_TRUE(Readable(loop.fd(), 10000));
  poster.join();
  EXPECT_TRUE(loop.dispatch());
  EXPECT_EQ(ranOn, GetCurrentThreadId());
  EXPECT_FALSE(Readable(loop.fd(), 0)) << "quiet again once the work is done";
}

TEST(LoopDescriptor, WakesAPollWhenATimerFallsDue) {
  Loop loop;
  int ticks = 0;
  const Loop::TimerId id = loop.startTimer(5, [&] { ++ticks; });
  EXPECT_TRUE(Readable(loop.fd(), 10000));
  loop.dispatch();
  EXPECT_EQ(ticks, 1);
  loop.stopTimer(id);
  EXPECT_FALSE(Readable(loop.fd(), 20));
}

TEST(LoopDescriptor, RunReturnsWhenAnotherThreadQuitsAndNotBefore) {
  Loop loop;
  std::atomic<bool> ran{false}, quitting{false};
  DWORD ranOn = 0;
  SyncEvent taskRan(true, false);
  std::thread other([&] {
    // The loop is running and serving posts before quit is asked.
    loop.post([&] {
      ranOn = GetCurrentThreadId();
      ran = true;
      taskRan.Set();
    });
    taskRan.Wait(INFINITE);
    quitting = true;
    loop.quit();
  });
  loop.run();
  EXPECT_TRUE(quitting) << "run() returned before quit";
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, GetCurrentThreadId());
  other.join();

  loop.quit();
  loop.run();  // quit before run: returns at once
  EXPECT_FALSE(loop.advance(10)) << "only a fake clock can be advanced";
}

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto* times = reinterpret_cast<std::vector<std::pair<UINT_PTR, QWORD>>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    times->emplace_back(wParam, GetTickCount64());
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(LoopDescriptor, WindowTimersFireOnTheSystemClockUntilKilled) {
  Loop loop;
  LoopScope scope(loop);
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = PRL_THIS_MODULE;
  wc.lpszClassName = "RealClockTimer";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const HWND window =
      CreateWindowExA(0, "RealClockTimer", "", 0, 0, 0, 0, 0, nullptr, nullptr, PRL_THIS_MODULE, nullptr);
  ASSERT_NE(window, nullptr);
  std::vector<std::pair<UINT_PTR, QWORD>> times;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&times));

  const QWORD start = GetTickCount64();
  ASSERT_EQ(SetTimer(window, 7, 20, nullptr), 7u);
  ASSERT_TRUE(loop.runUntil([&] { return times.size() >= 3; }, 10000));
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(times[i].first, 7u);
    EXPECT_GE(times[i].second, start + 20 * (i + 1)) << "never before its time";
  }
  ASSERT_TRUE(KillTimer(window, 7));
  const size_t fired = times.size();
  EXPECT_FALSE(loop.runUntil([] { return false; }, 60));
  EXPECT_EQ(times.size(), fired) << "no timer message after KillTimer";
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(UnregisterClassA("RealClockTimer", PRL_THIS_MODULE));
}

// ---- handles for other threads ----

TEST(LoopHandle, PostsWhileTheLoopLivesAndRefusesOnceItHasEnded) {
  EXPECT_FALSE(LoopHandle().post([] {})) << "an empty handle";
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  LoopHandle handle = Loop::current()->handle();
  EXPECT_TRUE(handle.alive());

  // A playback thread that keeps posting until it is refused, across the
  // apartment's end.
  std::atomic<int> accepted{0}, ran{0};
  std::atomic<bool> refused{false};
  std::thread playback([handle, &accepted, &ran, &refused] {
    while (handle.post([&ran] { ++ran; })) {
      ++accepted;
      std::this_thread::yield();
    }
    refused = true;
  });
  while (ran < 50) Loop::current()->dispatch();
  CoUninitialize();
  playback.join();
  EXPECT_TRUE(refused);
  EXPECT_FALSE(handle.alive());
  EXPECT_FALSE(handle.post([] { ADD_FAILURE() << "ran after the loop ended"; }));
  EXPECT_GE(accepted.load(), ran.load()) << "tasks accepted but never run are dropped with the loop";
}

}  // namespace
