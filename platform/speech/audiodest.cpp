/*
 * Buffers 16-bit mono sound in a byte queue and moves it to an output while the destination is
 * both claimed and started. DataSet fills the queue and TakeLocked is the way out to an output:
 * KickLocked calls it to write a plain file at once, PlayThread to feed a real-time output in
 * small steps, and PlayLocked to let the fake play on request. Positions and bookmarks count bytes
 * on one growing scale, from which the part a device still holds is subtracted. Events are not
 * delivered directly but posted to the loop of the thread that passed the sink. One mutex guards
 * the playing state, and a separate lock in Delivery guards the sink; where both are needed, the
 * delivery lock is taken first.
 */
#include "speech/audiodest.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "com/ownclass.h"
#include "loop/loop.h"
#include "speech/audiooutput.h"
#include "wav/wav.h"

namespace {

// Both setters of rate_ check with this, so rate_ is never zero and ToFileTime can divide by it.
bool RateAllowed(DWORD rate) { return rate == 8000 || rate == 11025 || rate == 16000 || rate == 22050; }

std::string Hex32(DWORD v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

// A WAV file as an output: opened at the first Claim, kept until the
// destination goes; paced in real time when asked.
class WavOutput : public AudioOutput {
 public:
  WavOutput(std::string path, bool realTime) : path_(std::move(path)), realTime_(realTime) {}

  // A second Open succeeds without looking at the rate: the file goes on at the rate it was first
  // opened with. WaveFormatSet keeps to this by refusing another rate while the output is open.
  bool Open(DWORD rate, std::string* error) override {
    if (writer_.IsOpen()) return true;
    if (!writer_.Open(path_, rate)) {
      *error = writer_.Error();
      return false;
    }
    rate_ = rate;
    return true;
  }
  // The result is that of the writer; pacing only delays the return. The due time is counted from
  // the start of the stretch, not from the last call, so rounding and late wakeups do not add up.
  // At 16000 samples a second, 320 samples are due 20,000,000 ns after the start and the next 320
  // at 40,000,000 ns. A caller that is behind does not sleep.
  bool Write(const int16_t* samples, size_t count) override {
    const bool ok = writer_.Write(samples, count);
    if (realTime_ && rate_ > 0) {
      // Paced: the samples take their playing time.
      if (!paceStart_) paceStart_ = Now();
      paced_ += count;
      const uint64_t due = *paceStart_ + paced_ * 1000000000ull / rate_;
      const uint64_t now = Now();
      if (due > now) std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
    }
    return ok;
  }
  // Nothing is buffered here that would need playing out or dropping, so both calls just let the
  // next Write start a new clock.
  void Drain() override { ResetPace(); }
  void Drop() override { ResetPace(); }
  // The writer stays open over the end of a claim, so that the next claim adds to the same file.
  // StaysOpen tells EndClaimLocked the same.
  void Close() override {}
  bool StaysOpen() const override { return true; }
  bool RealTime() const override { return realTime_; }

 private:
  void ResetPace() {
    paceStart_.reset();
    paced_ = 0;
  }
  // The monotonic clock, so that setting the system time neither stalls nor rushes the pacing.
  static uint64_t Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
  }

  std::string path_;
  bool realTime_;
  WavWriter writer_;
  DWORD rate_ = 0;
  // Empty until the first paced Write after a reset.
  std::optional<uint64_t> paceStart_;
  uint64_t paced_ = 0;
};

// Shared between the destination and the notifications it posted: the sink
// they go to. Posted work holds this, never the destination.
struct Delivery {
  // Recursive, because a sink may call PassNotify from inside a notification, which locks it again
  // on the same thread.
  std::recursive_mutex mutex;  // held while a notification runs
  IAudioDestNotifySink* sink = nullptr;
  // Number of the current sink. A posted call carries the number it was made under and is skipped
  // when the two differ.
  uint64_t generation = 0;
};

// The destination itself, for a device or a file, and the base of the fake. Methods whose names
// end in Locked expect the caller to hold mutex_. A real-time output is called by the playback
// thread with mutex_ released, since its calls can block; other outputs are written under the
// mutex by whichever call made the data playable.
class CAudioDest : public IAudio, public IAudioDest, public IAudioMultiMediaDevice, public IAudioPrlSetup {
 public:
  enum class Kind { Device, Fake };

