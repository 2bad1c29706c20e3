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
//   text-comma | text                   the same pauses for text through the
//                                       core
//   f2-low | words | end | hz | within  lowest second formant while voiced
//   f2-above | words | end | hz         lowest second formant above hz
//   release | words | end | formant | hz | within
//                     the formant (F1, F2, F3) at the first stop's burst
//   transition | words | end | formant | low | high
//                     the formant's move from the first voiced frame's value
//                     to the farthest one lasts low..high ms
//   voicing-fades | words | end | low | high
//   voicing-holds | words | end | least
//        the least voicing gain index during the first fricative's noise
//   stod-pair | plain words | stød words | end | pitch share | dB
//        over the voiced rhyme of the phrase's last syllable, only the
//        second falls from its peak by both at least the share in pitch
//        and the decibels in level
//   stress-group | words | end | factor
//        the second voiced stretch (the syllable after the stressed one)
//        peaks above factor x the first's mean pitch
//   text-stod-pair | plain text | stød text | pitch share | dB
//        the same for text through the core
//   length-pair | short words | long words | end | ratio
//        the long words' voiced rhyme lasts at least ratio x the short's
//   final-pitch | words | end | low | high
//        every voiced frame's pitch at least low hertz, the lowest of the
//        last three voiced frames between low and high, and the last one
//        not above it
//   final-release | words | end | aspiration | voicing
//        after the phrase's last burst at most `aspiration` frames of
//        aspiration noise, and no voicing gain index above `voicing`
//   vowel-pair | short words | long words | end | ratio
//        the long words' frames at full voicing (the vowels: within 2 gain
//        steps of the loudest frame's) last at least ratio x the short's
//   noise-pair | words | cluster words | end | ratio
//        the cluster words' frames of frication or burst noise number at
//        most ratio x the words'
//   offglide | words | end | most
//        of the frames at full voicing, the last ones whose second formant
//        is where the very last one's is (within 3 %) number at most `most`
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

// A stress group that rises after its stressed syllable: the syllable
// after it higher than the stressed one.
TEST(VoiceProsody, SyllableAfterTheStressIsHigher) {
  auto cases = rows("prosody", "stress-group");
  if (cases.empty()) GTEST_SKIP() << "no stress-group rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 3u) << "stress-group | words | end | factor";
    SCOPED_TRACE(c[0]);
    auto syllables = stretches(pitch_track(v.speak_phrase(c[0], c[1])));
    ASSERT_GE(syllables.size(), 2u);
    double mean = 0;
    for (double x : syllables[0]) mean += x / static_cast<double>(syllables[0].size());
    EXPECT_GT(peak(syllables[1]), number(c[2]) * mean) << mean << " Hz on the stressed syllable";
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

// The longest pause inside an utterance (silent frames between its first
// and last sound) and the silence after its last sound.
std::pair<size_t, size_t> inner_and_final_pause(const std::vector<int16_t> &s) {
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
  return {longest, silent.size() - last};
}

TEST(VoiceProsody, CommaPauseIsShorterThanFullStop) {
  auto cases = rows("prosody", "comma"), texts = rows("prosody", "text-comma");
  if (cases.empty() && texts.empty()) GTEST_SKIP() << "no comma rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 2u) << "comma | words | end";
    SCOPED_TRACE(c[0]);
    auto [longest, after] = inner_and_final_pause(v.speak_phrase(c[0], c[1]));
    EXPECT_GE(longest, 10u);  // a real pause at the comma
    EXPECT_LT(longest, after);
  }
  // The same through the whole text path.
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(language_file(), kRate, &error)) << error;
  for (const auto &c : texts) {
    ASSERT_EQ(c.size(), 1u) << "text-comma | text";
    SCOPED_TRACE(c[0]);
    std::vector<int16_t> samples;
    ASSERT_TRUE(speaker.Speak(c[0].c_str(), &samples));
    auto [longest, after] = inner_and_final_pause(samples);
    EXPECT_GE(longest, 10u);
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

// The frame entry a row names by "F1", "F2" or "F3"; -1 for any other name.
int32_t formant_entry(const std::string &name) {
  return name == "F1" ? SYNT_F1 : name == "F2" ? SYNT_F2 : name == "F3" ? SYNT_F3 : -1;
}

// A formant at the release of the stop that opens the phrase (the first
// frame with a burst): where the formant starts its move into the vowel.
TEST(VoiceProsody, FormantAtRelease) {
  auto cases = rows("prosody", "release");
  if (cases.empty()) GTEST_SKIP() << "no release rows";
  const int32_t ac = frame_word(SYNT_AC);
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 5u) << "release | words | end | F1|F2|F3 | hz | within";
    SCOPED_TRACE(c[0] + " " + c[2]);
    const int32_t entry = formant_entry(c[2]);
    ASSERT_NE(entry, -1) << "F1, F2 or F3";
    v.speak_phrase(c[0], c[1]);
    double hz = 0;
    for (const auto &f : v.frames())
      if (f[ac] > 0) {
        hz = index_hz(f[frame_word(entry)]);
        break;
      }
    EXPECT_NEAR(hz, number(c[3]), number(c[4]));
  }
}

