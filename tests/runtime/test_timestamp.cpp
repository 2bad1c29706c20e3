#include <gtest/gtest.h>

#include "nodeblock.h"
#include "timestamp.h"

namespace {

// The local time of the fields is the instant whose local-time conversion
// gives those fields again.
TEST(TimeStamp, LocalTimeOfFieldsAndItsRange) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  const Case inRange[] = {{2002, 6, 15, 12, 30, 5}, {1999, 12, 31, 23, 59, 59}, {2038, 1, 1, 0, 0, 0}};
  for (const Case& c : inRange) {
    SCOPED_TRACE(c.year);
    CTimeStamp t(c.year, c.month, c.day, c.hour, c.minute, c.second, -1);
    EXPECT_GT(t.Value(), 0);
    EXPECT_EQ(CTimeStamp::FromFileTime(FileTimeFromUnix(t.Value(), 0), -1).Value(), t.Value());
  }
  EXPECT_EQ(CTimeStamp(2002, 1, 16, 12, 0, 0, -1).Value() - CTimeStamp(2002, 1, 15, 12, 0, 0, -1).Value(), 86400);
  // Outside the 32-bit range: -1, not a wrapped value.
  EXPECT_EQ(CTimeStamp(2100, 1, 1, 0, 0, 0, -1).Value(), -1);
  EXPECT_EQ(CTimeStamp(1901, 1, 1, 0, 0, 0, -1).Value(), -1);
  EXPECT_EQ(CTimeStamp().Value(), 0);
}

TEST(TimeStamp, FromSystemTime) {
  SYSTEMTIME st{2002, 6, 6, 15, 12, 30, 5, 999};
  EXPECT_EQ(CTimeStamp::FromSystemTime(st, -1).Value(), CTimeStamp(2002, 6, 15, 12, 30, 5, -1).Value());
  st.wYear = 1899;
  EXPECT_EQ(CTimeStamp::FromSystemTime(st, -1).Value(), 0);
}

TEST(TimeStamp, FromFileTimeIsTheLocalTimeOfTheSameInstant) {
  const int64_t instants[] = {0, 1000000000, 1700000000};
  for (int64_t s : instants) EXPECT_EQ(CTimeStamp::FromFileTime(FileTimeFromUnix(s, 0), -1).Value(), s);
  EXPECT_EQ(CTimeStamp::FromFileTime(FILETIME{0, 0x80000000u}, -1).Value(), 0);  // invalid file time
  EXPECT_EQ(CTimeStamp::FromFileTime(FILETIME{0, 0}, -1).Value(), 0);            // year 1601
}

TEST(NodeBlock, ChainsNewestFirstWithAlignedElements) {
  CNodeBlock* head = nullptr;
  CNodeBlock* first = CNodeBlock::Append(&head, 10, 24);
  CNodeBlock* second = CNodeBlock::Append(&head, 3, 8);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(head, second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first->Data()) % 8, 0u);
  auto* bytes = static_cast<unsigned char*>(first->Data());
  for (int i = 0; i < 240; ++i) bytes[i] = static_cast<unsigned char>(i);  // the whole room is usable
  EXPECT_EQ(CNodeBlock::Append(&head, 0xFFFFFFFFu, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(head, second);
  CNodeBlock::FreeChain(head);
}

}  // namespace
