#!/usr/bin/env python3
"""Writes 10-phonemes.lang: the sounds of Standard Danish with their
default durations and target points, from values in natural units.

Frequencies are given in hertz and turned into indices of the synthesizer's
frequency scale (24 steps per octave, index 3 = 200 Hz); the target value of
a frequency parameter is 4 x (index - the parameter's base value), which the
output stage's frequency store turns back into the index. Bandwidths are the
total bandwidth in hertz; the index is the bandwidth step nearest to what
must be added to the resonator's natural bandwidth. Gains are gain indices
(1 dB steps, 0 = silent, 31 = full); their target value is 8 x the index.
Pitch values are contour values of the pitch table (10 steps per semitone,
120 = 110 Hz).

The synthesizer's units (the frequency scale, the bandwidth steps and the
natural bandwidth, the values per index) come from the units file the
synthesizer's tables are made from; the base values of the frequency
parameters from the parameter table of 00-voice.lang; the monophthongs'
formant targets from vowels.txt (which the voice tests measure).

  python3 make_phonemes.py --units core/synth/synt_units.txt \
      --voice languages/da/00-voice.lang --vowels languages/da/vowels.txt \
      --out languages/da/10-phonemes.lang

(with tools/langkit on PYTHONPATH; `cmake --build --preset default --target
regenerate-da` runs it so).
"""

import argparse

import synt_units

FREQ = {"F1", "F2", "F3", "F4", "FH", "K1", "K2", "FN"}
BAND = {"B1", "B2", "B3", "B4", "C1", "C2", "BN"}
GAIN = {"AK", "AC", "AH", "AN", "A0"}
# Set by main: the units, the base values of the frequency parameters and
# the rates of the gains.
UNITS = None
BASE = {}
RATE = {}
ORDER = ["RV", "RN", "LK", "F1", "B1", "F2", "B2", "F3", "B3", "F4", "B4", "FH", "K1", "C1", "K2",
         "C2", "FN", "BN", "AK", "AC", "AH", "AN", "A0", "F0"]


def read_params(path):
    """The base values of the frequency parameters and the rates of the
    gains: `param name type rate base` lines of the voice source."""
    bases, rates = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 5 and words[0] == "param":
                if words[1] in FREQ:
                    bases[words[1]] = int(words[4], 0)
                if words[1] in GAIN:
                    rates[words[1]] = int(words[3], 0)
    missing = (FREQ | GAIN) - set(bases) - set(rates)
    if missing:
        raise ValueError(f"{path}: no param line for {', '.join(sorted(missing))}")
    return bases, rates


def freq_value(name, hz):
    v = UNITS.freq_value(hz, BASE[name])
    if not 0 <= v <= 255:
        raise ValueError(f"{name} {hz} Hz is outside the range of its base")
    return v


def band_value(bw, at_hz):
    return UNITS.band_value(bw, at_hz)


# Parameter whose frequency a bandwidth belongs to (for its natural width).
BAND_OF = {"B1": "F1", "B2": "F2", "B3": "F3", "B4": "F4", "C1": "K1", "C2": "K2", "BN": "FN"}


def points(name, spec, freqs):
    """spec: a number (one point at time 0) or a list of (time, value)."""
    if not isinstance(spec, list):
        spec = [(0, spec)]
    out = []
    for t, v in spec:
        if name in FREQ:
            val = freq_value(name, v)
        elif name in BAND:
            val = band_value(v, freqs.get(BAND_OF[name], 1000))
        elif name in GAIN:
            val = UNITS.gain_value(v)
        else:
            val = v
        out.append(f"{t}:{val}")
    return " ".join(out)


def first_hz(spec):
    return spec[0][1] if isinstance(spec, list) else spec


# Shared values: every sound sets every gain, so that no gain leaks from one
# sound into the next; formants not given stay where the track has them.
QUIET = {"AK": 0, "AC": 0, "AH": 0, "AN": 0, "A0": 0}
VOWEL_BW = {"B1": 70, "B2": 100, "B3": 160, "F4": 3500, "B4": 280}


def vowel(f1, f2, f3, dur, extra=None, a0=26):
    p = dict(QUIET)
    p.update(VOWEL_BW)
    p.update({"F1": f1, "F2": f2, "F3": f3, "A0": a0, "FN": 270, "BN": 100})
    if extra:
        p.update(extra)
    return dur, p


# Values every phoneme carries unless it gives its own: no pitch offset on
# the link, the fixed higher pole (at 5.5 kHz, so that the voice's spectrum
# runs on smoothly above the fourth formant to about 6 kHz rather than
# stopping at 4.5 kHz), the fourth formant, a pitch target (the phrase rules
# replace it).
COMMON = {"LK": 100, "FH": 5500, "F4": 3500, "B4": 280, "F0": 122}

SOUNDS = {}
FEATS = {}


def sound(sym, feats, spec):
    SOUNDS[sym] = spec
    FEATS[sym] = feats


