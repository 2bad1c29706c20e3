#include <gtest/gtest.h>

#include <cstring>

#include "scratch_dir.h"
#include "wav/wav.h"

namespace {

std::vector<int16_t> ramp(size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(i * 977 - 32768);
  s[0] = -32768;
  s[n - 1] = 32767;
  return s;
}

void put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A well-formed PCM WAV file of any layout, with `frames` frames of silence:
// the fixture for layouts the reader must refuse.
std::string PcmWav(uint32_t channels, uint32_t bits, uint32_t rate, uint32_t frames) {
  const uint32_t blockAlign = channels * bits / 8;
  const uint32_t dataBytes = frames * blockAlign;
  std::string b = "RIFF";
  put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * blockAlign);
  put16(b, blockAlign);
  put16(b, bits);
  b += "data";
  put32(b, dataBytes);
  b.append(dataBytes, bits == 8 ? '\x80' : '\0');
  return b;
}

uint32_t le32(const std::string& b, size_t at) {
  uint32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

TEST(Wav, RoundTripKeepsSamplesRateAndLength) {
  ScratchDir dir;
  for (DWORD rate : {8000u, 16000u, 22050u}) {
    const std::vector<int16_t> samples = ramp(1001);
    const std::string path = dir.path() + "\\out.wav";  // either separator
    std::string error;
    ASSERT_TRUE(WavWriteFile(path, samples.data(), samples.size(), rate, &error)) << error;
    std::vector<int16_t> back;
    DWORD backRate = 0;
    ASSERT_TRUE(WavReadFile(path, &back, &backRate, &error)) << error;
    EXPECT_EQ(backRate, rate);
    EXPECT_EQ(back, samples);
  }
  const std::string bytes = readWholeFile(dir / "out.wav");
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
}

TEST(Wav, HeaderSizesAreRightWhenTheWriterStopsEarly) {
  ScratchDir dir;
  const std::string path = dir / "cut.wav";
  const std::vector<int16_t> samples = ramp(500);
  // The child writes in pieces and ends without closing the writer.
  ASSERT_EQ(inChild([&] {
              WavWriter w;
              if (!w.Open(path, 16000)) return 1;
              for (size_t i = 0; i < samples.size(); i += 100)
                if (!w.Write(samples.data() + i, 100)) return 2;
              _exit(0);
            }),
            0);
  const std::string bytes = readWholeFile(path);
  ASSERT_GE(bytes.size(), 44u + 1000u);
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  const size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(le32(bytes, data + 4), 1000u);

  WavReader r;
  ASSERT_TRUE(r.Open(path)) << r.Error();
  EXPECT_EQ(r.Length(), 500u);
  EXPECT_EQ(r.SampleRate(), 16000u);
  std::vector<int16_t> back(600);
  EXPECT_EQ(r.Read(back.data(), back.size()), 500u);
  back.resize(500);
  EXPECT_EQ(back, samples);
}

TEST(Wav, RefusesWhatIsNotASixteenBitMonoWav) {
  ScratchDir dir;
  writeWholeFile(dir / "text.wav", "this is not a sound file at all, only text");
  std::vector<int16_t> samples{1, 2, 3};
  std::string error;
  EXPECT_FALSE(WavReadFile(dir / "text.wav", &samples, nullptr, &error));
  EXPECT_NE(error.find("text.wav"), std::string::npos) << error;
  EXPECT_EQ(samples.size(), 3u);  // untouched
  EXPECT_FALSE(WavReadFile(dir / "missing.wav", &samples, nullptr, &error));

  const std::vector<int16_t> good = ramp(100);
  ASSERT_TRUE(WavWriteFile(dir / "good.wav", good.data(), good.size(), 8000, &error));
  writeWholeFile(dir / "short.wav", readWholeFile(dir / "good.wav").substr(0, 30));
  EXPECT_FALSE(WavReadFile(dir / "short.wav", &samples, nullptr, &error));

  // Sound files of another layout: stereo, 8-bit, 24-bit. The fixture itself
  // is sound: its mono 16-bit form is read.
  writeWholeFile(dir / "mono16.wav", PcmWav(1, 16, 8000, 50));
  std::vector<int16_t> silence;
  ASSERT_TRUE(WavReadFile(dir / "mono16.wav", &silence, nullptr, &error)) << error;
  EXPECT_EQ(silence, std::vector<int16_t>(50, 0));
  const struct {
    const char* name;
    uint32_t channels, bits;
  } kOthers[] = {{"stereo.wav", 2, 16}, {"eight.wav", 1, 8}, {"deep.wav", 1, 24}};
  for (const auto& other : kOthers) {
    writeWholeFile(dir / other.name, PcmWav(other.channels, other.bits, 8000, 50));
    error.clear();
    EXPECT_FALSE(WavReadFile(dir / other.name, &samples, nullptr, &error)) << other.name;
    EXPECT_NE(error.find(other.name), std::string::npos) << error;
    EXPECT_EQ(samples.size(), 3u) << "untouched: " << other.name;
    WavReader r;
    EXPECT_FALSE(r.Open(dir / other.name)) << other.name;
    EXPECT_FALSE(r.IsOpen());
  }

  WavWriter w;
  EXPECT_FALSE(w.Open(dir / "none/there.wav", 8000));
  EXPECT_FALSE(w.Error().empty());
  EXPECT_FALSE(w.Write(good.data(), 1));
  EXPECT_FALSE(w.Open(dir / "zero.wav", 0));
}
