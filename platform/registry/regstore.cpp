// The store files: locks, the parsed copy, writability, and the
// write-temporary-then-rename transaction.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file/file.h"
#include "registry/registry.h"
#include "registry/regtree.h"

namespace regtree {

namespace {

struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};

  explicit Identity(const struct stat& st)
      : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim) {}
  Identity() = default;
  bool operator==(const Identity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// The parsed copy of one store's file.
struct Cache {
  explicit Cache(std::string p = std::string()) : path(std::move(p)) {}
  std::string path;
  bool loaded = false;
  Identity id;
  Key root;
  std::string error;  // the file did not parse
  FILETIME lastWrite{};
};

thread_local std::string t_error;

// Made on first use, so the registry works during static initialisation too.
Cache& cacheOf(Store store) {
  static Cache caches[2];
  return caches[store == Store::Machine ? 0 : 1];
}

const char* storeLabel(Store store) { return store == Store::Machine ? "machine" : "user"; }

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

LONG codeOf(int err, bool reading) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_OUTOFMEMORY;
    default:
      return reading ? ERROR_READ_FAULT : ERROR_WRITE_FAULT;
  }
}

LONG systemFailure(const std::string& what, const std::string& path, int err) {
  setError("cannot " + what + " " + path + ": " + strerror(err));
  return codeOf(err, what == "read");
}

// flock on "<store>.lock", released when the object goes. The lock file is
// opened without following a symbolic link (one planted there would make a
// writer with more rights create or lock a file of the planter's choice) and
// is created readable and writable by its owner only.
class StoreLock {
 public:
  StoreLock() = default;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock() {
    if (fd_ >= 0) close(fd_);
  }

  // Without a lock file no writer of ours has written yet; the reader then
  // goes on unlocked (a writer's rename still shows it a whole file).
  void shared(const std::string& path) {
    fd_ = open((path + ".lock").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) take(LOCK_SH);
  }

  bool exclusive(const std::string& path) {
    const std::string name = path + ".lock";
    fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno == EACCES) fd_ = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // another user's
    if (fd_ < 0) return false;
    followStoreOwner(path);
    take(LOCK_EX);
    return true;
  }

 private:
  // The lock file belongs to whoever owns the store (the superuser writing a
  // user's store leaves it the user's), owner-only. Only for a plain file
  // with one name: never a file that is also known elsewhere.
  void followStoreOwner(const std::string& path) const {
    struct stat lock, store;
    if (fstat(fd_, &lock) != 0 || !S_ISREG(lock.st_mode) || lock.st_nlink != 1) return;
    if (stat(path.c_str(), &store) != 0 && stat(parentOf(path).c_str(), &store) != 0) return;
    if (geteuid() == 0 && (lock.st_uid != store.st_uid || lock.st_gid != store.st_gid)) {
      [[maybe_unused]] const int r = fchown(fd_, store.st_uid, store.st_gid);
    }
    if ((lock.st_mode & 077) != 0 && (geteuid() == 0 || geteuid() == lock.st_uid)) {
      [[maybe_unused]] const int r = fchmod(fd_, 0600);
    }
  }

  void take(int op) {
    while (flock(fd_, op) != 0 && errno == EINTR) {
    }
  }
  int fd_ = -1;
};

bool readAll(int fd, std::string* text) {
  char buf[65536];
  for (;;) {
    const ssize_t r = read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    text->append(buf, static_cast<size_t>(r));
  }
}

// Parses the open store file into *root; ERROR_BADDB with the explanation in
// *error when it does not parse.
LONG loadFile(Store store, const std::string& path, int fd, Key* root, std::string* error) {
  std::string text;
  if (!readAll(fd, &text)) return systemFailure("read", path, errno);
  *root = Key{};
  if (text.empty()) return ERROR_SUCCESS;
  std::vector<Change> changes;
  std::string why;
  if (!parseText(text, &changes, &why)) {
    *error = path + ":" + why;
    return ERROR_BADDB;
  }
  for (const Change& c : changes) {
    if (c.store != store) {
      *error = path + ":" + std::to_string(c.line) + ": a key of " + storeRootName(c.store) + " in the " +
               storeLabel(store) + " store";
      return ERROR_BADDB;
    }
  }
  applyChanges(*root, changes);
  return ERROR_SUCCESS;
}

// Opens the store file: the descriptor, or -1 with *code ERROR_SUCCESS when
// there is no file.
int openStore(const std::string& path, struct stat* st, LONG* code) {
  *code = ERROR_SUCCESS;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) *code = systemFailure("read", path, errno);
    return -1;
  }
  const int err = fstat(fd, st) != 0 ? errno : S_ISREG(st->st_mode) ? 0 : EISDIR;
  if (err != 0) {
    close(fd);
    *code = systemFailure("read", path, err);
    return -1;
  }
  return fd;
}

// Whether this process may write the entry: the system's answer, and for the
// superuser (whom the system lets write anything) also the permission bits.
bool mayWrite(const std::string& path, bool directory) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK | (directory ? X_OK : 0), AT_EACCESS) != 0) return false;
  return geteuid() != 0 || (st.st_mode & 0222) != 0;
}

bool writeAll(int fd, const std::string& text) {
  DWORD done = 0;
  return FileWrite(fd, text.data(), static_cast<DWORD>(text.size()), &done);
}

}  // namespace

void setError(std::string text) { t_error = std::move(text); }
const std::string& lastError() { return t_error; }

