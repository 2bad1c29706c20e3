/*
 * Keeps a user lexicon in step between a text file and a word map in memory. Load reads the file
 * in chunks, parses it into a fresh map and swaps that in. Save copies the map into one string
 * under the lexicon's lock, then has ReplaceFile write it with that lock released. Edits and loads
 * raise a generation number, which Save compares to learn whether its snapshot is still current.
 * Lookups share the lock and record the last translation found; Load and Save leave the reason for
 * a failure in one error text.
 */
#include "ulex.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "file/file.h"
#include "handlefile.h"
#include "log.h"
#include "processlog.h"
#include "regkey.h"
#include "sync/sync.h"

namespace {

constexpr int32_t kExceptionLog = 45;  // "EXCEPT: Exception raised: "
constexpr DWORD kReadFlags = FOPEN_READ | FOPEN_DENY_WRITE;
constexpr size_t kChunkBytes = 64 * 1024;

std::atomic<uint32_t> g_tempCounter{0};

// The set is spelled out, so the result depends neither on the locale nor on the sign of char for
// bytes above 127.
bool IsWhite(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

CRefString LineError(const CRefString& path, size_t line, const char* what) {
  CRefString text;
  text.Printf("%s: line %zu %s", path.Text(), line, what);
  return text;
}

// Reads the lexicon text into `map`. A line ends at LF, CR or CR LF. False
// (with the reason) for a text that is not a lexicon text file.
bool ParseLexicon(std::string_view bytes, const CRefString& path, StringMap& map, CRefString& why) {
  // Blank and skipped lines count too, so an error names the line number a text editor would show.
  size_t line = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(i, end - i);
    i = end + 1;
    // CR LF is one line end: for "a TAB b CR LF c", end is 3 and i steps from 4 to 5. Without the
    // extra step each LF would count as a blank line and spoil the line numbers.
    if (end < bytes.size() && bytes[end] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
    ++line;

    if (text.find('\0') != std::string_view::npos) {
      why = LineError(path, line, "holds a zero byte: not a lexicon text file");
      return false;
    }
    // The header line: its fields are not read back.
    if (line == 1 && text.starts_with("ULEX")) continue;

    size_t start = 0;
    while (start < text.size() && IsWhite(text[start])) ++start;
    if (start == text.size()) continue;
    // Only the first blank or tab ends the word, so later ones belong to the translation. For "cat
    // TAB k ae t" with one trailing blank, wordEnd is 3, first becomes 4 and last drops from 11 to
    // 10, which stores "k ae t".
    size_t wordEnd = text.find_first_of(" \t", start);
    if (wordEnd == std::string_view::npos) continue;  // a word without a translation field
    // A separator with nothing but white space after it leaves first equal to last, and the word
    // is stored with an empty translation. That is how an entry created without a translation
    // survives a save and a load.
    size_t first = wordEnd;
    size_t last = text.size();
    while (first < last && IsWhite(text[first])) ++first;
    while (last > first && IsWhite(text[last - 1])) --last;

    CRefString word(text.data() + start, static_cast<int32_t>(wordEnd - start));
    CRefString translation(text.data() + first, static_cast<int32_t>(last - first));
    map.Insert(word, translation);
  }
  return true;
}

// Reads errno, so it must be called right after the call that failed, before anything else can
// change it.
CRefString SystemError(const char* what, const std::string& path) {
  CRefString text;
  text.Printf("%s %s: %s", what, path.c_str(), std::strerror(errno));
  return text;
}

// Writes `content` to a new file beside the file the path names (where the
// path is a symbolic link, the file it leads to, which need not exist yet, so
// the link stays) and renames it over that file. The new file keeps the old
// one's permission bits, and its owner and group where the process may give
// them. On failure the temporary file is removed and the old file is
// untouched.
bool ReplaceFile(const CRefString& path, const std::string& content, CRefString& why) {
  std::string target;
  if (!FileLinkTarget(path.Text(), &target)) {
    why = SystemError("cannot follow the link", errno == ELOOP ? SystemPath(path.Text()) : target);
    return false;
  }
  // Learned before anything is written: a file that did not exist has no ownership to carry over,
  // and the later steps skip it.
  FileOwnership old{};
  const bool existed = FileGetOwnership(target, &old);
  // A rename needs rights on the directory rather than on the file, so without this test a
  // write-protected lexicon could be replaced.
  if (existed && !FileMayReplace(target)) {
    errno = EACCES;
    why = SystemError("cannot write", target);
    return false;
  }

  // The process id keeps processes apart and the counter keeps saves within one process apart.
  // Process 0x1234 making its first save gets ".~00001234-0.tmp". Only uniqueness matters, so
  // relaxed ordering is enough.
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".~%08x-%u.tmp", GetCurrentProcessId(),
                g_tempCounter.fetch_add(1, std::memory_order_relaxed));
  const std::string temp = target + suffix;

  HFILE file = FileOpen(temp, FileAccess::Write, FileShare::None, FileDisposition::CreateAlways);
  if (file == INVALID_HFILE) {
    why = SystemError("cannot create", temp);
    return false;
  }
  bool ok = true;
  // A short write counts as a failure. 150000 bytes go out as 65536, 65536 and 18928.
  for (size_t done = 0; ok && done < content.size();) {
    const auto piece = static_cast<DWORD>(std::min(kChunkBytes, content.size() - done));
    DWORD written = 0;
    ok = FileWrite(file, content.data() + done, piece, &written) && written == piece;
    done += piece;
  }
  if (!ok)
    why = SystemError("cannot write", temp);
  else if (!(ok = FileFlush(file)))
    why = SystemError("cannot flush", temp);
  // Done while the handle is open and before the rename, so the lexicon never appears under its
  // own name with the wrong permissions.
  if (ok && existed && !FileSetOwnership(file, old)) {
    ok = false;
    why = SystemError("cannot set the permissions of", temp);
  }
  // FileClose stands first in the test so that it runs even after an earlier failure; ok then
  // keeps the first reason from being overwritten.
  if (!FileClose(file) && ok) {
    ok = false;
    why = SystemError("cannot close", temp);
  }
  if (ok && !FileRename(temp, target)) {
    ok = false;
    why = SystemError("cannot rename over the lexicon", temp);
  }
  // Comes after the reason has been composed, since deleting the file may change errno.
  if (!ok) FileDelete(temp);
  return ok;
}

}  // namespace

