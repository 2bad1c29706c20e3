// Work items, their events and the item queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "core_alloc.h"
#include "itemqueue.h"
#include "items.h"
#include "rule_image_builder.h"
#include "tpelem.h"
#include "ttsctx.h"

namespace {

// A client object that counts its references; it answers the buffer sink
// identifier only when told to.
class FakeSink : public IUnknown {
 public:
  explicit FakeSink(bool isBufSink = true) : isBufSink_(isBufSink) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid == IID_IUnknown || (isBufSink_ && iid == IID_ITTSBufNotifySink)) {
      *object = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  std::atomic<ULONG> refs{0};

 private:
  bool isBufSink_;
};

CBufEvent* MakeEvent(LONG marker, DWORD kind = kEventBookmark, LONG value = 0, IUnknown* sink = nullptr) {
  return new CBufEvent(kNewEventId, 0, marker, kind, value, sink);
}

std::vector<LONG> DrainMarkers(CQueueItem& item) {
  std::vector<LONG> markers;
  while (CBufEvent* e = item.RemoveEvent()) {
    markers.push_back(e->GetMarker());
    delete e;
  }
  return markers;
}

// An item that reports its deletion, for the queue's ownership.
class CountedItem : public CQueueItem {
 public:
  CountedItem(DWORD id, std::vector<DWORD>* deleted) : CQueueItem(id, nullptr), deleted_(deleted) {}
  ~CountedItem() override { deleted_->push_back(GetId()); }

 private:
  std::vector<DWORD>* deleted_;
};

TEST(BufEvent, NewIdsComeFromTheCounterInTurnAndExplicitIdsLeaveItAlone) {
  CBufEvent first(kNewEventId, 0, 0, kEventBookmark, 0, nullptr);
  CBufEvent second(kNewEventId, 0, 0, kEventBookmark, 0, nullptr);
  EXPECT_EQ(second.GetId(), first.GetId() + 1);
  CBufEvent fixed(77, 10, 3, kEventPause, 250, nullptr);
  EXPECT_EQ(fixed.GetId(), 77u);
  EXPECT_EQ(fixed.GetPosition(), 10u);
  EXPECT_EQ(fixed.GetMarker(), 3);
  EXPECT_EQ(fixed.GetKind(), kEventPause);
  EXPECT_EQ(fixed.GetValue(), 250);
  CBufEvent third(kNewEventId, 0, 0, kEventBookmark, 0, nullptr);
  EXPECT_EQ(third.GetId(), second.GetId() + 1);
  EXPECT_EQ(TakeEventId(), third.GetId() + 1);
}

// Events are made on the client's thread and ids taken on the audio
// output's: no two takers may ever receive the same id.
TEST(BufEvent, IdCounterHandsOutEveryIdOnceAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kEach = 5000;
  std::vector<std::vector<DWORD>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kEach; ++i) taken[t].push_back(TakeEventId());
    });
  }
  for (std::thread& th : threads) th.join();
  std::set<DWORD> all;
  for (const auto& ids : taken) all.insert(ids.begin(), ids.end());
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(all.count(0), 0u);
}

TEST(BufEvent, HoldsOneReferenceOnTheBufferSinkAndGivesItBack) {
  FakeSink sink;
  {
    CBufEvent event(kNewEventId, 0, 0, kEventBookmark, 5, &sink);
    EXPECT_EQ(event.GetSink(), &sink);
    EXPECT_EQ(sink.refs, 1u);
    EXPECT_TRUE(event.AttachSink(&sink));  // the old reference goes first
    EXPECT_EQ(sink.refs, 1u);
    EXPECT_TRUE(event.AttachSink(nullptr));
    EXPECT_EQ(event.GetSink(), nullptr);
    EXPECT_EQ(sink.refs, 0u);
    EXPECT_TRUE(event.AttachSink(&sink));
  }
  EXPECT_EQ(sink.refs, 0u);

  FakeSink notASink(false);
  CBufEvent event(kNewEventId, 0, 0, kEventBookmark, 5, &notASink);
  EXPECT_EQ(event.GetSink(), nullptr);
  EXPECT_FALSE(event.AttachSink(&notASink));
  EXPECT_EQ(notASink.refs, 0u);
}

