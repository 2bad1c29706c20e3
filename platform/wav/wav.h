// Sound files: 16-bit mono PCM WAV, written and read through libsndfile.
//
// The writer keeps the RIFF and data chunk sizes of the header right after
// every write, so a file whose writer stopped early (crashed, killed, never
// closed) still plays and reads to its last written sample.
// The reader accepts only 16-bit mono PCM WAV files and says why it refuses
// another. Paths follow the file layer's rules ('\' or '/' between
// components); descriptors are close-on-exec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/wintypes.h"

struct sf_private_tag;

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();  // Close()

  // Creates (or empties) the file. Fails when already open.
  bool Open(std::string_view path, DWORD samplesPerSecond);
  bool Write(const int16_t* samples, size_t count);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  QWORD SamplesWritten() const { return written_; }
  // Why the last failed call failed.
  const std::string& Error() const { return error_; }

 private:
  sf_private_tag* file_ = nullptr;
  int32_t fd_ = -1;
  QWORD written_ = 0;
  std::string error_;
};

class WavReader {
 public:
  WavReader() = default;
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;
  ~WavReader();  // Close()

  bool Open(std::string_view path);
  DWORD SampleRate() const { return rate_; }
  QWORD Length() const { return length_; }  // samples in the file
  // Up to count samples from the current position; 0 at the end or on an error.
  size_t Read(int16_t* samples, size_t count);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Error() const { return error_; }

 private:
  sf_private_tag* file_ = nullptr;
  int32_t fd_ = -1;
  DWORD rate_ = 0;
  QWORD length_ = 0;
  std::string error_;
};

// Whole files at once; `error` (may be null) receives the reason of a failure.
bool WavWriteFile(std::string_view path, const int16_t* samples, size_t count, DWORD samplesPerSecond,
                  std::string* error);
bool WavReadFile(std::string_view path, std::vector<int16_t>* samples, DWORD* samplesPerSecond, std::string* error);
