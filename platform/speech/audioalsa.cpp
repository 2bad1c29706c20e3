// ALSA playback for the audio destination: one PCM, 16-bit mono, written
// with blocking writes from the destination's own thread.
#include <alsa/asoundlib.h>

#include "speech/audiooutput.h"

namespace {

class AlsaOutput : public AudioOutput {
 public:
  explicit AlsaOutput(std::string name) : name_(std::move(name)) {}
  ~AlsaOutput() override { Close(); }

  bool Open(DWORD rate, std::string* error) override {
    if (pcm_) return true;
    int rc = snd_pcm_open(&pcm_, name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (rc < 0) {
      pcm_ = nullptr;
      *error = "cannot open PCM \"" + name_ + "\": " + snd_strerror(rc);
      return false;
    }
    rc = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1, 100000);
    if (rc < 0) {
      *error = "PCM \"" + name_ + "\" refuses 16-bit mono at " + std::to_string(rate) + ": " + snd_strerror(rc);
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
      return false;
    }
    return true;
  }

  bool Write(const int16_t* samples, size_t count) override {
    if (!pcm_) return false;
    while (count > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples, count);
      if (n < 0) {
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
        continue;
      }
      samples += n;
      count -= static_cast<size_t>(n);
    }
    return true;
  }

  size_t Delay() override {
    snd_pcm_sframes_t frames = 0;
    if (!pcm_ || snd_pcm_delay(pcm_, &frames) < 0 || frames < 0) return 0;
    return static_cast<size_t>(frames);
  }

  bool Playing() override { return pcm_ && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING; }

  void Drain() override {
    if (pcm_) {
      snd_pcm_drain(pcm_);
      snd_pcm_prepare(pcm_);
    }
  }

  void Drop() override {
    if (pcm_) {
      snd_pcm_drop(pcm_);
      snd_pcm_prepare(pcm_);
    }
  }

  void Close() override {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  bool RealTime() const override { return true; }

 private:
  std::string name_;
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeAlsaOutput(const std::string& pcmName) {
  return std::make_unique<AlsaOutput>(pcmName);
}
