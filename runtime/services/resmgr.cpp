// The resource manager's list, its getters and mode instances.
#include "resmgr.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "processlog.h"

namespace {

constexpr int32_t kInstanceLog = 5;  // "RESMGR: GetModeInstance()"

}  // namespace

CTTSResourceManager::CTTSResourceManager() : m_mutex(FALSE, nullptr, nullptr), m_listLock(FALSE, nullptr, nullptr) {}

CTTSResourceManager::~CTTSResourceManager() {
  CScopedLock lock(&m_listLock, TRUE);
  // Reference counts are ignored here, so a pointer still held by an engine object dangles
  // afterwards. The link is read before the delete.
  while (m_head) {
    CTTSResource* next = m_head->GetNext();
    m_head->FreeData();
    delete m_head;
    m_head = next;
  }
}

// Comparing typeid for exact equality keeps two kinds loaded from one path apart and makes the
// static_cast in Find valid. The lock taken here ends on return, so a caller that uses the
// uncounted result must already hold the list lock.
CTTSResource* CTTSResourceManager::FindResource(const char* path, const std::type_info& kind) {
  if (!path) return nullptr;
  CScopedLock lock(&m_listLock, TRUE);
  for (CTTSResource* r = m_head; r; r = r->GetNext()) {
    const char* name = r->GetName();
    if (name && typeid(*r) == kind && std::strcmp(name, path) == 0) return r;
  }
  return nullptr;
}

// Does not look for duplicates; GetOrLoad searches before it adds. The list owns the resource from
// here on.
void CTTSResourceManager::AddResource(CTTSResource* resource) {
  if (!resource) return;
  CScopedLock lock(&m_listLock, TRUE);
  resource->SetNext(nullptr);
  if (!m_head) {
    m_head = resource;
    return;
  }
  CTTSResource* last = m_head;
  while (last->GetNext()) last = last->GetNext();
  last->SetNext(resource);
}

// Deletes the resource even when it is not in the list, and neither looks at its count nor calls
// FreeData; ReleaseOne does both first.
void CTTSResourceManager::RemoveResource(CTTSResource* resource) {
  if (!resource) return;
  CScopedLock lock(&m_listLock, TRUE);
  CTTSResource* previous = nullptr;
  for (CTTSResource* r = m_head; r; previous = r, r = r->GetNext()) {
    if (r != resource) continue;
    if (previous)
      previous->SetNext(r->GetNext());
    else
      m_head = r->GetNext();
    break;
  }
  delete resource;
}

int32_t CTTSResourceManager::GetResourceCount() {
  CScopedLock lock(&m_listLock, TRUE);
  int32_t n = 0;
  for (CTTSResource* r = m_head; r; r = r->GetNext()) ++n;
  return n;
}

// Find, load and append happen under one hold of the list lock, so two threads asking for the same
// path cannot both load it. The price is that a slow load keeps other users of the list waiting.
template <class T>
T* CTTSResourceManager::GetOrLoad(const char* path) {
  if (!path || !*path) return nullptr;
  CScopedLock lock(&m_listLock, TRUE);
  if (T* listed = Find<T>(path)) return listed;
  // Out of memory on the way is a load that fails, and leaves nothing behind.
  std::unique_ptr<T> loaded;
  try {
    loaded = std::make_unique<T>();
    if (!loaded->Load(path)) return nullptr;  // a failed load has already given back what it took
  } catch (const std::bad_alloc&) {
    if (loaded) loaded->FreeData();
    return nullptr;
  }
  // The unique_ptr lets go only after the resource is linked, so it has an owner throughout.
  AddResource(loaded.get());
  return loaded.release();
}

