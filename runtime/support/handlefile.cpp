/*
 * Gives file access in two layers: CHandleFile works straight on a platform handle, and
 * CStreamFile opens through it and then attaches a buffered stream that takes the handle over.
 * Flags given to Open are translated into access, sharing and disposition for the handle, then
 * into a mode text for the stream. m_closeOnDelete records whether the object owns its handle, and
 * the destructors go by it. A failed seek or position query gives 0xFFFFFFFF, while a failed read
 * gives 0.
 */
#include "handlefile.h"

#include <cstring>
#include <string>

#include "textconv.h"

namespace {

constexpr DWORD kAccessMask = 0x0003;
constexpr DWORD kShareMask = 0x0070;
constexpr DWORD kBadPosition = 0xFFFFFFFFu;

// Origins other than 1 and 2 count as the beginning.
FileOrigin OriginOf(DWORD origin) {
  return origin == 1 ? FileOrigin::Current : origin == 2 ? FileOrigin::End : FileOrigin::Begin;
}

// Fills the record's times and size from the system's information; a creation
// or last-access time of 0 becomes the last-write time.
void FillInfo(FileInfo& info, const FileStat& stat) {
  info.size = static_cast<int32_t>(static_cast<uint32_t>(stat.size));
  info.lastWriteTime = CTimeStamp::FromFileTime(stat.lastWriteTime, -1);
  info.creationTime = CTimeStamp::FromFileTime(stat.creationTime, -1);
  info.lastAccessTime = CTimeStamp::FromFileTime(stat.lastAccessTime, -1);
  // The last-write time must be filled in first, because both fallbacks copy it.
  if (info.creationTime.Value() == 0) info.creationTime = info.lastWriteTime;
  if (info.lastAccessTime.Value() == 0) info.lastAccessTime = info.lastWriteTime;
}

// Runs before each query, so a query that fails leaves zeros in the record rather than the values
// of an earlier file.
void ClearInfo(FileInfo& info) {
  info.creationTime = info.lastWriteTime = info.lastAccessTime = CTimeStamp();
  info.size = 0;
  info.attribute = 0;
  std::memset(info.fullPath, 0, sizeof info.fullPath);
}

// The name part of a path as a string.
CRefString NameOf(const char* path) {
  CRefString name;
  // The first call, without a buffer, only asks how much room the name needs; the second writes
  // it. Committing with -1 leaves the string to measure the text.
  int32_t need = FileNameOf(path, nullptr, 0);
  FileNameOf(path, name.WriteBuffer(need), need);
  name.CommitBuffer(-1);
  return name;
}

}  // namespace

// ---- CHandleFile ----

CHandleFile::CHandleFile() : m_handle(INVALID_HFILE), m_closeOnDelete(FALSE) {}

// The handle is borrowed: the destructor leaves it open. Close and Abort close it all the same.
CHandleFile::CHandleFile(HFILE handle) : m_handle(handle), m_closeOnDelete(FALSE) {}

CHandleFile::~CHandleFile() {
  if (m_handle != INVALID_HFILE && m_closeOnDelete) FileClose(m_handle);
}

BOOL CHandleFile::IsOpen() const { return m_handle != INVALID_HFILE; }

DWORD CHandleFile::GetPosition() {
  int64_t position = 0;
  // Moving by 0 from the current place reports the position without changing it.
  if (!FileSeek(m_handle, 0, FileOrigin::Current, &position)) return kBadPosition;
  return static_cast<DWORD>(position);
}

CRefString CHandleFile::GetFileName() { return NameOf(m_path); }

CRefString CHandleFile::GetFileTitle() {
  CRefString title;
  int32_t need = FileTitleOf(m_path, nullptr, 0);
  FileTitleOf(m_path, title.WriteBuffer(need), need);
  title.CommitBuffer(-1);
  return title;
}

CRefString CHandleFile::GetFilePath() { return m_path; }

void CHandleFile::SetFilePath(const char* path) { m_path = path; }

