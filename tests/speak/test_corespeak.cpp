// Text in, samples out, through the whole synthesis core with the fixture
// language (and the American English voice where the synthesizer's forms
// are compared): scanner, words, rule sections, batches, smoothing,
// synthesizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corespeak.h"
#include "syntstate.h"
#include "wav/wav.h"

namespace {

constexpr int32_t kFrameRate = 100;  // the synthesizer's default frame rate

int64_t energy(const std::vector<int16_t> &s) {
  int64_t e = 0;
  for (int16_t v : s) e += static_cast<int64_t>(v) * v;
  return e;
}

}  // namespace

TEST(CoreSpeak, TextBecomesSamplesOfTheUtterancesFrames) {
  for (int32_t rate : {16000, 22050}) {
    SCOPED_TRACE(rate);
    CoreSpeaker speaker;
    std::string error;
    ASSERT_TRUE(speaker.OpenFile(PRL_FIXTURE_LANG_RUNS, rate, &error)) << error;
    std::vector<int16_t> samples;
    ASSERT_TRUE(speaker.Speak("moon note. sea test.", &samples));
    ASSERT_FALSE(speaker.UtteranceFrames().empty());
    int64_t frames = 0;
    for (int32_t f : speaker.UtteranceFrames()) frames += f;
    EXPECT_EQ(static_cast<int64_t>(samples.size()), frames * (rate / kFrameRate));
    EXPECT_GT(energy(samples) / static_cast<int64_t>(samples.size()), 10000);  // not silence
  }
}

TEST(CoreSpeak, MarkersArriveAtTheFrameTheirElementBegins) {
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(PRL_FIXTURE_LANG_RUNS, 16000, &error)) << error;
  std::vector<int16_t> samples;
  speaker.Speak("moon ", &samples, 10);
  speaker.Speak("sea.", &samples, 20);
  const auto &markers = speaker.Markers();
  ASSERT_FALSE(markers.empty());
  std::vector<int32_t> seen;
  int64_t last = -1;
  for (const auto &m : markers) {
    EXPECT_EQ(m.sample % (16000 / kFrameRate), 0) << m.marker;  // a frame boundary
    EXPECT_GE(m.sample, last);
    last = m.sample;
    seen.push_back(m.marker);
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), 11), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), 21), seen.end());
  EXPECT_LE(last, static_cast<int64_t>(samples.size()));
}

TEST(CoreSpeak, TranscriptionComesFromTheLexiconAndTheRules) {
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(PRL_FIXTURE_LANG_BLOCK, 16000, &error)) << error;
  const std::string t = speaker.Transcribe("moon test.");
  EXPECT_NE(t.find("mun"), std::string::npos) << t;
  EXPECT_NE(t.find("test"), std::string::npos) << t;
}

TEST(CoreSpeak, AnUtteranceWrittenToAWavFileKeepsItsLength) {
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(PRL_FIXTURE_LANG_RUNS, 22050, &error)) << error;
  std::vector<int16_t> samples;
  speaker.Speak("note.", &samples);
  ASSERT_FALSE(samples.empty());
  const auto path = std::filesystem::temp_directory_path() / ("prl_corespeak_" + std::to_string(::getpid()) + ".wav");
  ASSERT_TRUE(WavWriteFile(path.string(), samples.data(), samples.size(), 22050, &error)) << error;
  std::vector<int16_t> back;
  DWORD rate = 0;
  ASSERT_TRUE(WavReadFile(path.string(), &back, &rate, &error)) << error;
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(back, samples);
  EXPECT_EQ(std::filesystem::file_size(path), 44 + 2 * samples.size());
  std::filesystem::remove(path);
}

