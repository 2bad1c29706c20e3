// The resource manager's user lexicons and the default lexicon of each
// language in the registry.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "processlog.h"
#include "regkey.h"
#include "resmgr.h"
#include "textconv.h"

#include "ulex.h"

namespace {

constexpr int32_t kGetUlexLog = 6;     // "RESMGR: GetUlexInstance()"
constexpr int32_t kCreateUlexLog = 7;  // "RESMGR: CreateUlexInstance()"

CRefString LexiconKeyPath() { return CRefString(kProductKey) + CRegistryKey::GetSeparator() + kUlexRegistrySubkey; }

CRefString LangIdName(LANGID langId) {
  // A LANGID has 16 bits, so the longest name is "65535": five digits and the terminator fit. US
  // English, 0x0409, gives "1033".
  char name[8];
  std::snprintf(name, sizeof name, "%u", static_cast<unsigned>(langId));
  return name;
}

// Strictly less, to leave room for the terminator in a kMaxPath buffer.
bool FitsPath(const char* path) { return std::strlen(path) < static_cast<size_t>(kMaxPath); }

// A new lexicon of that path, or null when memory runs out.
std::unique_ptr<CTTSUlexResource> NewLexicon(const char* path, LANGID langId) {
  try {
    return std::make_unique<CTTSUlexResource>(path, langId);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// The search goes by path alone. The language matters only when a new lexicon is made, so one
// already listed is returned whatever langId the caller passes.
CTTSUlexResource* CTTSResourceManager::GetUlexResource(LANGID langId, const char* path) {
  if (!path || !*path) return nullptr;
  CScopedLock lock(&m_listLock, TRUE);
  if (CTTSUlexResource* listed = Find<CTTSUlexResource>(path)) return listed;
  std::unique_ptr<CTTSUlexResource> lexicon = NewLexicon(path, langId);
  if (!lexicon || !lexicon->Load()) return nullptr;
  AddResource(lexicon.get());
  return lexicon.release();
}

CTTSUlexResource* CTTSResourceManager::CreateUlexResource(LANGID langId, const char* path) {
  if (!path || !*path) return nullptr;
  std::unique_ptr<CTTSUlexResource> lexicon = NewLexicon(path, langId);
  // Saving comes before listing, so a lexicon whose file cannot be written is deleted here and
  // never becomes visible to others.
  if (!lexicon || !lexicon->Save()) return nullptr;
  AddResource(lexicon.get());
  return lexicon.release();
}

BOOL CTTSResourceManager::GetUlexInstance(LANGID langId, CTTSUlexResource*& out, const char* path) {
  out = nullptr;
  if (langId == 0) {
    ProcessLogWrite(kGetUlexLog, "Error: Invalid LangID", langId);
    return 0;
  }
  const bool given = path && *path;
  // Declared outside the branch because path may point into it until the lexicon has been fetched.
  char fallback[kMaxPath];
  if (given) {
    if (!FitsPath(path)) {
      ProcessLogWrite(kGetUlexLog, "Error: Invalid filename", 0);
      return 0;
    }
  } else {
    if (!GetUlexDefault(langId, fallback)) {
      ProcessLogWrite(kGetUlexLog, "GetUlexDefault FAILED", 0);
      return 0;
    }
    path = fallback;
  }
  {
    // Covers the search or load and the AddRef in Take, so no other thread can free the lexicon in
    // between. The block ends before SetUlexDefault, so this function never holds the list lock
    // while it takes the registry mutex.
    CScopedLock lock(&m_listLock, TRUE);
    if (!Take([&] { return GetUlexResource(langId, path); }, out, kGetUlexLog, "GetUlexResource OK",
              "GetUlexResource FAILED"))
      return 0;
  }
  // Only a path from the caller is stored; one from the fallback is the default already. The
  // result is ignored: the caller keeps a loaded lexicon even when the registry refuses the write.
  if (given) SetUlexDefault(langId, path);
  return 1;
}

BOOL CTTSResourceManager::CreateUlexInstance(LANGID langId, CTTSUlexResource*& out, const char* path) {
  out = nullptr;
  if (langId == 0) {
    ProcessLogWrite(kCreateUlexLog, "Error: Invalid LangID", langId);
    return 0;
  }
  // Unlike GetUlexInstance, an empty path is an error here and the language's default is not
  // consulted.
  if (!path || !*path || !FitsPath(path)) {
    ProcessLogWrite(kCreateUlexLog, "Error: Invalid filename", 0);
    return 0;
  }
  {
    CScopedLock lock(&m_listLock, TRUE);
    if (!Take([&] { return CreateUlexResource(langId, path); }, out, kCreateUlexLog, "CreateUlexResource OK",
              "CreateUlexResource FAILED"))
      return 0;
  }
  SetUlexDefault(langId, path);
  return 1;
}

BOOL CTTSResourceManager::ReleaseUlexInstance(CTTSUlexResource*& resource) {
  // While other users remain, ReleaseOne returns false and the pointer keeps its value, although
  // this caller's reference is gone.
  if (resource && ReleaseOne(resource)) resource = nullptr;
  return 1;
}

BOOL CTTSResourceManager::SetUlexDefault(LANGID langId, const char* path) {
  CScopedLock lock(&m_mutex, TRUE);
  if (langId == 0 || !path || !*path) return 0;
  // The Lexicon key is created when it is missing, so a first default is
  // never lost; a write the registry refuses is reported, not taken as done.
  CRegistryKey key(HKEY_LOCAL_MACHINE, LexiconKeyPath());
  if (!key.Create(nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr)) return 0;
  const BOOL written = key.SetString(LangIdName(langId), path);
  key.Close();
  return written ? 1 : 0;
}

BOOL CTTSResourceManager::GetUlexDefault(LANGID langId, char* buffer) {
  CScopedLock lock(&m_mutex, TRUE);
  if (langId == 0 || !buffer) return 0;
  CRegistryKey key(HKEY_LOCAL_MACHINE, LexiconKeyPath());
  if (!key.Open(nullptr, KEY_READ)) return 0;
  CRefString value;
  // A missing value, an empty one and one too long for the buffer all count as no default, and the
  // buffer stays untouched. The length is tested before the copy so that a path is never cut into
  // the name of another file.
  if (!key.QueryString(LangIdName(langId), value, nullptr) || value.IsEmpty() || !FitsPath(value)) return 0;
  CopyAnsi(buffer, value, kMaxPath);
  return 1;
}