TEST(QueueItem, EventsComeOutInOrderAndTheBlocksAreFreedWhenEmpty) {
  FakeSink sink;
  {
    CQueueItem item(7, &sink);
    EXPECT_EQ(item.GetId(), 7u);
    EXPECT_EQ(item.GetSink(), &sink);
    EXPECT_FALSE(item.AddEvent(nullptr));
    EXPECT_EQ(item.RemoveEvent(), nullptr);
    for (LONG m = 0; m < 12; ++m) EXPECT_TRUE(item.AddEvent(MakeEvent(m, kEventBookmark, 0, &sink)));
    EXPECT_EQ(item.GetEventCount(), 12);
    EXPECT_EQ(item.GetEventBlockCount(), 2);  // ten nodes per block
    EXPECT_EQ(sink.refs, 13u);

    std::vector<LONG> expected(12);
    for (LONG m = 0; m < 12; ++m) expected[m] = m;
    EXPECT_EQ(DrainMarkers(item), expected);
    EXPECT_EQ(item.GetEventBlockCount(), 0);
    EXPECT_EQ(sink.refs, 1u);

    item.AddEvent(MakeEvent(20));
    EXPECT_EQ(item.GetEventBlockCount(), 1);  // a fresh block of ten
    item.AddEvent(MakeEvent(21));             // left for the destructor
  }
  EXPECT_EQ(sink.refs, 0u);
}

// An event that is not due yet goes back in front of the others, and the
// events of a text item move to its utterance oldest first.
TEST(QueueItem, ReturnedEventsAreOldestAndMovedEventsKeepTheirOrder) {
  CQueueItem text(1, nullptr);
  for (LONG m : {3, 4, 5}) text.AddEvent(MakeEvent(m));
  CBufEvent* due = text.RemoveEvent();
  ASSERT_NE(due, nullptr);
  EXPECT_EQ(due->GetMarker(), 3);
  EXPECT_TRUE(text.ReturnEvent(due));
  EXPECT_EQ(text.PeekEvent()->GetMarker(), 3);

  CQueueItem state(1, nullptr);
  state.AddEvent(MakeEvent(1));
  EXPECT_TRUE(text.MoveEventsTo(state));
  EXPECT_EQ(text.GetEventCount(), 0);
  EXPECT_EQ(DrainMarkers(state), (std::vector<LONG>{1, 3, 4, 5}));

  text.AddEvent(MakeEvent(9));
  text.DeleteEvents();
  EXPECT_EQ(text.GetEventCount(), 0);
  EXPECT_EQ(text.GetEventBlockCount(), 0);
}

TEST(TextItem, KeepsACopyOfTheTextAndBoundsTheReadPosition) {
  std::string source = "hello";
  CTextItem item(3, nullptr, source.c_str());
  source[0] = 'j';
  EXPECT_STREQ(item.GetText().Text(), "hello");
  EXPECT_EQ(item.GetPosition(), 0);
  EXPECT_EQ(item.GetEndState(), CTextItem::kFeeding);
  EXPECT_EQ(item.GetFlags(), 0u);
  EXPECT_TRUE(item.SetPosition(5));
  EXPECT_EQ(item.GetPosition(), 5);
  EXPECT_FALSE(item.SetPosition(6));
  EXPECT_FALSE(item.SetPosition(-1));
  EXPECT_EQ(item.GetPosition(), 5);

  CTextItem empty(4, nullptr, nullptr);
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_TRUE(empty.SetPosition(0));
  EXPECT_FALSE(empty.SetPosition(1));
}

TEST(SampleItem, BlockOfTheAudioOutput) {
  CSampleItem block(0, nullptr, nullptr, 2, 32000);
  ASSERT_NE(block.GetBuffer(), nullptr);
  EXPECT_EQ(block.GetByteSize(), 64000u);
  EXPECT_EQ(block.Capacity(), 32000u);
  EXPECT_EQ(block.GetCount(), 32000u);
  const BYTE* bytes = block.GetBuffer();
  EXPECT_TRUE(std::all_of(bytes, bytes + 64000, [](BYTE b) { return b == 0; }));
  EXPECT_TRUE(block.SetRequest(32000));
  EXPECT_FALSE(block.SetRequest(32001));
  EXPECT_EQ(block.GetRequest(), 32000u);
  EXPECT_TRUE(block.SetCount(10));
  EXPECT_FALSE(block.SetCount(32001));
  EXPECT_EQ(block.GetCount(), 10u);
}