BOOL CHandleFile::Open(const char* name, DWORD flags) {
  // An owned handle is closed before it is replaced; a borrowed one is merely let go, as its owner
  // still needs it.
  if (m_handle != INVALID_HFILE && m_closeOnDelete) FileClose(m_handle);
  m_closeOnDelete = FALSE;
  m_handle = INVALID_HFILE;
  m_path.Clear();
  if (!name) return FALSE;

  char full[kMaxPath];
  FullPathOf(full, name);
  // Set before the flags are checked and the file is opened, so after a failure there GetFilePath
  // still names the file that was tried.
  m_path = full;

  FileAccess access;
  // Access bits that match none of the three modes fail here, before the file system is touched.
  switch (flags & kAccessMask) {
    case FOPEN_READ:
      access = FileAccess::Read;
      break;
    case FOPEN_WRITE:
      access = FileAccess::Write;
      break;
    case FOPEN_READWRITE:
      access = FileAccess::ReadWrite;
      break;
    default:
      return FALSE;
  }
  FileShare share;
  // The flags say what others are denied, FileShare what they are allowed, so the names cross
  // over: deny-write becomes Read and deny-read becomes Write.
  switch (flags & kShareMask) {
    case FOPEN_SHARE_COMPAT:
    case FOPEN_SHARE_EXCLUSIVE:
      share = FileShare::None;
      break;
    case FOPEN_DENY_WRITE:
      share = FileShare::Read;
      break;
    case FOPEN_DENY_READ:
      share = FileShare::Write;
      break;
    case FOPEN_DENY_NONE:
      share = FileShare::ReadWrite;
      break;
    default:
      return FALSE;
  }
  // Every handle of the platform is close-on-exec, so FOPEN_NO_INHERIT holds always.
  FileDisposition disposition = FileDisposition::OpenExisting;
  // Creating empties an existing file unless FOPEN_NO_TRUNCATE is given; without FOPEN_CREATE the
  // file must already exist.
  if (flags & FOPEN_CREATE)
    disposition = (flags & FOPEN_NO_TRUNCATE) ? FileDisposition::OpenAlways : FileDisposition::CreateAlways;

  const FileOption options =
      (flags & FOPEN_PRIVATE) ? (FileOption::NoFollow | FileOption::OwnerOnly) : FileOption::None;
  HFILE handle = FileOpen(name, access, share, disposition, options);
  if (handle == INVALID_HFILE) return FALSE;
  m_handle = handle;
  m_closeOnDelete = TRUE;
  return TRUE;
}

CHandleFile* CHandleFile::Duplicate() {
  if (m_handle == INVALID_HFILE) return nullptr;
  HFILE copy = FileDuplicate(m_handle);
  if (copy == INVALID_HFILE) return nullptr;
  // The caller owns the new object. It does not take over the path, so its GetFilePath is empty.
  auto* file = new CHandleFile(copy);
  file->m_closeOnDelete = m_closeOnDelete;
  return file;
}

DWORD CHandleFile::Seek(LONG offset, DWORD origin) {
  int64_t position = 0;
  if (!FileSeek(m_handle, offset, OriginOf(origin), &position)) return kBadPosition;
  return static_cast<DWORD>(position);
}

BOOL CHandleFile::SetLength(DWORD length) {
  // The file is cut at the current position, so the seek must come first; the position stays at
  // the new end afterwards.
  if (Seek(static_cast<LONG>(length), 0) != length) return FALSE;
  return FileTruncate(m_handle) ? TRUE : FALSE;
}

DWORD CHandleFile::GetLength() {
  // The length is found by moving to the end, so the old position is put back for the next read or
  // write to continue from.
  DWORD position = GetPosition();
  DWORD end = Seek(0, 2);
  Seek(static_cast<LONG>(position), 0);
  return end;
}

DWORD CHandleFile::Read(void* buffer, DWORD n) {
  // A result of 0 may mean an empty request, the end of the file or a failure; the number alone
  // does not tell which.
  if (n == 0 || !buffer) return 0;
  DWORD done = 0;
  if (!FileRead(m_handle, buffer, n, &done)) return 0;
  return done;
}

DWORD CHandleFile::Write(const void* buffer, DWORD n) {
  if (n == 0 || !buffer) return 0;
  DWORD done = 0;
  if (!FileWrite(m_handle, buffer, n, &done)) return 0;
  return done;
}