  explicit CAudioDest(Kind kind) : kind_(kind) {}
  // The sink goes first, so nothing more is delivered. The thread must have ended before the
  // output is closed, as it uses the output without the lock. What is still queued is not played.
  virtual ~CAudioDest() {
    DropSink();
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
      }
      wake_.notify_all();
      thread_.join();
    }
    if (output_ && open_) output_->Close();
  }
  CAudioDest(const CAudioDest&) = delete;
  CAudioDest& operator=(const CAudioDest&) = delete;

  // Plays on `output` instead of the one the setup would choose.
  void UseOutput(std::unique_ptr<AudioOutput> output) {
    std::lock_guard<std::mutex> lock(mutex_);
    output_ = std::move(output);
    // From here on the setup calls are refused, as they could no longer choose the output.
    configured_ = true;
  }

  // ---- IUnknown ----
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // Several bases each bring an IUnknown. IUnknown is therefore answered with the IAudio pointer
    // every time, since COM compares these pointers to tell whether two interfaces belong to one
    // object.
    if (iid == IID_IUnknown || iid == IID_IAudio) {
      *object = static_cast<IAudio*>(this);
    } else if (iid == IID_IAudioDest) {
      *object = static_cast<IAudioDest*>(this);
    } else if (iid == IID_IAudioMultiMediaDevice) {
      *object = static_cast<IAudioMultiMediaDevice*>(this);
    } else if (iid == IID_IAudioPrlSetup && kind_ == Kind::Device) {
      *object = static_cast<IAudioPrlSetup*>(this);
    } else {
      return QueryMore(iid, object);
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // ---- IAudio ----
  HRESULT Flush() override {
    HRESULT r;
    // Intercept is asked before mutex_ is taken, because the fake may run a hook there that calls
    // back into the destination.
    if (Intercept("Flush", {}, &r)) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    writeError_ = S_OK;
    if (queue_.empty() && marks_.empty() && !running_) return S_OK;
    // Flushed bytes count as played, so the position jumps to the end of all data set so far. With
    // 6400 bytes taken, 1600 of them still in the device, and 3200 queued, PosnGet goes from 4800
    // to 9600. The marks are discarded without a notification.
    played_ += queue_.size();
    queue_.clear();
    marks_.clear();
    deviceHeld_ = 0;  // what the device holds is dropped
    if (running_) {
      running_ = false;
      PostStopLocked(AUDIOSTOP_FLUSHED);
    }
    // Only requested here: the playback thread may be inside a call of the output, so it does the
    // drop itself on its next round.
    if (output_ && open_ && output_->RealTime()) dropRequested_ = true;
    // The reason has no effect, as running_ is already false and no second AudioStop is posted.
    if (claimed_ && unclaimPending_) EndClaimLocked(0);
    wake_.notify_all();
    return S_OK;
  }
  HRESULT LevelGet(DWORD* level) override {
    HRESULT r;
    if (Intercept("LevelGet", {}, &r)) return r;
    if (!level) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    *level = level_;
    return S_OK;
  }
  HRESULT LevelSet(DWORD level) override {
    HRESULT r;
    if (Intercept("LevelSet", Hex32(level), &r)) return r;
    // Called before the lock is taken, since the fake runs a function of its user here.
    const DWORD stored = AdjustedLevel(level);
    std::lock_guard<std::mutex> lock(mutex_);
    level_ = stored;
    return S_OK;
  }
  // Replaces the sink, or removes it when `sink` is null. The calling thread needs a Loop, because
  // that loop will run the notifications. The pointer is cast straight from void*, so it must be
  // an IAudioDestNotifySink pointer, as `iid` is required to say.
  HRESULT PassNotify(void* sink, IID iid) override {
    HRESULT r;
    if (Intercept("PassNotify", sink ? "sink" : "null", &r)) return r;
    IAudioDestNotifySink* next = nullptr;
    LoopHandle loop;
    if (sink) {
      if (!(iid == IID_IAudioDestNotifySink)) return E_NOINTERFACE;
      if (!Loop::current()) return E_FAIL;
      loop = Loop::current()->handle();
      next = static_cast<IAudioDestNotifySink*>(sink);
      next->AddRef();
    }
    IAudioDestNotifySink* old;
    {
      // Waits for a notification running on another thread, so the old sink is not in a call when
      // it is replaced. The new generation then silences calls already posted for it.
      std::lock_guard<std::recursive_mutex> deliveryLock(delivery_->mutex);
      std::lock_guard<std::mutex> lock(mutex_);
      old = delivery_->sink;
      delivery_->sink = next;
      delivery_->generation = ++generation_;
      loop_ = loop;
      if (next) configured_ = true;
    }
    // Released after both locks are gone, as this may destroy the sink and run code that calls
    // back here.
    if (old) old->Release();
    return S_OK;
  }
  HRESULT PosnGet(QWORD* position) override {
    HRESULT r;
    if (Intercept("PosnGet", {}, &r)) return r;
    if (!position) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    *position = HeardLocked();
    return S_OK;
  }
  HRESULT Claim() override {
    HRESULT r;
    if (Intercept("Claim", {}, &r)) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    // Claiming again while an UnClaim is still playing out cancels that UnClaim, and the sound
    // goes on without a break.
    if (claimed_) {
      unclaimPending_ = false;
      return S_OK;
    }
    writeError_ = S_OK;
    if (!output_) output_ = MakeOutputLocked();
    if (output_) {
      // Still open from an earlier claim: a file stays open, and a device may not have been closed
      // yet by the thread. Taking back the close request keeps the device in use.
      if (open_) {
        closeRequested_ = false;
      } else {
        std::string error;
        // On failure nothing is claimed, but output_ is kept, so a later Claim tries to open it
        // again.
        if (!output_->Open(rate_, &error)) {
          lastError_ = error;
          return E_FAIL;
        }
        open_ = true;
      }
      // Started once and kept until the destructor, over any number of claims.
      if (output_->RealTime() && !thread_.joinable()) thread_ = std::thread([this] { PlayThread(); });
    }
    claimed_ = true;
    configured_ = true;
    KickLocked();
    return S_OK;
  }
  HRESULT UnClaim() override {
    HRESULT r;
    if (Intercept("UnClaim", {}, &r)) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!claimed_) return S_OK;
    // A real-time output is waited for even with an empty queue, as the device may still hold
    // sound. The fake has no output and waits only for its queue. When not started, nothing could
    // play out, so the claim ends at once and the queue stays.
    if (started_ && (!queue_.empty() || (output_ && output_->RealTime()))) {
      unclaimPending_ = true;  // plays out, then the claim ends
      wake_.notify_all();
    } else {
      EndClaimLocked(AUDIOSTOP_DRAINED);
    }
    return S_OK;
  }
  // May come before or after Claim; sound moves only when both hold. Marks whose position was
  // already reached are reported now, since ReportMarksLocked holds them back until then.
  HRESULT Start() override {
    HRESULT r;
    if (Intercept("Start", {}, &r)) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    ReportMarksLocked();
    KickLocked();
    wake_.notify_all();
    return S_OK;
  }
  // Queue and marks are kept, so a later Start goes on where this stopped. What the device already
  // holds is not dropped.
  HRESULT Stop() override {
    HRESULT r;
    if (Intercept("Stop", {}, &r)) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = false;
    if (running_) {
      running_ = false;
      PostStopLocked(AUDIOSTOP_STOPPED);
    }
    // What is queued cannot play out now: a pending UnClaim ends the claim.
    if (claimed_ && unclaimPending_) EndClaimLocked(0);
    return S_OK;
  }
  // Takes the time now and adds the playing time between the heard position and the one asked for.
  // FILETIME counts units of 100 ns from 1601, hence the epoch offset and the factor 10000000.
  HRESULT ToFileTime(QWORD* position, FILETIME* fileTime) override {
    HRESULT r;
    if (Intercept("ToFileTime", {}, &r)) return r;
    if (!position || !fileTime) return E_INVALIDARG;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t t = (static_cast<int64_t>(ts.tv_sec) + kFileTimeEpochOffset) * 10000000 + ts.tv_nsec / 100;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const int64_t bytesPerSecond = 2 * static_cast<int64_t>(rate_);
      // Bytes a real-time device holds have left the queue but not played.
      const int64_t playing = static_cast<int64_t>(HeardLocked());
      // Signed, so a position already heard gives a time in the past. At 16000 samples a second
      // (32000 bytes), a position 16000 bytes ahead adds 5,000,000 units, half a second.
      const int64_t ahead = static_cast<int64_t>(*position) - playing;
      t += ahead * 10000000 / bytesPerSecond;
    }
    fileTime->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t));
    fileTime->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
    return S_OK;
  }
  HRESULT WaveFormatGet(SDATA* format) override {
    HRESULT r;
    if (Intercept("WaveFormatGet", {}, &r)) return r;
    if (!format) return E_INVALIDARG;
    // ReportedFormat locks mutex_ itself, so it must not be held here. The block handed out
    // belongs to the caller, who frees it with CoTaskMemFree.
    std::vector<BYTE> bytes = ReportedFormat();
    void* block = CoTaskMemAlloc(bytes.size());
    if (!block) return E_OUTOFMEMORY;
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    format->pData = block;
    format->dwSize = static_cast<DWORD>(bytes.size());
    return S_OK;
  }
  HRESULT WaveFormatSet(SDATA format) override {
    WAVEFORMATEX f{};
    // The first 16 bytes hold all the fields checked below; a caller may leave out the trailing
    // cbSize. `f` starts zeroed, so what is not copied reads as zero.
    const bool readable = format.pData && format.dwSize >= 16;
    if (readable) std::memcpy(&f, format.pData, std::min<DWORD>(format.dwSize, sizeof f));
    HRESULT r;
    if (Intercept("WaveFormatSet", readable ? std::to_string(f.nSamplesPerSec) : "?", &r)) return r;
    if (!readable || f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels != 1 || f.wBitsPerSample != 16 ||
        f.nBlockAlign != 2 || !RateAllowed(f.nSamplesPerSec))
      return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ && f.nSamplesPerSec != rate_) return E_FAIL;  // the device or file is open at its rate
    rate_ = f.nSamplesPerSec;
    // Drops a format set by the fake's ReportFormat, so that WaveFormatGet answers with the new
    // rate.
    reportedFormat_.clear();
    return S_OK;
  }

  // ---- IAudioDest ----
  HRESULT FreeSpace(DWORD* bytes, BOOL* endOfFile) override {
    HRESULT r;
    if (Intercept("FreeSpace", {}, &r)) return r;
    if (!bytes) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    *bytes = FreeLocked();
    if (endOfFile) *endOfFile = FALSE;
    return S_OK;
  }
  // Takes the whole block or nothing. Odd sizes are refused because a sample is two bytes: the
  // queue length stays even, which TakeLocked needs when it reads bytes in pairs. An empty block
  // succeeds before any other check.
  HRESULT DataSet(const void* data, DWORD size) override {
    HRESULT r;
    if (Intercept("DataSet", std::to_string(size), &r)) return r;
    if (size == 0) return S_OK;
    if (!data || size % 2 != 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    // The output could not take what it was given before: nothing more goes
    // to it until a flush or a new claim.
    if (FAILED(writeError_)) return writeError_;
    if (size > FreeLocked()) return E_FAIL;
    const BYTE* p = static_cast<const BYTE*>(data);
    queue_.insert(queue_.end(), p, p + size);
    KickLocked();
    wake_.notify_all();
    // For an output written at once, KickLocked has just tried this very block, so its failure is
    // returned here. A real-time output fails later, on its thread, and a later call reports it.
    return writeError_;
  }
  HRESULT BookMark(DWORD markId) override {
    HRESULT r;
    if (Intercept("BookMark", std::to_string(markId), &r)) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    // The mark sits at the end of all data set so far. With 6400 bytes taken and 3200 queued it
    // gets position 9600 and is reported once 9600 bytes have been heard.
    marks_.push_back({played_ + queue_.size(), markId});
    ReportMarksLocked();
    return S_OK;
  }

  // ---- IAudioMultiMediaDevice ----
  HRESULT DeviceNumSet(DWORD device) override {
    HRESULT r;
    if (Intercept("DeviceNumSet", Hex32(device), &r)) return r;
    return device == 0xFFFFFFFFu ? S_OK : E_INVALIDARG;
  }

  // ---- IAudioPrlSetup ----
  HRESULT OutputToPcm(const char* pcmName) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The output is chosen at the first Claim, so a change after that would be ignored; it is
    // refused instead.
    if (configured_) return E_UNEXPECTED;
    target_ = Target::Pcm;
    pcmName_ = pcmName && *pcmName ? pcmName : "default";
    return S_OK;
  }
  // Only remembers the path. The file is opened by Claim, which is where a path that cannot be
  // written shows up.
  HRESULT OutputToFile(const char* path, BOOL realTime) override {
    if (!path || !*path) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    if (configured_) return E_UNEXPECTED;
    target_ = Target::File;
    filePath_ = path;
    filePaced_ = realTime != FALSE;
    return S_OK;
  }
  HRESULT RateSet(DWORD samplesPerSecond) override {
    if (!RateAllowed(samplesPerSecond)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    if (configured_) return E_UNEXPECTED;
    rate_ = samplesPerSecond;
    return S_OK;
  }

 protected:
  // The fake's scripting: true when the call is answered with *result.
  virtual bool Intercept(const char*, const std::string&, HRESULT*) { return false; }
  virtual HRESULT QueryMore(REFIID, void**) { return E_NOINTERFACE; }
  virtual DWORD AdjustedLevel(DWORD level) { return level; }
  // Locks mutex_ itself; callers must not hold it.
  virtual std::vector<BYTE> ReportedFormat() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reportedFormat_.empty() ? AudioFormatBytes(rate_) : reportedFormat_;
  }
  // Played by the fake: up to `bytes` from the queue into `captured_`.
  DWORD PlayLocked(DWORD bytes) {
    // Returns the bytes really taken, which is 0 unless claimed and started. Emptying the queue
    // also completes a pending UnClaim, as no thread does that for the fake.
    std::vector<int16_t> samples;
    const size_t n = TakeLocked(bytes, samples);
    captured_.insert(captured_.end(), samples.begin(), samples.end());
    if (claimed_ && unclaimPending_ && queue_.empty()) EndClaimLocked(AUDIOSTOP_DRAINED);
    return static_cast<DWORD>(n);
  }
  // The capacity can be set below what is already queued; the comparison keeps the subtraction
  // from wrapping. With 1600 bytes queued and a capacity of 1000 the answer is 0.
  DWORD FreeLocked() const { return queue_.size() >= capacity_ ? 0 : static_cast<DWORD>(capacity_ - queue_.size()); }

  std::mutex mutex_;  // guards the state below; never held while a sink runs
  std::vector<BYTE> reportedFormat_;
  std::vector<int16_t> captured_;
  size_t capacity_ = kAudioDestCapacity;
  std::deque<BYTE> queue_;
  bool claimed_ = false;
  bool started_ = false;

 private:
  enum class Target { Pcm, File };
  // `position` is in bytes, on the same scale as played_.
  struct Mark {
    QWORD position;
    DWORD id;
  };

  std::unique_ptr<AudioOutput> MakeOutputLocked() {
    // The fake has no output: its bytes leave the queue only when Play is called.
    if (kind_ == Kind::Fake) return nullptr;
    if (target_ == Target::File) return std::make_unique<WavOutput>(filePath_, filePaced_);
    return MakeAlsaOutput(pcmName_);
  }

  // Posts a call of the sink to the loop of the thread that passed it.
  // The loop may end before the destination (a playback thread then posts
  // into a handle that refuses); the posted work holds only the delivery.
  template <typename Call>
  void PostLocked(Call call) {
    std::shared_ptr<Delivery> delivery = delivery_;
    // Read now, under mutex_, and not when the work runs: a sink passed in between must not get
    // events from before its time.
    const uint64_t generation = generation_;
    loop_.post([delivery, generation, call] {
      std::lock_guard<std::recursive_mutex> lock(delivery->mutex);
      if (delivery->sink && delivery->generation == generation) call(delivery->sink);
    });
  }
  void PostStopLocked(WORD reason) {
    PostLocked([reason](IAudioDestNotifySink* sink) { sink->AudioStop(reason); });
  }

  // Like PassNotify with a null sink, but without Intercept and the loop, so the destructor can
  // use it on any thread.
  void DropSink() {
    IAudioDestNotifySink* old;
    {
      std::lock_guard<std::recursive_mutex> deliveryLock(delivery_->mutex);
      std::lock_guard<std::mutex> lock(mutex_);
      old = delivery_->sink;
      delivery_->sink = nullptr;
      delivery_->generation = ++generation_;
      loop_ = LoopHandle();
    }
    if (old) old->Release();
  }

  // Takes up to maxBytes (whole samples) from the queue while claimed and
  // started, scaled by the level, and posts what that playing reports.
  size_t TakeLocked(size_t maxBytes, std::vector<int16_t>& out) {
    if (!claimed_ || !started_ || queue_.empty()) return 0;
    // Clearing the lowest bit keeps to whole samples: 641 becomes 640.
    const size_t n = std::min(maxBytes & ~size_t{1}, queue_.size());
    if (n == 0) return 0;
    // The first bytes of a stretch post AudioStart, ahead of the marks and FreeSpace posted below.
    if (!running_) {
      running_ = true;
      PostLocked([](IAudioDestNotifySink* sink) { sink->AudioStart(); });
    }
    // Only the low 16 bits of the level count; 0xFFFF leaves the samples untouched. With 0x8000 a
    // sample of 10000 becomes 5000. The product fits 32 bits even for -32768 times 65534.
    const uint32_t gain = level_ & 0xFFFF;
    out.reserve(out.size() + n / 2);
    for (size_t i = 0; i < n; i += 2) {
      // Low byte first. The cast to int16_t restores the sign: bytes 00 FF give 0xFF00, which is
      // -256.
      int32_t s = static_cast<int16_t>(static_cast<uint16_t>(queue_[i] | (queue_[i + 1] << 8)));
      if (gain != 0xFFFF) s = s * static_cast<int32_t>(gain) / 0xFFFF;
      out.push_back(static_cast<int16_t>(s));
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    played_ += n;
    // Counted as held before the marks are checked, so a mark is not reported while its sound is
    // only on its way out. PlayThread replaces this with the measured figure after the write.
    if (output_ && output_->RealTime()) deviceHeld_ += n;  // on its way to the device
    ReportMarksLocked();
    const DWORD space = FreeLocked();
    PostLocked([space](IAudioDestNotifySink* sink) { sink->FreeSpace(space, FALSE); });
    return n;
  }

  // Looking at the front is enough: played_ plus the queue length never shrinks, so the marks are
  // in order of position.
  void ReportMarksLocked() {
    if (!claimed_ || !started_) return;
    while (!marks_.empty() && marks_.front().position <= HeardLocked()) {
      const DWORD id = marks_.front().id;
      marks_.pop_front();
      PostLocked([id](IAudioDestNotifySink* sink) { sink->BookMark(id, FALSE); });
    }
  }

  // Ends the claim; a stretch still running stops with `reason`.
  void EndClaimLocked(WORD reason) {
    // Must come before claimed_ is cleared, as marks are reported only while claimed.
    ReportMarksLocked();
    claimed_ = false;
    unclaimPending_ = false;
    if (running_) {
      running_ = false;
      PostStopLocked(reason);
    }
    if (output_ && open_ && !output_->StaysOpen()) {
      if (output_->RealTime()) {
        // The thread may be using the output with the lock released, so closing is left to it.
        closeRequested_ = true;
        wake_.notify_all();
      } else {
        output_->Close();
        open_ = false;
      }
    }
  }

  // An output written at once takes everything playable now.
  void KickLocked() {
    // Leaves the fake, which has no output, and real-time outputs alone; those are fed by Play and
    // by the thread.
    if (!output_ || output_->RealTime()) return;
    std::vector<int16_t> samples;
    // Ends at once when not claimed or not started, and otherwise when the queue is empty. A
    // failed write does not stop it: those samples are gone from the queue already.
    while (TakeLocked(queue_.size(), samples) > 0) {
      if (!output_->Write(samples.data(), samples.size())) WriteFailedLocked();
      samples.clear();
    }
    if (claimed_ && unclaimPending_ && queue_.empty()) EndClaimLocked(AUDIOSTOP_DRAINED);
  }

  // The thread of a real-time output: takes 20 ms at a time while playing.
  void PlayThread() {
    // Each round does one thing and starts over, because the state may have changed while the lock
    // was released. The order matters: a drop comes before new samples, and a pending UnClaim
    // drains only after the queue is empty.
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<int16_t> samples;
    while (!quit_) {
      if (dropRequested_) {
        dropRequested_ = false;
        lock.unlock();
        output_->Drop();
        lock.lock();
        deviceHeld_ = 0;
        continue;
      }
      if (claimed_ && started_ && !queue_.empty()) {
        samples.clear();
        // A fiftieth of a second: at 16000 that is 320 samples or 640 bytes; at 11025 the division
        // rounds down to 220 samples or 440 bytes. Small steps let Stop and Flush take effect
        // soon.
        TakeLocked(static_cast<size_t>(rate_ / 50) * 2, samples);
        lock.unlock();
        const bool written = output_->Write(samples.data(), samples.size());
        // Delay counts samples, deviceHeld_ bytes.
        const size_t held = output_->Delay() * 2;
        lock.lock();
        if (!written) WriteFailedLocked();
        deviceHeld_ = std::min<QWORD>(held, played_);
        ReportMarksLocked();
        continue;
      }
      // While the device plays what it holds, the position and the marks
      // follow what is heard.
      if (deviceHeld_ > 0 && (!marks_.empty() || unclaimPending_) && RefreshHeld(lock)) {
        ReportMarksLocked();
        wake_.wait_for(lock, std::chrono::milliseconds(10));
        continue;
      }
      if (claimed_ && unclaimPending_ && queue_.empty()) {
        lock.unlock();
        output_->Drain();
        lock.lock();
        deviceHeld_ = 0;
        // Checked again, since a Claim may have cancelled the UnClaim or new data may have come
        // during the drain.
        if (claimed_ && unclaimPending_ && queue_.empty()) EndClaimLocked(AUDIOSTOP_DRAINED);
        continue;
      }
      if (closeRequested_ && !claimed_) {
        closeRequested_ = false;
        // Closed with the lock held, so a Claim sees the output either still open or fully closed,
        // never in between.
        output_->Close();
        open_ = false;
        continue;
      }
      // Needs no condition of its own: any wakeup, even a spurious one, goes round the loop and
      // tests everything again.
      wake_.wait(lock);
    }
  }

  // Bytes played or flushed, less what a real-time device still holds: the
  // position the listener has reached.
  QWORD HeardLocked() const { return played_ - std::min(deviceHeld_, played_); }

  // Asks a real-time device, while it is playing, how much it still holds;
  // false (nothing changed) when it is not playing.
  bool RefreshHeld(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const bool playing = output_->Playing();
    const size_t held = playing ? output_->Delay() * 2 : 0;
    lock.lock();
    if (!playing) return false;
    deviceHeld_ = std::min<QWORD>(held, played_);
    return true;
  }

  // The output refused samples (a full disk, a broken device): they are
  // lost, and DataSet says so until a flush or a new claim.
  void WriteFailedLocked() { writeError_ = E_FAIL; }

  const Kind kind_;
  // Starts at one: the creator owns the first reference.
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<Delivery> delivery_ = std::make_shared<Delivery>();
  LoopHandle loop_;  // of the thread that passed the sink
  // Only grows, under mutex_. The copy in Delivery is what posted work compares with, so that it
  // needs no access to the destination.
  uint64_t generation_ = 0;

  // Set up before the first PassNotify or Claim.
  bool configured_ = false;
  Target target_ = Target::Pcm;
  std::string pcmName_ = "default";
  std::string filePath_;
  bool filePaced_ = false;

  DWORD rate_ = 16000;
  DWORD level_ = 0xFFFFFFFFu;
  QWORD played_ = 0;      // bytes played or flushed
  QWORD deviceHeld_ = 0;  // of those, bytes a real-time device still holds
  std::deque<Mark> marks_;
  // Makes AudioStart and AudioStop come in pairs: each is posted only when this flag changes.
  bool running_ = false;  // a stretch between AudioStart and AudioStop
  bool unclaimPending_ = false;
  std::string lastError_;
  HRESULT writeError_ = S_OK;

  std::unique_ptr<AudioOutput> output_;
  // Can outlast the claim: a file stays open, and a device is open until the thread has closed it.
  bool open_ = false;
  std::thread thread_;
  std::condition_variable wake_;
  bool quit_ = false;
  bool dropRequested_ = false;
  bool closeRequested_ = false;
};

