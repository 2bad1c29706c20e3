"""What a language's make_phonemes.py shares with the others: the sound
shapes written in natural units, the tables it reads, and the writer of
10-phonemes.lang.

Frequencies are given in hertz and turned into indices of the synthesizer's
frequency scale (24 steps per octave, index 3 = 200 Hz); the target value of
a frequency parameter is 4 x (index - the parameter's base value), which the
output stage's frequency store turns back into the index. Bandwidths are the
total bandwidth in hertz; the index is the bandwidth step nearest to what
must be added to the resonator's natural bandwidth. Gains are gain indices
(1 dB steps, 0 = silent, 31 = full); their target value is 8 x the index.
Pitch values are contour values of the pitch table (10 steps per semitone,
120 = 110 Hz). The synthesizer's units (the frequency scale, the bandwidth
steps and the natural bandwidth, the values per index) come from the units
file the synthesizer's tables are made from (synt_units).

A generator declares its sounds with `sound(symbol, features, (dur, p))`,
where p maps parameter names to a value or a list of (time, value) points:
frequencies in hertz, bandwidths as total bandwidth in hertz, gains as gain
indices, the rest (LK, F0) as they stand. `main` then reads the units, the
voice's parameter bases and the vowel targets, lets the language add its
monophthongs (written ahead of the other sounds) and writes the source:

    phoneme_source.main("Writes the phoneme source of ...", FEATURES, COART,
                        PAUSES, monophthongs)
"""

import argparse

import synt_units

FREQ = {"F1", "F2", "F3", "F4", "FH", "K1", "K2", "FN"}
BAND = {"B1", "B2", "B3", "B4", "C1", "C2", "BN"}
GAIN = {"AK", "AC", "AH", "AN", "A0"}
ORDER = ["X1", "X2", "X3", "LK", "F1", "B1", "F2", "B2", "F3", "B3", "F4", "B4", "FH", "K1", "C1", "K2",
         "C2", "FN", "BN", "AK", "AC", "AH", "AN", "A0", "F0"]
# Parameter whose frequency a bandwidth belongs to (for its natural width).
BAND_OF = {"B1": "F1", "B2": "F2", "B3": "F3", "B4": "F4", "C1": "K1", "C2": "K2", "BN": "FN"}
# Bits 1, 2 and 16 are left to the pair marking of the rule byte code.
BITS = [b for b in range(32) if b not in (1, 2, 16)]

# Shared values: every sound sets every gain, so that no gain leaks from one
# sound into the next; formants not given stay where the track has them.
QUIET = {"AK": 0, "AC": 0, "AH": 0, "AN": 0, "A0": 0}
VOWEL_BW = {"B1": 70, "B2": 100, "B3": 160, "F4": 3500, "B4": 280}

# Values every phoneme carries unless it gives its own: no pitch offset on
# the link, the fixed higher pole (at 5.5 kHz, so that the voice's spectrum
# runs on smoothly above the fourth formant to about 6 kHz rather than
# stopping at 4.5 kHz), the fourth formant, a pitch target (the phrase rules
# replace it).
COMMON = {"LK": 100, "FH": 5500, "F4": 3500, "B4": 280, "F0": 122}

# The sounds in the order they are written, and their features.
SOUNDS = {}
FEATS = {}


def sound(sym, feats, spec):
    SOUNDS[sym] = spec
    FEATS[sym] = feats


def read_bases(path):
    """The base values of the frequency parameters: `param name type rate
    base` lines of the voice source."""
    bases = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 5 and words[0] == "param" and words[1] in FREQ:
                bases[words[1]] = int(words[4], 0)
    missing = FREQ - set(bases)
    if missing:
        raise ValueError(f"{path}: no param line for {', '.join(sorted(missing))}")
    return bases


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


def points(units, bases, name, spec, freqs):
    """The target points of one parameter. spec: a number (one point at time
    0) or a list of (time, value); freqs: the sound's frequencies in hertz
    (for the natural width of a bandwidth)."""
    if not isinstance(spec, list):
        spec = [(0, spec)]
    out = []
    for t, v in spec:
        if name in FREQ:
            val = units.freq_value(v, bases[name])
            if not 0 <= val <= 255:
                raise ValueError(f"{name} {v} Hz is outside the range of its base")
        elif name in BAND:
            val = units.band_value(v, freqs.get(BAND_OF[name], 1000))
        elif name in GAIN:
            val = units.gain_value(v)
        else:
            val = v
        out.append(f"{t}:{val}")
    return " ".join(out)


def first_hz(spec):
    return spec[0][1] if isinstance(spec, list) else spec


