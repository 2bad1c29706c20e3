// CTimeStamp: a calendar time as 32-bit signed seconds since 1 January 1970,
// as the local-time conversion yields it. 0 means no time.
#pragma once

#include <cstdint>

#include "base/wintypes.h"

// A broken-down calendar time (the fields of a system time record).
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

class CTimeStamp {
 public:
  CTimeStamp() = default;
  // Local time of the fields (full year such as 2002, month 1-12); daylight
  // -1 lets the conversion decide. A time the conversion cannot represent,
  // or one outside the 32-bit range, gives -1.
  CTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t daylight);

  // 0 when the year is below 1900; otherwise as the constructor.
  static CTimeStamp FromSystemTime(const SYSTEMTIME& time, int32_t daylight);
  // The UTC file time as local time; 0 when it cannot be converted.
  static CTimeStamp FromFileTime(const FILETIME& time, int32_t daylight);

  int32_t Value() const { return m_time; }
  bool operator==(const CTimeStamp&) const = default;

 private:
  int32_t m_time = 0;
};
static_assert(sizeof(CTimeStamp) == 4);