// How long a formant takes to move from where the voicing begins (its value
// in the phrase's first voiced frame) to the value farthest from there (the
// vowel's): from the frame it leaves the first value until it comes within
// a tenth of the way of the farthest.
TEST(VoiceProsody, FormantTransitionLasts) {
  auto cases = rows("prosody", "transition");
  if (cases.empty()) GTEST_SKIP() << "no transition rows";
  const int32_t a0 = frame_word(SYNT_A0);
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 5u) << "transition | words | end | F1|F2|F3 | low ms | high ms";
    SCOPED_TRACE(c[0] + " " + c[2]);
    const int32_t entry = formant_entry(c[2]);
    ASSERT_NE(entry, -1) << "F1, F2 or F3";
    v.speak_phrase(c[0], c[1]);
    std::vector<double> hz;
    for (const auto &f : v.frames())
      if (f[a0] > 0) hz.push_back(index_hz(f[frame_word(entry)]));
    ASSERT_GT(hz.size(), 2u);
    const double from = hz.front();
    double to = from;
    for (double h : hz)
      if (std::fabs(h - from) > std::fabs(to - from)) to = h;
    size_t start = 0, end = 0;
    while (start < hz.size() && hz[start] == from) ++start;
    end = start;
    while (end < hz.size() && std::fabs(hz[end] - to) > 0.1 * std::fabs(to - from)) ++end;
    ASSERT_LT(end, hz.size()) << "never near the last value";
    const double ms = 10.0 * static_cast<double>(end - start + 1);
    EXPECT_GE(ms, number(c[3]));
    EXPECT_LE(ms, number(c[4]));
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

// The voiced rhyme of a phrase's last syllable, frame by frame: its pitch
// (0 where none is found) and its level below 1 kHz (where the voicing is
// strong and frication weak) in dB.
struct Rhyme {
  std::vector<double> pitch, level;
};