# The bandwidth of a vowel formant at `hz` hertz for a voice of pitch `f0`:
# the fit to measured bandwidths of Hawks and Miller (1995), a polynomial in
# the frequency below and above 500 Hz, scaled by 1 + 0.25 (f0 - 132) / 88.
# The measured widths lie below the synthesizer's natural bandwidth above
# some 300 Hz; such a width comes out as the natural one (no step added).
_HM_LOW = (165.327516, -6.73636734e-1, 1.80874446e-3, -4.52201682e-6, 7.49514000e-9,
           -4.70219241e-12)
_HM_HIGH = (15.8146139, 8.10159009e-2, -9.79728215e-5, 5.28725064e-8, -1.07099364e-11,
            7.91528509e-16)


def formant_bandwidth(hz, f0):
    c = _HM_LOW if hz < 500 else _HM_HIGH
    return (1 + 0.25 * (f0 - 132) / 88) * sum(k * hz**i for i, k in enumerate(c))


def measured_widths(formants, f0):
    """B1.. for the formants (hertz, or lists of points: the first counts)
    by formant_bandwidth."""
    return {f"B{i}": round(formant_bandwidth(first_hz(f), f0))
            for i, f in enumerate(formants, 1)}


def vowel(f1, f2, f3, dur, extra=None, a0=26, widths=None):
    """A vowel of formants f1-f3 (hertz or lists of points): bandwidths
    `widths` (B1-B4) or, without them, VOWEL_BW."""
    p = dict(QUIET)
    p.update(VOWEL_BW)
    if widths:
        p.update(widths)
    p.update({"F1": f1, "F2": f2, "F3": f3, "A0": a0, "FN": 270, "BN": 100})
    if extra:
        p.update(extra)
    return dur, p


# Bursts, by place: a weak diffuse burst falling from 1.5 kHz at the lips, a
# rising one peaking near 4 kHz at the teeth ridge, a compact one at the
# velum (its peak is moved with the vowel that follows, see the phrase
# rules). Each a noise shape as for the fricatives (K1, C1, K2, C2, AK).
BURST = {
    "lab": (1000, 1200, 1800, 2000, 12),
    "alv": (2400, 1130, 4000, 650, 4),
    "vel": (1000, 900, 2300, 400, 0),
}


def stop(place, f2, f3, voiced, dur, burst_gain, burst_frames=1, asp=4, bar=12, shape=None):
    """Closure, a burst of `burst_frames` frames and, for a voiceless stop,
    aspiration of `asp` frames; a voiced stop has a voice bar of gain `bar`
    during its closure (0: a silent one) and voices at once after its burst.
    The formant loci are reached at the closure's start (time -2, in the
    sound before). `shape`: the burst's noise shape (K1, C1, K2, C2, AK) in
    place of the one BURST gives the place."""
    b = dur - 1 - burst_frames if voiced else dur - asp - burst_frames
    e = b + burst_frames
    k1, c1, k2, c2, ak = shape or BURST[place]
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
        p["A0"] = [(0, bar), (b, bar), (e, 24)]
        p["AH"] = 0
    else:
        # Aspiration: the glottis open, so the first formant higher and
        # broad, the higher formants excited by the noise.
        p["A0"] = 0
        p["AH"] = [(0, 0), (e, 31), (dur, 29)]
        p["F1"].append((e, 450))
        p["B1"] = [(0, 120), (e, 400)]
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


def noise(place, ac, shape=None):
    """The frication of `place` (or of the noise shape `shape`, K1, C1, K2,
    C2, AK, in place of NOISE's) with the gain points `ac`."""
    k1, c1, k2, c2, ak = shape or NOISE[place]
    return {"K1": k1, "C1": c1, "K2": k2, "C2": c2, "AK": ak, "AC": ac}


def ramp(gain, start, end):
    """Frication that rises over two frames from `start` and falls in the
    frame before `end` (the next sound turns it off)."""
    return [(start, gain - 8), (start + 1, gain - 3), (start + 2, gain), (end - 2, gain),
            (end - 1, gain - 5)]


def fric(f2, f3, place, gain, voiced, dur, shape=None):
    p = {
        "F1": [(-2, 300)], "F2": [(-2, f2)], "F3": [(-2, f3)],
        "B1": 150, "B2": 180, "B3": 240,
        "AH": 0, "AN": 0, "A0": 0,
    }
    p.update(noise(place, ramp(gain, 0, dur), shape))
    if voiced:
        # A voice bar under the noise: voicing some 5 dB below a vowel's, the
        # first formant low and the higher ones damped.
        p.update({"F1": [(-2, 260)], "B1": 120, "B2": 250, "B3": 320, "A0": [(0, 21)]})
    return dur, p


