// CHandleFile: a file object over a system file handle (open by flags, read,
// write, seek, lock, close), reporting failures by its results.
// CStreamFile: the same with a buffered character stream on the handle,
// adding line reading and text writing.
#pragma once

#include <cstdint>
#include <memory>

#include "base/wintypes.h"
#include "file/file.h"
#include "paths.h"
#include "refstring.h"
#include "timestamp.h"

// Open flags. The low two bits select the access, bits 0x0070 the sharing.
constexpr DWORD FOPEN_READ = 0x0000;
constexpr DWORD FOPEN_WRITE = 0x0001;
constexpr DWORD FOPEN_READWRITE = 0x0002;
constexpr DWORD FOPEN_SHARE_COMPAT = 0x0000;
constexpr DWORD FOPEN_SHARE_EXCLUSIVE = 0x0010;
constexpr DWORD FOPEN_DENY_WRITE = 0x0020;
constexpr DWORD FOPEN_DENY_READ = 0x0030;
constexpr DWORD FOPEN_DENY_NONE = 0x0040;
constexpr DWORD FOPEN_NO_INHERIT = 0x0080;
constexpr DWORD FOPEN_CREATE = 0x1000;
constexpr DWORD FOPEN_NO_TRUNCATE = 0x2000;
constexpr DWORD FOPEN_TEXT = 0x4000;
constexpr DWORD FOPEN_BINARY = 0x8000;
// Does not follow a symbolic link, and creates the file readable by its owner only.
constexpr DWORD FOPEN_PRIVATE = 0x10000;

// Path information.
struct FileInfo {
  CTimeStamp creationTime;
  CTimeStamp lastWriteTime;
  CTimeStamp lastAccessTime;
  int32_t size;  // low 32 bits of the size
  BYTE attribute;
  char fullPath[kMaxPath];
};

class CHandleFile {
 public:
  CHandleFile();
  // Takes an existing handle; the object does not close it on deletion.
  explicit CHandleFile(HFILE handle);
  virtual ~CHandleFile();
  CHandleFile(const CHandleFile&) = delete;
  CHandleFile& operator=(const CHandleFile&) = delete;

  virtual BOOL IsOpen() const;
  virtual DWORD GetPosition();
  virtual CRefString GetFileName();
  virtual CRefString GetFileTitle();
  virtual CRefString GetFilePath();
  virtual void SetFilePath(const char* path);
  // Opens `name` as the flags say; the stored path is its full path, also
  // when the open fails. Invalid access or sharing values fail at once.
  virtual BOOL Open(const char* name, DWORD flags);
  // A new object (the caller's) on a duplicate of the handle; null on failure.
  virtual CHandleFile* Duplicate();
  // origin: 0 begin, 1 current, 2 end. The new position; 0xFFFFFFFF on failure.
  virtual DWORD Seek(LONG offset, DWORD origin);
  virtual BOOL SetLength(DWORD length);
  virtual DWORD GetLength();
  virtual DWORD Read(void* buffer, DWORD n);
  virtual DWORD Write(const void* buffer, DWORD n);
  virtual BOOL LockRange(DWORD position, DWORD count);
  virtual BOOL UnlockRange(DWORD position, DWORD count);
  virtual void Abort();
  virtual void Flush();
  virtual void Close();
  // No direct buffer access: 0.
  virtual int32_t GetDirectBuffer(int32_t command, int32_t count, void** start, void** end);

  BOOL GetInfo(FileInfo& info);
  // Information on a path by its exact name (no wildcards).
  static BOOL GetPathInfo(const char* path, FileInfo& info);

 protected:
  HFILE m_handle;
  CRefString m_path;
  BOOL m_closeOnDelete;
};

class CStreamFile : public CHandleFile {
 public:
  CStreamFile() = default;
  ~CStreamFile() override;

  BOOL IsOpen() const override;
  DWORD GetPosition() override;
  BOOL Open(const char* name, DWORD flags) override;
  CHandleFile* Duplicate() override { return nullptr; }
  DWORD Seek(LONG offset, DWORD origin) override;
  DWORD Read(void* buffer, DWORD n) override;
  DWORD Write(const void* buffer, DWORD n) override;
  BOOL LockRange(DWORD, DWORD) override { return TRUE; }
  BOOL UnlockRange(DWORD, DWORD) override { return TRUE; }
  void Abort() override;
  void Flush() override;
  void Close() override;

  virtual BOOL WriteText(const char* text);
  // One line with its newline, at most size - 1 characters; null at the end
  // of the file or on an error.
  virtual char* ReadLine(char* buffer, int32_t size);

  // One whole line of any length without its newline (a zero byte in the
  // line stays within its length). TRUE when the line had any characters (a
  // last line without a newline included); at the end of the file the string
  // is empty and the result FALSE.
  BOOL ReadLineText(CRefString& line);
  BOOL AtEnd() const;

 private:
  void DropStream();

  std::unique_ptr<FileStream> m_stream;
};
