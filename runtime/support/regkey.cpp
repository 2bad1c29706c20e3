#include "regkey.h"

#include <cstring>

CRegistryKey::CRegistryKey(HKEY root, const char* path) : m_root(root), m_key(nullptr), m_path(path), m_lastError(0) {}

CRegistryKey::~CRegistryKey() {
  if (m_key) RegCloseKey(m_key);
}

BOOL CRegistryKey::OpenOrCreate(const char* newPath, bool create, DWORD options, REGSAM access,
                                SECURITY_ATTRIBUTES* security) {
  if (m_key) return FALSE;
  if (newPath) m_path = newPath;
  if (m_path.IsEmpty()) return FALSE;
  HKEY key = nullptr;
  if (create)
    m_lastError = RegCreateKeyExA(m_root, m_path, 0, nullptr, options, access, security, &key, nullptr);
  else
    m_lastError = RegOpenKeyExA(m_root, m_path, 0, access, &key);
  if (m_lastError != ERROR_SUCCESS) return FALSE;
  m_key = key;
  return TRUE;
}

BOOL CRegistryKey::Open(const char* newPath, REGSAM access) { return OpenOrCreate(newPath, false, 0, access, nullptr); }

BOOL CRegistryKey::Create(const char* newPath, DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security) {
  return OpenOrCreate(newPath, true, options, access, security);
}

BOOL CRegistryKey::Close() {
  if (!m_key) return FALSE;
  m_lastError = RegCloseKey(m_key);
  if (m_lastError != ERROR_SUCCESS) return FALSE;
  m_key = nullptr;
  return TRUE;
}

BOOL CRegistryKey::QueryString(const char* name, CRefString& out, DWORD* type) {
  if (!m_key) return FALSE;
  // One byte beyond the value's room, so a value that fills it unterminated
  // still gets its terminator.
  BYTE buffer[kRegistryStringBytes + 1];
  DWORD bytes = kRegistryStringBytes;
  DWORD valueType = 0;
  m_lastError = RegQueryValueExA(m_key, name, nullptr, &valueType, buffer, &bytes);
  if (m_lastError != ERROR_SUCCESS) return FALSE;
  if (bytes > kRegistryStringBytes) bytes = kRegistryStringBytes;
  const char* text = reinterpret_cast<const char*>(buffer);
  out.AssignChars(static_cast<int32_t>(strnlen(text, bytes)), text);
  if (valueType != REG_SZ && valueType != REG_EXPAND_SZ && valueType != REG_MULTI_SZ) return FALSE;
  if (type) *type = valueType;
  return TRUE;
}

BOOL CRegistryKey::SetString(const char* name, const char* text) {
  if (!m_key) return FALSE;
  DWORD bytes = text ? static_cast<DWORD>(std::strlen(text) + 1) : 0;
  m_lastError = RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text ? text : ""), bytes);
  return m_lastError == ERROR_SUCCESS ? TRUE : FALSE;
}

DWORD CRegistryKey::GetSubKeyCount() {
  if (!m_key) return 0;
  DWORD count = 0;
  m_lastError = RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
  return m_lastError == ERROR_SUCCESS ? count : 0;
}

BOOL CRegistryKey::EnumSubKey(DWORD index, CRefString& name, CRefString* className, CTimeStamp* lastWrite) {
  if (!m_key) return FALSE;
  char nameBuffer[kRegistryStringBytes];
  char classBuffer[kRegistryStringBytes];
  DWORD nameLength = kRegistryStringBytes;
  DWORD classLength = kRegistryStringBytes;
  FILETIME written{};
  m_lastError = RegEnumKeyExA(m_key, index, nameBuffer, &nameLength, nullptr, classBuffer, &classLength, &written);
  if (m_lastError != ERROR_SUCCESS) return FALSE;
  name.AssignChars(static_cast<int32_t>(strnlen(nameBuffer, nameLength)), nameBuffer);
  if (className) className->AssignChars(static_cast<int32_t>(strnlen(classBuffer, classLength)), classBuffer);
  if (lastWrite) *lastWrite = CTimeStamp::FromFileTime(written, -1);
  return TRUE;
}

CRegistryKey* CRegistryKey::OpenSubKey(const CRefString& name, REGSAM access) {
  if (m_path.IsEmpty() || name.IsEmpty()) return nullptr;
  auto* key = new CRegistryKey(m_root, m_path + GetSeparator() + name);
  if (!key->Open(nullptr, access)) {
    delete key;
    return nullptr;
  }
  return key;
}

CRefString CRegistryKey::GetSeparator() { return CRefString("\\"); }
