// Prosody of a phrase: the phrase rules' pitch contour and pauses, measured
// on the samples of phrases given as phonetic words, and the frames of a few
// phrase rules. From the language's table tests/prosody.txt (`words` are
// phonetic words separated by spaces, `end` the phrase's end symbol):
//   ending | words | end | low | high   the last voiced frames' pitch is
//                                       low..high x the first frames'
//   text-ending | text | low | high     the same for text through the core
//   accents | words | end               each word's accent peaks below the one
//                                       before and falls back from its peak
//   unaccented | words | end            stays below the first accents row's
//                                       first peak
//   comma | words | end                 a comma in the middle: the pitch
//                                       stays up before it, and its pause is
//                                       shorter than the final one
//   f2-low | words | end | hz | within  lowest second formant while voiced
//   f2-above | words | end | hz         lowest second formant above hz
//   voicing-fades | words | end | low | high
//   voicing-holds | words | end | least
//        the least voicing gain index during the first fricative's noise
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis.h"
#include "corespeak.h"
#include "syntstate.h"
#include "tables.h"
#include "voice.h"

namespace {

using namespace voice_tables;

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

// The number of words (runs of characters other than blanks and commas).
size_t word_count(const std::string &words) {
  size_t n = 0;
  bool in = false;
  for (char c : words) {
    bool part = c != ' ' && c != ',';
    if (part && !in) ++n;
    in = part;
  }
  return n;
}

// A statement falls at its end, a question rises: the last voiced frames
// against the first.
TEST(VoiceProsody, StatementFallsQuestionRises) {
  auto cases = rows("prosody", "ending");
  if (cases.empty()) GTEST_SKIP() << "no ending rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "ending | words | end | low | high";
    auto [start, end] = start_and_end(pitch_track(v.speak_phrase(c[0], c[1])), 5);
    ASSERT_GT(start, 0) << c[1];
    EXPECT_GT(end / start, number(c[2])) << c[1] << ": " << start << " Hz at the start, " << end << " at the end";
    EXPECT_LT(end / start, number(c[3])) << c[1] << ": " << start << " Hz at the start, " << end << " at the end";
  }
}

// The same through the whole text path: text in, samples out.
TEST(VoiceProsody, TextStatementFallsQuestionRises) {
  auto cases = rows("prosody", "text-ending");
  if (cases.empty()) GTEST_SKIP() << "no text-ending rows";
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(language_file(), kRate, &error)) << error;
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 3u) << "text-ending | text | low | high";
    std::vector<int16_t> samples;
    ASSERT_TRUE(speaker.Speak(c[0].c_str(), &samples)) << c[0];
    auto [start, end] = start_and_end(pitch_track(samples), 5);
    ASSERT_GT(start, 0) << c[0];
    EXPECT_GT(end / start, number(c[1])) << c[0] << ": " << start << " -> " << end;
    EXPECT_LT(end / start, number(c[2])) << c[0] << ": " << start << " -> " << end;
  }
}

// Each accented vowel rises to a peak and falls back from it, and each peak
// lies below the one before (the line declines); words that take no accent
// stay below the first peak.
TEST(VoiceProsody, AccentsStepDownAlongThePhrase) {
  auto accents = rows("prosody", "accents");
  if (accents.empty()) GTEST_SKIP() << "no accents rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  double first_peak = 0;
  for (const auto &c : accents) {
    ASSERT_EQ(c.size(), 2u) << "accents | words | end";
    SCOPED_TRACE(c[0]);
    auto syllables = stretches(pitch_track(v.speak_phrase(c[0], c[1])));
    ASSERT_EQ(syllables.size(), word_count(c[0]));
    if (first_peak == 0) first_peak = peak(syllables[0]);
    for (size_t i = 0; i + 1 < syllables.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_LT(peak(syllables[i + 1]), peak(syllables[i]));
      EXPECT_GT(peak(syllables[i]), 1.1 * syllables[i].back());
    }
  }
  for (const auto &c : rows("prosody", "unaccented")) {
    ASSERT_EQ(c.size(), 2u) << "unaccented | words | end";
    SCOPED_TRACE(c[0]);
    double unaccented = 0;
    for (const auto &s : stretches(pitch_track(v.speak_phrase(c[0], c[1])))) unaccented = std::max(unaccented, peak(s));
    EXPECT_GT(unaccented, 0);
    EXPECT_LT(unaccented * 1.1, first_peak);
  }
}

