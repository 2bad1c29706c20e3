// Prosody of a phrase: the phrase rules' pitch contour and pauses, measured
// on the samples of phrases given as phonetic words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis.h"
#include "corespeak.h"
#include "voice.h"

namespace {

constexpr int32_t kRate = Voice::kRate;
constexpr size_t kFrame = Voice::kFrame;

// The pitch of each frame (over a window of three frames), 0 where
// unvoiced or quiet (more than 12 dB below the loudest frame: the fading
// voicing of a closure has no clear period). The periods are found below
// 400 Hz, where a moving pitch and moving formants keep them alike.
std::vector<double> pitch_track(const std::vector<int16_t> &samples) {
  const auto s = analysis::low_pass(samples, 400, kRate);
  std::vector<double> level, p;
  for (size_t f = 0; (f + 1) * kFrame <= s.size(); ++f)
    level.push_back(analysis::rms(samples, f * kFrame, (f + 1) * kFrame));
  double top = level.empty() ? 0 : *std::max_element(level.begin(), level.end());
  for (size_t f = 0; f < level.size(); ++f) {
    bool loud = level[f] > 300 && level[f] > top / 4;
    p.push_back(loud ? analysis::pitch(s, f > 0 ? (f - 1) * kFrame : 0, (f + 2) * kFrame, kRate) : 0);
  }
  return p;
}

// Mean pitch of the first and of the last `n` voiced frames.
std::pair<double, double> start_and_end(const std::vector<double> &p, size_t n) {
  std::vector<double> voiced;
  for (double x : p)
    if (x > 0) voiced.push_back(x);
  if (voiced.size() < 2 * n) return {0, 0};
  double a = 0, b = 0;
  for (size_t i = 0; i < n; ++i) a += voiced[i], b += voiced[voiced.size() - 1 - i];
  return {a / n, b / n};
}

// The runs of voiced frames, split where six or more frames are unvoiced (a
// consonant; a fast fall can lose the period for a few frames).
std::vector<std::vector<double>> stretches(const std::vector<double> &p) {
  std::vector<std::vector<double>> out;
  size_t gap = 6;
  for (double x : p) {
    if (x <= 0) {
      ++gap;
      continue;
    }
    if (gap >= 6) out.emplace_back();
    out.back().push_back(x);
    gap = 0;
  }
  return out;
}

double peak(const std::vector<double> &x) { return x.empty() ? 0 : *std::max_element(x.begin(), x.end()); }

const char kWords[] = "dHax kaet saet ahn dHax maet";

// A statement falls at its end, a question rises: the last voiced frames
// against the first.
TEST(EnUsProsody, StatementFallsQuestionRises) {
  Voice v;
  ASSERT_TRUE(v.ok());
  struct Case {
    const char *end;
    double low, high;  // bounds of end / start
  };
  for (const Case &c : {Case{".", 0, 0.85}, Case{"!", 0, 0.85}, Case{"?", 1.15, 3}}) {
    auto [start, end] = start_and_end(pitch_track(v.speak_phrase(kWords, c.end)), 5);
    ASSERT_GT(start, 0) << c.end;
    EXPECT_GT(end / start, c.low) << c.end << ": " << start << " Hz at the start, " << end << " at the end";
    EXPECT_LT(end / start, c.high) << c.end << ": " << start << " Hz at the start, " << end << " at the end";
  }
}

// The same through the whole text path: text in, samples out.
TEST(EnUsProsody, TextStatementFallsQuestionRises) {
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(PRL_ENUS_LANG, kRate, &error)) << error;
  std::vector<int16_t> statement, question;
  ASSERT_TRUE(speaker.Speak("The cat sat on the mat.", &statement));
  ASSERT_TRUE(speaker.Speak("Did the cat sit on the mat?", &question));
  auto [s0, s1] = start_and_end(pitch_track(statement), 5);
  auto [q0, q1] = start_and_end(pitch_track(question), 5);
  ASSERT_GT(s0, 0);
  ASSERT_GT(q0, 0);
  EXPECT_LT(s1, s0 * 0.85) << s0 << " -> " << s1;
  EXPECT_GT(q1, q0 * 1.15) << q0 << " -> " << q1;
}

