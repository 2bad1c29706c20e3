// Shared resources: the data files a voice mode needs, loaded once per exact
// path by the resource manager and counted by their users.
//
// Every kind keeps the path it was loaded from as its name, of any length.
// The manager tells kinds apart by their class, so a path named as two kinds
// (a symbol file that is also a user lexicon, say) gives two resources and
// never serves one kind as another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/wintypes.h"
#include "module/module.h"
#include "refstring.h"
#include "tts.h"

class CTTSResource {
 public:
  CTTSResource() = default;
  virtual ~CTTSResource() = default;
  CTTSResource(const CTTSResource&) = delete;
  CTTSResource& operator=(const CTTSResource&) = delete;

  // The path the resource was loaded from; null for the bare base.
  virtual const char* GetName() const { return nullptr; }
  // Gives back the loaded data when the last reference goes.
  virtual void FreeData() {}

  void AddRef() { m_refs.fetch_add(1); }
  // The new count; the owner frees the resource at 0.
  int32_t Release() { return m_refs.fetch_sub(1) - 1; }
  int32_t GetRefCount() const { return m_refs.load(); }

  void SetNext(CTTSResource* next) { m_next = next; }
  CTTSResource* GetNext() const { return m_next; }

 private:
  CTTSResource* m_next = nullptr;
  std::atomic<int32_t> m_refs{0};
};

// A language rule file: a 512-byte header (speaker name at byte 128), then
// the compiled rule image. Loading checks the image with the core's checker
// and converts it to the processor's byte order in place.
class CTTSLangResource : public CTTSResource {
 public:
  static constexpr size_t kHeaderSize = 512;

  ~CTTSLangResource() override { FreeData(); }
  const char* GetName() const override { return m_name; }
  void FreeData() override;

  // 1, or 0 with nothing kept: a file that cannot be read whole, one no
  // longer than its header, or one whose rule image the core refuses (the
  // reason goes to the log).
  BOOL Load(const char* path);

  // The whole file in memory; the rule image starts kHeaderSize bytes on.
  uint8_t* GetData() const { return m_image; }
  uint8_t* GetRules() const { return m_image ? m_image + kHeaderSize : nullptr; }
  size_t GetSize() const { return m_size; }

 private:
  CRefString m_name;
  uint8_t* m_image = nullptr;
  size_t m_size = 0;
};

// A language library: a shared library whose export 1 rewrites a word before
// its letter-to-sound rules. One instance serves every engine of the process;
// calls into it are serialised by its own lock (see CLangLibCaller).
class CTTSLangLibResource : public CTTSResource {
 public:
  ~CTTSLangLibResource() override { Unload(); }
  const char* GetName() const override { return m_name; }
  void FreeData() override { Unload(); }

  // Loads the library by its path and binds export 1; 0 (library released)
  // when either fails.
  BOOL Load(const char* path);
  void Unload();

  // The bound entry, or null.
  tts_langlib_fn GetProc() const { return m_entry; }

  // Calls the entry under the library's lock and copies its result into
  // `result` before the lock goes. Null when the library gives no result.
  const char* Call(const char* word, std::string& result);

 private:
  HMODULE m_module = nullptr;
  CRefString m_name;
  tts_langlib_fn m_entry = nullptr;
  std::mutex m_callLock;
};

// One engine's way into a language library: the library it is bound to and
// the storage that holds the library's last answer for this engine, so
// engines on different threads never read each other's words.
class CLangLibCaller {
 public:
  void Bind(CTTSLangLibResource* library) { m_library = library; }
  CTTSLangLibResource* GetLibrary() const { return m_library; }

  // The library's rewriting of the word, valid until this caller's next call;
  // null when unbound or when the library has none.
  const char* Call(const char* word);

 private:
  CTTSLangLibResource* m_library = nullptr;
  std::string m_result;
};

// The core's language-library hook (tts_langlib_fn) for a caller that is the
// core's user data itself.
const char* LangLibHook(void* user, const char* word, int32_t zero);

// The hook for an owner (the core driver) whose user data is the owner and
// that keeps its caller as a member:
//   tts_ctrl(ctx, CMD_LANGLIB, reinterpret_cast<intptr_t>(&LangLibMemberHook<CCore, &CCore::m_langLib>));
template <class Owner, CLangLibCaller Owner::*Member>
const char* LangLibMemberHook(void* user, const char* word, int32_t /*zero*/) {
  return user ? (static_cast<Owner*>(user)->*Member).Call(word) : nullptr;
}

// A phoneme map file: the mode records carry the path but never fill it, and
// loading always fails.
class CTTSPhonemeMapResource : public CTTSResource {
 public:
  ~CTTSPhonemeMapResource() override { FreeData(); }
  const char* GetName() const override { return m_name; }
  void FreeData() override;
  BOOL Load(const char* path);

 private:
  CRefString m_name;
  void* m_data = nullptr;
};

// A diphone file: loading keeps the path and points the data at it.
class CTTSDiphoneResource : public CTTSResource {
 public:
  const char* GetName() const override { return m_name; }
  BOOL Load(const char* path);
  const void* GetData() const { return m_data; }

 private:
  CRefString m_name;
  const void* m_data = nullptr;
};
