#!/usr/bin/env python3
"""Writes 10-phonemes.lang: the sounds of American English with their
default durations and target points, from values in natural units.

The sound shapes, the units they are given in and the writer come from
phoneme_source (tools/langkit); the base values of the frequency parameters
from the parameter table of 00-voice.lang; the monophthongs' formant targets
from vowels.txt (which the voice tests measure).

  python3 make_phonemes.py --units core/synth/synt_units.txt \
      --voice languages/en-us/00-voice.lang --vowels languages/en-us/vowels.txt \
      --out languages/en-us/10-phonemes.lang

(with tools/langkit on PYTHONPATH; `cmake --build --preset default --target
regenerate-en-us` runs it so).
"""

import phoneme_source
from phoneme_source import H, approx, fric, formant_bandwidth, main, measured_widths, nasal, noise
from phoneme_source import SOUNDS, sound, stop
from phoneme_source import vowel as vowel_shape

# The voice's pitch in hertz near the middle of its range (the pitch target
# of the sounds), for the bandwidths of its formants.
PITCH = 110

# The speaker's fourth formant, which the shape of the tongue hardly moves:
# near 3.3 kHz, as measured by linear prediction in recorded American English
# male speech (3.0-3.5 kHz across the vowels), a little under a neutral
# 17.5 cm tract's 3.5 kHz (Fant); its bandwidth the measured one. Every
# sound has it.
F4 = 3300
# The synthesizer's fixed higher pole stands for the formants above F4 (its
# three resonances share one frequency, so it cannot be both F5 near 4 kHz
# and the weaker ones above): at 6 kHz the band levels from 3 to 7 kHz of
# the ten hVd vowels come out nearest those of recorded male speech measured
# alike (peak levels per 1 kHz band against the strongest peak; 4-5 kHz stays
# some 12 dB low at every place tried, 4.5-7 kHz).
FH = 6000
phoneme_source.COMMON.update({"F4": F4, "B4": round(formant_bandwidth(F4, PITCH)), "FH": FH})


def vowel(f1, f2, f3, dur, extra=None, a0=26, wider=None):
    """A vowel whose formant bandwidths are the ones measured for its
    formant frequencies (see measured_widths), or the wider ones given."""
    widths = measured_widths((f1, f2, f3, F4), PITCH)
    widths["F4"] = F4
    for k, v in (wider or {}).items():
        widths[k] = max(widths[k], v)
    return vowel_shape(f1, f2, f3, dur, extra=extra, a0=a0, widths=widths)


# Wider second and third formants where the measured widths would give the
# vowel stronger F2 and F3 peaks than natural vowels have: chosen so that the
# peaks' levels against F1 come out as Peterson and Barney (1952) measured
# them (the men's averages of the hVd vowels; tests/acoustics.txt checks
# them). The front vowels want the most, as in natural speech, where their
# closely spaced F2 and F3 are damped more (some 150-450 Hz measured for B3
# by linear prediction in recorded male speech).
WIDER = {
    "iy": {"B3": 290},
    "ih": {"B2": 250, "B3": 460},
    "eh": {"B2": 200, "B3": 330},
    "ae": {"B2": 160, "B3": 490},
    "aa": {"B3": 200},
    "uh": {"B3": 240},
    "er": {"B2": 100, "B3": 330},
}


# The vowels' voicing gains: chosen so that their levels against each other
# come out as the relative powers of American English vowels measured by
# Sacia and Beck (1926; tests/acoustics.txt checks them), the close vowels
# some 4 dB below the open ones. A cascade of formants alone makes the close
# and the rounded vowels weaker than that (F1 low, their F2 and F3 far below
# F1's level), so they get more voicing and the open ones less, around the
# level that the vowels of running speech had on average before (so that the
# consonants' levels against them stand); the reduced vowel is a step below
# ah, er has ah's. A diphthong has the gain of the vowel `like`.
A0 = {"iy": 26, "ih": 27, "eh": 27, "ae": 28, "aa": 25, "ao": 25, "uh": 28, "uw": 28,
      "ah": 26, "ax": 25, "er": 26}


