// The device side of the audio destination: where played samples go.
// Internal to the speech module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/wintypes.h"

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // At Claim, when not open; false with the reason in *error.
  virtual bool Open(DWORD samplesPerSecond, std::string* error) = 0;
  // Blocks while a real-time device takes the samples.
  virtual bool Write(const int16_t* samples, size_t count) = 0;
  // Samples written that the device has not played yet.
  virtual size_t Delay() { return 0; }
  // Whether the device is playing now (its delay goes down as time passes).
  virtual bool Playing() { return false; }
  // Waits until what was written has played.
  virtual void Drain() {}
  // Discards what the device holds and has not played.
  virtual void Drop() {}
  // The claim is over. An output that keeps its target (a file) stays open.
  virtual void Close() = 0;
  virtual bool StaysOpen() const { return false; }
  // Written from the destination's own thread (a device that plays in real
  // time), or at once on the calling thread.
  virtual bool RealTime() const = 0;
};

std::unique_ptr<AudioOutput> MakeAlsaOutput(const std::string& pcmName);

// A multimedia audio destination on the given output (for tests of what the
// destination makes of a device's answers); one reference, for IID_IAudio.
class IAudio;
IAudio* AudioDestCreateOnOutput(std::unique_ptr<AudioOutput> output);
