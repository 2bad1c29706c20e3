// CTTSUlexResource: one user lexicon, a text file of words and their
// translations, held in memory as a word map. It is a shared resource of the
// resource manager, loaded once per exact path and counted by the engine
// objects that use it.
//
// The file ("*.ulx", also "*.plx"; lines end in CR LF):
//   ULEX Name=<full path> Language=<LANGID in decimal>
//   <word> TAB <translation>
//   ...
// The header's fields are not read back. Reading skips a first line that
// begins with "ULEX", blank lines and lines without a separator after the
// word; a word ends at a blank, tab or line end, and its translation is the
// rest of the line without the white space around it.
//
// Each lexicon has its own lock: the lexicon dialog edits it on the client's
// thread while the core driver looks words up during synthesis. Every public
// operation takes the lock; ForEachEntry holds it while it visits.
//
// Saving never destroys the file it replaces: the lexicon is written to a
// temporary file in the same directory, flushed to the device and renamed
// over the old file, so a write that fails (a full disk, say) leaves the old
// file whole. A path that is a symbolic link saves to the file it leads to;
// the new file keeps the old one's permissions (and owner and group where the
// process may set them), and a file the process may not write is not
// replaced. Loading is all or nothing as well: a file that cannot be read
// whole, or that is not a lexicon text file, changes nothing in memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/wintypes.h"
#include "locks.h"
#include "refstring.h"
#include "resources.h"
#include "stringmap.h"

// The path of an unloaded lexicon, and the registry's "no lexicon" default.
inline constexpr const char* kUlexNone = "<none>";
// The subkey of the product key that holds the default lexicon per language.
inline constexpr const char* kUlexRegistrySubkey = "Lexicon";
// The largest file a load accepts.
constexpr uint32_t kUlexMaxFileBytes = 64u << 20;

class CTTSUlexResource : public CTTSResource {
 public:
  // Copies the path; empty map, flags clear. Makes sure the Lexicon key of the
  // product key exists (creates it when it cannot be opened for reading).
  CTTSUlexResource(const char* path, LANGID langId);
  ~CTTSUlexResource() override = default;

  // The path (the resource's name).
  const char* GetName() const override { return m_path.Text(); }
  // Called when the last reference goes.
  void FreeData() override { Unload(); }

  // The part of the path after its last '\' or '/'; empty when it has none.
  CRefString GetFileName() const;
  CRefString GetPath() const;
  LANGID GetLangId() const { return m_langId; }

  // Reads the file at the path into the map, replacing what it held. 0 when
  // the file cannot be opened or read whole, is larger than
  // kUlexMaxFileBytes, holds a zero byte (not a text file) or an entry the map
  // refuses, or memory runs out; the map is then unchanged and GetError tells
  // why. Clears the modified flag on success.
  BOOL Load();
  // Writes the map to the file at the path (see the file comment). 0 when the
  // path is empty or "<none>" or any step fails: the old file stays as it was,
  // no temporary file is left, the modified flag stays set and GetError tells
  // why. Clears the modified flag on success, unless the map was changed while
  // the file was being written.
  BOOL Save();
  // Empties the map, clears the flags and the last found translation, and sets
  // the path to "<none>".
  void Unload();

  // Inserts or replaces. 0 for an empty word, a word that holds a blank, tab
  // or line end or begins with other white space, and a translation that holds
  // a line end: the file could not hold them.
  BOOL CreateEntry(const char* word, const char* translation);
  // 1 when the word was there (exactly) and is removed. Removing the last
  // entry releases the whole map.
  BOOL DeleteEntry(const char* word);
  // Looks the word up exactly, then lower-cased (the system code page). When
  // found: 1, the translation kept as the last found one and, with a buffer of
  // at least 1 byte, the whole buffer zeroed and at most size - 1 characters of
  // the translation copied into it.
  BOOL GetEntry(const char* word, char* buffer, int32_t size);

  CRefString GetLastFound() const;
  BOOL IsModified() const;
  int32_t GetEntryCount() const;
  // Why the last Load or Save failed; empty after a success.
  CRefString GetError() const;

  // Visits every entry in the map's order (the order of the file) under the
  // lexicon's lock: visit(word, translation) with two CRefStrings. The visitor
  // must not call back into this lexicon from another thread.
  template <class Visit>
  void ForEachEntry(Visit&& visit) const {
    CScopedLock lock(&m_lock, TRUE);
    for (const StringMap::Node* node = m_map->First(); node; node = m_map->Next(node)) visit(node->key, node->value);
  }

  // The lexicon's lock, for a caller that needs several operations as one.
  // It is recursive, so the operations may be called while it is held.
  CHandleObject& GetLock() const { return m_lock; }

 private:
  BOOL LoadWhole();
  BOOL SaveWhole();
  static bool IsWordStorable(const char* word);
  static bool IsTranslationStorable(const char* translation);
  void SetError(const CRefString& error);
  void MarkModified();

  CRefString m_path;
  std::unique_ptr<StringMap> m_map;
  BOOL m_modified = FALSE;
  CRefString m_lastFound;
  LANGID m_langId;
  CRefString m_error;
  uint64_t m_generation = 0;    // counts every change of the map
  mutable CMutexObject m_lock;  // the map and the fields above
  CMutexObject m_saveLock;      // one save of this lexicon at a time
};