// Reads no lexicon file; the map stays empty until Load. The result of creating the key is not
// passed on.
CTTSUlexResource::CTTSUlexResource(const char* path, LANGID langId)
    : m_path(path), m_map(std::make_unique<StringMap>()), m_langId(langId), m_lock(FALSE), m_saveLock(FALSE) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, (CRefString(kProductKey) + "\\" + kUlexRegistrySubkey).Text());
  if (!key.Open(nullptr, KEY_READ)) key.Create(nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr);
}

CRefString CTTSUlexResource::GetPath() const {
  CScopedLock lock(&m_lock, TRUE);
  return m_path;
}

CRefString CTTSUlexResource::GetFileName() const {
  CRefString path = GetPath();
  int32_t cut = std::max(path.FindLast('\\'), path.FindLast('/'));
  return cut < 0 ? CRefString() : path.From(cut + 1);
}

void CTTSUlexResource::SetError(const CRefString& error) {
  CScopedLock lock(&m_lock, TRUE);
  m_error = error;
}

CRefString CTTSUlexResource::GetError() const {
  CScopedLock lock(&m_lock, TRUE);
  return m_error;
}

BOOL CTTSUlexResource::IsModified() const {
  CScopedLock lock(&m_lock, TRUE);
  return m_modified;
}

int32_t CTTSUlexResource::GetEntryCount() const {
  CScopedLock lock(&m_lock, TRUE);
  return m_map->Count();
}

CRefString CTTSUlexResource::GetLastFound() const {
  CScopedLock lock(&m_lock, TRUE);
  return m_lastFound;
}

// The caller holds m_lock, so the flag and the generation change together with the map.
void CTTSUlexResource::MarkModified() {
  m_modified = TRUE;
  ++m_generation;
}