// Each accented vowel rises to a peak and falls back from it, and each peak
// lies below the one before (the line declines); words that take no accent
// stay below the first peak.
TEST(EnUsProsody, AccentsStepDownAlongThePhrase) {
  Voice v;
  ASSERT_TRUE(v.ok());
  auto syllables = stretches(pitch_track(v.speak_phrase("maa kaa taa paa saa", ".")));
  ASSERT_EQ(syllables.size(), 5u);
  for (size_t i = 0; i + 1 < syllables.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(peak(syllables[i + 1]), peak(syllables[i]));
    EXPECT_GT(peak(syllables[i]), 1.1 * syllables[i].back());
  }
  double unaccented = 0;
  // Function words as the lexicon gives them: with the mark "#u" in front.
  for (const auto &s : stretches(pitch_track(v.speak_phrase("#uihn #uihz #uihn #uihz", "."))))
    unaccented = std::max(unaccented, peak(s));
  EXPECT_GT(unaccented, 0);
  EXPECT_LT(unaccented * 1.1, peak(syllables[0]));
}

// Before a comma the pitch stays up, as the phrase goes on; at the full stop
// it ends low.
TEST(EnUsProsody, CommaEndsHighFullStopLow) {
  Voice v;
  ASSERT_TRUE(v.ok());
  auto parts = stretches(pitch_track(v.speak_phrase("wahn , tuw", ".")));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_GT(parts[0].back(), 1.3 * parts[1].back())
      << parts[0].back() << " Hz before the comma, " << parts[1].back() << " at the end";
}

TEST(EnUsProsody, CommaPauseIsShorterThanFullStop) {
  Voice v;
  ASSERT_TRUE(v.ok());
  auto s = v.speak_phrase("wahn , tuw", ".");
  // Silent frames: inside the phrase (the comma) and after its last sound.
  std::vector<bool> silent;
  for (size_t f = 0; (f + 1) * kFrame <= s.size(); ++f)
    silent.push_back(analysis::rms(s, f * kFrame, (f + 1) * kFrame) < 30);
  size_t first = 0, last = silent.size();
  while (first < silent.size() && silent[first]) ++first;
  while (last > first && silent[last - 1]) --last;
  size_t inside = 0, longest = 0;
  for (size_t f = first; f < last; ++f) {
    inside = silent[f] ? inside + 1 : 0;
    longest = std::max(longest, inside);
  }
  size_t after = silent.size() - last;
  EXPECT_GE(longest, 10u);  // a real pause at the comma
  EXPECT_LT(longest, after);
}

}  // namespace
namespace {

// Frame words of the output stage: the second formant (a frequency index),
// the frication gain and the voicing gain.
constexpr size_t kF2 = 3, kAC = 17, kA0 = 20;

double index_hz(int16_t index) { return 200.0 * std::pow(2.0, (index - 3) / 24.0); }

// An l that closes a syllable (after a vowel of its word, no vowel after
// it) is dark: its second formant falls to about 850 Hz, where an l that
// opens one, or stands between vowels, keeps it near 1 kHz.
TEST(EnUsProsody, CodaLIsDark) {
  struct Case {
    const char *words;
    bool dark;
  };
  const Case cases[] = {{"fiyl", true}, {"mihlk", true}, {"liyf", false}, {"fiylihng", false}, {"ax liyf", false}};
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.words);
    v.speak_phrase(c.words, ".");
    double low = 1e9;
    for (const auto &f : v.frames())
      if (f[kA0] > 0) low = std::min(low, index_hz(f[kF2]));
    if (c.dark)
      EXPECT_NEAR(low, 850, 60);
    else
      EXPECT_GT(low, 930);
  }
}

// A voiced fricative that ends a word before a pause loses part of its
// voicing (by 6 dB or more, but keeps some); before a vowel or a word that
// follows it stays voiced throughout.
TEST(EnUsProsody, FinalVoicedFricativeFadesBeforePause) {
  struct Case {
    const char *words, *end;
    bool fades;
  };
  const Case cases[] = {{"hihz", ".", true},     {"lahv", ",", true},      {"biydH", ".", true},
                        {"hihzihz", ".", false}, {"hihz ihn", ".", false}, {"lahvz ihn", ".", false}};
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.words);
    v.speak_phrase(c.words, c.end);
    int16_t least = 99;
    bool first = true;
    // The voicing during the first fricative's noise (the frames after its
    // first, which still carries the vowel's voicing).
    const auto &frames = v.frames();
    for (size_t i = 1; i < frames.size(); ++i) {
      if (frames[i][kAC] == 0 || frames[i - 1][kAC] == 0) {
        if (!first && frames[i][kAC] == 0) break;
        continue;
      }
      first = false;
      least = std::min(least, frames[i][kA0]);
    }
    ASSERT_FALSE(first);
    if (c.fades) {
      EXPECT_LE(least, 15);
      EXPECT_GE(least, 10);
    } else {
      EXPECT_GE(least, 20);
    }
  }
}

}  // namespace