def read_vowels(path):
    """vowel | F1 | F2 | F3 lines: the monophthongs' formant targets."""
    vowels = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [x.strip() for x in line.split("|")]
            if len(fields) != 4:
                raise ValueError(f"{path}:{n}: want vowel | F1 | F2 | F3")
            vowels[fields[0]] = tuple(int(x) for x in fields[1:])
    return vowels


def monophthongs(targets):
    """The vowels, their formants from the vowel table (see its notes), ahead
    of the other sounds. Each vowel is one phoneme for its short and long
    form: a ":" after it lengthens it (the phrase rules)."""
    F = targets
    later = dict(SOUNDS)
    SOUNDS.clear()
    for sym, feats, dur in VOWELS:
        sound(sym, feats, vowel(*F[sym], dur, a0=25 if "reduced" in feats else 26))
    SOUNDS.update(later)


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


# Bursts, by place: a weak diffuse burst falling from 1.5 kHz at the lips, a
# rising one peaking near 4 kHz at the teeth ridge, a compact one at the
# velum (its peak is moved with the vowel that follows, see the phrase
# rules). Each a noise shape as for the fricatives (K1, C1, K2, C2, AK).
BURST = {
    "lab": (1000, 1200, 1800, 2000, 12),
    "alv": (2400, 1130, 4000, 650, 4),
    "vel": (1000, 900, 2300, 400, 0),
}


def stop(place, f2, f3, voiced, dur, burst_gain, burst_frames=1, asp=4, affric=False):
    """Closure, a burst of `burst_frames` frames and, for a voiceless stop,
    aspiration of `asp` frames (with `affric`, alveolar frication in it); an
    unaspirated stop has no voice bar and voices at once after its burst.
    The formant loci are reached at the closure's start (time -2, in the
    sound before)."""
    b = dur - 1 - burst_frames if voiced else dur - asp - burst_frames
    e = b + burst_frames
    k1, c1, k2, c2, ak = BURST[place]
    burst = [(0, 0), (b, burst_gain)]
    if burst_frames > 1:
        burst.append((e - 1, burst_gain - 4))
    burst.append((e, 0))
    p = {
        "F1": [(-2, 220)], "F2": [(-2, f2)], "F3": [(-2, f3)],
        "B1": 120, "B2": 140, "B3": 200,
        "K1": k1, "C1": c1, "K2": k2, "C2": c2, "AK": ak, "AC": burst,
        "AN": 0,
    }
    if voiced:
        # Danish b d g are voiceless: a silent closure, voicing at once
        # after the burst (from its second frame on when it has two, so
        # that g too voices within some 20 ms).
        p["A0"] = [(0, 0), (b, 0), (b + 1, 24)]
        p["AH"] = 0
    else:
        # Aspiration: the glottis open, so the first formant higher and
        # broad, the higher formants excited by the noise.
        p["A0"] = 0
        p["AH"] = [(0, 0), (e, 31), (dur, 29)]
        p["F1"].append((e, 450))
        p["B1"] = [(0, 120), (e, 400)]
        if affric:
            # t: the release goes through a short [s]-like frication.
            k1, c1, k2, c2, ak = NOISE["alv"]
            p.update({"K1": k1, "C1": c1, "K2": k2, "C2": c2, "AK": ak,
                      "AC": [(0, 0), (b, burst_gain), (e, 26), (e + 3, 22), (e + 4, 0)]})
    return dur, p


# The noise of a fricative: the frication branch's resonator K2/C2 shapes its
# peak; K1/C1, subtracted from it in the share that AK leaves, cuts the low
# frequencies (AK 0 cuts most). Values fitted to the spectra of American
# English fricatives: f and v flat and weak from 1.5 kHz up, tH and dH the
# same a little higher, s and z rising to a peak near 5-7 kHz with little
# below 3 kHz, sH and zH a broad peak at 2.5-4.5 kHz with little below
# 2 kHz. The voiced fricatives have the spectra of their voiceless partners
# at a lower level (z and zH 6 dB, v and dH 10 dB).
#            K1    C1    K2    C2    AK
NOISE = {
    "lab": (1040, 1370, 4800, 1800, 20),
    "dent": (1310, 3400, 4930, 2500, 14),
    "alv": (5080, 930, 7180, 3700, 17),
    "post": (2770, 400, 4400, 600, 0),
}


def noise(place, ac):
    k1, c1, k2, c2, ak = NOISE[place]
    return {"K1": k1, "C1": c1, "K2": k2, "C2": c2, "AK": ak, "AC": ac}


def ramp(gain, start, end):
    """Frication that rises over two frames from `start` and falls in the
    frame before `end` (the next sound turns it off)."""
    return [(start, gain - 8), (start + 1, gain - 3), (start + 2, gain), (end - 2, gain),
            (end - 1, gain - 5)]