BOOL CHandleFile::LockRange(DWORD position, DWORD count) {
  return FileLockRange(m_handle, position, count) ? TRUE : FALSE;
}

BOOL CHandleFile::UnlockRange(DWORD position, DWORD count) {
  return FileUnlockRange(m_handle, position, count) ? TRUE : FALSE;
}

// Leaves m_closeOnDelete as it was, which does no harm to the destructor, since that also tests
// for an invalid handle.
void CHandleFile::Abort() {
  if (m_handle == INVALID_HFILE) return;
  FileClose(m_handle);
  m_handle = INVALID_HFILE;
  m_path.Clear();
}

void CHandleFile::Flush() {
  if (m_handle != INVALID_HFILE) FileFlush(m_handle);
}

void CHandleFile::Close() {
  if (m_handle != INVALID_HFILE) FileClose(m_handle);
  m_handle = INVALID_HFILE;
  m_closeOnDelete = FALSE;
  m_path.Clear();
}

// Offers no direct buffer: the pointers are not written, and callers have to go through Read and
// Write.
int32_t CHandleFile::GetDirectBuffer(int32_t, int32_t, void**, void**) { return 0; }

BOOL CHandleFile::GetInfo(FileInfo& info) {
  ClearInfo(info);
  CopyAnsi(info.fullPath, m_path, kMaxPath);
  // Without an open handle this still succeeds, with the path as the only field filled. The
  // attribute stays 0 here even for an open file; GetPathInfo is the one that sets it.
  if (m_handle == INVALID_HFILE) return TRUE;
  FileStat stat{};
  if (!FileGetHandleStat(m_handle, &stat)) return FALSE;
  FillInfo(info, stat);
  return TRUE;
}

BOOL CHandleFile::GetPathInfo(const char* path, FileInfo& info) {
  ClearInfo(info);
  if (!path || !FullPathOf(info.fullPath, path)) {
    // Empties whatever a failed expansion may have left. When only the later stat fails, the full
    // path stays in the record.
    info.fullPath[0] = 0;
    return FALSE;
  }
  FileStat stat{};
  if (!FileGetStat(path, &stat)) return FALSE;
  FillInfo(info, stat);
  // Keeps the low seven bits so the value fits the one-byte field: 0xA0 becomes 0x20.
  info.attribute = static_cast<BYTE>(stat.attributes & 0x7F);
  return TRUE;
}

// ---- CStreamFile ----

CStreamFile::~CStreamFile() {
  if (m_stream && m_closeOnDelete) m_stream->Close();
  DropStream();
}

// Called once the stream has been closed or given up. The handle must be invalidated here, or the
// base destructor, which runs later, could close the same handle a second time.
void CStreamFile::DropStream() {
  m_stream.reset();
  m_handle = INVALID_HFILE;  // the stream owned it
  m_closeOnDelete = FALSE;
}

BOOL CStreamFile::IsOpen() const { return m_stream != nullptr; }

DWORD CStreamFile::GetPosition() {
  if (!m_stream) return kBadPosition;
  // Asks the stream, not the handle: with buffering, the handle may already be further on than
  // what the caller has read.
  int64_t position = m_stream->Tell();
  return position < 0 ? kBadPosition : static_cast<DWORD>(position);
}

BOOL CStreamFile::Open(const char* name, DWORD flags) {
  // The stream has to go first, because the base Open would otherwise close the handle underneath
  // it.
  if (m_stream) Close();
  if (!CHandleFile::Open(name, flags & ~FOPEN_TEXT)) return FALSE;
  // Holds the longest mode, such as "w+b", and its terminator. FOPEN_CREATE with FOPEN_WRITE and
  // FOPEN_BINARY gives "wb"; the lexicon's read flags give "rt".
  char mode[4];
  int n = 0;
  if (flags & FOPEN_CREATE)
    mode[n++] = (flags & FOPEN_NO_TRUNCATE) ? 'a' : 'w';
  else if (flags & FOPEN_WRITE)
    mode[n++] = 'a';
  else
    mode[n++] = 'r';
  // 'w' and 'a' already allow writing, so they get '+' when the access is not write-only; 'r' gets
  // it when writing is wanted as well.
  if (mode[0] != 'r' ? !(flags & FOPEN_WRITE) : (flags & FOPEN_READWRITE) != 0) mode[n++] = '+';
  mode[n++] = (flags & FOPEN_BINARY) ? 'b' : 't';
  mode[n] = 0;
  m_stream = FileStream::Attach(m_handle, mode);
  if (!m_stream) {
    // No stream took the handle over, so it is closed here through the base class.
    CHandleFile::Abort();
    m_closeOnDelete = FALSE;
    return FALSE;
  }
  return TRUE;
}

