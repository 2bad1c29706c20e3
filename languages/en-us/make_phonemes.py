#!/usr/bin/env python3
"""Writes 10-phonemes.lang: the sounds of American English with their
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
      --voice languages/en-us/00-voice.lang --vowels languages/en-us/vowels.txt \
      --out languages/en-us/10-phonemes.lang

(with tools/langkit on PYTHONPATH; `cmake --build --preset default --target
regenerate-en-us` runs it so).
"""

import argparse

import synt_units

FREQ = {"F1", "F2", "F3", "F4", "FH", "K1", "K2", "FN"}
BAND = {"B1", "B2", "B3", "B4", "C1", "C2", "BN"}
GAIN = {"AK", "AC", "AH", "AN", "A0"}
# Set by main: the units and the base values of the frequency parameters.
UNITS = None
BASE = {}
ORDER = ["LK", "F1", "B1", "F2", "B2", "F3", "B3", "F4", "B4", "FH", "K1", "C1", "K2",
         "C2", "FN", "BN", "AK", "AC", "AH", "AN", "A0", "F0"]


def read_bases(path):
    """The base values of the frequency parameters: `param name type rate
    base` lines of the voice source."""
    bases = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 5 and words[0] == "param" and words[1] in FREQ:
                bases[words[1]] = int(words[4], 0)
    missing = FREQ - set(bases)
    if missing:
        raise ValueError(f"{path}: no param line for {', '.join(sorted(missing))}")
    return bases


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


def diph(a, b, dur, turn, a0=26):
    """A diphthong: from formants a to b, moving from frame 2 to `turn`."""
    f = {k: [(2, a[i]), (turn, b[i])] for i, k in enumerate(("F1", "F2", "F3"))}
    return vowel(f["F1"], f["F2"], f["F3"], dur, a0=a0)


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
    with open(path, encoding="ascii") as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [x.strip() for x in line.split("|")]
            if len(fields) != 4:
                raise ValueError(f"{path}:{n}: want vowel | F1 | F2 | F3")
            vowels[fields[0]] = tuple(int(x) for x in fields[1:])
    return vowels


def monophthongs(targets):
    """The monophthongs, their formants from the vowel table (see its notes),
    ahead of the other sounds."""
    F = targets
    later = dict(SOUNDS)
    SOUNDS.clear()
    # iy: its third formant close under the fourth, which sits higher than
    # in the other vowels (about 3.7 kHz in men), and a wider third formant
    # bandwidth, as measured for high front vowels.
    sound("iy", V + " front", vowel(*F["iy"], 11, extra={"F4": 3700, "B3": 250}))
    sound("ih", "sound vowel voiced front", vowel(*F["ih"], 9))
    sound("eh", V + " front", vowel(*F["eh"], 10))
    sound("ae", V + " front", vowel(*F["ae"], 13))
    sound("aa", V + " back", vowel(*F["aa"], 12))
    sound("ao", V + " back", vowel(*F["ao"], 12, extra={"B3": 120}))
    sound("uh", "sound vowel voiced back", vowel(*F["uh"], 9))
    sound("uw", V + " back", vowel(*F["uw"], 11))
    sound("ah", "sound vowel voiced back", vowel(*F["ah"], 10))
    sound("ax", "sound vowel voiced reduced", vowel(*F["ax"], 5, a0=25))
    sound("er", "sound vowel voiced rhotic", vowel(*F["er"], 11))
    SOUNDS.update(later)


V = "sound vowel voiced full"
# Diphthongs. ey and ow start at the steady states of hayed and hoed and
# move a little higher (ey fronter, ow backer); ay and aw start from a
# central low vowel between ae and aa, oy from ao, and glide to the high
# front or high back region without quite reaching iy or uw.
sound("ey", V + " front diph", diph((480, 2090, 2690), (390, 2250, 2750), 13, 10))
sound("ow", V + " back diph", diph((500, 910, 2460), (430, 850, 2400), 12, 9))
sound("ay", V + " diph", diph((750, 1350, 2500), (440, 1950, 2600), 15, 12))
sound("aw", V + " back diph", diph((750, 1350, 2500), (480, 1050, 2400), 15, 12))
sound("oy", V + " back diph", diph((580, 950, 2450), (440, 1900, 2550), 16, 13))


# Bursts, by place: a weak diffuse burst falling from 1.5 kHz at the lips, a
# rising one peaking near 4 kHz at the teeth ridge, a compact one at the
# velum (its peak is moved with the vowel that follows, see the phrase
# rules). Each a noise shape as for the fricatives (K1, C1, K2, C2, AK).
BURST = {
    "lab": (1000, 1200, 1800, 2000, 12),
    "alv": (2400, 1130, 4000, 650, 4),
    "vel": (1000, 900, 2300, 400, 0),
}


