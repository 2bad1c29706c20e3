// One applet per user: an exclusive flock on "prl-clipboard.lock" in the
// user's runtime directory ($XDG_RUNTIME_DIR, else /tmp with the user id in
// the name). The lock goes with the object or the process.
#pragma once

#include <string>

class SingleInstance {
 public:
  // dir: where the lock file lives; empty for the user's runtime directory.
  explicit SingleInstance(const std::string& dir = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this is the only running applet (the lock was taken).
  bool acquired() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};