TEST(SampleItem, WithoutBufferNothingFitsAndTheRequestNeverOutgrowsTheBuffer) {
  CSampleItem block(0, nullptr, nullptr, 2, 100);
  ASSERT_TRUE(block.SetRequest(100));
  EXPECT_TRUE(block.Allocate(2, 0));
  EXPECT_EQ(block.GetBuffer(), nullptr);
  EXPECT_EQ(block.Capacity(), 0u);
  EXPECT_EQ(block.GetRequest(), 0u);  // a stale request would overrun a smaller buffer
  EXPECT_FALSE(block.SetCount(1));
  EXPECT_TRUE(block.SetRequest(0));
  EXPECT_FALSE(block.SetRequest(1));

  // A byte size beyond 32 bits is refused, not wrapped into a small buffer.
  EXPECT_FALSE(block.Allocate(0x10000, 0x10000));
  EXPECT_EQ(block.GetBuffer(), nullptr);
  EXPECT_EQ(block.Capacity(), 0u);
}

TEST(SampleItem, AssignCopiesTheWholeSource) {
  const int16_t samples[4] = {1, -2, 300, -32768};
  CSampleItem block(0, nullptr, samples, 2, 4);
  ASSERT_EQ(block.GetCount(), 4u);
  EXPECT_EQ(std::memcmp(block.GetSamples(), samples, sizeof samples), 0);
  EXPECT_TRUE(block.Assign(nullptr, 2, 3));
  EXPECT_EQ(block.GetByteSize(), 6u);
  EXPECT_EQ(block.GetSamples()[0], 0);
  block.Free();
  EXPECT_EQ(block.GetByteSize(), 0u);
  EXPECT_EQ(block.GetSampleSize(), 0u);
  EXPECT_EQ(block.GetCount(), 0u);
}

class StateItemTest : public ::testing::Test {
 protected:
  void TearDown() override { test_alloc::reset(); }
  // Appends one element of the image's first phoneme to the pending utterance.
  void AddPendingElement() {
    phoneme_element* e = tpe_alloc(core.ctx);
    ASSERT_NE(e, nullptr);
    e->code = static_cast<int16_t>(builder.phoneme_code(0));
    e->cont = nullptr;
    e->attr_used = 0;
    phoneme_element* last = core.ctx->pending.tail.prev;
    e->prev = last;
    e->next = &core.ctx->pending.tail;
    last->next = e;
    core.ctx->pending.tail.prev = e;
  }
  RuleImageBuilder builder = RuleImageBuilder().add_symbols({"a"});
  TestCore core{builder};
};

TEST_F(StateItemTest, CapturesThePendingUtteranceAndFreesIt) {
  const int32_t before = test_alloc::live_blocks();
  AddPendingElement();
  AddPendingElement();
  FakeSink sink;
  {
    CStateItem item(9, &sink, core.ctx);
    ASSERT_NE(item.GetSnapshot(), nullptr);
    EXPECT_EQ(item.GetSize(), static_cast<int32_t>(2 * sizeof(phoneme_element)));
    EXPECT_EQ(item.GetSnapshot()->size, static_cast<uint32_t>(item.GetSize()));
    EXPECT_EQ(core.ctx->pending.head.next, &core.ctx->pending.tail);  // taken out of the context
    EXPECT_EQ(item.GetId(), 9u);
    EXPECT_EQ(sink.refs, 1u);
    EXPECT_GT(test_alloc::live_blocks(), before);

    // A second capture replaces the first snapshot without losing it.
    AddPendingElement();
    EXPECT_TRUE(item.Capture(core.ctx));
    EXPECT_EQ(item.GetSize(), static_cast<int32_t>(sizeof(phoneme_element)));

    EXPECT_TRUE(item.Capture(nullptr));
    EXPECT_EQ(item.GetSnapshot(), nullptr);
    EXPECT_EQ(item.GetSize(), 0);
    EXPECT_EQ(test_alloc::live_blocks(), before);
    EXPECT_TRUE(item.Capture(core.ctx));  // an empty utterance is a snapshot of size 0
    EXPECT_NE(item.GetSnapshot(), nullptr);
    EXPECT_EQ(item.GetSize(), 0);
  }
  EXPECT_EQ(test_alloc::live_blocks(), before);
  EXPECT_EQ(sink.refs, 0u);
}

