// Files and paths.
//
// Paths: both '\' and '/' separate components. The layer turns '\' into '/'
// where it calls the system; strings the caller keeps keep their spelling.
// There are no wildcards: a name with '*' or '?' names exactly that file.
//
// Handle files: opened by name with an access, a share mode and a
// disposition; every descriptor is close-on-exec. Share modes are kept
// between handles of this layer with whole-file flock locks, in this
// approximation of the Windows rules:
//   - a handle that lets others read and write takes no lock and is never
//     refused;
//   - a read-only handle that lets others read (but not write) takes a shared
//     lock, so such readers coexist;
//   - any other handle that denies something takes an exclusive lock.
// So readers that deny writing exclude every writer that denies anything, and
// a writer that denies reading excludes them. An open that is refused by
// another handle's share mode fails with errno EWOULDBLOCK and changes
// nothing (a "create and truncate" does not truncate).
//
// Byte-range locks are open-file-description (OFD) locks, so they exclude
// other handles of this and other processes (a duplicate shares its
// original's locks). Locking never waits. A handle opened for writing takes an
// exclusive lock; one opened for reading only can hold only a shared lock
// (the system allows no exclusive lock on it), which excludes writers' locks
// but not other readers'. A count of 0 locks nothing and succeeds.
//
// Failures are reported by the results (false, 0 or INVALID_HFILE), with
// errno telling why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/wintypes.h"

// ---- paths ----

// The path as the system wants it: every '\' turned into '/'.
std::string SystemPath(std::string_view path);

// The absolute, normalised form of a path ("." and ".." resolved, repeated
// separators collapsed, '/' between components, no trailing separator except
// for the root). The file need not exist. False for an empty path or when the
// working directory cannot be read.
bool FileFullPath(std::string_view path, std::string* full);

// Whether a file's content may be trusted as code or as a source of code
// paths: false (and the reason in *why, when given) when the file or any
// folder above it can be written by anyone but its owner and root. A folder
// with the sticky bit set (as /tmp) counts as safe for an entry owned by the
// calling user or root. Symbolic links are followed; the real path is judged.
bool FileIsTrusted(std::string_view path, std::string* why = nullptr);

// File attribute bits (the Windows values).
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;  // no write permission for anyone
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;    // the name starts with '.'
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

struct FileStat {
  QWORD size;
  FILETIME creationTime;  // zero where the file system keeps no birth time
  FILETIME lastWriteTime;
  FILETIME lastAccessTime;
  DWORD attributes;
};

// Existence and information by the exact path (a file or a directory).
bool FileExists(std::string_view path);
bool FileGetStat(std::string_view path, FileStat* stat);
bool FileDelete(std::string_view path);  // a file, not a directory

// Creates a directory and any missing parents (`mode` less the umask);
// true when it exists afterwards.
bool FileCreateDirectories(std::string_view path, uint32_t mode = 0755);

// A base directory of the XDG rules: $envName when it holds an absolute path,
// else $HOME (or the password database's home) followed by '/' and
// homeFallback. Empty when no home is known.
std::string XdgBaseDirectory(const char* envName, const char* homeFallback);

// The "Windows directory", where the diagnostic log goes by default:
// $PRL470_WINDIR, else ${XDG_STATE_HOME:-~/.local/state}/parlora-470. It is
// created when missing, private to the user (0700). Empty when no such
// directory can be named.
std::string WindowsDirectory();

// The same in the Win32 shape: the length copied (without the terminator);
// when the buffer is too small, the size needed including the terminator and
// nothing copied; 0 on failure.
UINT GetWindowsDirectoryA(char* buffer, UINT size);

// ---- handle files ----

using HFILE = int32_t;
constexpr HFILE INVALID_HFILE = -1;

enum class FileAccess : uint32_t { Read = 1, Write = 2, ReadWrite = 3 };
enum class FileShare : uint32_t { None = 0, Read = 1, Write = 2, ReadWrite = 3 };
enum class FileDisposition {
  OpenExisting,  // fails when the file is missing
  OpenAlways,    // opens an existing file unchanged, creates a missing one
  CreateAlways,  // creates the file, emptying an existing one
};
enum class FileOrigin { Begin = 0, Current = 1, End = 2 };
// Extra open options, combined with |.
enum class FileOption : uint32_t {
  None = 0,
  NoFollow = 1,   // refuse a name whose last component is a symbolic link
  OwnerOnly = 2,  // a file this open creates is readable and writable by its owner only
};
constexpr FileOption operator|(FileOption a, FileOption b) {
  return static_cast<FileOption>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool FileHasOption(FileOption set, FileOption o) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(o)) != 0;
}

// A directory cannot be opened as a file.
HFILE FileOpen(std::string_view name, FileAccess access, FileShare share, FileDisposition disposition,
               FileOption options = FileOption::None);

// Reads up to count bytes (fewer only at the end of the file); *done may be null.
bool FileRead(HFILE file, void* buffer, DWORD count, DWORD* done);
// Writes all count bytes or fails; *done (may be null) tells how many went out.
bool FileWrite(HFILE file, const void* buffer, DWORD count, DWORD* done);
// Moves the file pointer; *position (may be null) receives the new one.
bool FileSeek(HFILE file, int64_t offset, FileOrigin origin, int64_t* position);
bool FileGetSize(HFILE file, int64_t* size);
// Ends the file at the current file pointer.
bool FileTruncate(HFILE file);
bool FileLockRange(HFILE file, QWORD position, QWORD count);
bool FileUnlockRange(HFILE file, QWORD position, QWORD count);
// Writes the file's data through to the device.
bool FileFlush(HFILE file);
// A second handle on the same open file: same access, file pointer, share
// lock and range locks.
HFILE FileDuplicate(HFILE file);
bool FileClose(HFILE file);
// Size, times and attributes of an open file (no name, so never HIDDEN).
bool FileGetHandleStat(HFILE file, FileStat* stat);

