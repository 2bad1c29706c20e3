#!/usr/bin/env python3
"""Writes 10-phonemes.lang: the sounds of Standard Danish with their
default durations and target points, from values in natural units.

The sound shapes, the units they are given in and the writer come from
phoneme_source (tools/langkit); the base values of the frequency parameters
from the parameter table of 00-voice.lang; the monophthongs' formant targets
from vowels.txt (which the voice tests measure).

  python3 make_phonemes.py --units core/synth/synt_units.txt \
      --voice languages/da/00-voice.lang --vowels languages/da/vowels.txt \
      --out languages/da/10-phonemes.lang

(with tools/langkit on PYTHONPATH; `cmake --build --preset default --target
regenerate-da` runs it so).
"""

import argparse

import phoneme_source
from phoneme_source import H, NOISE, approx, fric, main, nasal, sound, vowel


def gain_rates(path):
    """The rates of the voicing and nasal gains (A0, AN): `param name type
    rate base` lines of the voice source."""
    rates = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 5 and words[0] == "param" and words[1] in ("A0", "AN"):
                rates[words[1]] = int(words[3], 0)
    if len(rates) != 2:
        raise ValueError(f"{path}: no param line for A0 or AN")
    return rates


def rate_defaults(voice):
    """Every sound sets the rates of the voicing and nasal gains (the rate
    parameters RV and RN of 00-voice.lang) to the gains' own: the stød rule
    makes them fast for the rest of a sound, and the next sound sets them
    back."""
    rates = gain_rates(voice)
    phoneme_source.COMMON.update({"RV": rates["A0"], "RN": rates["AN"]})
    phoneme_source.ORDER[:0] = ["RV", "RN"]


def monophthongs(targets):
    """The vowels, their formants from the vowel table (see its notes). Each
    vowel is one phoneme for its short and long form: a ":" after it
    lengthens it (the phrase rules)."""
    F = targets
    for sym, feats, dur in VOWELS:
        sound(sym, feats, vowel(*F[sym], dur, a0=25 if "reduced" in feats else 26))


V = "sound vowel voiced full"
# symbol, features, the short vowel's frames.
VOWELS = [
    ("i", V + " front", 8), ("e", V + " front", 8), ("eH", V + " front", 9),
    ("a", V + " front", 9), ("aA", V + " back", 10), ("y", V + " front", 8),
    ("oE", V + " front", 8), ("oA", V + " front", 9), ("u", V + " back", 8),
    ("o", V + " back", 8), ("oO", V + " back", 9), ("aO", V + " back", 10),
    ("aH", V + " back", 9), ("ax", "sound vowel voiced reduced", 5),
    ("aR", "sound vowel voiced reduced", 7),
]


def stop(place, f2, f3, voiced, dur, burst_gain, burst_frames=1, asp=4, affric=False):
    """A stop with aspiration of `asp` frames when voiceless (with `affric`,
    alveolar frication in it). Danish b d g are voiceless: a silent closure,
    voicing at once after the burst (from its second frame on when it has
    two, so that g too voices within some 20 ms)."""
    dur, p = phoneme_source.stop(place, f2, f3, voiced, dur, burst_gain, burst_frames, asp,
                                 bar=0)
    if voiced:
        b = dur - 1 - burst_frames
        p["A0"] = [(0, 0), (b, 0), (b + 1, 24)]
    if affric and not voiced:
        # t: the release goes through a short [s]-like frication.
        b = dur - asp - burst_frames
        e = b + burst_frames
        k1, c1, k2, c2, ak = NOISE["alv"]
        p.update({"K1": k1, "C1": c1, "K2": k2, "C2": c2, "AK": ak,
                  "AC": [(0, 0), (b, burst_gain), (e, 26), (e + 3, 22), (e + 4, 0)]})
    return dur, p


