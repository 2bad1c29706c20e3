// CRegistryKey: a registry key by root and path, opened on demand, with
// string values read and written. Every operation that calls the registry
// keeps the call's result code as the last error (0 = success).
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "refstring.h"
#include "registry/registry.h"
#include "timestamp.h"

class CRegistryKey {
 public:
  CRegistryKey(HKEY root, const char* path);
  ~CRegistryKey();
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  // FALSE on an open key (nothing stored) and for an empty path. A non-null
  // new path replaces the stored one.
  BOOL Open(const char* newPath, REGSAM access);
  // As Open, creating the key when it does not exist.
  BOOL Create(const char* newPath, DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security);
  // FALSE when not open; the key stays open when the close fails.
  BOOL Close();

  // Reads a value of at most 512 bytes. The string receives the bytes read up
  // to the first zero byte (whatever the value's type) and is terminated; the
  // result is TRUE only for REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ, whose type
  // then goes to *type. A value that is missing or longer than 512 bytes
  // leaves the string as it was.
  BOOL QueryString(const char* name, CRefString& out, DWORD* type);
  // Writes a REG_SZ value of the text with its terminator; null writes an
  // empty value of 0 bytes.
  BOOL SetString(const char* name, const char* text);

  // 0 when not open or when the query fails.
  DWORD GetSubKeyCount();
  // FALSE when not open or past the last subkey. Class and last-write time
  // are stored when asked for.
  BOOL EnumSubKey(DWORD index, CRefString& name, CRefString* className, CTimeStamp* lastWrite);
  // A new key (the caller's) at path\name on the same root, opened with the
  // access; null when either is empty or the open fails.
  CRegistryKey* OpenSubKey(const CRefString& name, REGSAM access);

  static CRefString GetSeparator();

  BOOL IsOpen() const { return m_key != nullptr; }
  LONG GetLastError() const { return m_lastError; }
  const CRefString& GetPath() const { return m_path; }
  HKEY GetRoot() const { return m_root; }

 private:
  BOOL OpenOrCreate(const char* newPath, bool create, DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security);

  HKEY m_root;
  HKEY m_key;
  CRefString m_path;
  LONG m_lastError;
};

// The most bytes QueryString reads, and the room of EnumSubKey's names.
constexpr DWORD kRegistryStringBytes = 512;

// The product key (under HKEY_LOCAL_MACHINE, and HKEY_CURRENT_USER for the
// custom modes and the programs' settings).
constexpr const char* kProductKey = "Software\\Kestrel-Parlora AB\\Parlora 470";
