// The resource manager: loads the data files of voice modes and shares them
// between all engine objects of the process, one resource per kind and exact
// path (byte by byte, case-sensitive), counted by its users and freed when
// the last one lets it go.
//
// Engine objects of different threads create, switch and destroy modes at
// the same time, so the list and every count change go under the manager's
// list lock; taking a resource (find or load, then count) and giving one back
// (count, then free and unlink at 0) are each one step under it.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "base/wintypes.h"
#include "locks.h"
#include "modetable.h"
#include "phonsym.h"
#include "processlog.h"
#include "resources.h"

class CTTSUlexResource;

// The resources and voice values of one selected mode. Each non-null
// resource pointer holds one reference.
struct ModeInstance {
  CTTSLangResource* pLang;
  CTTSLangLibResource* pLangLib;
  CTTSDiphoneResource* pDiphone;
  CTTSPhonemeMapResource* pPhonemeMap;
  CTTSPhonSymResource* pPhonSym;
  int32_t FormantNo;
  int32_t Pitch;
  int32_t Dynamic;
  int32_t Aspiration;
  int32_t Speed;
  int32_t ReadMode;
  int32_t Pause;
};

class CTTSResourceManager {
 public:
  CTTSResourceManager();
  // Frees whatever is still listed (by then every engine object has released
  // its instances, so normally nothing).
  ~CTTSResourceManager();
  CTTSResourceManager(const CTTSResourceManager&) = delete;
  CTTSResourceManager& operator=(const CTTSResourceManager&) = delete;

  // The first listed resource of exactly that class and path, or null.
  CTTSResource* FindResource(const char* path, const std::type_info& kind);
  template <class T>
  T* Find(const char* path) {
    return static_cast<T*>(FindResource(path, typeid(T)));
  }
  // Appends at the tail of the list.
  void AddResource(CTTSResource* resource);
  // Unlinks the resource and deletes it.
  void RemoveResource(CTTSResource* resource);

  // The listed resource of that path, else a new one loaded from it and
  // listed; null when the load fails. No reference is added: a caller that
  // keeps the resource holds the list lock until it has added its own.
  CTTSLangResource* GetLangResource(const char* path);
  CTTSLangLibResource* GetLangLibResource(const char* path);
  CTTSPhonSymResource* GetPhoneticSymbol(const char* path);
  CTTSPhonemeMapResource* GetPhonemeMapResource(const char* path);
  CTTSDiphoneResource* GetDiphoneResource(const char* path);

  // Takes the mode's resources, one reference each, and copies its voice
  // values. 0 when the language file is missing or a resource fails to load;
  // the references already taken stay in the instance for
  // ReleaseModeInstance.
  BOOL GetModeInstance(const ModeRecord& record, ModeInstance& instance);
  // Gives back every reference of the instance; a resource whose count
  // reaches 0 is freed and unlinked and its pointer set to null. 1.
  BOOL ReleaseModeInstance(ModeInstance& instance);

  // Gives back one reference; at 0 the resource's data is freed, it is
  // unlinked and deleted, and the pointer is set to null.
  template <class T>
  void ReleaseResource(T*& resource) {
    if (resource && ReleaseOne(resource)) resource = nullptr;
  }

  // ---- user lexicons ----
  // As the getters above: the listed lexicon of that path, else a new one
  // loaded from it; null when the load fails. No reference is added.
  CTTSUlexResource* GetUlexResource(LANGID langId, const char* path);
  // Always a new lexicon of that path, saved at once as an empty file and
  // listed; null when it cannot be saved. No reference is added.
  CTTSUlexResource* CreateUlexResource(LANGID langId, const char* path);
  // The lexicon of the path (null or empty: the language's default) with one
  // reference in `out`; a path given becomes the language's default. 0 (out
  // null) for LANGID 0, a path over 259 characters, no default, or a load
  // that fails.
  BOOL GetUlexInstance(LANGID langId, CTTSUlexResource*& out, const char* path);
  // A new lexicon file at the path with one reference in `out`; it becomes
  // the language's default.
  BOOL CreateUlexInstance(LANGID langId, CTTSUlexResource*& out, const char* path);
  // Gives back the reference; at 0 the lexicon is unloaded (unsaved changes
  // are dropped), unlinked and deleted, and the pointer set to null. 1.
  BOOL ReleaseUlexInstance(CTTSUlexResource*& resource);
  // The default lexicon path of a language, as the value named by the LANGID
  // in decimal under the product key's Lexicon subkey. Set: 0 for LANGID 0 or
  // no path, else 1; 0 also when the key cannot be written. Get: 1 and the
  // path in `buffer` (kMaxPath bytes) when one is set and fits.
  BOOL SetUlexDefault(LANGID langId, const char* path);
  BOOL GetUlexDefault(LANGID langId, char* buffer);

  // Guards the list and the counts; re-entrant.
  CHandleObject& ListLock() { return m_listLock; }
  // Guards the default user lexicon paths in the registry.
  CHandleObject& UlexLock() { return m_mutex; }

  // Resources listed, and the head of the list (for inspection).
  int32_t GetResourceCount();
  CTTSResource* GetFirst() const { return m_head; }

 private:
  template <class T>
  T* GetOrLoad(const char* path);
  // Gets a resource with `get` and counts it into `slot`, logging the
  // outcome; the caller holds the list lock.
  template <class T, class Get>
  bool Take(Get get, T*& slot, int32_t message, const char* okText, const char* failText);
  // True when the resource reached 0 and is gone.
  bool ReleaseOne(CTTSResource* resource);

  CTTSResource* m_head = nullptr;
  CMutexObject m_mutex;
  CMutexObject m_listLock;
};

template <class T, class Get>
bool CTTSResourceManager::Take(Get get, T*& slot, int32_t message, const char* okText, const char* failText) {
  T* resource = get();
  if (!resource) {
    ProcessLogWrite(message, failText, 0);
    return false;
  }
  ProcessLogWrite(message, okText, 0);
  resource->AddRef();
  slot = resource;
  return true;
}
