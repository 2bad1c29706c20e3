#include "log.h"

#include <cstring>
#include <string>

#include "file/file.h"
#include "handlefile.h"
#include "regkey.h"

CRefString CLog::FormatLine(DWORD threadId, DWORD tickCount, int32_t number, const char* text, int32_t value) {
  CRefString line;
  if (number < 0 || number >= kLogMessageCount) return line;
  line.Printf("[%8.8x][%5.5ld.%3.3ld] %s%s%s (%ld)\r\n", static_cast<unsigned>(threadId),
              static_cast<long>(tickCount / 1000), static_cast<long>(tickCount % 1000), LogMessageTable[number],
              text ? " " : "", text ? text : "", static_cast<long>(value));
  return line;
}

CRefString CLog::FileName(DWORD processId, const char* suffix) {
  CRefString name;
  name.Printf("PRL470_%8.8lx%s.LOG", static_cast<unsigned long>(processId), suffix ? suffix : "");
  return name;
}

CRefString CLog::Directory(CRegistryKey& productKey) {
  CRefString directory;
  productKey.QueryString("LogStartupDir", directory, nullptr);
  if (!directory.IsEmpty()) {
    char last = directory.Text()[directory.Length() - 1];
    if (last != '\\' && last != '/') directory += '\\';
    return directory;
  }
  std::string windows = WindowsDirectory();
  directory = windows.empty() ? "\\" : windows.c_str();
  directory += '\\';
  return directory;
}

CLog::CLog() : m_lock(TRUE, nullptr, nullptr), m_enabled(0) {
  // The lock is created owned by this thread and released before the log is used.
  m_lock.Unlock();
  DWORD pid = GetCurrentProcessId();
  CRefString mainName = FileName(pid, nullptr);
  CRefString secondName = FileName(pid, "_TXT");

  CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
  if (!key.Open(nullptr, KEY_READ)) return;
  CRefString startup;
  key.QueryString("LogStartup", startup, nullptr);
  startup.ToLower();
  if (std::strcmp(startup, "on") != 0) return;

  CRefString directory = Directory(key);
  m_path = directory + mainName;
  m_secondPath = directory + secondName;
  m_enabled = 1;
  FileDelete(m_path.Text());
  FileDelete(m_secondPath.Text());
}

void CLog::Write(int32_t number, const char* text, int32_t value) {
  if (!m_enabled) return;  // decided once at construction
  CScopedLock hold(&m_lock, TRUE);
  CRefString line = FormatLine(GetCurrentThreadId(), GetTickCount(), number, text, value);
  if (line.IsEmpty()) return;
  CHandleFile file;
  if (!file.Open(m_path, FOPEN_WRITE | FOPEN_CREATE | FOPEN_NO_TRUNCATE | FOPEN_PRIVATE)) return;
  file.Seek(0, 2);
  file.Write(line.Text(), static_cast<DWORD>(line.Length()));
  file.Close();
}

CMsgLog::CMsgLog() : m_lock(TRUE, nullptr, nullptr), m_enabled(0) {
  m_lock.Unlock();
  CRefString name = CLog::FileName(GetCurrentProcessId(), "_MSG");
  CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
  if (!key.Open(nullptr, KEY_READ)) return;
  m_path = CLog::Directory(key) + name;
  FileDelete(m_path.Text());
  m_enabled = 1;
}
