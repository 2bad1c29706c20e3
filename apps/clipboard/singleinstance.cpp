/*
 * Takes a per-user file lock in the constructor and holds it through the open descriptor; a
 * failure at any step leaves fd_ at -1.
 */
#include "singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

SingleInstance::SingleInstance(const std::string& dir) {
  if (!dir.empty()) {
    path_ = dir + "/prl-clipboard.lock";
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    path_ = std::string(runtime) + "/prl-clipboard.lock";
  } else {
    path_ = "/tmp/prl-clipboard-" + std::to_string(getuid()) + ".lock";
  }
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // LOCK_NB makes a second applet fail at once instead of waiting for the first to exit.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) close(fd_);
}