def fric(f2, f3, place, gain, voiced, dur):
    p = {
        "F1": [(-2, 300)], "F2": [(-2, f2)], "F3": [(-2, f3)],
        "B1": 150, "B2": 180, "B3": 240,
        "AH": 0, "AN": 0, "A0": 0,
    }
    p.update(noise(place, ramp(gain, 0, dur)))
    if voiced:
        # A voice bar under the noise: voicing some 5 dB below a vowel's, the
        # first formant low and the higher ones damped.
        p.update({"F1": [(-2, 260)], "B1": 120, "B2": 250, "B3": 320, "A0": [(0, 21)]})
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
# h: aspiration through the vocal tract of a neutral vowel (the phrase rules
# give it the formants of the vowel that follows).
sound("h", C + " fric", (7, {
    "F1": [(1, 520)], "F2": [(1, 1500)], "F3": [(1, 2500)], "B1": 250, "B2": 200, "B3": 250,
    "AK": 0, "AC": 0, "AH": [(0, 0), (1, 30), (6, 30)], "AN": 0, "A0": 0}))


def nasal(f2, f3, dur):
    """The murmur: a strong resonance near 270 Hz (the nasal branch and a low
    first formant) and the mouth's higher formants damped and weak."""
    return dur, {
        "F1": [(-1, 270)], "F2": [(-1, f2)], "F3": [(-1, f3)],
        "B1": 100, "B2": 200, "B3": 250, "FN": 270, "BN": 100,
        "AK": 0, "AC": 0, "AH": 0, "AN": [(0, 25)], "A0": [(0, 16)]}


N = "sound cons voiced nasal sonorant"
sound("m", N + "", nasal(1000, 2200, 8))
sound("n", N + "", nasal(1700, 2600, 7))
sound("nG", N + "", nasal(2000, 2400, 9))


def approx(f1, f2, f3, dur, a0=24):
    return dur, {
        "F1": [(-1, f1)], "F2": [(-1, f2)], "F3": [(-1, f3)],
        "B1": 90, "B2": 130, "B3": 200,
        "AK": 0, "AC": 0, "AH": 0, "AN": 0, "A0": [(0, a0)]}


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
# Bits 1, 2 and 16 are left to the pair marking of the rule byte code.
BITS = [b for b in range(32) if b not in (1, 2, 16)]


def main():
    global UNITS, BASE, RATE
    ap = argparse.ArgumentParser(description="Writes the phoneme source of Danish.")
    ap.add_argument("--units", required=True, help="the synthesizer's units file")
    ap.add_argument("--voice", required=True, help="the voice source with the parameter table")
    ap.add_argument("--vowels", required=True, help="the vowels' formant targets")
    ap.add_argument("--out", required=True, help="the phoneme source to write")
    args = ap.parse_args()
    UNITS = synt_units.load(args.units)
    BASE, RATE = read_params(args.voice)
    monophthongs(read_vowels(args.vowels))
    out = []
    w = out.append
    w("# Generated by make_phonemes.py from values in hertz, gain steps and frames;")
    w("# change the script and run it again rather than editing this file.")
    w("")
    assert len(FEATURES) <= len(BITS)
    for name, bit in zip(FEATURES, BITS):
        w(f"feature {name} {bit}")
    w("")
    w("# The coarticulation share of a consonant (see COART in the script).")
    w("attribute coart 0xA0")
    w("")
    w("# Sounds. Every sound has a link target of 100 (no pitch offset) and a")
    w("# pitch target, which the phrase rules replace.")
    for sym, (dur, p) in SOUNDS.items():
        w(f"phoneme {sym} {FEATS[sym]}")
        w(f"  dur {dur}")
        if sym in COART:
            w(f"  coart {COART[sym]}")
        freqs = {k: first_hz(v) for k, v in p.items() if k in FREQ}
        full = dict(p)
        for k, v in COMMON.items():
            full.setdefault(k, v)
        freqs.setdefault("F4", first_hz(full["F4"]))
        freqs.setdefault("FH", first_hz(full["FH"]))
        for name in ORDER:
            if name in full:
                w(f"  {name} {points(name, full[name], freqs)}")
        w("end")
    w("")
    w("# Pauses and the symbols of the marker strings.")
    for sym, feats, dur in PAUSES:
        q = f'"{sym}"' if sym == " " or sym.startswith("#") else sym
        w(f"phoneme {q} {feats}")
        if dur:
            w(f"  dur {dur}")
            p = dict(COMMON)
            p.update(QUIET)
            p.update({"F1": 500, "F2": 1500, "F3": 2500, "B1": 100, "B2": 120, "B3": 180,
                      "F0": 100})
            if sym == " ":
                del p["F0"]
            if sym in (" ", "@_"):
                # Where words and phrases begin, the voicing and nasal gains
                # step at their own rates again (the stød rule makes them
                # fast for a moment; see 00-voice.lang).
                p.update({"RV": RATE["A0"], "RN": RATE["AN"]})
            freqs = {k: first_hz(v) for k, v in p.items() if k in FREQ}
            for name in ORDER:
                if name in p:
                    w(f"  {name} {points(name, p[name], freqs)}")
        else:
            w("  dur 0")
        w("end")
    with open(args.out, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
