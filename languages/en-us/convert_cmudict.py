#!/usr/bin/env python3
"""Converts the CMU pronouncing dictionary (as Debian's pocketsphinx-en-us
ships it, without stress marks) to this language's phoneme symbols, once;
the result, cmudict.txt, is committed beside this script.

  apt-get install -y pocketsphinx-en-us
  python3 convert_cmudict.py --source /usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict \
      --out languages/en-us/cmudict.txt

Kept: the first pronunciation of every word made of letters and the
apostrophe, upper-cased as the core looks words up. The dictionary does
not tell a stressed AH from a reduced one; an AH becomes the reduced ax
unless it is the word's first vowel and no later vowel is a full one (a
final IY, as in city, does not count), so "banana" gets ax twice and
"mother" keeps ah; a word-initial AH spelled with A is ax too ("about").
"""

import argparse

MAP = {
    "AA": "aa", "AE": "ae", "AH": "ah", "AO": "ao", "AW": "aw", "AY": "ay",
    "B": "b", "CH": "ch", "D": "d", "DH": "dH", "EH": "eh", "ER": "er",
    "EY": "ey", "F": "f", "G": "g", "HH": "h", "IH": "ih", "IY": "iy",
    "JH": "jh", "K": "k", "L": "l", "M": "m", "N": "n", "NG": "nG",
    "OW": "ow", "OY": "oy", "P": "p", "R": "r", "S": "s", "SH": "sH",
    "T": "t", "TH": "tH", "UH": "uh", "UW": "uw", "V": "v", "W": "w",
    "Y": "y", "Z": "z", "ZH": "zH",
}
VOWELS = {"aa", "ae", "ah", "ao", "aw", "ay", "eh", "er", "ey", "ih", "iy",
          "ow", "oy", "uh", "uw"}
FULL = VOWELS - {"ah", "er", "ih", "uh"}


def reduce_ah(phones):
    vowels = [i for i, p in enumerate(phones) if p in VOWELS]
    if len(vowels) < 2:
        return phones
    out = list(phones)
    for n, i in enumerate(vowels):
        if phones[i] != "ah":
            continue
        later = [phones[j] for j in vowels[n + 1:]]
        if later and later[-1] == "iy" and vowels[-1] == len(phones) - 1:
            later = later[:-1]
        if n > 0 or any(p in FULL for p in later):
            out[i] = "ax"
    return out


def main():
    ap = argparse.ArgumentParser(description="Converts the CMU pronouncing dictionary.")
    ap.add_argument("--source", required=True, help="the dictionary as pocketsphinx-en-us ships it")
    ap.add_argument("--out", required=True, help="the converted dictionary to write")
    args = ap.parse_args()
    words = {}
    with open(args.source, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2 or "(" in parts[0]:
                continue
            word = parts[0].upper()
            if not all("A" <= c <= "Z" or c == "'" for c in word) or len(word) > 60:
                continue
            if word in words:
                continue
            phones = reduce_ah([MAP[p] for p in parts[1:]])
            # A word-initial AH spelled with A is the reduced vowel (about, amiss).
            if word.startswith("A") and phones[0] == "ah" and len(phones) > 2:
                phones[0] = "ax"
            words[word] = " ".join(phones)
    with open(args.out, "w", encoding="ascii") as f:
        for word in sorted(words):
            f.write(f"{word}\t{words[word]}\n")
    print(f"{len(words)} words")


if __name__ == "__main__":
    main()