BOOL CTTSUlexResource::Load() {
  // Out of memory on the way is a load that fails: the map is swapped in
  // only once the whole file has been read into a map of its own.
  try {
    return LoadWhole();
  } catch (const std::bad_alloc&) {
    ProcessLogWrite(kExceptionLog, "CTTSUlexResource::Load", static_cast<int32_t>(reinterpret_cast<uintptr_t>(this)));
    SetError(CRefString("out of memory reading ") + GetPath());
    return FALSE;
  }
}

BOOL CTTSUlexResource::LoadWhole() {
  // The copy lets the file be read and parsed without the lock, so lookups go on in the old map
  // meanwhile.
  const CRefString path = GetPath();
  if (path.IsEmpty() || std::strcmp(path.Text(), kUlexNone) == 0) {
    SetError("no lexicon file named");
    return FALSE;
  }
  CStreamFile file;
  if (!file.Open(path.Text(), kReadFlags)) {
    SetError(SystemError("cannot open", path.Text()));
    return FALSE;
  }
  auto tooLarge = [&] {
    file.Close();
    CRefString why;
    why.Printf("%s is larger than %u bytes: not a lexicon file", path.Text(), kUlexMaxFileBytes);
    SetError(why);
    return FALSE;
  };
  FileStat stat{};
  // Refuses an oversized file before any of it is read; the check in the loop covers a size that
  // could not be learned or has changed.
  if (FileGetStat(path.Text(), &stat) && stat.size > kUlexMaxFileBytes) return tooLarge();
  std::string bytes;
  auto chunk = std::make_unique<char[]>(kChunkBytes);
  for (;;) {
    DWORD n = file.Read(chunk.get(), static_cast<DWORD>(kChunkBytes));
    // Read returns 0 both at the end and on an error, and only AtEnd tells them apart. Taking each
    // 0 for the end would load a cut-off lexicon as if it were whole.
    if (n == 0) {
      if (file.AtEnd()) break;
      file.Close();
      SetError(CRefString("cannot read ") + path);
      return FALSE;
    }
    if (bytes.size() + n > kUlexMaxFileBytes) return tooLarge();  // it grew meanwhile
    bytes.append(chunk.get(), n);
  }
  file.Close();

  auto fresh = std::make_unique<StringMap>();
  CRefString why;
  if (!ParseLexicon(bytes, path, *fresh, why)) {
    SetError(why);
    return FALSE;
  }
  // Declared after fresh, so the lock is released first and the old map, now in fresh, is freed
  // without holding up lookups.
  CScopedLock lock(&m_lock, TRUE);
  m_map.swap(fresh);
  m_modified = FALSE;
  ++m_generation;
  m_error.Clear();
  return TRUE;
}

BOOL CTTSUlexResource::Save() {
  // Held from the snapshot to the rename. A second save takes its snapshot only after the first
  // has finished, so older content cannot land on top of newer.
  CScopedLock saving(&m_saveLock, TRUE);
  try {
    return SaveWhole();
  } catch (const std::bad_alloc&) {
    ProcessLogWrite(kExceptionLog, "CTTSUlexResource::Save", static_cast<int32_t>(reinterpret_cast<uintptr_t>(this)));
    SetError(CRefString("out of memory writing ") + GetPath());
    return FALSE;
  }
}

BOOL CTTSUlexResource::SaveWhole() {
  CRefString path;
  std::string content;
  uint64_t generation;
  {
    CScopedLock lock(&m_lock, TRUE);
    path = m_path;
    if (path.IsEmpty() || std::strcmp(path.Text(), kUlexNone) == 0) {
      m_error = "no lexicon file named";
      return FALSE;
    }
    // Text lines end in CR LF.
    content = std::string("ULEX Name=") + path.Text() + " Language=" + std::to_string(m_langId) + "\r\n";
    for (const StringMap::Node* node = m_map->First(); node; node = m_map->Next(node)) {
      content.append(node->key.Text(), static_cast<size_t>(node->key.Length()));
      content += '\t';
      content.append(node->value.Text(), static_cast<size_t>(node->value.Length()));
      content += "\r\n";
    }
    // Taken under the same lock as the snapshot, so the number describes exactly the content about
    // to be written.
    generation = m_generation;
  }
  // The file is written without the lexicon's lock, so lookups go on meanwhile.
  CRefString why;
  if (!ReplaceFile(path, content, why)) {
    SetError(why);
    return FALSE;
  }
  CScopedLock lock(&m_lock, TRUE);
  // If the snapshot was taken at generation 7 and an edit made it 8 during the write, the flag
  // stays set, because the file lacks that edit.
  if (m_generation == generation) m_modified = FALSE;
  m_error.Clear();
  return TRUE;
}

