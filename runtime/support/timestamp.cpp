#include "timestamp.h"

#include <ctime>

CTimeStamp::CTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       int32_t daylight) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = daylight;
  std::time_t t = std::mktime(&fields);
  // time_t is 64-bit here; a time beyond the 32-bit field is not representable.
  m_time = (t < INT32_MIN || t > INT32_MAX) ? -1 : static_cast<int32_t>(t);
}

CTimeStamp CTimeStamp::FromSystemTime(const SYSTEMTIME& time, int32_t daylight) {
  if (time.wYear < 1900) return CTimeStamp();
  return CTimeStamp(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, daylight);
}

CTimeStamp CTimeStamp::FromFileTime(const FILETIME& time, int32_t daylight) {
  uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (ticks >= (uint64_t{1} << 63)) return CTimeStamp();  // not a valid file time
  std::time_t t = static_cast<std::time_t>(UnixFromFileTime(time));
  std::tm local{};
  if (!localtime_r(&t, &local) || local.tm_year + 1900 > 30827) return CTimeStamp();
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  st.wSecond = static_cast<WORD>(local.tm_sec);
  return FromSystemTime(st, daylight);
}
