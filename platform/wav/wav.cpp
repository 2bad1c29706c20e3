#include "wav/wav.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>

#include "file/file.h"

namespace {

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

}  // namespace

WavWriter::~WavWriter() {
  if (IsOpen()) Close();
}

bool WavWriter::Open(std::string_view path, DWORD samplesPerSecond) {
  if (IsOpen()) return fail(&error_, "the writer is already open");
  if (samplesPerSecond == 0 || samplesPerSecond > 0x7FFFFFFF) return fail(&error_, "invalid sample rate");
  const HFILE fd = FileOpen(path, FileAccess::ReadWrite, FileShare::Read, FileDisposition::CreateAlways);
  if (fd == INVALID_HFILE) return fail(&error_, "cannot create " + quoted(path) + ": " + strerror(errno));
  SF_INFO info{};
  info.samplerate = static_cast<int>(samplesPerSecond);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!f) {
    FileClose(fd);
    return fail(&error_, "cannot write " + quoted(path) + ": " + sf_strerror(nullptr));
  }
  // Rewrite the header's sizes after every write.
  sf_command(f, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  file_ = f;
  fd_ = fd;
  written_ = 0;
  error_.clear();
  return true;
}

bool WavWriter::Write(const int16_t* samples, size_t count) {
  if (!IsOpen()) return fail(&error_, "the writer is not open");
  if (count == 0) return true;
  const sf_count_t done = sf_write_short(file_, samples, static_cast<sf_count_t>(count));
  if (done > 0) written_ += static_cast<QWORD>(done);
  if (done != static_cast<sf_count_t>(count)) return fail(&error_, std::string("write failed: ") + sf_strerror(file_));
  return true;
}

bool WavWriter::Close() {
  if (!IsOpen()) return fail(&error_, "the writer is not open");
  const int err = sf_close(file_);
  const bool closed = FileClose(fd_);
  file_ = nullptr;
  fd_ = -1;
  if (err != 0) return fail(&error_, std::string("close failed: ") + sf_error_number(err));
  if (!closed) return fail(&error_, std::string("close failed: ") + strerror(errno));
  return true;
}

WavReader::~WavReader() {
  if (IsOpen()) Close();
}

bool WavReader::Open(std::string_view path) {
  if (IsOpen()) return fail(&error_, "the reader is already open");
  const HFILE fd = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
  if (fd == INVALID_HFILE) return fail(&error_, "cannot open " + quoted(path) + ": " + strerror(errno));
  SF_INFO info{};
  SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
  if (!f) {
    FileClose(fd);
    return fail(&error_, "cannot read " + quoted(path) + ": " + sf_strerror(nullptr));
  }
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if ((container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) ||
      (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16 || info.channels != 1) {
    sf_close(f);
    FileClose(fd);
    return fail(&error_, quoted(path) + " is not a 16-bit mono PCM WAV file");
  }
  file_ = f;
  fd_ = fd;
  rate_ = static_cast<DWORD>(info.samplerate);
  length_ = static_cast<QWORD>(info.frames);
  error_.clear();
  return true;
}

size_t WavReader::Read(int16_t* samples, size_t count) {
  if (!IsOpen()) {
    fail(&error_, "the reader is not open");
    return 0;
  }
  const sf_count_t done = sf_read_short(file_, samples, static_cast<sf_count_t>(count));
  if (done < 0) return 0;
  if (done < static_cast<sf_count_t>(count) && sf_error(file_) != SF_ERR_NO_ERROR)
    error_ = std::string("read failed: ") + sf_strerror(file_);
  return static_cast<size_t>(done);
}

bool WavReader::Close() {
  if (!IsOpen()) return fail(&error_, "the reader is not open");
  sf_close(file_);
  FileClose(fd_);
  file_ = nullptr;
  fd_ = -1;
  return true;
}

bool WavWriteFile(std::string_view path, const int16_t* samples, size_t count, DWORD samplesPerSecond,
                  std::string* error) {
  WavWriter w;
  if (!w.Open(path, samplesPerSecond) || !w.Write(samples, count) || !w.Close()) return fail(error, w.Error());
  return true;
}

bool WavReadFile(std::string_view path, std::vector<int16_t>* samples, DWORD* samplesPerSecond, std::string* error) {
  WavReader r;
  if (!r.Open(path)) return fail(error, r.Error());
  std::vector<int16_t> data(static_cast<size_t>(r.Length()));
  const size_t got = r.Read(data.data(), data.size());
  if (got != data.size()) {
    const std::string why = r.Error().empty() ? "the file ends before its last sample" : r.Error();
    return fail(error, quoted(path) + ": " + why);
  }
  if (samplesPerSecond) *samplesPerSecond = r.SampleRate();
  *samples = std::move(data);
  return true;
}
