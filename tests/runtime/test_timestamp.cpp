#include <gtest/gtest.h>

#include <ctime>

#include "nodeblock.h"
#include "timestamp.h"

namespace {

int32_t LocalMktime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<int32_t>(std::mktime(&t));
}

TEST(TimeStamp, LocalTimeOfFieldsAndItsRange) {
  struct Case {
    int year, month, day, hour, minute, second;
    bool inRange;
  };
  const Case cases[] = {
      {2002, 6, 15, 12, 30, 5, true},
      {1999, 12, 31, 23, 59, 59, true},
      {2038, 1, 1, 0, 0, 0, true},
      {2100, 1, 1, 0, 0, 0, false},  // past the 32-bit range: -1, not a wrapped value
      {1901, 1, 1, 0, 0, 0, false},  // before it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    CTimeStamp t(c.year, c.month, c.day, c.hour, c.minute, c.second, -1);
    EXPECT_EQ(t.Value(), c.inRange ? LocalMktime(c.year, c.month, c.day, c.hour, c.minute, c.second) : -1);
  }
  EXPECT_EQ(CTimeStamp().Value(), 0);
}

TEST(TimeStamp, FromSystemTime) {
  SYSTEMTIME st{2002, 6, 6, 15, 12, 30, 5, 999};
  EXPECT_EQ(CTimeStamp::FromSystemTime(st, -1).Value(), LocalMktime(2002, 6, 15, 12, 30, 5));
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