// The voiced frames (a period below 400 Hz and a level within 25 dB of the
// loudest frame's) round the last voiced frame within 6 dB of the loudest
// (the last syllable's vowel, in the phrases these rows give): back to the
// first voiced one and on to the last, across gaps of up to two frames (a
// fast fall can hide the period), but without the frames
// at its end where the voicing dies away into what follows (each more
// than 3 dB below the one before).
Rhyme last_rhyme(const std::vector<int16_t> &samples) {
  const auto low = analysis::low_pass(samples, 1000, kRate);
  const auto periods = analysis::low_pass(samples, 400, kRate);
  std::vector<double> level, pitch;
  for (size_t f = 0; (f + 1) * kFrame <= low.size(); ++f) {
    level.push_back(20 * std::log10(analysis::rms(low, f * kFrame, (f + 1) * kFrame) + 1e-9));
    pitch.push_back(analysis::pitch(periods, f > 0 ? (f - 1) * kFrame : 0, (f + 2) * kFrame, kRate));
  }
  Rhyme r;
  if (level.empty()) return r;
  const double top = *std::max_element(level.begin(), level.end());
  auto voiced = [&](size_t f) { return f < level.size() && pitch[f] > 0 && level[f] > top - 25; };
  size_t vowel = level.size();
  while (vowel > 0 && !(level[vowel - 1] >= top - 6 && voiced(vowel - 1))) --vowel;
  if (vowel == 0) return r;
  size_t begin = vowel - 1, end = vowel;
  // Back across gaps of up to two frames too, but not past a jump by a
  // fifth of the pitch, which is no voice's but a period found in the noise
  // before it.
  for (size_t f = begin; f-- > 0 && begin - f <= 3;) {
    if (!voiced(f)) continue;
    if (std::fabs(pitch[f] / pitch[begin] - 1) >= 0.2) break;
    begin = f;
  }
  while (voiced(end) || voiced(end + 1) || voiced(end + 2)) ++end;
  while (end > begin + 1 && level[end - 1] < level[end - 2] - 3) --end;
  r.pitch.assign(pitch.begin() + static_cast<long>(begin), pitch.begin() + static_cast<long>(end));
  r.level.assign(level.begin() + static_cast<long>(begin), level.begin() + static_cast<long>(end));
  return r;
}

struct Fall {
  double pitch_share;  // 1 - the mean pitch of the last three frames / the peak
  double db;           // the peak level less the mean of the last three frames
};

Fall fall_within(const Rhyme &r) {
  Fall f{0, 0};
  if (r.level.size() < 4) return f;
  double peak_pitch = 0, peak_level = -1e9, late_pitch = 0, late_level = 0;
  int32_t pitched = 0;
  for (size_t i = 0; i < r.level.size(); ++i) {
    peak_pitch = std::max(peak_pitch, r.pitch[i]);
    peak_level = std::max(peak_level, r.level[i]);
  }
  for (size_t i = r.level.size() - 3; i < r.level.size(); ++i) {
    late_level += r.level[i] / 3;
    if (r.pitch[i] > 0) late_pitch += r.pitch[i], ++pitched;
  }
  f.pitch_share = pitched > 0 && peak_pitch > 0 ? 1 - late_pitch / pitched / peak_pitch : 0;
  f.db = peak_level - late_level;
  return f;
}

// Stød: late in the syllable the voice falls in pitch and weakens; the same
// syllable without it does not do both.
void expect_only_stod_falls(const Fall &plain, const Fall &stod, double share, double db) {
  EXPECT_GE(stod.pitch_share, share) << "the stød's pitch fall";
  EXPECT_GE(stod.db, db) << "the stød's weakening";
  EXPECT_FALSE(plain.pitch_share >= share && plain.db >= db)
      << "without stød: a fall of " << plain.pitch_share << " in pitch and " << plain.db << " dB";
}

TEST(VoiceProsody, StodFallsInPitchAndLevel) {
  auto cases = rows("prosody", "stod-pair");
  if (cases.empty()) GTEST_SKIP() << "no stod-pair rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 5u) << "stod-pair | plain words | stød words | end | pitch share | dB";
    SCOPED_TRACE(c[0] + " against " + c[1]);
    const Fall plain = fall_within(last_rhyme(v.speak_phrase(c[0], c[2])));
    const Fall stod = fall_within(last_rhyme(v.speak_phrase(c[1], c[2])));
    expect_only_stod_falls(plain, stod, number(c[3]), number(c[4]));
  }
}

// The same through the whole text path: the letter rules give the stød.
TEST(VoiceProsody, TextStodFallsInPitchAndLevel) {
  auto cases = rows("prosody", "text-stod-pair");
  if (cases.empty()) GTEST_SKIP() << "no text-stod-pair rows";
  CoreSpeaker speaker;
  std::string error;
  ASSERT_TRUE(speaker.OpenFile(language_file(), kRate, &error)) << error;
  auto fall = [&](const std::string &text) {
    std::vector<int16_t> samples;
    EXPECT_TRUE(speaker.Speak(text.c_str(), &samples)) << text;
    return fall_within(last_rhyme(samples));
  };
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "text-stod-pair | plain text | stød text | pitch share | dB";
    SCOPED_TRACE(c[0] + " against " + c[1]);
    const Fall plain = fall(c[0]), stod = fall(c[1]);
    expect_only_stod_falls(plain, stod, number(c[2]), number(c[3]));
  }
}