// A destination without output or thread, whose user decides when bytes are played, which calls
// fail and what runs during a call. Scripting has its own mutex, apart from the playing state.
class CAudioFake final : public CAudioDest, public IAudioFake {
 public:
  CAudioFake() : CAudioDest(Kind::Fake) {}

  // All three forward to CAudioDest, so one reference count serves both bases.
  HRESULT QueryInterface(REFIID iid, void** object) override { return CAudioDest::QueryInterface(iid, object); }
  ULONG AddRef() override { return CAudioDest::AddRef(); }
  ULONG Release() override { return CAudioDest::Release(); }

  std::vector<std::string> Calls() override {
    std::lock_guard<std::mutex> lock(scriptMutex_);
    return calls_;
  }
  void ClearCalls() override {
    std::lock_guard<std::mutex> lock(scriptMutex_);
    calls_.clear();
  }
  // A positive `times` answers that many calls with `result`, after which the method works
  // normally again; a negative one never runs out, and 0 turns the script off. A new script for a
  // method replaces the old one.
  void Script(const std::string& method, HRESULT result, int times) override {
    std::lock_guard<std::mutex> lock(scriptMutex_);
    scripts_[method] = {result, times};
  }
  void Hook(const std::string& method, std::function<void()> hook) override {
    std::lock_guard<std::mutex> lock(scriptMutex_);
    hooks_[method] = std::move(hook);
  }
  // An empty vector brings back the format computed from the rate.
  void ReportFormat(const std::vector<BYTE>& bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reportedFormat_ = bytes;
  }
  void AdjustLevel(std::function<DWORD(DWORD)> adjust) override {
    std::lock_guard<std::mutex> lock(scriptMutex_);
    adjust_ = std::move(adjust);
  }
  void SetCapacity(DWORD bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    capacity_ = bytes;
  }
  DWORD Play(DWORD bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return PlayLocked(bytes);
  }
  // Everything played since creation, after scaling by the level.
  std::vector<int16_t> Captured() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return captured_;
  }
  DWORD Queued() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<DWORD>(queue_.size());
  }
  bool Claimed() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return claimed_;
  }
  bool Started() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }

 protected:
  // Logs the call, as "Flush" or "DataSet(640)", and settles the scripted answer before the hook
  // runs, so a script the hook sets counts from the next call on. The hook runs for scripted calls
  // too.
  bool Intercept(const char* method, const std::string& arguments, HRESULT* result) override {
    std::function<void()> hook;
    bool scripted = false;
    {
      std::lock_guard<std::mutex> lock(scriptMutex_);
      calls_.push_back(arguments.empty() ? std::string(method) : std::string(method) + "(" + arguments + ")");
      auto h = hooks_.find(method);
      if (h != hooks_.end()) hook = h->second;
      auto s = scripts_.find(method);
      if (s != scripts_.end() && s->second.times != 0) {
        *result = s->second.result;
        if (s->second.times > 0) --s->second.times;
        scripted = true;
      }
    }
    // Run from a copy with no lock held, so that it may call the fake, or replace itself.
    if (hook) hook();
    return scripted;
  }
  HRESULT QueryMore(REFIID iid, void** object) override {
    (void)iid;
    (void)object;
    return E_NOINTERFACE;
  }
  DWORD AdjustedLevel(DWORD level) override {
    std::lock_guard<std::mutex> lock(scriptMutex_);
    // Runs with scriptMutex_ held, so the function must not call the fake's scripting methods or
    // anything that goes through Intercept.
    return adjust_ ? adjust_(level) : level;
  }

 private:
  struct Scripted {
    HRESULT result;
    int times;
  };
  std::mutex scriptMutex_;
  std::vector<std::string> calls_;
  std::map<std::string, Scripted> scripts_;
  std::map<std::string, std::function<void()>> hooks_;
  std::function<DWORD(DWORD)> adjust_;
};

