#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file/file.h"

namespace {

constexpr size_t kBufferSize = 4096;
constexpr int kEnd = -1;
constexpr int kFailed = -2;

}  // namespace

std::unique_ptr<FileStream> FileStream::Attach(HFILE file, std::string_view mode) {
  if (file < 0 || fcntl(file, F_GETFL) < 0 || mode.empty()) return nullptr;
  const char kind = mode[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
  bool plus = false;
  bool text = true;
  bool typed = false;
  for (char c : mode.substr(1)) {
    if (c == '+' && !plus) {
      plus = true;
    } else if ((c == 't' || c == 'b') && !typed) {
      typed = true;
      text = c == 't';
    } else {
      return nullptr;
    }
  }
  const bool canRead = kind == 'r' || plus;
  const bool canWrite = kind != 'r' || plus;
  return std::unique_ptr<FileStream>(new FileStream(file, text, canRead, canWrite, kind == 'a'));
}

FileStream::FileStream(HFILE file, bool text, bool canRead, bool canWrite, bool append)
    : file_(file), text_(text), canRead_(canRead), canWrite_(canWrite), append_(append), buffer_(kBufferSize) {}

FileStream::~FileStream() {
  if (IsOpen()) Close();
}

int FileStream::rawPeek() {
  if (pos_ < end_) return static_cast<unsigned char>(buffer_[pos_]);
  pos_ = end_ = 0;
  for (;;) {
    const ssize_t r = read(file_, buffer_.data(), buffer_.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return kFailed;
    if (r == 0) return kEnd;
    end_ = static_cast<size_t>(r);
    return static_cast<unsigned char>(buffer_[0]);
  }
}

int FileStream::getChar() {
  const int c = rawPeek();
  if (c < 0) {
    if (c == kEnd) atEnd_ = true;
    if (c == kFailed) error_ = true;
    return -1;
  }
  ++pos_;
  // A CR is taken with the LF after it; before anything else (or at the end
  // of the file) it reads as itself.
  if (text_ && c == '\r' && rawPeek() == '\n') {
    ++pos_;
    return '\n';
  }
  return c;
}

void FileStream::dropReadBuffer() {
  if (mode_ == Mode::Reading && pos_ < end_) lseek(file_, -static_cast<off_t>(end_ - pos_), SEEK_CUR);
  pos_ = end_ = 0;
  mode_ = Mode::Idle;
}

bool FileStream::startReading() {
  if (!IsOpen() || !canRead_) {
    errno = EBADF;
    error_ = true;
    return false;
  }
  if (mode_ == Mode::Writing && !flushWrites()) return false;
  if (mode_ != Mode::Reading) {
    pos_ = end_ = 0;
    mode_ = Mode::Reading;
  }
  return true;
}

bool FileStream::startWriting() {
  if (!IsOpen() || !canWrite_) {
    errno = EBADF;
    error_ = true;
    return false;
  }
  if (mode_ == Mode::Reading) dropReadBuffer();
  if (mode_ != Mode::Writing) {
    pos_ = end_ = 0;
    mode_ = Mode::Writing;
  }
  return true;
}

bool FileStream::flushWrites() {
  if (mode_ != Mode::Writing || end_ == 0) return true;
  const size_t count = end_;
  end_ = 0;
  if (append_ && lseek(file_, 0, SEEK_END) < 0) {
    error_ = true;
    return false;
  }
  DWORD done = 0;
  if (!FileWrite(file_, buffer_.data(), static_cast<DWORD>(count), &done)) {
    error_ = true;
    return false;
  }
  return true;
}

bool FileStream::putRaw(char c) {
  if (end_ == buffer_.size() && !flushWrites()) return false;
  buffer_[end_++] = c;
  return true;
}

size_t FileStream::Read(void* buffer, size_t count) {
  if (!startReading()) return 0;
  char* out = static_cast<char*>(buffer);
  size_t n = 0;
  if (!text_) {
    while (n < count) {
      const int c = rawPeek();
      if (c < 0) {
        if (c == kEnd) atEnd_ = true;
        if (c == kFailed) error_ = true;
        break;
      }
      const size_t take = std::min(count - n, end_ - pos_);
      memcpy(out + n, buffer_.data() + pos_, take);
      pos_ += take;
      n += take;
    }
    return n;
  }
  while (n < count) {
    const int c = getChar();
    if (c < 0) break;
    out[n++] = static_cast<char>(c);
  }
  return n;
}

size_t FileStream::Write(const void* buffer, size_t count) {
  if (!startWriting()) return 0;
  const char* in = static_cast<const char*>(buffer);
  for (size_t i = 0; i < count; ++i) {
    if (text_ && in[i] == '\n' && !putRaw('\r')) return i;
    if (!putRaw(in[i])) return i;
  }
  return count;
}

char* FileStream::ReadLine(char* buffer, size_t size) {
  if (!buffer || size == 0 || !startReading()) return nullptr;
  const bool hadError = error_;
  error_ = false;
  size_t n = 0;
  while (n + 1 < size) {
    const int c = getChar();
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  const bool failed = error_;
  error_ = error_ || hadError;
  if (failed || (n == 0 && size > 1)) return nullptr;
  return buffer;
}

bool FileStream::WriteText(std::string_view text) { return Write(text.data(), text.size()) == text.size() && !error_; }

bool FileStream::Seek(int64_t offset, FileOrigin origin) {
  if (!IsOpen()) return false;
  if (mode_ == Mode::Writing && !flushWrites()) return false;
  if (origin == FileOrigin::Current && mode_ == Mode::Reading) offset -= static_cast<int64_t>(end_ - pos_);
  pos_ = end_ = 0;
  mode_ = Mode::Idle;
  if (!FileSeek(file_, offset, origin, nullptr)) return false;
  atEnd_ = false;
  return true;
}

int64_t FileStream::Tell() {
  if (!IsOpen()) return -1;
  if (mode_ == Mode::Writing && !flushWrites()) return -1;
  int64_t p;
  if (!FileSeek(file_, 0, FileOrigin::Current, &p)) return -1;
  if (mode_ == Mode::Reading) p -= static_cast<int64_t>(end_ - pos_);
  return p;
}

bool FileStream::Flush() {
  if (!IsOpen()) return false;
  return flushWrites();
}

bool FileStream::Close() {
  if (!IsOpen()) return false;
  bool ok = flushWrites();
  dropReadBuffer();
  ok = FileClose(file_) && ok;
  file_ = INVALID_HFILE;
  mode_ = Mode::Idle;
  return ok;
}