// Length: a long vowel lasts longer than its short partner.
TEST(VoiceProsody, LongVowelsOutlastShort) {
  auto cases = rows("prosody", "length-pair");
  if (cases.empty()) GTEST_SKIP() << "no length-pair rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "length-pair | short words | long words | end | ratio";
    SCOPED_TRACE(c[0] + " against " + c[1]);
    const size_t short_frames = last_rhyme(v.speak_phrase(c[0], c[2])).level.size();
    const size_t long_frames = last_rhyme(v.speak_phrase(c[1], c[2])).level.size();
    ASSERT_GT(short_frames, 0u);
    EXPECT_GE(static_cast<double>(long_frames), number(c[3]) * static_cast<double>(short_frames))
        << short_frames << " frames against " << long_frames;
  }
}

// The end of a statement: its fall stops at the bottom of the voice, above
// creak, and the voicing that dies away keeps that pitch.
TEST(VoiceProsody, PhraseEndsLowWithoutCreakOrJump) {
  auto cases = rows("prosody", "final-pitch");
  if (cases.empty()) GTEST_SKIP() << "no final-pitch rows";
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "final-pitch | words | end | low | high";
    SCOPED_TRACE(c[0]);
    std::vector<double> voiced;
    for (double x : pitch_track(v.speak_phrase(c[0], c[1])))
      if (x > 0) voiced.push_back(x);
    ASSERT_GE(voiced.size(), 3u);
    std::string track;  // the pitch of the voiced frames, for the message
    for (double x : voiced) track += std::to_string(static_cast<int>(x)) + " ";
    SCOPED_TRACE(track);
    // The lowest frame, but not one that lies a fifth or more off both its
    // neighbours (a period the analysis mistook, not the voice's).
    double lowest = 1e9;
    for (size_t i = 0; i < voiced.size(); ++i) {
      auto off = [&](size_t j) { return std::fabs(voiced[i] / voiced[j] - 1) >= 0.2; };
      if (i > 0 && i + 1 < voiced.size() && off(i - 1) && off(i + 1)) continue;
      lowest = std::min(lowest, voiced[i]);
    }
    EXPECT_GE(lowest, number(c[2]));
    // Where the fall ends (the lowest of the last three frames) and the
    // very last frame, which does not jump up from there.
    const double end = std::min({voiced[voiced.size() - 1], voiced[voiced.size() - 2], voiced[voiced.size() - 3]});
    EXPECT_GE(end, number(c[2]));
    EXPECT_LE(end, number(c[3]));
    EXPECT_LE(voiced.back(), 1.05 * end);
  }
}

// A stop that ends the phrase releases into silence: no aspiration, no
// voicing after its burst.
TEST(VoiceProsody, FinalStopReleasesIntoSilence) {
  auto cases = rows("prosody", "final-release");
  if (cases.empty()) GTEST_SKIP() << "no final-release rows";
  const int32_t ac = frame_word(SYNT_AC), ah = frame_word(SYNT_AH), a0 = frame_word(SYNT_A0);
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "final-release | words | end | aspiration | voicing";
    SCOPED_TRACE(c[0]);
    v.speak_phrase(c[0], c[1]);
    const auto &frames = v.frames();
    size_t burst = frames.size();
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i][ac] > 0 && (i + 1 == frames.size() || frames[i + 1][ac] == 0)) burst = i;
    ASSERT_LT(burst, frames.size()) << "no burst";
    int32_t aspirated = 0, voicing = 0;
    for (size_t i = burst + 1; i < frames.size(); ++i) {
      if (frames[i][ah] > 0) ++aspirated;
      voicing = std::max<int32_t>(voicing, frames[i][a0]);
    }
    EXPECT_LE(aspirated, number(c[2]));
    EXPECT_LE(voicing, number(c[3]));
  }
}

