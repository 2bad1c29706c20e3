// The diagnostic log: one line per event, made of a numbered message of
// LogMessageTable, an optional text and a value, appended to a per-process
// file when the registry value LogStartup reads "on" (in any case).
//
// Files "PRL470_%8.8lx.LOG" (the process id) go to the directory
// LogStartupDir, else to the Windows directory. The file is opened, appended
// to and closed for every line under the log lock, so lines never interleave
// and each is on disk at once. It is opened without following a symbolic
// link and created readable and writable by its owner only.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "locks.h"
#include "logmessages.h"
#include "refstring.h"

class CRegistryKey;

class CLog {
 public:
  // Decides once, from the registry, whether the log is on; when it is,
  // deletes the old files of both names.
  CLog();
  ~CLog() = default;
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // Appends one line when enabled. A number outside the table writes nothing.
  void Write(int32_t number, const char* text, int32_t value);

  BOOL IsEnabled() const { return m_enabled != 0; }
  const CRefString& GetPath() const { return m_path; }
  const CRefString& GetSecondPath() const { return m_secondPath; }

  // "[%8.8x][%5.5ld.%3.3ld] " (thread id, seconds and milliseconds of the
  // tick count), the message, a space and the text when there is one,
  // " (value)" and CR LF.
  static CRefString FormatLine(DWORD threadId, DWORD tickCount, int32_t number, const char* text, int32_t value);
  // "PRL470_%8.8lx" with the process id, the suffix, then ".LOG".
  static CRefString FileName(DWORD processId, const char* suffix);
  // The log directory from LogStartupDir of an open product key, ending in
  // a separator; the Windows directory and a backslash when the value is
  // empty or missing.
  static CRefString Directory(CRegistryKey& productKey);

 private:
  CRefString m_path;
  CRefString m_secondPath;
  CMutexObject m_lock;
  int32_t m_enabled;
};

// The message log: at load it forms "PRL470_%8.8lx_MSG.LOG" and deletes an old
// file of that name in the log directory; nothing writes to it.
class CMsgLog {
 public:
  CMsgLog();
  ~CMsgLog() = default;
  CMsgLog(const CMsgLog&) = delete;
  CMsgLog& operator=(const CMsgLog&) = delete;

  BOOL IsEnabled() const { return m_enabled != 0; }
  const CRefString& GetPath() const { return m_path; }

 private:
  CRefString m_path;
  CMutexObject m_lock;
  int32_t m_enabled;
};