TEST(CoreSpeak, BadLanguageFilesAreRefusedWithAReason) {
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> truncated(600, 0);
  const Case cases[] = {{"empty", {}}, {"header only", std::vector<uint8_t>(512, 0)}, {"zeros", truncated}};
  for (const Case &c : cases) {
    CoreSpeaker speaker;
    std::string error;
    EXPECT_FALSE(speaker.Open(c.bytes, 16000, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    std::vector<int16_t> samples;
    EXPECT_FALSE(speaker.Speak("x", &samples)) << c.what;
  }
}

// A language file read from disk: each way of failing has its own reason,
// and a file cut short anywhere is refused by the check, never spoken.
TEST(CoreSpeak, LanguageFilesThatCannotBeReadOrAreCutShortAreRefused) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("prl_corespeak_files_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<char> whole;
  {
    std::ifstream in(PRL_FIXTURE_LANG_RUNS, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(whole.size(), 1024u);
  auto cut = [&](size_t n) {
    const fs::path p = dir / ("cut" + std::to_string(n) + ".prl");
    std::ofstream(p, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(n));
    return p.string();
  };
  struct Case {
    std::string path;
    const char *reason;
  };
  const Case cases[] = {
      {(dir / "missing.prl").string(), "cannot open language file"},
      {dir.string(), "cannot open language file"},
      {"/proc/self/status", "cannot read language file"},  // its size says 0 bytes, it holds more
      {cut(0), "language file too short"},
      {cut(512), "language file too short"},
      {cut(600), "language file refused"},
      {cut(whole.size() / 2), "language file refused"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    CoreSpeaker speaker;
    std::string error;
    EXPECT_FALSE(speaker.OpenFile(c.path, 16000, &error));
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    std::vector<int16_t> samples;
    EXPECT_FALSE(speaker.Speak("moon.", &samples));
    EXPECT_TRUE(samples.empty());
  }
  fs::remove_all(dir);
}

// The command writes each piece to the file as it is made; the file holds
// exactly the samples the speaker makes in memory, across many pieces.
TEST(CoreSpeak, TheCommandStreamsTheSamePiecesToItsFile) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "moon note. sea test. ";
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(PRL_FIXTURE_LANG_RUNS, 16000, &error)) << error;
  std::vector<int16_t> expected;
  ASSERT_TRUE(speaker.Speak(text, &expected));
  ASSERT_GT(expected.size(), 100000u);  // several of the command's pieces

  const auto dir = std::filesystem::temp_directory_path();
  const auto wav = dir / ("prl_speak_cmd_" + std::to_string(::getpid()) + ".wav");
  const std::string command = std::string(PRL_SPEAK_COMMAND) + " -l " + PRL_FIXTURE_LANG_RUNS + " -o " + wav.string() +
                              " '" + text + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<int16_t> written;
  DWORD rate = 0;
  ASSERT_TRUE(WavReadFile(wav.string(), &written, &rate, &error)) << error;
  EXPECT_EQ(rate, 16000u);
  EXPECT_EQ(written, expected);
  std::filesystem::remove(wav);
  // Its waveform is centred: the voicing's offset does not reach the file.
  double sum = 0;
  for (int16_t v : written) sum += v;
  EXPECT_LT(std::abs(sum / static_cast<double>(written.size())), 0.005 * 32768);

  // An output that cannot be created fails before anything is spoken.
  const std::string bad = std::string(PRL_SPEAK_COMMAND) + " -l " + PRL_FIXTURE_LANG_RUNS + " -o " +
                          (dir / "no-such-folder" / "x.wav").string() + " moon 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
}

// The command reads UTF-8 text in the system code page, so that the euro
// sign (0x80 there) and the pound sign reach the voice and are said as a
// reader says them, after the number.
TEST(CoreSpeak, TheCommandSaysCurrencySignsOfUtf8Text) {
  const std::string command =
      std::string(PRL_SPEAK_COMMAND) + " -l " + PRL_ENUS_LANG + " --phonemes '\u20ac5, \u00a31, \u20ac' 2>/dev/null";
  FILE *out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string said;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, out)) said.append(buf, n);
  ASSERT_EQ(pclose(out), 0);
  EXPECT_NE(said.find("fayv yuwrowz"), std::string::npos) << said;
  EXPECT_NE(said.find("wahn pawnd,"), std::string::npos) << said;
  EXPECT_NE(said.find(", yuwrow"), std::string::npos) << said;
}

// The command's text from its arguments, from a file and from standard input
// gives the same sound; a text file that cannot be read (missing, a folder)
// fails the command.
TEST(CoreSpeak, TheCommandReadsItsTextFromArgumentsAFileOrStandardInput) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("prl_speak_text_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string text = "moon note. sea test.";
  std::ofstream(dir / "text.txt") << text;
  const std::string speak = std::string(PRL_SPEAK_COMMAND) + " -l " + PRL_FIXTURE_LANG_RUNS + " -o ";
  const std::string out = (dir / "out.wav").string();
  const std::string commands[] = {speak + out + " '" + text + "'", speak + out + " -f " + (dir / "text.txt").string(),
                                  "printf '" + text + "' | " + speak + out};
  std::vector<int16_t> first;
  for (const std::string &command : commands) {
    SCOPED_TRACE(command);
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0);
    std::vector<int16_t> samples;
    DWORD rate = 0;
    std::string error;
    ASSERT_TRUE(WavReadFile(out, &samples, &rate, &error)) << error;
    ASSERT_FALSE(samples.empty());
    if (first.empty()) first = samples;
    EXPECT_EQ(samples, first);
  }
  for (const fs::path &bad : {dir / "missing.txt", dir}) {
    SCOPED_TRACE(bad.string());
    EXPECT_NE(std::system((speak + out + " -f " + bad.string() + " 2>/dev/null").c_str()), 0);
  }
  fs::remove_all(dir);
}

// The synthesizer's vector form against its scalar form over real speech:
// the American English voice reading ordinary sentences (vowels, nasals,
// fricatives, stops, pauses; frames of every kind and runs cut by blocks),
// sample for sample at both rates.
TEST(CoreSpeak, VectorAndScalarGeneratorsSpeakTheSameSamples) {
  if (!synt_wide_available()) GTEST_SKIP() << "no vector instructions on this processor";
  const std::string text =
      "Hello. The moon rose over the quiet harbour, and seven fishing boats came home with the tide. "
      "She said: \"Please fetch the jar of strawberry jam from the shelf, then shut the window.\" "
      "Numbers such as 1987 and 42, a question? and an exclamation! Thanks, everyone.";
  for (int32_t rate : {16000, 22050}) {
    SCOPED_TRACE(rate);
    std::vector<int16_t> made[2];
    for (int32_t form = 0; form < 2; ++form) {
      CoreSpeaker speaker;
      std::string error;
      ASSERT_TRUE(speaker.OpenFile(PRL_ENUS_LANG, rate, &error)) << error;
      if (form == 1) speaker.Synthesizer()->generator = rate == 16000 ? synt_generate0_16k : synt_generate0;
      ASSERT_TRUE(speaker.Speak(text, &made[form]));
    }
    ASSERT_GT(made[0].size(), static_cast<size_t>(rate) * 5);
    EXPECT_TRUE(made[0] == made[1]);
    const auto differ = std::mismatch(made[0].begin(), made[0].end(), made[1].begin(), made[1].end());
    EXPECT_EQ(differ.first - made[0].begin(), static_cast<std::ptrdiff_t>(made[0].size())) << "first difference";
  }
}
