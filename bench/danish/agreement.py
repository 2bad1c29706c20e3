#!/usr/bin/env python3
"""Phoneme agreement of the Danish voice with a peer (espeak-ng -v da), word
by word, on the most frequent words of Danish text that Debian ships.

The words: every word of the Danish LibreOffice help (libreoffice-help-da)
that the Danish word list (wdanish) holds, counted, the most frequent
first. Each is transcribed by our voice (prl-da-transcribe, with and
without the analyser) and by the peer (its phoneme mnemonics, -x); both are
mapped to one reduced set, in which stops are one per place (Danish b d g
and p t k differ by aspiration only, and the two write the unaspirated
stops after s and vowels differently), ø and œ are one, the open back
rounded vowels and vocalised r are one, and length and stress are dropped.
The stød is kept apart: the peer writes its glottal mark on most stressed
syllables whatever the word (hun and hund alike), so the stød is not scored;
the report gives how many words we give a stød and the stød pairs.

This is agreement with a peer, not accuracy: nothing of the peer's output
is kept or used by the voice.

  python3 bench/danish/agreement.py --build build/default [--words 3000]
"""

import argparse
import collections
import html
import pathlib
import re
import subprocess
import sys

HELP = pathlib.Path("/usr/share/libreoffice/help/da")
WORDLIST = pathlib.Path("/usr/share/dict/danish")

# Our symbols (languages/da/00-voice.lang) to the reduced set.
OURS = {
    "i": "i", "e": "e", "eH": "E", "a": "a", "aA": "A", "y": "y", "oE": "2", "oA": "2",
    "u": "u", "o": "o", "oO": "O", "aO": "O", "aH": "O", "aR": "O", "ax": "@",
    "p": "P", "b": "P", "t": "T", "d": "T", "k": "K", "g": "K", "f": "f", "v": "v",
    "s": "s", "sJ": "S", "h": "h", "dH": "D", "m": "m", "n": "n", "nG": "N", "l": "l",
    "r": "R", "j": "j", "w": "w",
}
OURS_MARKS = {":", "q", "#u", "#o", "#p", "#m", "#t", "#a", "#z"}

# The peer's Danish mnemonics to the same set; the rest (stress, glottal
# mark, length, pauses, syllable marks) is dropped.
PEER = {
    "i": "i", "I": "i", "e": "e", "E": "E", "&": "a", "a": "a", "A": "A", "y": "y",
    "W": "2", "Y": "2", "2": "2", "9": "2", "u": "u", "U": "u", "o": "o", "O": "O",
    "V": "O", "0": "O", "3": "O", "Q": "O", "@": "@",
    "p": "P", "b": "P", "t": "T", "d": "T", "k": "K", "g": "K", "f": "f", "v": "v",
    "s": "s", "S": "S", "Z": "S", "h": "h", "D": "D", "m": "m", "n": "n", "N": "N",
    "l": "l", "L": "l", "r": "R", "R": "R", "j": "j", "w": "w",
}


def frequent_words(count):
    known = {line.strip().lower() for line in WORDLIST.open(encoding="utf-8")}
    seen = collections.Counter()
    for page in HELP.rglob("*.html"):
        text = page.read_text(encoding="utf-8", errors="replace")
        text = re.sub(r"<script.*?</script>|<style.*?</style>", " ", text, flags=re.S)
        text = html.unescape(re.sub(r"<[^>]+>", " ", text))
        for w in re.findall(r"[A-Za-zÆØÅæøå]+", text):
            w = w.lower()
            if len(w) >= 2 and w in known:
                seen[w] += 1
    return [w for w, _ in seen.most_common(count)]


def split_ours(symbols, inventory):
    """Our run-together symbols, read two characters first as the core does."""
    out, i = [], 0
    while i < len(symbols):
        if symbols[i] == " ":
            i += 1
            continue
        two = symbols[i:i + 2]
        if len(two) == 2 and two in inventory:
            out.append(two)
            i += 2
        else:
            out.append(symbols[i])
            i += 1
    return out


def reduce_ours(symbols, inventory):
    units = split_ours(symbols, inventory)
    unknown = [u for u in units if u not in OURS and u not in OURS_MARKS]
    return [OURS[u] for u in units if u in OURS], "q" in units, unknown


def reduce_peer(mnemonics):
    return [PEER[c] for c in mnemonics if c in PEER]


def distance(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (x != y))
    return row[-1]


def ours(build, words, library):
    cmd = [str(build / "bench/danish/prl-da-transcribe"), str(build / "languages/da/da.prl")]
    if library:
        cmd.append(str(build / "languages/da/libnordlex.so"))
    out = subprocess.run(cmd, input="\n".join(words) + "\n", capture_output=True, text=True,
                         check=True).stdout
    result = {}
    for line in out.splitlines():
        word, _, symbols = line.partition("\t")
        result[word] = symbols
    return result


def peer(words):
    out = subprocess.run(["espeak-ng", "-v", "da", "-q", "-x"],
                         input="".join(w + ".\n" for w in words), capture_output=True,
                         text=True, check=True).stdout.splitlines()
    if len(out) != len(words):
        sys.exit(f"espeak-ng gave {len(out)} lines for {len(words)} words")
    return dict(zip(words, out))


def inventory(source):
    symbols = set()
    for line in source.open(encoding="ascii"):
        words = line.split()
        if len(words) >= 2 and words[0] == "phoneme":
            symbols.add(words[1].strip('"'))
    return symbols


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default="build/default", help="the build folder")
    ap.add_argument("--words", type=int, default=3000, help="how many frequent words")
    ap.add_argument("--show", type=int, default=25, help="disagreements to list")
    args = ap.parse_args()
    build = pathlib.Path(args.build)
    here = pathlib.Path(__file__).resolve().parent
    symbols = inventory(here.parent.parent / "languages/da/10-phonemes.lang") | OURS_MARKS
    words = frequent_words(args.words)
    theirs = peer(words)
    # Words the peer reads as English (its language switch) are left out.
    words = [w for w in words if "(" not in theirs[w]]
    print(f"{len(words)} words (of the {args.words} most frequent), peer espeak-ng -v da")
    pairs = [("hun", "hund"), ("man", "mand"), ("mor", "mord"), ("ven", "vend")]
    for library in (True, False):
        mine = ours(build, words + [w for p in pairs for w in p], library)
        errors = length = exact = stod = 0
        worst = []
        unknown = collections.Counter()
        for w in words:
            a, has_stod, bad = reduce_ours(mine.get(w, ""), symbols)
            b = reduce_peer(theirs[w])
            unknown.update(bad)
            d = distance(a, b)
            errors += d
            length += len(b)
            exact += d == 0
            stod += has_stod
            if d:
                worst.append((d, w, " ".join(a), " ".join(b)))
        name = "with the analyser" if library else "without the analyser"
        print(f"\n{name}: phoneme agreement {1 - errors / length:.3f}, "
              f"words alike {exact / len(words):.3f}, words with stød {stod / len(words):.3f}")
        if unknown:
            print(f"  symbols not mapped: {dict(unknown)}")
        for a, b in pairs:
            print(f"  {a} {mine[a]!r} / {b} {mine[b]!r}: "
                  f"{'told apart' if mine[a] != mine[b] else 'the same'} "
                  f"(peer {theirs.get(a) or peer([a])[a]!r} / {theirs.get(b) or peer([b])[b]!r})")
        worst.sort(key=lambda x: (-x[0], x[1]))
        for d, w, a, b in worst[:args.show]:
            print(f"  {d}  {w:20} ours {a:28} peer {b}")


if __name__ == "__main__":
    main()