// A diphthong that ends the phrase, lengthened there, spends the added
// time on its onset: its end is not held.
TEST(VoiceProsody, LengthenedDiphthongDoesNotHoldItsEnd) {
  auto cases = rows("prosody", "offglide");
  if (cases.empty()) GTEST_SKIP() << "no offglide rows";
  const int32_t f2 = frame_word(SYNT_F2), a0 = frame_word(SYNT_A0);
  Voice v;
  ASSERT_TRUE(v.ok());
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 3u) << "offglide | words | end | most";
    SCOPED_TRACE(c[0]);
    v.speak_phrase(c[0], c[1]);
    // The second formant of the frames at the vowel's full voicing.
    int16_t full = 0;
    for (const auto &f : v.frames()) full = std::max(full, f[a0]);
    std::vector<double> vowel;
    for (const auto &f : v.frames())
      if (full > 0 && f[a0] == full) vowel.push_back(index_hz(f[f2]));
    ASSERT_FALSE(vowel.empty());
    size_t held = 0;
    while (held < vowel.size() && std::fabs(vowel[vowel.size() - 1 - held] / vowel.back() - 1) <= 0.03) ++held;
    EXPECT_LE(held, number(c[2])) << "of " << vowel.size() << " frames";
  }
}

// Vowel length by context: the frames at full voicing (a voice bar or a
// nasal murmur is some 10 dB weaker) of two phrases.
TEST(VoiceProsody, VowelLengthByContext) {
  auto cases = rows("prosody", "vowel-pair");
  if (cases.empty()) GTEST_SKIP() << "no vowel-pair rows";
  const int32_t a0 = frame_word(SYNT_A0);
  Voice v;
  ASSERT_TRUE(v.ok());
  auto vowel_frames = [&](const std::string &words, const std::string &end) {
    v.speak_phrase(words, end);
    int16_t full = 0;
    for (const auto &f : v.frames()) full = std::max(full, f[a0]);
    return std::count_if(v.frames().begin(), v.frames().end(),
                         [&](const std::vector<int16_t> &f) { return full > 0 && f[a0] >= full - 2; });
  };
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "vowel-pair | short words | long words | end | ratio";
    SCOPED_TRACE(c[0] + " against " + c[1]);
    const auto short_frames = vowel_frames(c[0], c[2]), long_frames = vowel_frames(c[1], c[2]);
    ASSERT_GT(short_frames, 0);
    EXPECT_GE(static_cast<double>(long_frames), number(c[3]) * static_cast<double>(short_frames))
        << short_frames << " frames against " << long_frames;
  }
}

// A consonant in a cluster is shorter than alone: the noise of s and a
// stop after it lasts little longer than s alone.
TEST(VoiceProsody, ClusterIsShorterThanItsParts) {
  auto cases = rows("prosody", "noise-pair");
  if (cases.empty()) GTEST_SKIP() << "no noise-pair rows";
  const int32_t ac = frame_word(SYNT_AC);
  Voice v;
  ASSERT_TRUE(v.ok());
  auto noise_frames = [&](const std::string &words, const std::string &end) {
    v.speak_phrase(words, end);
    return std::count_if(v.frames().begin(), v.frames().end(),
                         [&](const std::vector<int16_t> &f) { return f[ac] > 0; });
  };
  for (const auto &c : cases) {
    ASSERT_EQ(c.size(), 4u) << "noise-pair | words | cluster words | end | ratio";
    SCOPED_TRACE(c[0] + " against " + c[1]);
    const auto alone = noise_frames(c[0], c[2]), cluster = noise_frames(c[1], c[2]);
    ASSERT_GT(alone, 0);
    EXPECT_LE(static_cast<double>(cluster), number(c[3]) * static_cast<double>(alone))
        << alone << " frames against " << cluster;
  }
}

}  // namespace
