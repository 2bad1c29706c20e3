#!/usr/bin/env python3
"""Which sounds of the American English voice a speech recognizer mishears:
phone-level confusions through pocketsphinx's phoneme mode, beside flite
kal16 and espeak-ng en-us+klatt in the same run.

Each sentence of a set (default tune.txt) is spoken by every voice and
resampled as wer.py does, then recognized as a string of phones (pocketsphinx
-allphone with its phone language model, no words). The phones heard are
aligned with the phones intended, by edit distance (a vowel for a consonant
costs a little more than a like-for-like substitution, so that errors pair up
sensibly). The intended phones come from one of two references:

  own   our voice: its own phonemes (prl-speak --phonemes), mapped to the
        recognizer's phone set, so that text errors do not count as sound
        errors; the other voices: the dictionary (they have no other).
  dict  every voice: the first pronunciation of each word in the
        recognizer's dictionary, one reference for all.

Reported per voice and reference: the phone error rate, then for every
intended phone its count and how often it is heard right, its commonest
confusions (substituted by what, deleted), the phones inserted and between
which intended phones, the phones our voice loses most against each other
voice, the errors by position (the sentence's first word, the middle words,
its last word; the word's first phone, inner phones, last phone; each for
all phones, consonants and vowels) and by class (stops by place and voicing,
fricatives, affricates, nasals, liquids and glides, vowels).

    bench/wer/phones.py [-v] [--ref own,dict] [--voices ours,...] [--sets tune] [--keep DIR] [-j N]

-v prints, per sentence and voice, the intended and the heard phones.
"""

import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys
import tempfile

import wer

sys.path.insert(0, os.path.join(wer.ROOT, "languages/en-us"))
import convert_cmudict  # noqa: E402  (our symbols for the dictionary's phones)

DICT = os.path.join(wer.MODEL, "cmudict-en-us.dict")

# Our symbols as the recognizer's phones; the reduced vowel is its AH.
TO_CMU = {ours: cmu for cmu, ours in convert_cmudict.MAP.items()}
TO_CMU["ax"] = "AH"
PHONES = set(convert_cmudict.MAP)

# Classes, in the order the reports list them.
STOPS = {"P": ("labial", "voiceless"), "B": ("labial", "voiced"), "T": ("alveolar", "voiceless"),
         "D": ("alveolar", "voiced"), "K": ("velar", "voiceless"), "G": ("velar", "voiced")}
CLASSES = [
    ("stops", list(STOPS)),
    ("fricatives", ["F", "V", "TH", "DH", "S", "Z", "SH", "ZH", "HH"]),
    ("affricates", ["CH", "JH"]),
    ("nasals", ["M", "N", "NG"]),
    ("liquids/glides", ["L", "R", "W", "Y"]),
    ("vowels", ["IY", "IH", "EY", "EH", "AE", "AA", "AO", "AH", "UH", "UW", "OW", "ER", "AY", "AW", "OY"]),
]
ORDER = [p for _, members in CLASSES for p in members]
CLASS_OF = {p: name for name, members in CLASSES for p in members}
VOWELS = set(dict(CLASSES)["vowels"])


def recognize(wav):
    """The phones pocketsphinx hears in wav, silences and noises left out."""
    out = subprocess.run(["pocketsphinx_continuous",
                          "-hmm", os.path.join(wer.MODEL, "en-us"),
                          "-allphone", os.path.join(wer.MODEL, "en-us-phone.lm.bin"),
                          "-backtrace", "yes", "-beam", "1e-20", "-pbeam", "1e-20", "-lw", "2.0",
                          "-infile", wav, "-logfn", "/dev/null"],
                         check=True, capture_output=True, text=True).stdout
    return [p for p in out.split() if p in PHONES]


def split_symbols(word):
    """A word of prl-speak --phonemes output as our symbols (longest first)."""
    if not word:
        return []
    for n in (2, 1):
        if word[:n] in TO_CMU:
            rest = split_symbols(word[n:])
            if rest is not None:
                return [word[:n]] + rest
    return None


def own_reference(build, text):
    """Our voice's phonemes for text: a list of words, each a list of phones."""
    out = subprocess.run([os.path.join(build, "tools/speak/prl-speak"),
                          "-l", os.path.join(build, "languages/en-us/en-us.prl"), "--phonemes", text],
                         check=True, capture_output=True, text=True).stdout
    ref = []
    for token in out.split():
        token = token.replace("1", "").replace("2", "")
        if all(not c.isalpha() for c in token):
            continue  # a pause
        symbols = split_symbols(token)
        if symbols is None:
            sys.exit(f"phones.py: cannot split {token!r} (from {text!r}) into symbols")
        ref.append([TO_CMU[s] for s in symbols])
    return ref


def read_dictionary():
    prons = {}
    with open(DICT) as f:
        for line in f:
            word, *phones = line.split()
            prons.setdefault(word, phones)  # "word(2)" and further ones are not the first
    return prons


def dict_reference(prons, text):
    ref = []
    for w in wer.words(text):
        if w not in prons:
            return None
        ref.append(prons[w])
    return ref