# h: aspiration through the vocal tract of a neutral vowel (the phrase rules
# give it the formants of the vowel that follows).
H = (7, {
    "F1": [(1, 520)], "F2": [(1, 1500)], "F3": [(1, 2500)], "B1": 250, "B2": 200, "B3": 250,
    "AK": 0, "AC": 0, "AH": [(0, 0), (1, 30), (6, 30)], "AN": 0, "A0": 0})


def nasal(f2, f3, dur):
    """The murmur: a strong resonance near 270 Hz (the nasal branch and a low
    first formant) and the mouth's higher formants damped and weak."""
    return dur, {
        "F1": [(-1, 270)], "F2": [(-1, f2)], "F3": [(-1, f3)],
        "B1": 100, "B2": 200, "B3": 250, "FN": 270, "BN": 100,
        "AK": 0, "AC": 0, "AH": 0, "AN": [(0, 25)], "A0": [(0, 16)]}


def approx(f1, f2, f3, dur, a0=24):
    return dur, {
        "F1": [(-1, f1)], "F2": [(-1, f2)], "F3": [(-1, f3)],
        "B1": 90, "B2": 130, "B3": 200,
        "AK": 0, "AC": 0, "AH": 0, "AN": 0, "A0": [(0, a0)]}


def write(path, units, bases, features, coart, pauses, pause_extra=None):
    """Writes the phoneme source: the features, the sounds declared so far
    (with their coarticulation shares) and the pauses, each pause a
    (symbol, features, frames) with neutral formants while it is silent, and
    the values of pause_extra."""
    out = []
    w = out.append
    w("# Generated by make_phonemes.py from values in hertz, gain steps and frames;")
    w("# change the script and run it again rather than editing this file.")
    w("")
    if len(features) > len(BITS):
        raise ValueError(f"{len(features)} features, but only {len(BITS)} bits for them")
    for name, bit in zip(features, BITS):
        w(f"feature {name} {bit}")
    w("")
    w("# The coarticulation share of a consonant (see COART in the script).")
    w("attribute coart 0xA0")
    loci = any(isinstance(c, tuple) for c in coart.values())
    if loci:
        w("# The second formant's locus of a consonant whose COART entry gives one.")
        w("attribute locus 0xA1")
    w("")
    w("# Sounds. Every sound has a link target of 100 (no pitch offset) and a")
    w("# pitch target, which the phrase rules replace.")
    for sym, (dur, p) in SOUNDS.items():
        w(f"phoneme {sym} {FEATS[sym]}")
        w(f"  dur {dur}")
        if sym in coart:
            share, locus = coart[sym] if isinstance(coart[sym], tuple) else (coart[sym], None)
            w(f"  coart {share}")
            if locus is not None:
                w(f"  locus {units.freq_value(locus, bases['F2'])}")
        freqs = {k: first_hz(v) for k, v in p.items() if k in FREQ}
        full = dict(p)
        for k, v in COMMON.items():
            full.setdefault(k, v)
        freqs.setdefault("F4", first_hz(full["F4"]))
        freqs.setdefault("FH", first_hz(full["FH"]))
        for name in ORDER:
            if name in full:
                w(f"  {name} {points(units, bases, name, full[name], freqs)}")
        w("end")
    w("")
    w("# Pauses and the symbols of the marker strings.")
    for sym, feats, dur in pauses:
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
            p.update(pause_extra or {})
            freqs = {k: first_hz(v) for k, v in p.items() if k in FREQ}
            for name in ORDER:
                if name in p:
                    w(f"  {name} {points(units, bases, name, p[name], freqs)}")
        else:
            w("  dur 0")
        w("end")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


def main(description, features, coart, pauses, monophthongs, pause_extra=None):
    """The generator's command line: --units, --voice, --vowels, --out.
    monophthongs(targets) declares the vowels from the vowel table; they are
    written ahead of the sounds declared before. pause_extra: values every
    pause with a length carries."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--units", required=True, help="the synthesizer's units file")
    ap.add_argument("--voice", required=True, help="the voice source with the parameter table")
    ap.add_argument("--vowels", required=True, help="the vowels' formant targets")
    ap.add_argument("--out", required=True, help="the phoneme source to write")
    args = ap.parse_args()
    units = synt_units.load(args.units)
    bases = read_bases(args.voice)
    later = dict(SOUNDS)
    SOUNDS.clear()
    monophthongs(read_vowels(args.vowels))
    SOUNDS.update(later)
    write(args.out, units, bases, features, coart, pauses, pause_extra)