CTTSLangResource* CTTSResourceManager::GetLangResource(const char* path) { return GetOrLoad<CTTSLangResource>(path); }
CTTSLangLibResource* CTTSResourceManager::GetLangLibResource(const char* path) {
  return GetOrLoad<CTTSLangLibResource>(path);
}
CTTSPhonSymResource* CTTSResourceManager::GetPhoneticSymbol(const char* path) {
  return GetOrLoad<CTTSPhonSymResource>(path);
}
CTTSPhonemeMapResource* CTTSResourceManager::GetPhonemeMapResource(const char* path) {
  return GetOrLoad<CTTSPhonemeMapResource>(path);
}
CTTSDiphoneResource* CTTSResourceManager::GetDiphoneResource(const char* path) {
  return GetOrLoad<CTTSDiphoneResource>(path);
}

BOOL CTTSResourceManager::GetModeInstance(const ModeRecord& record, ModeInstance& instance) {
  // Clearing first leaves null in each slot that is not reached, so a partly filled instance can
  // go to ReleaseModeInstance after a failure. It also overwrites any pointers already there, so
  // an instance in use must be released before it is passed in.
  std::memset(&instance, 0, sizeof instance);
  instance.FormantNo = record.FormantNo;
  instance.Pitch = record.Pitch;
  instance.Dynamic = record.Dynamic;
  instance.Aspiration = record.Aspiration;
  instance.Speed = record.Speed;
  instance.ReadMode = record.ReadMode;
  instance.Pause = record.Pause;
  if (!record.LanguageFile[0]) return 0;

  // One step under the list lock, so a resource found here cannot go away
  // before its reference is counted.
  CScopedLock lock(&m_listLock, TRUE);
  // The slot's pointer type selects the class to load, so a path cannot end up in a slot of
  // another kind. GetOrLoad takes the list lock again, which relies on that lock being re-entrant.
  auto take = [this](const char* path, auto*& slot, const char* okText, const char* failText) {
    using T = std::remove_reference_t<decltype(*slot)>;
    return Take([this, path] { return GetOrLoad<T>(path); }, slot, kInstanceLog, okText, failText);
  };
  if (!take(record.LanguageFile, instance.pLang, "GetLangResource OK", "GetLangResource FAILED")) return 0;
  // An empty path means the mode does without this file: the slot stays null and that is no
  // failure. The same holds for the three files below.
  if (record.LibraryFile[0] &&
      !take(record.LibraryFile, instance.pLangLib, "GetLangLibResource OK", "GetLangLibResource FAILED"))
    return 0;
  if (record.PhonemeMapFile[0] &&
      !take(record.PhonemeMapFile, instance.pPhonemeMap, "GetPhonemeMapResource OK", "GetPhonemeMap FAILED"))
    return 0;
  if (record.DiphoneFile[0] &&
      !take(record.DiphoneFile, instance.pDiphone, "GetDiphoneResource OK", "GetDiphoneResource FAILED"))
    return 0;
  if (record.PhSymFile[0] &&
      !take(record.PhSymFile, instance.pPhonSym, "GetPhoneticSymbol OK", "GetPhoneticSymbol FAILED"))
    return 0;
  return 1;
}

// With two users the first call brings the count from 2 to 1 and keeps the resource; the second
// reaches 0 and frees it. FreeData must come before RemoveResource, which deletes the object.
bool CTTSResourceManager::ReleaseOne(CTTSResource* resource) {
  CScopedLock lock(&m_listLock, TRUE);
  if (resource->Release() > 0) return false;
  resource->FreeData();
  RemoveResource(resource);
  return true;
}

// Null slots are skipped, so a partial instance is fine. A pointer to a resource that others still
// use is left as it was, so releasing the same instance twice would give back a reference it no
// longer holds.
BOOL CTTSResourceManager::ReleaseModeInstance(ModeInstance& instance) {
  CScopedLock lock(&m_listLock, TRUE);
  ReleaseResource(instance.pLang);
  ReleaseResource(instance.pLangLib);
  ReleaseResource(instance.pPhonemeMap);
  ReleaseResource(instance.pDiphone);
  ReleaseResource(instance.pPhonSym);
  return 1;
}