def stop(place, f2, f3, voiced, dur, burst_gain, burst_frames=1):
    """Closure, a burst of `burst_frames` frames and, for a voiceless stop,
    aspiration of four frames; a voiced stop voices at once after its burst.
    The formant loci are reached at the closure's start (time -2, in the
    sound before)."""
    b = dur - 1 - burst_frames if voiced else dur - 4 - burst_frames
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
        # A weak voice bar during the closure, voicing again after the burst.
        p["A0"] = [(0, 12), (b, 12), (e, 24)]
        p["AH"] = 0
    else:
        # Aspiration: the glottis open, so the first formant higher and
        # broad, the higher formants excited by the noise.
        p["A0"] = 0
        p["AH"] = [(0, 0), (e, 31), (dur, 29)]
        p["F1"].append((e, 450))
        p["B1"] = [(0, 120), (e, 400)]
    return dur, p


C = "sound cons"
sound("p", C + " stop", stop("lab", 900, 2200, False, 12, 29))
sound("b", C + " voiced stop", stop("lab", 900, 2200, True, 8, 29))
sound("t", C + " stop", stop("alv", 1800, 2700, False, 12, 31))
sound("d", C + " voiced stop", stop("alv", 1800, 2700, True, 8, 27))
sound("k", C + " stop", stop("vel", 1900, 2300, False, 13, 30, 2))
sound("g", C + " voiced stop", stop("vel", 1900, 2300, True, 9, 27, 2))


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


sound("f", C + " fric", fric(1000, 2300, "lab", 28, False, 11))
sound("v", C + " voiced fric", fric(1000, 2300, "lab", 18, True, 7))
sound("tH", C + " fric", fric(1400, 2600, "dent", 31, False, 11))
sound("dH", C + " voiced fric", fric(1400, 2600, "dent", 21, True, 5))
sound("s", C + " fric sibilant", fric(1700, 2700, "alv", 30, False, 12))
sound("z", C + " voiced fric sibilant", fric(1700, 2700, "alv", 24, True, 9))
sound("sH", C + " fric sibilant", fric(1900, 2500, "post", 31, False, 12))
sound("zH", C + " voiced fric sibilant", fric(1900, 2500, "post", 25, True, 9))
# h: aspiration through the vocal tract of a neutral vowel (the phrase rules
# give it the formants of the vowel that follows).
sound("h", C + " fric", (7, {
    "F1": [(1, 520)], "F2": [(1, 1500)], "F3": [(1, 2500)], "B1": 250, "B2": 200, "B3": 250,
    "AK": 0, "AC": 0, "AH": [(0, 0), (1, 30), (6, 30)], "AN": 0, "A0": 0}))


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


# l as it opens a syllable (light); the phrase rules lower the second formant
# of an l that closes one.
L = "sound cons voiced sonorant"
sound("l", L + " liquid", approx(360, 1000, 2600, 7))
sound("r", L + " liquid rhotic", approx(420, 1100, 1550, 7))
sound("w", L + " glide", approx(300, 650, 2200, 6))
sound("y", L + " glide", approx(270, 2200, 3000, 6))


# Coarticulation: before a vowel (or, when none follows, after one) the phrase
# rules move a consonant's second formant target this share (in 64ths) of
# the way towards the vowel's, on the frequency scale, so that the
# transitions follow the published locus equations: small at the lips (the
# second formant only a little below the vowel's), about two fifths of the
# way at the teeth ridge (starting near 1.8 kHz), most of the way at the
# velum (high before front vowels, low before back ones). The phrase rules
# know k and g by their share, 48, to move their burst with the vowel.
COART = {"p": 54, "b": 54, "m": 54, "f": 51, "v": 51,
         "tH": 32, "dH": 32, "t": 26, "d": 26, "n": 26, "s": 26, "z": 26,
         "sH": 19, "zH": 19, "ch": 19, "jh": 19,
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
# Bits 1, 2 and 16 are left to the pair marking of the rule byte code.
BITS = [b for b in range(32) if b not in (1, 2, 16)]


def main():
    global UNITS, BASE
    ap = argparse.ArgumentParser(description="Writes the phoneme source of American English.")
    ap.add_argument("--units", required=True, help="the synthesizer's units file")
    ap.add_argument("--voice", required=True, help="the voice source with the parameter table")
    ap.add_argument("--vowels", required=True, help="the vowels' formant targets")
    ap.add_argument("--out", required=True, help="the phoneme source to write")
    args = ap.parse_args()
    UNITS = synt_units.load(args.units)
    BASE = read_bases(args.voice)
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