TEST_F(StateItemTest, ACaptureThatCannotAllocateLeavesNoSnapshot) {
  AddPendingElement();
  test_alloc::fail_after(0);
  CStateItem item(1, nullptr, nullptr);
  EXPECT_FALSE(item.Capture(core.ctx));
  EXPECT_EQ(item.GetSnapshot(), nullptr);
  EXPECT_EQ(item.GetSize(), 0);
  test_alloc::reset();
  EXPECT_TRUE(item.Capture(core.ctx));  // the utterance is still there
  EXPECT_EQ(item.GetSize(), static_cast<int32_t>(sizeof(phoneme_element)));
}

TEST(ItemQueue, FirstInFirstOutAndOwnershipOfWhatIsLeft) {
  std::vector<DWORD> deleted;
  {
    CItemQueue queue;
    EXPECT_EQ(queue.Get(), nullptr);
    EXPECT_FALSE(queue.Put(nullptr));
    queue << new CountedItem(1, &deleted) << new CountedItem(2, &deleted);
    EXPECT_TRUE(queue.Put(new CountedItem(3, &deleted)));
    EXPECT_EQ(queue.GetCount(), 3);
    CQueueItem* item = nullptr;
    queue >> item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetId(), 1u);
    delete item;
    item = queue.Get();
    EXPECT_EQ(item->GetId(), 2u);
    delete item;
    for (DWORD id = 4; id <= 5; ++id) queue.Put(new CountedItem(id, &deleted));
    deleted.clear();
    queue.Clear();  // newest first
    EXPECT_EQ(deleted, (std::vector<DWORD>{5, 4, 3}));
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.Get(), nullptr);
    deleted.clear();
    queue.Put(new CountedItem(6, &deleted));
  }
  EXPECT_EQ(deleted, (std::vector<DWORD>{6}));  // the queue deletes what it still holds
}

// A text item whose audio start failed is taken back out, wherever it stands.
TEST(ItemQueue, WithdrawsAGivenItem) {
  CItemQueue queue;
  std::vector<CQueueItem*> items;
  for (DWORD id = 1; id <= 3; ++id) {
    items.push_back(new CQueueItem(id, nullptr));
    queue.Put(items.back());
  }
  EXPECT_TRUE(queue.Withdraw(items[1]));
  EXPECT_FALSE(queue.Withdraw(items[1]));
  EXPECT_FALSE(queue.Withdraw(nullptr));
  delete items[1];
  EXPECT_EQ(queue.GetCount(), 2);
  CQueueItem* first = queue.Get();
  CQueueItem* last = queue.Get();
  EXPECT_EQ(first, items[0]);
  EXPECT_EQ(last, items[2]);
  delete first;
  delete last;
}

TEST(ItemQueue, IsBusyOnlyWhileAnotherThreadHoldsTheQueue) {
  CItemQueue queue;
  EXPECT_FALSE(queue.IsBusy());
  {
    CScopedLock lock(&queue.GetLock(), TRUE);
    EXPECT_FALSE(queue.IsBusy());  // the owner may take its mutex again
    BOOL seenByOther = FALSE;
    std::thread other([&] { seenByOther = queue.IsBusy(); });
    other.join();
    EXPECT_TRUE(seenByOther);
  }
  BOOL afterRelease = TRUE;
  std::thread other([&] { afterRelease = queue.IsBusy(); });
  other.join();
  EXPECT_FALSE(afterRelease);
}

// The client's thread puts text while the audio output's thread takes it.
TEST(ItemQueue, ItemsPutByManyThreadsComeOutOnceEachInPerThreadOrder) {
  constexpr int kProducers = 4;
  constexpr int kEach = 2000;
  CItemQueue queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kEach; ++i) queue.Put(new CQueueItem(static_cast<DWORD>(p * kEach + i), nullptr));
    });
  }
  std::vector<int> lastSeen(kProducers, -1);
  int received = 0;
  bool ordered = true;
  while (received < kProducers * kEach) {
    CQueueItem* item = queue.Get();
    if (!item) {
      std::this_thread::yield();
      continue;
    }
    const int id = static_cast<int>(item->GetId());
    ordered = ordered && id % kEach > lastSeen[id / kEach];
    lastSeen[id / kEach] = id % kEach;
    ++received;
    delete item;
  }
  for (std::thread& t : producers) t.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(queue.GetCount(), 0);
}

}  // namespace