def align(ref, hyp):
    """Edit-distance alignment: a list of (intended or None, heard or None)."""
    def sub(r, h):
        return 0 if r == h else 1 if (r in VOWELS) == (h in VOWELS) else 1.4
    n, m = len(ref), len(hyp)
    cost = [[0.0] * (m + 1) for _ in range(n + 1)]
    for i in range(1, n + 1):
        cost[i][0] = i
    for j in range(1, m + 1):
        cost[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            cost[i][j] = min(cost[i - 1][j - 1] + sub(ref[i - 1], hyp[j - 1]),
                             cost[i - 1][j] + 1, cost[i][j - 1] + 1)
    pairs, i, j = [], n, m
    while i or j:
        if i and j and cost[i][j] == cost[i - 1][j - 1] + sub(ref[i - 1], hyp[j - 1]):
            pairs.append((ref[i - 1], hyp[j - 1]))
            i, j = i - 1, j - 1
        elif i and cost[i][j] == cost[i - 1][j] + 1:
            pairs.append((ref[i - 1], None))
            i -= 1
        else:
            pairs.append((None, hyp[j - 1]))
            j -= 1
    return pairs[::-1]


class Tally:
    """Counts for one voice against one reference."""

    def __init__(self):
        self.heard = collections.defaultdict(collections.Counter)  # intended -> heard (None: deleted)
        self.inserted = collections.Counter()
        self.inserted_at = collections.defaultdict(collections.Counter)  # inserted -> "before_after"
        self.position = collections.defaultdict(collections.Counter)  # position -> right / wrong
        self.ref_phones = 0

    def add(self, ref_words, hyp):
        flat, where = [], []
        last = len(ref_words) - 1
        for k, word in enumerate(ref_words):
            in_sentence = "first word" if k == 0 else "last word" if k == last else "middle words"
            for i, p in enumerate(word):
                in_word = "first phone" if i == 0 else "last phone" if i == len(word) - 1 else "inner phones"
                flat.append(p)
                where.append((in_sentence, in_word))
        self.ref_phones += len(flat)
        k = 0
        for r, h in align(flat, hyp):
            if r is None:
                self.inserted[h] += 1
                self.inserted_at[h][f"{flat[k - 1] if k else '#'}_{flat[k] if k < len(flat) else '#'}"] += 1
                continue
            self.heard[r][h] += 1
            kind = "vowels" if r in VOWELS else "consonants"
            for pos in where[k]:
                for key in ((pos, "all"), (pos, kind)):
                    self.position[key]["right" if r == h else "wrong"] += 1
            k += 1

    def errors(self):
        subs = sum(n for r, c in self.heard.items() for h, n in c.items() if h is not None and h != r)
        dels = sum(c[None] for c in self.heard.values())
        return subs, dels, sum(self.inserted.values())

    def count(self, phones):
        return sum(sum(self.heard[p].values()) for p in phones)

    def right(self, phones):
        return sum(self.heard[p][p] for p in phones)


def pct(a, b):
    return f"{100.0 * a / b:5.1f}" if b else "    -"


def report(title, names, tallies):
    print(f"\n=== {title}")
    print("\nphone error rate (substitutions + deletions + insertions over intended phones)")
    for name in names:
        t = tallies[name]
        subs, dels, ins = t.errors()
        print(f"  {name:16} PER {pct(subs + dels + ins, t.ref_phones)} %  ({t.ref_phones} phones: "
              f"{subs} substituted, {dels} deleted, {ins} inserted)")

    print("\nper intended phone: count and % heard right, per voice")
    print("  phone " + "".join(f"{name:>22}" for name in names))
    for p in ORDER:
        cells = [f"{tallies[n].count([p]):>8} {pct(tallies[n].right([p]), tallies[n].count([p]))} %"
                 for n in names]
        print(f"  {p:5} " + "".join(f"{c:>22}" for c in cells))

    print("\nby class: % heard right, per voice")
    print("  class                        " + "".join(f"{name:>18}" for name in names))
    rows = [(f"stops {place} {voicing} ({p})", [p]) for p, (place, voicing) in STOPS.items()]
    rows += CLASSES
    for label, phones in rows:
        print(f"  {label:28} " + "".join(
            f"{pct(tallies[n].right(phones), tallies[n].count(phones)):>16} %" for n in names))
    print("  stops heard as another stop: same place other voicing / same voicing other place / both;"
          " as a non-stop; deleted")
    for name in names:
        t, kinds = tallies[name], collections.Counter()
        for r in STOPS:
            for h, n in t.heard[r].items():
                if h == r:
                    continue
                if h is None:
                    kinds["deleted"] += n
                elif h in STOPS:
                    (place, voicing), (hp, hv) = STOPS[r], STOPS[h]
                    kinds["voicing" if place == hp else "place" if voicing == hv else "both"] += n
                else:
                    kinds[CLASS_OF[h]] += n
        other = ", ".join(f"{k} {n}" for k, n in kinds.most_common()
                          if k not in ("voicing", "place", "both", "deleted"))
        print(f"    {name:16} {kinds['voicing']} / {kinds['place']} / {kinds['both']};"
              f" {other or 'none'}; deleted {kinds['deleted']}")

    print("\nby position: % heard right, per voice (all phones / consonants / vowels)")
    print("  position      " + "".join(f"{name:>24}" for name in names))
    for pos in ("first word", "middle words", "last word", "first phone", "inner phones", "last phone"):
        cells = []
        for n in names:
            counts = [tallies[n].position[(pos, kind)] for kind in ("all", "consonants", "vowels")]
            cells.append(" / ".join(pct(c["right"], c["right"] + c["wrong"]).strip() for c in counts))
        print(f"  {pos:13} " + "".join(f"{c:>24}" for c in cells))

    others = [n for n in names if n != "ours"]
    if "ours" in names and others:
        ours = tallies["ours"]
        print("\nwhere ours loses most: its phones heard right, against the other voice's rate (loss in phones)")
        print("  phone     n   ours % " + "".join(f"{n:>18} % {'loss':>6}" for n in others))
        lost = {}
        for p in ORDER:
            n = ours.count([p])
            lost[p] = [tallies[o].right([p]) / tallies[o].count([p]) * n - ours.right([p])
                       if n and tallies[o].count([p]) else 0.0 for o in others]
        for p in sorted(lost, key=lambda p: -max(lost[p])):
            n = ours.count([p])
            if n and max(lost[p]) > 0:
                print(f"  {p:5} {n:5} {pct(ours.right([p]), n)} %" + "".join(
                    f"{pct(tallies[o].right([p]), tallies[o].count([p])):>18} % {loss:6.1f}"
                    for o, loss in zip(others, lost[p])))

    for name in names:
        t = tallies[name]
        print(f"\n{name}: commonest confusions (intended: count, % right; heard instead, '-' deleted)")
        for p in sorted(ORDER, key=lambda p: t.right([p]) - t.count([p])):
            n = t.count([p])
            if not n:
                continue
            wrong = [(h or "-", k) for h, k in t.heard[p].most_common() if h != p][:5]
            print(f"  {p:3} {n:5} {pct(t.right([p]), n)} %  " + ", ".join(f"{h} {k}" for h, k in wrong))
        print("  inserted (between intended X_Y, '#' the sentence's edge):")
        for h, k in t.inserted.most_common(8):
            print(f"    {h:3} {k:4}  " + ", ".join(f"{c} {m}" for c, m in t.inserted_at[h].most_common(6)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("-v", "--verbose", action="store_true", help="print every sentence's phones")
    ap.add_argument("--ref", default="own", help="references: own, dict or own,dict")
    ap.add_argument("--keep", help="keep the 16 kHz WAV files in this folder")
    ap.add_argument("--voices", default="ours,espeak-ng-klatt,flite-kal16")
    ap.add_argument("--build", default=os.path.join(wer.ROOT, "build/default"))
    ap.add_argument("--sets", default="tune", help="sentence files (NAME.txt beside this script)")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()

    voices = wer.voice_table(args.build)
    names = args.voices.split(",")
    for name in names:
        if name not in voices:
            sys.exit(f"unknown voice {name}; known: {', '.join(voices)}")
    refs = args.ref.split(",")
    if not refs or any(r not in ("own", "dict") for r in refs):
        sys.exit("--ref takes own, dict or own,dict")
    sentences = [(s, i, text) for s in args.sets.split(",") for i, text in enumerate(wer.read_set(s))]

    prons = read_dictionary()
    dict_refs = [dict_reference(prons, text) for _, _, text in sentences]
    own_refs = ([own_reference(args.build, text) for _, _, text in sentences]
                if "own" in refs and "ours" in names else None)

    tmp = tempfile.TemporaryDirectory()
    keep = args.keep or tmp.name
    os.makedirs(keep, exist_ok=True)

    def job(key):
        name, (set_name, i, text) = key
        raw = os.path.join(tmp.name, f"{name}-{set_name}-{i:03}.raw.wav")
        wav = os.path.join(keep, f"{name}-{set_name}-{i:03}.wav")
        wer.render(voices[name], text, raw, wav)
        return recognize(wav)

    keys = [(name, k) for name in names for k in range(len(sentences))]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        heard = dict(zip(keys, pool.map(lambda key: job((key[0], sentences[key[1]])), keys)))

    missing = sum(r is None for r in dict_refs)
    for ref in refs:
        tallies = {name: Tally() for name in names}
        for name in names:
            for k, (set_name, i, text) in enumerate(sentences):
                words = own_refs[k] if ref == "own" and name == "ours" else dict_refs[k]
                if words is None:
                    continue
                tallies[name].add(words, heard[(name, k)])
                if args.verbose and ref == refs[0]:
                    print(f"{name:16} {set_name} {i:3}  {text}\n    intended {' '.join(sum(words, []))}"
                          f"\n    heard    {' '.join(heard[(name, k)])}")
        title = ("reference: our voice's own phonemes for ours, the dictionary for the others" if ref == "own"
                 else "reference: the dictionary for every voice")
        report(f"{title} ({len(sentences)} sentences of {args.sets}"
               + (f", {missing} with a word outside the dictionary left out" if missing else "") + ")",
               names, tallies)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