C = "sound cons"
# Voice onset after p t k (aspiration) of 60-80 ms, after b d g 10-20 ms, as
# measured for Standard Danish; t is affricated.
sound("p", C + " stop", stop("lab", 900, 2200, False, 13, 29, asp=6))
sound("b", C + " voiced stop", stop("lab", 900, 2200, True, 8, 29))
sound("t", C + " stop", stop("alv", 1800, 2700, False, 14, 31, asp=7, affric=True))
sound("d", C + " voiced stop", stop("alv", 1800, 2700, True, 8, 27))
sound("k", C + " stop", stop("vel", 1900, 2300, False, 14, 30, 2, asp=6))
sound("g", C + " voiced stop", stop("vel", 1900, 2300, True, 9, 27, 2))

sound("f", C + " fric", fric(1000, 2300, "lab", 28, False, 10))
sound("s", C + " fric", fric(1700, 2700, "alv", 30, False, 11))
sound("sJ", C + " fric", fric(2000, 2700, "post", 30, False, 11))
sound("h", C + " fric", H)


N = "sound cons voiced nasal sonorant"
sound("m", N + "", nasal(1000, 2200, 8))
sound("n", N + "", nasal(1700, 2600, 7))
sound("nG", N + "", nasal(2000, 2400, 9))


# The approximants. v is the labiodental approximant [ʋ], soft d [ð] an
# approximant with the tongue tip behind the lower teeth (no burst and
# hardly any noise), r the uvular approximant [ʁ] (low second formant, third
# near 2.3 kHz), j and w the glides of vocalised g, v and j.
L = "sound cons voiced sonorant"
sound("l", L + " liquid", approx(360, 1200, 2600, 7))
sound("v", L + " glide", approx(320, 1450, 2350, 6, a0=22))
sound("dH", L + " glide", approx(360, 1650, 2550, 6, a0=22))
sound("r", L + " liquid", approx(520, 1300, 2350, 6, a0=22))
sound("j", L + " glide", approx(270, 2150, 2950, 6))
sound("w", L + " glide", approx(320, 700, 2250, 6))


# Coarticulation: before a vowel (or, when none follows, after one) the phrase
# rules move a consonant's second formant target this share (in 64ths) of
# the way towards the vowel's, on the frequency scale, so that the
# transitions follow the published locus equations: small at the lips (the
# second formant only a little below the vowel's), about two fifths of the
# way at the teeth ridge (starting near 1.8 kHz), most of the way at the
# velum (high before front vowels, low before back ones). The phrase rules
# know k and g by their share, 48, to move their burst with the vowel.
COART = {"p": 54, "b": 54, "m": 54, "f": 51, "v": 51,
         "dH": 32, "t": 26, "d": 26, "n": 26, "s": 26, "sJ": 19,
         "k": 48, "g": 48, "nG": 48}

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
    (",", "pause comma", 18),
    ("@.", "pause", 12),
    ("@@", "pause", 20),
    (",,", "pause term final", 6),
    # The length mark and the stød mark: the phrase rules turn them into
    # the length and stød of the sound before them and delete them.
    (":", "pause", 0),
    ("q", "pause", 0),
    # Marks the number rules leave between the words of a number (the
    # phrase rules read ordinals from "#o").
    ("#o", "pause", 0),
    ("#p", "pause", 0),
    ("#m", "pause", 0),
    ("#t", "pause", 0),
    ("#a", "pause", 0),
    ("#z", "pause", 0),
]

FEATURES = ["sound", "vowel", "cons", "voiced", "full", "reduced", "stress", "front",
            "back", "stop", "fric", "nasal", "sonorant", "liquid", "glide", "pause", "sep",
            "term", "final", "question", "comma", "letter", "vletter", "digit", "long",
            "stod", "unst", "bound", "pre"]


if __name__ == "__main__":
    voice = argparse.ArgumentParser(add_help=False)
    voice.add_argument("--voice", required=True)
    rate_defaults(voice.parse_known_args()[0].voice)
    main("Writes the phoneme source of Danish.", FEATURES, COART, PAUSES, monophthongs)