IUnknown* MakeAudioDevice() {
  auto* dest = new (std::nothrow) CAudioDest(CAudioDest::Kind::Device);
  // Cast by way of IAudio, since with several bases a direct conversion to IUnknown would be
  // ambiguous. Out of memory gives null.
  return dest ? static_cast<IAudio*>(dest) : nullptr;
}

OwnClassFactory<MakeAudioDevice> gAudioDestFactory;

}  // namespace

HRESULT AudioDestGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return OwnClassObject(clsid, CLSID_MMAudioDest, gAudioDestFactory, iid, object);
}

IAudioFake* AudioFakeCreate() { return new CAudioFake(); }

// The destination takes over the output. The caller gets the first reference and must release it.
IAudio* AudioDestCreateOnOutput(std::unique_ptr<AudioOutput> output) {
  auto* dest = new CAudioDest(CAudioDest::Kind::Device);
  dest->UseOutput(std::move(output));
  return static_cast<IAudio*>(dest);
}

std::vector<BYTE> AudioFormatBytes(DWORD samplesPerSecond, WORD channels, WORD bitsPerSample) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = samplesPerSecond;
  // Bytes for one sample of all channels: one channel of 16 bits gives 2, and at 16000 samples a
  // second 32000 bytes a second below.
  f.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
  f.nAvgBytesPerSec = samplesPerSecond * f.nBlockAlign;
  f.wBitsPerSample = bitsPerSample;
  f.cbSize = 0;
  std::vector<BYTE> bytes(sizeof f);
  std::memcpy(bytes.data(), &f, sizeof f);
  return bytes;
}