def diph(a, b, dur, turn, like):
    """A diphthong: formants a from its start, gliding towards b from frame
    `turn` on (a target point starts the track's move to its value; the move
    takes some 40-50 ms); the bandwidths of the monophthong `like`, nearest
    its onset."""
    f = {k: [(0, a[i]), (turn, b[i])] for i, k in enumerate(("F1", "F2", "F3"))}
    return vowel(f["F1"], f["F2"], f["F3"], dur, a0=A0[like], wider=WIDER.get(like))


# The vowel-inherent spectral change of the front lax vowels: their first and
# second formants at 20 % and at 80 % of the vowel against the steady state,
# men's averages of the hVd vowels of Hillenbrand et al. (1995): steady
# state, 20 % and 80 % as (F1, F2) in hertz. ih and eh move towards the
# middle of the space (lower and backer). Their ae (raised, its second
# formant falling some 150 Hz) is not the low ae of the table (see
# vowels.txt), so ae stays steady; the other monophthongs stay steady too.
# A vowel starts at its table value moved as at 20 % and glides from frame
# VISC_TURN on (the move takes some 40-50 ms) to the value moved as at 80 %,
# which it reaches near 80 % of its length and holds when lengthened; so
# ih ends apart from ey, which glides the other way (up and front).
VISC = {
    "ih": ((427, 2034), (432, 2010), (450, 1880)),
    "eh": ((580, 1799), (570, 1810), (600, 1720)),
}
VISC_TURN = 3


def inherent_change(sym, f1, f2):
    """F1 and F2 of the monophthong `sym` (table values f1, f2) as target
    points: the moves of VISC, or the steady values."""
    if sym not in VISC:
        return f1, f2
    (s1, s2), (a1, a2), (b1, b2) = VISC[sym]
    return ([(0, f1 + a1 - s1), (VISC_TURN, f1 + b1 - s1)],
            [(0, f2 + a2 - s2), (VISC_TURN, f2 + b2 - s2)])


def monophthongs(targets):
    """The monophthongs, their formants from the vowel table (see its notes)
    with their inherent change (VISC)."""
    F = targets

    def mono(sym, feats, dur, extra=None):
        f1, f2, f3 = F[sym]
        f1, f2 = inherent_change(sym, f1, f2)
        sound(sym, feats, vowel(f1, f2, f3, dur, extra=extra, a0=A0[sym], wider=WIDER.get(sym)))

    # iy: its third formant close under the fourth, which sits higher than
    # in the other vowels (about 3.7 kHz in men).
    mono("iy", V + " front", 11, extra={"F4": 3700})
    mono("ih", "sound vowel voiced front", 9)
    mono("eh", V + " front", 10)
    mono("ae", V + " front", 13)
    mono("aa", V + " back", 12)
    mono("ao", V + " back", 12)
    mono("uh", "sound vowel voiced back", 9)
    mono("uw", V + " back", 11)
    mono("ah", "sound vowel voiced back", 10)
    mono("ax", "sound vowel voiced reduced", 5)
    mono("er", "sound vowel voiced rhotic", 11)


V = "sound vowel voiced full"
# Diphthongs. ey and ow start at the steady states of hayed and hoed and
# move a little higher (ey fronter, ow backer); ay and aw start from a
# central low vowel between ae and aa, oy from ao, and glide to the high
# front or high back region without quite reaching iy or uw. The onset
# holds for about a third of the diphthong and the glide takes the rest, as
# in natural diphthongs; so a diphthong shortened to two thirds (unstressed,
# in running speech) still glides most of the way.
sound("ey", V + " front diph", diph((480, 2090, 2690), (390, 2250, 2750), 13, 4, "ih"))
sound("ow", V + " back diph", diph((500, 910, 2460), (430, 850, 2400), 12, 4, "ao"))
sound("ay", V + " diph", diph((750, 1350, 2500), (440, 1950, 2600), 15, 5, "aa"))
sound("aw", V + " back diph", diph((750, 1350, 2500), (480, 1050, 2400), 15, 5, "aa"))
sound("oy", V + " back diph", diph((580, 950, 2450), (440, 1900, 2550), 16, 5, "ao"))


# The aspiration of a voiceless stop starts some 15 dB below the vowel that
# follows and weakens towards the voicing, as measured in natural releases.
ASPIRATION = 26