void CTTSUlexResource::Unload() {
  CScopedLock lock(&m_lock, TRUE);
  m_map->RemoveAll();
  m_modified = FALSE;
  ++m_generation;
  m_lastFound.Clear();
  // From here on Load and Save fail with "no lexicon file named" instead of touching the old file.
  // A save already under way goes on with its own copies of path and content.
  m_path = kUlexNone;
}

// Mirrors what ParseLexicon can read back: "New York" would return as the word "New", and a
// leading vertical tab or form feed would be stripped.
bool CTTSUlexResource::IsWordStorable(const char* word) {
  if (!word || !word[0] || IsWhite(word[0])) return false;
  return std::strpbrk(word, " \t\r\n") == nullptr;
}

// The text must not be null; CreateEntry turns null into an empty text first. Blanks and tabs are
// allowed, since only the first separator on a line ends the word.
bool CTTSUlexResource::IsTranslationStorable(const char* translation) {
  return std::strpbrk(translation, "\r\n") == nullptr;
}

BOOL CTTSUlexResource::CreateEntry(const char* word, const char* translation) {
  if (!translation) translation = "";
  if (!IsWordStorable(word) || !IsTranslationStorable(translation)) return FALSE;
  CScopedLock lock(&m_lock, TRUE);
  try {
    m_map->Insert(word, translation);
  } catch (const std::bad_alloc&) {
    ProcessLogWrite(kExceptionLog, "CTTSUlexResource::CreateEntry",
                    static_cast<int32_t>(reinterpret_cast<uintptr_t>(this)));
    // A failed insert returns before MarkModified, so neither the flag nor the generation reports
    // a change.
    return FALSE;
  }
  MarkModified();
  return TRUE;
}

BOOL CTTSUlexResource::DeleteEntry(const char* word) {
  if (!word || !word[0]) return FALSE;
  CScopedLock lock(&m_lock, TRUE);
  // There is no lower-case second try as in GetEntry: with only "cat" stored, "Cat" is found but
  // not deleted.
  if (m_map->IsEmpty() || !m_map->Remove(word)) return FALSE;
  if (m_map->IsEmpty()) m_map->RemoveAll();
  MarkModified();
  return TRUE;
}

BOOL CTTSUlexResource::GetEntry(const char* word, char* buffer, int32_t size) {
  if (!word || !word[0]) return FALSE;
  CScopedLock lock(&m_lock, TRUE);
  // Cleared before the search, so a miss leaves an empty last found translation rather than the
  // previous word's.
  m_lastFound.Clear();
  const StringMap::Node* node = m_map->Lookup(word);
  if (!node) {
    // The fallback works one way: "Cat" finds an entry "cat", but "cat" does not find an entry
    // "Cat".
    CRefString lower(word);
    lower.ToLower();
    node = m_map->Lookup(lower.Text());
  }
  if (!node) return FALSE;
  m_lastFound = node->value;
  // A null buffer or a size below 1 still counts as found. With size 4, "hello" is copied as "hel"
  // and the zeroed fourth byte ends it; the full text stays in m_lastFound.
  if (buffer && size >= 1) {
    std::memset(buffer, 0, static_cast<size_t>(size));
    size_t n = std::min(static_cast<size_t>(size - 1), static_cast<size_t>(node->value.Length()));
    std::memcpy(buffer, node->value.Text(), n);
  }
  return TRUE;
}
