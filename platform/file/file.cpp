#include "file/file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

FILETIME toFileTime(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

// The last component of a system path ("" for the root).
std::string_view lastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool fillStat(int dirfd, const char* path, int flags, std::string_view name, FileStat* out) {
  struct statx sx;
  if (statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  FileStat st{};
  st.size = sx.stx_size;
  st.lastWriteTime = toFileTime(sx.stx_mtime);
  st.lastAccessTime = toFileTime(sx.stx_atime);
  if (sx.stx_mask & STATX_BTIME) st.creationTime = toFileTime(sx.stx_btime);
  if (S_ISDIR(sx.stx_mode)) st.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((sx.stx_mode & 0222) == 0) st.attributes |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") st.attributes |= FILE_ATTRIBUTE_HIDDEN;
  *out = st;
  return true;
}

std::string stripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool lockRange(HFILE file, QWORD position, QWORD count, bool lock) {
  if (file < 0) {
    errno = EBADF;
    return false;
  }
  if (count == 0) return true;  // a length of 0 would mean "to the end and beyond" to the system
  if (position > static_cast<QWORD>(LLONG_MAX) || count > static_cast<QWORD>(LLONG_MAX) - position) {
    errno = EINVAL;
    return false;
  }
  struct flock fl {};
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(position);
  fl.l_len = static_cast<off_t>(count);
  if (lock) {
    const int mode = fcntl(file, F_GETFL);
    if (mode < 0) return false;
    fl.l_type = (mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
  } else {
    fl.l_type = F_UNLCK;
  }
  return fcntl(file, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

std::string SystemPath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool FileFullPath(std::string_view path, std::string* full) {
  if (path.empty()) return false;
  std::string joined;
  if (path[0] != '/' && path[0] != '\\') {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return false;
    joined = cwd;
    free(cwd);
    joined += '/';
  }
  joined += SystemPath(path);

  std::vector<std::string_view> parts;
  std::string_view rest(joined);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  *full = out.empty() ? std::string("/") : out;
  return true;
}

bool FileIsTrusted(std::string_view path, std::string* why) {
  const auto refuse = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  const std::string sys = SystemPath(path);
  char* resolved = realpath(sys.c_str(), nullptr);
  if (resolved == nullptr) return refuse(sys + ": " + std::strerror(errno));
  std::string real = resolved;
  free(resolved);
  struct stat st;
  if (stat(real.c_str(), &st) != 0) return refuse(real + ": " + std::strerror(errno));
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return refuse(real + " can be written by others than its owner");
  const uid_t self = geteuid();
  uid_t childOwner = st.st_uid;
  // Each folder from the file's own up to the root.
  std::string dir = real;
  while (dir.size() > 1) {
    const size_t slash = dir.rfind('/');
    dir.resize(slash == 0 ? 1 : slash);
    struct stat ds;
    if (stat(dir.c_str(), &ds) != 0) return refuse(dir + ": " + std::strerror(errno));
    if ((ds.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      const bool stickySafe = (ds.st_mode & S_ISVTX) != 0 && (childOwner == self || childOwner == 0);
      if (!stickySafe)
        return refuse("the folder " + dir + " above " + real + " can be written by others than its owner");
    }
    childOwner = ds.st_uid;
  }
  return true;
}

bool FileExists(std::string_view path) {
  struct stat st;
  return stat(SystemPath(path).c_str(), &st) == 0;
}

bool FileGetStat(std::string_view path, FileStat* stat) {
  const std::string sys = SystemPath(path);
  return fillStat(AT_FDCWD, sys.c_str(), 0, lastComponent(sys), stat);
}

bool FileDelete(std::string_view path) { return unlink(SystemPath(path).c_str()) == 0; }

bool FileLinkTarget(std::string_view path, std::string* target) {
  std::string at = SystemPath(path);
  for (int hops = 0;; ++hops) {
    *target = at;
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (hops == 40) {
      errno = ELOOP;
      return false;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(at.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) {
      if (n >= 0) errno = ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    if (link.empty() || link[0] != '/') {
      const size_t slash = at.rfind('/');
      link = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + link;
    }
    at = link;
  }
}

bool FileGetOwnership(std::string_view path, FileOwnership* ownership) {
  struct stat st;
  if (stat(SystemPath(path).c_str(), &st) != 0) return false;
  *ownership = {st.st_uid, st.st_gid, static_cast<uint32_t>(st.st_mode & 07777)};
  return true;
}

bool FileSetOwnership(HFILE file, const FileOwnership& ownership) {
  if (ownership.owner != geteuid() || ownership.group != getegid()) {
    if (fchown(file, ownership.owner, ownership.group) != 0)
      (void)!fchown(file, static_cast<uid_t>(-1), ownership.group);
  }
  return fchmod(file, ownership.mode & 07777) == 0;
}

bool FileMayReplace(std::string_view path) {
  const std::string sys = SystemPath(path);
  if (access(sys.c_str(), W_OK) != 0) return false;
  if (geteuid() != 0) return true;
  struct stat st;
  if (stat(sys.c_str(), &st) != 0) return false;
  if ((st.st_mode & 0222) != 0) return true;
  errno = EACCES;
  return false;
}

bool FileRename(std::string_view from, std::string_view to) {
  return rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

bool FileCreateDirectories(std::string_view path, uint32_t mode) {
  const std::string sys = SystemPath(path);
  for (size_t i = 1; i <= sys.size(); ++i) {
    if (i < sys.size() && sys[i] != '/') continue;
    const std::string prefix = sys.substr(0, i);
    if (mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(sys.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string XdgBaseDirectory(const char* envName, const char* homeFallback) {
  const char* value = getenv(envName);
  if (value && value[0] == '/') return stripTrailingSlashes(value);
  std::string home;
  if (const char* h = getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) home = found->pw_dir;
  }
  if (home.empty()) return std::string();
  return stripTrailingSlashes(home) + "/" + homeFallback;
}

std::string WindowsDirectory() {
  std::string dir;
  if (const char* v = getenv("PRL470_WINDIR"); v && *v) {
    if (!FileFullPath(v, &dir)) return std::string();
  } else {
    dir = XdgBaseDirectory("XDG_STATE_HOME", ".local/state");
    if (dir.empty()) return dir;
    dir += "/parlora-470";
  }
  FileCreateDirectories(dir, 0700);  // best effort: a missing directory fails the later open instead
  return dir;
}

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
  const std::string dir = WindowsDirectory();
  if (dir.empty()) return 0;
  if (!buffer || size < dir.size() + 1) return static_cast<UINT>(dir.size() + 1);
  dir.copy(buffer, dir.size());
  buffer[dir.size()] = '\0';
  return static_cast<UINT>(dir.size());
}

HFILE FileOpen(std::string_view name, FileAccess access, FileShare share, FileDisposition disposition,
               FileOption options) {
  int flags = O_CLOEXEC | O_NOCTTY;
  if (FileHasOption(options, FileOption::NoFollow)) flags |= O_NOFOLLOW;
  const mode_t createMode = FileHasOption(options, FileOption::OwnerOnly) ? 0600 : 0666;
  switch (access) {
    case FileAccess::Read:
      flags |= O_RDONLY;
      break;
    case FileAccess::Write:
      flags |= O_WRONLY;
      break;
    case FileAccess::ReadWrite:
      flags |= O_RDWR;
      break;
    default:
      errno = EINVAL;
      return INVALID_HFILE;
  }
  if (static_cast<uint32_t>(share) > static_cast<uint32_t>(FileShare::ReadWrite)) {
    errno = EINVAL;
    return INVALID_HFILE;
  }
  if (disposition != FileDisposition::OpenExisting) flags |= O_CREAT;

  const std::string sys = SystemPath(name);
  int fd;
  do {
    fd = open(sys.c_str(), flags, createMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return INVALID_HFILE;

  const auto fail = [fd](int err) {
    close(fd);
    errno = err;
    return INVALID_HFILE;
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);

  if (share != FileShare::ReadWrite) {
    const int op = (access == FileAccess::Read && share == FileShare::Read) ? LOCK_SH : LOCK_EX;
    // A file system without flock support keeps no share modes.
    if (flock(fd, op | LOCK_NB) != 0 && errno == EWOULDBLOCK) return fail(EWOULDBLOCK);
  }
  if (disposition == FileDisposition::CreateAlways) {
    // Emptying needs write access, also for a handle that will only read.
    if (access != FileAccess::Read) {
      if (ftruncate(fd, 0) != 0) return fail(errno);
    } else {
      const int t = open(sys.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | (flags & O_NOFOLLOW));
      if (t < 0) return fail(errno);
      close(t);
    }
  }
  return fd;
}

bool FileRead(HFILE file, void* buffer, DWORD count, DWORD* done) {
  DWORD total = 0;
  bool ok = true;
  while (total < count) {
    const ssize_t r = read(file, static_cast<char*>(buffer) + total, count - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (r == 0) break;
    total += static_cast<DWORD>(r);
  }
  if (done) *done = total;
  return ok;
}

bool FileWrite(HFILE file, const void* buffer, DWORD count, DWORD* done) {
  DWORD total = 0;
  bool ok = true;
  while (total < count) {
    const ssize_t r = write(file, static_cast<const char*>(buffer) + total, count - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (r == 0) {
      errno = ENOSPC;
      ok = false;
      break;
    }
    total += static_cast<DWORD>(r);
  }
  if (done) *done = total;
  return ok;
}

bool FileSeek(HFILE file, int64_t offset, FileOrigin origin, int64_t* position) {
  int whence;
  switch (origin) {
    case FileOrigin::Begin:
      whence = SEEK_SET;
      break;
    case FileOrigin::Current:
      whence = SEEK_CUR;
      break;
    case FileOrigin::End:
      whence = SEEK_END;
      break;
    default:
      errno = EINVAL;
      return false;
  }
  const off_t p = lseek(file, offset, whence);
  if (p < 0) return false;
  if (position) *position = p;
  return true;
}

FileContents::FileContents(FileContents&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

FileContents& FileContents::operator=(FileContents&& other) noexcept {
  if (this != &other) {
    release();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

FileContents::~FileContents() { release(); }

void FileContents::release() {
  if (data_) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

namespace {

// Anonymous private pages for `size` bytes, all made before they are used,
// so that the read which fills them takes no page fault per page. Where the
// bytes cover at least one whole 2 MiB stretch, that stretch is offered to
// the system as huge pages: one huge page costs about what a few small ones
// do, and the rest falls back to small pages by itself (or all of it, where
// the system gives no huge pages). Null when there is no memory.
uint8_t* MapPrivatePages(size_t size) {
  constexpr size_t kHuge = size_t{2} << 20;
  const long page = sysconf(_SC_PAGESIZE);
  const size_t page_bytes = page > 0 ? static_cast<size_t>(page) : 4096;
  if (size < kHuge || size > SIZE_MAX - 2 * kHuge) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  }
  // Reserve a stretch one huge page longer, keep the part that starts on a
  // huge-page boundary, and give back what lies before and after it.
  const size_t length = (size + page_bytes - 1) / page_bytes * page_bytes;
  void* p = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto reserved = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = (reserved + kHuge - 1) & ~static_cast<uintptr_t>(kHuge - 1);
  if (start > reserved) munmap(p, start - reserved);
  const uintptr_t end = start + length;
  if (reserved + length + kHuge > end) munmap(reinterpret_cast<void*>(end), reserved + length + kHuge - end);
  auto* data = reinterpret_cast<uint8_t*>(start);
  // Both are advice: where the system knows neither, the read makes the
  // pages as it fills them.
  madvise(data, size / kHuge * kHuge, MADV_HUGEPAGE);
  madvise(data, length, MADV_POPULATE_WRITE);
  return data;
}

}  // namespace

bool FileReadAll(HFILE file, FileContents* contents) {
  contents->release();
  struct stat st;
  if (fstat(file, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  FileContents read;
  if (size > 0) {
    read.data_ = MapPrivatePages(size);
    if (!read.data_) return false;
    read.size_ = size;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t r = pread(file, read.data_ + done, size - done, static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {  // the file became shorter than its size said
      errno = EAGAIN;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  // Nothing may follow: a file that grew while it was read is no whole file either.
  char more;
  ssize_t r;
  do {
    r = pread(file, &more, 1, static_cast<off_t>(size));
  } while (r < 0 && errno == EINTR);
  if (r != 0) {
    if (r > 0) errno = EAGAIN;
    return false;
  }
  *contents = std::move(read);
  return true;
}

bool FileGetSize(HFILE file, int64_t* size) {
  struct stat st;
  if (fstat(file, &st) != 0) return false;
  *size = st.st_size;
  return true;
}

bool FileTruncate(HFILE file) {
  const off_t p = lseek(file, 0, SEEK_CUR);
  return p >= 0 && ftruncate(file, p) == 0;
}

bool FileLockRange(HFILE file, QWORD position, QWORD count) { return lockRange(file, position, count, true); }

bool FileUnlockRange(HFILE file, QWORD position, QWORD count) { return lockRange(file, position, count, false); }

bool FileFlush(HFILE file) { return fsync(file) == 0; }

HFILE FileDuplicate(HFILE file) { return fcntl(file, F_DUPFD_CLOEXEC, 0); }

bool FileClose(HFILE file) {
  if (file < 0) {
    errno = EBADF;
    return false;
  }
  // Linux releases the descriptor even when close reports EINTR.
  return close(file) == 0 || errno == EINTR;
}

bool FileGetHandleStat(HFILE file, FileStat* stat) { return fillStat(file, "", AT_EMPTY_PATH, "", stat); }