# The bursts' noise shapes (K1, C1, K2, C2, AK), by place. Recorded
# American English releases (measured over their first 10 ms) keep much of
# their energy below 1 kHz: labials fall from there (diffuse-falling),
# alveolars stay within some 8 dB up to a peak near 4 kHz and fall above
# 5 kHz (diffuse-rising, as in the pre-emphasized spectra of Blumstein and
# Stevens), velars have a compact peak near the next vowel's second formant
# (the phrase rules move it) some 10 dB above the lows. The noise source
# already rises with frequency below 2 kHz, so no share of the low
# frequencies is cut (AK 31) and K1/C1 do nothing.
BURSTS = {
    "lab": (1000, 1200, 1500, 2000, 31),
    "alv": (1500, 1500, 4000, 1200, 31),
    "vel": (1000, 900, 2300, 500, 31),
}


def voiceless_stop(place, f2, f3, closure, burst_gain, vot, burst_frames=1):
    """A voiceless stop: a closure of `closure` frames, then its burst and
    aspiration, `vot` frames from the release to the voicing of the next
    sound. The aspiration rises under the burst's last frame, so that burst
    and aspiration are one stretch of noise, as in natural releases, rather
    than a click and a separate breath."""
    asp = vot - burst_frames
    dur, p = stop(place, f2, f3, False, closure + vot, burst_gain, burst_frames, asp=asp,
                  shape=BURSTS[place])
    e = closure + burst_frames
    p["AH"] = [(0, 0), (e - 1, ASPIRATION), (dur, ASPIRATION - 4)]
    return dur, p


# Stops: voiced ones with a weak voice bar during the closure. Voice onset
# times of the voiceless ones grow from the lips to the velum, as measured
# for American English word-initial stops (about 60, 70 and 80 ms: the
# burst and aspiration of p, t and k); the closures last about 60 ms.
C = "sound cons"
sound("p", C + " stop", voiceless_stop("lab", 900, 2200, 7, 29, 5))
sound("b", C + " voiced stop", stop("lab", 900, 2200, True, 8, 29, shape=BURSTS["lab"]))
sound("t", C + " stop", voiceless_stop("alv", 1800, 2700, 7, 31, 5))
sound("d", C + " voiced stop", stop("alv", 1800, 2700, True, 8, 27, shape=BURSTS["alv"]))
# The velar release is the longest: its compact burst lasts some 30 ms
# (the release bursts of American English k run longer than those of t
# and p, Zue 1976; its mid-frequency peak persists over several frames,
# Kewley-Port 1983) before the aspiration takes over.
sound("k", C + " stop", voiceless_stop("vel", 1900, 2300, 7, 30, 6, 3))
sound("g", C + " voiced stop", stop("vel", 1900, 2300, True, 9, 27, 2, shape=BURSTS["vel"]))

# f, v, tH and dH: weak frication with a flat spectrum from 1 kHz up, as
# measured for American English non-sibilants (Jongman et al. 2000: flat
# spectra, some 10 dB below the sibilants' level) and in recorded speech
# (f and tH about 29 dB under the vowel's level above 1 kHz, flat from 0.5
# to 6 kHz). The shapes (K1, C1, K2, C2, AK) make the rising noise source
# flat: a broad peak above 4 kHz, the lows below 1 kHz cut some 10 dB.
FLAT_LAB = (1000, 1400, 4500, 4000, 20)
FLAT_DENT = (1000, 1400, 5000, 6000, 20)
# The voiced fricatives' voicing: a voice bar some 17-27 dB under the vowel
# before them, measured below 400 Hz in recorded intervocalic v, dH, z and
# zH (ever, over, other, either, easy, busy, lazy, cousin, measure), where
# the noise above 2 kHz stands over the voice bar. Voicing and frication
# compete for the air through the constriction, so the glottal vibration
# weakens there by some 10 dB or more against the vowel's. The shared
# voice bar (some 5 dB under a vowel's voicing) left them 9-14 dB under.
VOICED_FRIC_A0 = 13


def voiced_fric(f2, f3, place, gain, dur, shape=None):
    dur, p = fric(f2, f3, place, gain, True, dur, shape)
    p["A0"] = [(0, VOICED_FRIC_A0)]
    return dur, p