// Before a comma the pitch stays up, as the phrase goes on; at the full stop
// it ends low.
TEST(VoiceProsody, CommaEndsHighFullStopLow) {
  auto cases = rows("prosody", "comma");
  if (cases.empty()) GTEST_SKIP() << "no comma rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 2u) << "comma | words | end";
    auto parts = stretches(pitch_track(v.speak_phrase(c[0], c[1])));
    ASSERT_EQ(parts.size(), 2u) << c[0];
    EXPECT_GT(parts[0].back(), 1.3 * parts[1].back())
        << parts[0].back() << " Hz before the comma, " << parts[1].back() << " at the end";
  }
}

TEST(VoiceProsody, CommaPauseIsShorterThanFullStop) {
  auto cases = rows("prosody", "comma");
  if (cases.empty()) GTEST_SKIP() << "no comma rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 2u) << "comma | words | end";
    SCOPED_TRACE(c[0]);
    auto s = v.speak_phrase(c[0], c[1]);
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
}

// The lowest second formant of a phrase's voiced frames (an l that closes a
// syllable is dark: its second formant lower than an l that opens one).
TEST(VoiceProsody, SecondFormantWhileVoiced) {
  auto low_rows = rows("prosody", "f2-low"), above_rows = rows("prosody", "f2-above");
  if (low_rows.empty() && above_rows.empty()) GTEST_SKIP() << "no f2 rows";
  const int32_t f2 = frame_word(SYNT_F2), a0 = frame_word(SYNT_A0);
  Voice v;
  ASSERT_TRUE(v.ok());
  auto lowest = [&](const Row &c) {
    v.speak_phrase(c[0], c[1]);
    double low = 1e9;
    for (const auto &f : v.frames())
      if (f[a0] > 0) low = std::min(low, index_hz(f[f2]));
    return low;
  };
  for (const auto &c : low_rows) {
    ASSERT_EQ(c.size(), 4u) << "f2-low | words | end | hz | within";
    SCOPED_TRACE(c[0]);
    EXPECT_NEAR(lowest(c), number(c[2]), number(c[3]));
  }
  for (const auto &c : above_rows) {
    ASSERT_EQ(c.size(), 3u) << "f2-above | words | end | hz";
    SCOPED_TRACE(c[0]);
    EXPECT_GT(lowest(c), number(c[2]));
  }
}

// The voicing during a word's first fricative: a voiced fricative that ends
// a word before a pause loses part of it, before a vowel it keeps it.
TEST(VoiceProsody, FinalVoicedFricativeFadesBeforePause) {
  auto fades = rows("prosody", "voicing-fades"), holds = rows("prosody", "voicing-holds");
  if (fades.empty() && holds.empty()) GTEST_SKIP() << "no voicing rows";
  const int32_t ac = frame_word(SYNT_AC), a0 = frame_word(SYNT_A0);
  Voice v;
  ASSERT_TRUE(v.ok());
  // The least voicing during the first fricative's noise (the frames after
  // its first, which still carries the vowel's voicing); -1 when no frame
  // has noise.
  auto least_voicing = [&](const Row &c) {
    v.speak_phrase(c[0], c[1]);
    int16_t least = 99;
    bool first = true;
    const auto &frames = v.frames();
    for (size_t i = 1; i < frames.size(); ++i) {
      if (frames[i][ac] == 0 || frames[i - 1][ac] == 0) {
        if (!first && frames[i][ac] == 0) break;
        continue;
      }
      first = false;
      least = std::min(least, frames[i][a0]);
    }
    return first ? int16_t{-1} : least;
  };
  for (const auto &c : fades) {
    ASSERT_EQ(c.size(), 4u) << "voicing-fades | words | end | low | high";
    SCOPED_TRACE(c[0]);
    int16_t least = least_voicing(c);
    ASSERT_GE(least, 0) << "no fricative noise";
    EXPECT_LE(least, number(c[3]));
    EXPECT_GE(least, number(c[2]));
  }
  for (const auto &c : holds) {
    ASSERT_EQ(c.size(), 3u) << "voicing-holds | words | end | least";
    SCOPED_TRACE(c[0]);
    int16_t least = least_voicing(c);
    ASSERT_GE(least, 0) << "no fricative noise";
    EXPECT_GE(least, number(c[2]));
  }
}

}  // namespace