DWORD CStreamFile::Seek(LONG offset, DWORD origin) {
  if (!m_stream || !m_stream->Seek(offset, OriginOf(origin))) return kBadPosition;
  return GetPosition();
}

DWORD CStreamFile::Read(void* buffer, DWORD n) {
  if (!m_stream || !buffer || n == 0) return 0;
  size_t done = m_stream->Read(buffer, n);
  // Bytes read before an error are dropped and reported as 0. Clearing the error lets later calls
  // start afresh; a caller tells failure from the end with AtEnd, as the lexicon's load does.
  if (m_stream->HasError()) {
    m_stream->ClearError();
    return 0;
  }
  return static_cast<DWORD>(done);
}

DWORD CStreamFile::Write(const void* buffer, DWORD n) {
  if (!m_stream || !buffer || n == 0) return 0;
  return static_cast<DWORD>(m_stream->Write(buffer, n));
}

void CStreamFile::Abort() {
  // Unlike Close, this closes the stream only when the object owns it.
  if (m_stream && m_closeOnDelete) m_stream->Close();
  DropStream();
}

void CStreamFile::Flush() {
  if (m_stream) m_stream->Flush();
}

void CStreamFile::Close() {
  if (m_stream) m_stream->Close();
  DropStream();
}

BOOL CStreamFile::WriteText(const char* text) {
  if (!m_stream || !text) return FALSE;
  return m_stream->WriteText(text) ? TRUE : FALSE;
}

char* CStreamFile::ReadLine(char* buffer, int32_t size) {
  if (!m_stream || !buffer || size <= 0) return nullptr;
  char* line = m_stream->ReadLine(buffer, static_cast<size_t>(size));
  // Null means the end or an error alike, and the error state is not kept for the caller to
  // inspect.
  if (!line && m_stream->HasError()) m_stream->ClearError();
  return line;
}

// Reads the line byte by byte into the string's own storage, reserving more
// room behind the text read so far while the line goes on (128 characters
// first, then doubling). Counting the bytes rather than measuring the text
// keeps a zero byte inside a line, and everything after it, in the line.
BOOL CStreamFile::ReadLineText(CRefString& line) {
  line.Clear();
  if (!m_stream) return FALSE;
  constexpr int32_t kFirstRoom = 128;
  int32_t length = 0;
  int32_t room = kFirstRoom;
  char* buffer = line.WriteBuffer(room);
  bool gotAny = false;
  for (;;) {
    char c;
    if (m_stream->Read(&c, 1) != 1) {
      if (m_stream->HasError()) m_stream->ClearError();
      break;
    }
    // Set before the line-end test, so an empty line returns TRUE with an empty text and FALSE is
    // left for the case where no byte could be read.
    gotAny = true;
    if (c == '\n') break;
    if (length == room) {
      // The text so far must be committed before asking for more room, so that it is carried
      // along. A 300-character line fills 128, then 256, and ends in room for 512.
      line.CommitBuffer(length);
      // Doubling from 128 reaches 1073741824, which is above INT32_MAX / 2, so the next step takes
      // the cap instead of overflowing.
      room = length > INT32_MAX / 2 ? INT32_MAX - 64 : length * 2;
      if (room <= length) break;  // a line beyond the string's reach ends here
      buffer = line.WriteBuffer(room);
    }
    buffer[length++] = c;
  }
  line.CommitBuffer(length);
  return gotAny ? TRUE : FALSE;
}

// FALSE when no stream is open, so a loop that runs until AtEnd has to make sure first that Open
// succeeded.
BOOL CStreamFile::AtEnd() const { return m_stream && m_stream->AtEnd() ? TRUE : FALSE; }