sound("f", C + " fric", fric(1000, 2300, "lab", 20, False, 11, FLAT_LAB))
sound("v", C + " voiced fric", voiced_fric(1000, 2300, "lab", 10, 7, FLAT_LAB))
sound("tH", C + " fric", fric(1400, 2600, "dent", 21, False, 11, FLAT_DENT))
sound("dH", C + " voiced fric", voiced_fric(1400, 2600, "dent", 11, 5, FLAT_DENT))
sound("s", C + " fric sibilant", fric(1700, 2700, "alv", 30, False, 12))
sound("z", C + " voiced fric sibilant", voiced_fric(1700, 2700, "alv", 24, 9))
sound("sH", C + " fric sibilant", fric(1900, 2500, "post", 31, False, 12))
sound("zH", C + " voiced fric sibilant", voiced_fric(1900, 2500, "post", 25, 9))
# h: before its vowel the glottis narrows and voicing starts under the
# aspiration (breathy voicing, some 10 dB below the vowel's), as in natural
# h before a vowel.
H_DUR, H_P = H
sound("h", C + " fric", (H_DUR, dict(H_P, A0=[(0, 0), (H_DUR - 3, 0), (H_DUR - 2, 16)])))


def affricate(voiced, dur):
    b = 5
    p = {
        "F1": [(-2, 250)], "F2": [(-2, 1900)], "F3": [(-2, 2500)],
        "B1": 150, "B2": 180, "B3": 240,
        "AH": 0, "AN": 0,
        "A0": [(0, 15), (dur - 1, 18)] if voiced else 0,
    }
    # The closure, then a release into postalveolar frication.
    p.update(noise("post", [(0, 0), (b, 0), (b + 1, 30), (dur - 2, 29), (dur - 1, 24)]))
    return dur, p


sound("ch", C + " affric", affricate(False, 13))
sound("jh", C + " voiced affric", affricate(True, 10))


def murmur(f2, f3, dur, b2=400, a0=14, b1=100, b3=300):
    """A nasal murmur: the nasal branch's resonance near 270 Hz carries it;
    the mouth's formants, closed off, are broad and weak, so that the
    murmur has no peak where a nasal has its zero (near 1 kHz for m, near
    1.5-2 kHz for n); at the release they appear at once."""
    dur, p = nasal(f2, f3, dur)
    p.update({"B1": b1, "B2": b2, "B3": b3, "A0": [(0, a0)]})
    return dur, p


N = "sound cons voiced nasal sonorant"
# m: its zero near 1 kHz lies below the murmur's resonance near 2.2 kHz,
# which stays sharp: recorded murmurs of m have it some 20-25 dB below the
# low resonance, rather than the 40 dB of a murmur without it. Stronger
# voicing through a broad first formant lifts it without a louder hum.
sound("m", N + "", murmur(1000, 2200, 8, a0=20, b1=300, b3=150))
# n: its murmur some 8 dB under the vowel beside it, as in recorded
# intervocalic n (6-10 dB over any, honey, funny, many, money, tiny;
# measured over the frames with 1-4 kHz 22 dB or more under the low
# resonance): voicing and nasal branch each 4 dB over the shared murmur's,
# which left it some 12 dB under.
N_DUR, N_P = murmur(1700, 2600, 7, a0=18)
sound("n", N + "", (N_DUR, dict(N_P, AN=[(0, 29)])))
sound("nG", N + "", murmur(2000, 2400, 9))


# l as it opens a syllable (light); the phrase rules lower the second formant
# of an l that closes one. Its third formant stands high, near 2.7 kHz (as
# measured in recorded onset l, 2.65-2.77 kHz), well above that of w.
L = "sound cons voiced sonorant"
sound("l", L + " liquid", approx(360, 1000, 2700, 7))
sound("r", L + " liquid rhotic", approx(420, 1100, 1550, 7))
sound("w", L + " glide", approx(300, 650, 2200, 6))
sound("y", L + " glide", approx(270, 2200, 3000, 6))