std::string storePath(Store store) {
  const char* env = getenv(store == Store::Machine ? "PRL470_MACHINE_REG" : "PRL470_USER_REG");
  std::string path;
  if (env && *env) {
    path = env;
  } else if (store == Store::Machine) {
    path = "/etc/parlora-470/machine.reg";
  } else {
    const std::string base = XdgBaseDirectory("XDG_CONFIG_HOME", ".config");
    if (base.empty()) return std::string();
    path = base + "/parlora-470/user.reg";
  }
  std::string full;
  return FileFullPath(path, &full) ? full : std::string();
}

bool storeWritable(Store store) {
  const std::string path = storePath(store);
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return mayWrite(path, false) && mayWrite(parentOf(path), true);
  // No file yet: whoever may create it in the nearest directory that exists.
  std::string dir = parentOf(path);
  while (dir != "/" && stat(dir.c_str(), &st) != 0) dir = parentOf(dir);
  return mayWrite(dir, true);
}

}  // namespace regtree

bool RegMachineStoreTrusted(std::string* why) {
  const std::string path = regtree::storePath(regtree::Store::Machine);
  if (path.empty()) return true;  // no store, no registrations
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return FileIsTrusted(path, why);
  // No file: judge the nearest folder that exists, where it could be made.
  std::string dir = regtree::parentOf(path);
  while (dir != "/" && stat(dir.c_str(), &st) != 0) dir = regtree::parentOf(dir);
  return FileIsTrusted(dir, why);
}

namespace regtree {

LONG requireWritable(Store store) {
  if (storeWritable(store)) return ERROR_SUCCESS;
  setError(std::string("the ") + storeLabel(store) + " store " + storePath(store) + " is not writable");
  return ERROR_ACCESS_DENIED;
}

LONG readStore(Store store, const Key** root, FILETIME* lastWrite) {
  Cache& c = cacheOf(store);
  const std::string path = storePath(store);
  if (c.path != path || path.empty()) c = Cache(path);
  if (path.empty()) {
    c.loaded = true;
    *root = &c.root;
    if (lastWrite) *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
  }
  StoreLock lock;
  lock.shared(path);
  struct stat st;
  LONG code;
  const int fd = openStore(path, &st, &code);
  if (fd < 0) {
    if (code != ERROR_SUCCESS) return code;
    c = Cache(path);  // no file: an empty store
    c.loaded = true;
  } else {
    const Identity id(st);
    if (!c.loaded || !(c.id == id)) {
      c = Cache(path);
      c.id = id;
      c.lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
      code = loadFile(store, path, fd, &c.root, &c.error);
      if (code != ERROR_SUCCESS && code != ERROR_BADDB) {
        close(fd);
        c = Cache(path);
        return code;
      }
      c.loaded = true;
    }
    close(fd);
  }
  if (!c.error.empty()) {
    setError(c.error);
    return ERROR_BADDB;
  }
  *root = &c.root;
  if (lastWrite) *lastWrite = c.lastWrite;
  return ERROR_SUCCESS;
}

LONG writeStore(Store store, const std::function<LONG(Key& root)>& change) {
  const std::string path = storePath(store);
  if (path.empty()) {
    setError("there is no user store: no home directory is known");
    return ERROR_ACCESS_DENIED;
  }
  if (const LONG denied = requireWritable(store)) return denied;
  const std::string dir = parentOf(path);
  if (!FileCreateDirectories(dir)) return systemFailure("create", dir, errno);
  StoreLock lock;
  if (!lock.exclusive(path)) return systemFailure("open the lock file", path + ".lock", errno);

  // Read again under the lock: another process may have written since.
  Key root;
  mode_t mode = 0644;
  bool existed = false;
  uid_t owner = 0;
  gid_t group = 0;
  struct stat st;
  LONG code;
  const int fd = openStore(path, &st, &code);
  if (code != ERROR_SUCCESS) return code;
  if (fd >= 0) {
    mode = st.st_mode & 07777;
    existed = true;
    owner = st.st_uid;
    group = st.st_gid;
    std::string error;
    code = loadFile(store, path, fd, &root, &error);
    close(fd);
    if (code == ERROR_BADDB) setError(error + " (the file is left as it is)");
    if (code != ERROR_SUCCESS) return code;
  }
  code = change(root);
  if (code == kUnchanged) return ERROR_SUCCESS;
  if (code != ERROR_SUCCESS) return code;

  const std::string text = formatText(root, storeRootName(store), true, true);
  const size_t slash = path.rfind('/');
  std::string temp = dir + "/." + path.substr(slash + 1) + ".XXXXXX";
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) return systemFailure("create a temporary file in", dir, errno);
  // The new file keeps the old one's permissions, and its owner when the
  // superuser rewrites another user's store.
  const bool written = writeAll(out, text) && fsync(out) == 0 && fchmod(out, mode) == 0 &&
                       (!existed || geteuid() != 0 || fchown(out, owner, group) == 0);
  const int writeErr = errno;
  const bool closed = close(out) == 0;
  if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
    const int err = !written ? writeErr : errno;
    unlink(temp.c_str());
    return systemFailure("write", path, err);
  }
  if (const int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    fsync(d);  // the rename itself on the disk
    close(d);
  }

  Cache& c = cacheOf(store);
  c = Cache(path);
  if (stat(path.c_str(), &st) == 0) {
    c.loaded = true;
    c.id = Identity(st);
    c.lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
    c.root = std::move(root);
  }
  return ERROR_SUCCESS;
}

}  // namespace regtree