// ---- whole files ----

// A file's bytes in memory of their own: a private copy that later changes
// to the file do not reach, writable, returned to the system when the
// object goes. The pages are made in one call before one read fills them,
// so a large file costs no page fault per page, and a file of 2 MiB or more
// is offered huge pages. Move-only.
class FileContents {
 public:
  FileContents() = default;
  FileContents(FileContents&& other) noexcept;
  FileContents& operator=(FileContents&& other) noexcept;
  FileContents(const FileContents&) = delete;
  FileContents& operator=(const FileContents&) = delete;
  ~FileContents();

  uint8_t* data() const { return data_; }  // null when empty
  size_t size() const { return size_; }

 private:
  friend bool FileReadAll(HFILE file, FileContents* contents);
  void release();
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Reads the whole of an open file, from its first byte whatever the file
// pointer, into *contents (replacing what it held). False, with *contents
// empty and errno telling why, when reading fails, or with EAGAIN when the
// file's size changes while it is read (fewer or more bytes than its size
// said). A file that is not a regular one is refused with EINVAL.
bool FileReadAll(HFILE file, FileContents* contents);

// ---- replacing a file ----
// A save that writes a new file beside the old one and renames it over it
// keeps the old file's place (a link stays a link), permissions and owner
// with these.

// The file a path names once the links it ends in are followed: the path
// itself when it is no link, else the file the last link leads to (a
// relative link read from the link's folder), which need not exist. False
// with errno ELOOP after 40 links, ENAMETOOLONG for a link that cannot be
// read whole; *target then holds the link that failed.
bool FileLinkTarget(std::string_view path, std::string* target);

// The owner, group and permission bits (07777) of a file, links followed.
struct FileOwnership {
  uint32_t owner;
  uint32_t group;
  uint32_t mode;
};
bool FileGetOwnership(std::string_view path, FileOwnership* ownership);
// Gives an open file the owner and group where the system lets the process
// (else the group alone where it may, else neither: that is no failure) and
// the permission bits (false when that fails).
bool FileSetOwnership(HFILE file, const FileOwnership& ownership);

// Whether the process may replace an existing file: the system lets it
// write the file and, for the superuser (whom the system lets write
// anything), the file has some write permission bit.
bool FileMayReplace(std::string_view path);

// Renames a file, replacing an existing one of the new name in one step.
bool FileRename(std::string_view from, std::string_view to);

// ---- buffered streams ----

// A buffered stream on a handle, in text or binary mode. In text mode a
// CR LF pair reads as LF and a LF is written as CR LF (a lone CR reads as
// itself); positions are byte offsets in the file in both modes.
// The stream follows the C runtime's rules for its mode text and its flags:
// a read that meets the end sets AtEnd (cleared by Seek), a failed operation
// sets HasError (cleared by ClearError only).
class FileStream {
 public:
  // Attaches a stream to the handle. Mode: 'r', 'w' or 'a' (every write goes
  // to the end), then optionally '+' (both directions), then optionally 't'
  // or 'b'; text when neither is given. The mode does not truncate: that is
  // the open's disposition. On success the stream owns the handle; with an
  // invalid mode or handle the result is null and the handle stays the
  // caller's.
  static std::unique_ptr<FileStream> Attach(HFILE file, std::string_view mode);

  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  ~FileStream();  // Close()

  // Up to count bytes (after translation); fewer at the end or on an error.
  size_t Read(void* buffer, size_t count);
  // The bytes before translation that were accepted (all of them unless an
  // error occurred).
  size_t Write(const void* buffer, size_t count);
  // As fgets: at most size - 1 bytes, up to and including a newline, then a
  // terminator. Null when nothing was read (end of the file or an error).
  char* ReadLine(char* buffer, size_t size);
  bool WriteText(std::string_view text);

  bool Seek(int64_t offset, FileOrigin origin);
  int64_t Tell();  // -1 on failure
  bool Flush();    // pending writes to the file (not to the device)
  // Flushes and closes the handle; false when either failed. Later calls fail.
  bool Close();

  bool AtEnd() const { return atEnd_; }
  bool HasError() const { return error_; }
  void ClearError() { error_ = false; }
  bool IsOpen() const { return file_ != INVALID_HFILE; }
  HFILE Handle() const { return file_; }

 private:
  FileStream(HFILE file, bool text, bool canRead, bool canWrite, bool append);
  int rawPeek();  // next raw byte without taking it; -1 at the end or on an error
  int getChar();  // next byte after translation; -1 at the end or on an error
  bool startReading();
  bool startWriting();
  bool putRaw(char c);
  bool flushWrites();
  void dropReadBuffer();

  enum class Mode { Idle, Reading, Writing };
  HFILE file_;
  bool text_, canRead_, canWrite_, append_;
  bool atEnd_ = false, error_ = false;
  Mode mode_ = Mode::Idle;
  std::vector<char> buffer_;
  size_t pos_ = 0, end_ = 0;  // unread bytes buffer_[pos_, end_) or written bytes [0, end_)
};