# Coarticulation: before a vowel (or, when none follows, after one) the phrase
# rules move a consonant's second formant target this share (in 64ths) of
# the way towards the vowel's, on the frequency scale, so that the
# transitions follow the published locus equations (the second formant at
# the vowel's onset against its value in the vowel, straight lines by place:
# Sussman, McCaffrey and Matthews 1991): small at the lips (the second
# formant only a little below the vowel's), most of the way at the velum
# (high before front vowels, low before back ones). The phrase rules know k
# and g by their share, 48, to move their burst with the vowel.
#
# An entry (share, locus in Hz) moves from that locus rather than from the
# consonant's own second formant. The alveolars' onsets rise only about 0.43
# Hz for each Hz of the vowel, from about 1.2 kHz (the same slope for d, n
# and z, Sussman and Shore 1996): some 1.65 kHz before uw, 1.75 kHz before
# aa and 2.2 kHz before iy; on the frequency scale a share of 22 from a
# locus of 2150 Hz gives that line.
ALVEOLAR = (22, 2150)
COART = {"p": 54, "b": 54, "m": 54, "f": 51, "v": 51,
         "tH": 32, "dH": 32, "t": ALVEOLAR, "d": ALVEOLAR, "n": ALVEOLAR, "s": ALVEOLAR,
         "z": ALVEOLAR, "sH": 19, "zH": 19, "ch": 19, "jh": 19,
         "k": 48, "g": 48, "nG": 48}

# Transition speeds: the glide rates (x 16) of F1, F2 and F3 (X1, X2, X3)
# that a sound sets where its formant targets begin, for the moves into it
# and out of it into the next sound. With the voice's own rates (12, 8 and
# 7) a formant moves most of the way in 30-50 ms, as into and out of the
# closure of a stop (some 40-60 ms, Stevens, Acoustic Phonetics). The
# closing and opening of a nasal are quicker (its transitions 20-30 ms,
# Stevens): about twice those rates (F1 near the fastest). The glides w and
# y and the r move the tongue more slowly: a transition of 40 ms or less is
# heard as b, a longer one as w (Liberman, Delattre, Gerstman and Cooper
# 1956), and recorded speech measured here moves F2 out of w and F3 out of
# r into ey in some 50-60 ms: three quarters of those rates. l releases
# abruptly, like a stop. Pauses set the voice's own rates, so that a phrase
# starts from them.
RATES = {"own": (192, 128, 112), "nasal": (240, 240, 224), "glide": (144, 96, 96)}
TRANSITIONS = {"own": ["p", "b", "t", "d", "k", "g", "ch", "jh", "f", "v", "tH", "dH", "s", "z",
                       "sH", "zH", "h", "l"],
               "nasal": ["m", "n", "nG"], "glide": ["w", "y", "r"]}


def set_transitions():
    for kind, syms in TRANSITIONS.items():
        for sym in syms:
            p = SOUNDS[sym][1]
            at = min(t for k in ("F1", "F2", "F3") for t, _ in p[k])
            for name, rate in zip(("X1", "X2", "X3"), RATES[kind]):
                p[name] = [(at, rate)]


set_transitions()

# Pauses: silence of the given length. The word separator has no length.
PAUSES = [
    # The word separator: silent; its length and neutral formants serve the
    # start of an utterance (the phrase rules make every later separator
    # last no time).
    (" ", "pause sep", 5),
    # Put at the start of every phrase by the phrase rules: the formants
    # settle on a neutral vowel while it is silent.
    ("@_", "pause", 5),
    (".", "pause term final", 40),
    ("!", "pause term final", 40),
    ("?", "pause term question", 40),
    (";", "pause term", 30),
    (":", "pause term", 25),
    (",", "pause comma", 18),
    ("@.", "pause", 12),
    ("@@", "pause", 20),
    (",,", "pause term final", 6),
    # Marks the token rules use while they turn digits into words (digit by
    # digit, billions, millions, thousands, dollars, and, cents) and that the ordinal
    # endings st, nd, rd, th leave for the phrase rules; none is spoken.
    ("#p", "pause", 0),
    ("#b", "pause", 0),
    ("#m", "pause", 0),
    ("#t", "pause", 0),
    ("#D", "pause", 0),
    ("#a", "pause", 0),
    ("#C", "pause", 0),
    ("#o", "pause", 0),
]

FEATURES = ["sound", "vowel", "cons", "voiced", "full", "reduced", "stress", "front",
            "back", "diph", "rhotic", "stop", "fric", "affric", "nasal", "sonorant",
            "liquid", "glide", "sibilant", "pause", "sep", "term", "final", "question",
            "comma", "letter", "vletter", "digit"]


if __name__ == "__main__":
    main("Writes the phoneme source of American English.", FEATURES, COART, PAUSES,
         monophthongs, pause_extra=dict(zip(("X1", "X2", "X3"), RATES["own"])))
