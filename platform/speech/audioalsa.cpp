// ALSA playback for the audio destination: one PCM, 16-bit mono, written
// with blocking writes from the destination's own thread.
//
// The ALSA library is loaded when a PCM is first opened, not with the
// platform library, so that programs that never play (the command-line
// speaker writing a WAV file) do not pay for loading it. It comes from the
// system's library path by its versioned name and stays loaded.
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include "speech/audiooutput.h"

namespace {

// The ALSA functions this back end calls, looked up once.
struct Alsa {
  decltype(&snd_pcm_open) pcm_open = nullptr;
  decltype(&snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&snd_pcm_writei) pcm_writei = nullptr;
  decltype(&snd_pcm_recover) pcm_recover = nullptr;
  decltype(&snd_pcm_delay) pcm_delay = nullptr;
  decltype(&snd_pcm_state) pcm_state = nullptr;
  decltype(&snd_pcm_drain) pcm_drain = nullptr;
  decltype(&snd_pcm_drop) pcm_drop = nullptr;
  decltype(&snd_pcm_prepare) pcm_prepare = nullptr;
  decltype(&snd_pcm_close) pcm_close = nullptr;
  decltype(&snd_strerror) strerror = nullptr;
  std::string error;  // why the library could not be used; empty when it can
};

template <typename Fn>
bool Find(void* library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(dlsym(library, name));
  return *fn != nullptr;
}

const Alsa& LoadAlsa() {
  static const Alsa alsa = [] {
    Alsa a;
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      a.error = std::string("cannot load the ALSA library: ") + (why ? why : "unknown error");
      return a;
    }
    const bool all = Find(library, "snd_pcm_open", &a.pcm_open) &&
                     Find(library, "snd_pcm_set_params", &a.pcm_set_params) &&
                     Find(library, "snd_pcm_writei", &a.pcm_writei) &&
                     Find(library, "snd_pcm_recover", &a.pcm_recover) && Find(library, "snd_pcm_delay", &a.pcm_delay) &&
                     Find(library, "snd_pcm_state", &a.pcm_state) && Find(library, "snd_pcm_drain", &a.pcm_drain) &&
                     Find(library, "snd_pcm_drop", &a.pcm_drop) && Find(library, "snd_pcm_prepare", &a.pcm_prepare) &&
                     Find(library, "snd_pcm_close", &a.pcm_close) && Find(library, "snd_strerror", &a.strerror);
    if (!all) a.error = "the ALSA library lacks a function this program needs";
    return a;
  }();
  return alsa;
}

class AlsaOutput : public AudioOutput {
 public:
  explicit AlsaOutput(std::string name) : name_(std::move(name)) {}
  ~AlsaOutput() override { Close(); }

  bool Open(DWORD rate, std::string* error) override {
    if (pcm_) return true;
    alsa_ = &LoadAlsa();
    if (!alsa_->error.empty()) {
      *error = alsa_->error;
      return false;
    }
    int rc = alsa_->pcm_open(&pcm_, name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (rc < 0) {
      pcm_ = nullptr;
      *error = "cannot open PCM \"" + name_ + "\": " + alsa_->strerror(rc);
      return false;
    }
    rc = alsa_->pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1, 100000);
    if (rc < 0) {
      *error = "PCM \"" + name_ + "\" refuses 16-bit mono at " + std::to_string(rate) + ": " + alsa_->strerror(rc);
      alsa_->pcm_close(pcm_);
      pcm_ = nullptr;
      return false;
    }
    return true;
  }

  bool Write(const int16_t* samples, size_t count) override {
    if (!pcm_) return false;
    while (count > 0) {
      snd_pcm_sframes_t n = alsa_->pcm_writei(pcm_, samples, count);
      if (n < 0) {
        if (alsa_->pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
        continue;
      }
      samples += n;
      count -= static_cast<size_t>(n);
    }
    return true;
  }

  size_t Delay() override {
    snd_pcm_sframes_t frames = 0;
    if (!pcm_ || alsa_->pcm_delay(pcm_, &frames) < 0 || frames < 0) return 0;
    return static_cast<size_t>(frames);
  }

  bool Playing() override { return pcm_ && alsa_->pcm_state(pcm_) == SND_PCM_STATE_RUNNING; }

  void Drain() override {
    if (pcm_) {
      alsa_->pcm_drain(pcm_);
      alsa_->pcm_prepare(pcm_);
    }
  }

  void Drop() override {
    if (pcm_) {
      alsa_->pcm_drop(pcm_);
      alsa_->pcm_prepare(pcm_);
    }
  }

  void Close() override {
    if (pcm_) alsa_->pcm_close(pcm_);
    pcm_ = nullptr;
  }

  bool RealTime() const override { return true; }

 private:
  const Alsa* alsa_ = nullptr;  // loaded by the first Open; set whenever pcm_ is
  std::string name_;
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeAlsaOutput(const std::string& pcmName) {
  return std::make_unique<AlsaOutput>(pcmName);
}
