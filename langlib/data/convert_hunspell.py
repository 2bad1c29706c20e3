#!/usr/bin/env python3
"""Converts the stems of Debian's hunspell-da dictionary to morph lexicon
lines, once; the results, 60-roots.lex and 61-names.lex, are committed beside
this script (under MPL-1.1, see HUNSPELL-DA-NOTICE).

  apt-get install -y hunspell-da
  python3 convert_hunspell.py [/usr/share/hunspell/da_DK.dic]

What is kept, and how:
- Lower-case stems of a-z, æ, ø, å ("aa" written å, as the analyser reads
  it); a stem that is a compound of two other stems (with no link, -s-, -e-
  or a doubled consonant and -e-; each part of at least three letters, both
  of at least eight) or a stem plus one of the hand-written
  native suffixes is left to the analyser's grammar. An agent noun X-er
  whose verb X-e is in the dictionary is left to the verb and its ending.
- Nouns, adjectives and other words go to the rno* sections, verbs to the
  rnd* sections, so that for one spelling the noun reading is tried first.
- A final unstressed e (nouns and verbs in -e) leaves the stem: konge is
  kong + e, kongen kong + en. A noun in -el loses the e (cykel -> cykl,
  himmel -> himl) and goes to rnoa, whose condition puts it back. A stem
  whose final consonant doubles before an ending (kat, katten) goes to
  rnod/rndd with that consonant in class 2; a verb whose e-less stem ends in
  a doubled consonant (hoppe) keeps one of them there.
- The feature word comes from the inflection and compounding flags (the bit
  meanings are in README.md); every letter is class 3 but for the doubling
  consonant.
- Capitalised stems that are no lower-case word go to prp0 (names).
Lines that the hand-written sources (1*-5*.lex) already define are left out.
"""

import glob
import os
import re
import sys

SOURCE = "/usr/share/hunspell/da_DK.dic"
HERE = os.path.dirname(os.path.abspath(__file__))

DEF_EN, DEF_ET, LINK_E, VERB, ADJ = 0x0001, 0x0002, 0x0004, 0x0008, 0x0010
LINK_S, PL_ER, PL_E, ESTEM_C, BARE, ESTEM_N, LINK_0 = 0x0040, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000

LETTERS = re.compile(r"^[a-zæøå]+$")
DOUBLING = set("rtpsdfgklbnm")
SUFFIXES = ["lighed", "lig", "hed", "dom", "skab", "ning", "som", "bar", "agtig", "else"]
LIMITS = {  # section: (min, limit)
    "rnod": (2, 9), "rnoa": (4, 10), "rnor": (2, 14),
    "rndd": (2, 9), "rnda": (3, 10), "rndr": (1, 15), "prp0": (2, 13),
}

NOUN_COMMON = {"2", "44"}
NOUN_NEUTER = {"4", "45"}
DOUBLE_NOUN = {"3": DEF_ET | PL_ER, "7": DEF_EN | PL_ER, "18": DEF_ET | PL_E, "19": DEF_EN | PL_E,
               "47": DEF_ET, "48": DEF_EN, "57": DEF_ET, "58": DEF_EN}
EL_NOUN = {"64": PL_ER, "65": DEF_EN, "66": DEF_ET}
VERB_FLAGS = {"1", "20", "21", "22"}
ADJ_FLAGS = {"23", "24", "25", "26", "28", "38", "41", "12", "49", "77", "78"}
DOUBLE_ADJ = {"40", "42", "59"}
COMPOUND_BEGIN = {"29", "30", "31", "55", "56", "61", "62", "63", "67", "68", "60"}


def read_dic(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            word = line.split()[0] if line.split() else ""
            if not word:
                continue
            stem, _, flags = word.partition("/")
            entries.append((stem, set(flags.split(",")) if flags else set()))
    return entries


def spelled(stem):
    return stem.replace("aa", "å")


def hand_defined():
    seen = set()
    for path in sorted(glob.glob(os.path.join(HERE, "[1-5]*.lex"))):
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.split("#")[0].split()
                if len(fields) == 4:
                    seen.add((fields[0], fields[1]))
    return seen


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    entries = read_dic(path)
    flags_of = {}
    for stem, flags in entries:
        flags_of.setdefault(stem, set()).update(flags)
    lower = {s for s in flags_of if LETTERS.match(s)}
    begins = {s for s in lower if flags_of[s] & COMPOUND_BEGIN}
    verbs = {s for s in lower if flags_of[s] & VERB_FLAGS}

    def is_compound(s):
        # Parts long enough that a chance split is rare.
        for i in range(3, len(s) - 2):
            head, tail = s[:i], s[i:]
            if tail not in lower or len(tail) < 3 or len(head) + len(tail) < 8:
                continue
            if head in begins:
                return True
            if head.endswith("s") and head[:-1] in begins and flags_of[head[:-1]] & {"29", "56", "62"}:
                return True
            if head.endswith("e") and len(head) > 2 and head[:-1] in begins:
                return True
            if head.endswith("e") and len(head) > 3 and head[-2] == head[-3] and head[:-2] in begins:
                return True
        return False

    def is_derived(s):
        for suffix in SUFFIXES:
            if s.endswith(suffix) and len(s) > len(suffix) + 1:
                base = s[: -len(suffix)]
                if base in lower or base + "e" in lower or (len(base) > 2 and base[-1] == base[-2] and base[:-1] in lower):
                    return True
        return False

    lines = {}  # (section, letters) -> [classes, feature]

    def add(section, letters, classes, feature):
        lo, limit = LIMITS[section]
        if not (lo <= len(letters) < limit) or "aa" in letters:
            return
        key = (section, letters)
        if key in lines:
            lines[key][1] |= feature
        else:
            lines[key] = [classes, feature]

    for stem, flags in entries:
        if not LETTERS.match(stem):
            continue
        if is_compound(stem) or is_derived(stem):
            continue
        if stem.endswith("er") and stem[:-2] + "e" in verbs and flags & (NOUN_COMMON | {"5"}):
            continue  # agent noun: the verb's stem and its ending
        s = spelled(stem)
        link = 0
        if flags & {"29", "56", "62"}:
            link |= LINK_S
        if flags & {"31", "55", "62", "63", "67"}:
            link |= LINK_0
        if flags & {"30", "61", "63", "67"}:
            link |= LINK_E

        if flags & VERB_FLAGS:
            v = s[:-1] if s.endswith("e") and len(s) > 2 else s
            if len(v) > 2 and v[-1] == v[-2] and v[-1] in DOUBLING:
                add("rndd", v[:-1], "3" * (len(v) - 2) + "2", VERB)
            else:
                add("rndr", v, "3" * len(v), VERB)
            continue

        noun = 0
        if flags & NOUN_COMMON:
            noun |= DEF_EN
        if flags & NOUN_NEUTER:
            noun |= DEF_ET
        if "11" in flags:
            noun |= PL_ER
        if "5" in flags:
            noun |= PL_E
        double = 0
        for f in flags & set(DOUBLE_NOUN):
            double |= DOUBLE_NOUN[f]
        adj = ADJ if flags & (ADJ_FLAGS | DOUBLE_ADJ) else 0
        el = 0
        for f in flags & set(EL_NOUN):
            el |= EL_NOUN[f]

        if el and s.endswith("el") and len(s) >= 5:
            base = s[:-2]
            if len(base) >= 2 and base[-1] == base[-2]:
                base = base[:-1]
            add("rnoa", base + "l", "3" * (len(base) + 1), el | BARE | link)
            continue
        if (double or flags & DOUBLE_ADJ) and s[-1] in DOUBLING:
            add("rnod", s, "3" * (len(s) - 1) + "2", double | adj | BARE | (LINK_E if "61" in flags else 0) | link)
            continue
        if s.endswith("e") and len(s) > 2 and (noun or flags & {"55", "56"}):
            estem = (ESTEM_N if noun & DEF_ET and not noun & DEF_EN else ESTEM_C)
            e_link = (LINK_0 if flags & {"55"} else 0) | (LINK_S if flags & {"56"} else 0)
            add("rnor", s[:-1], "3" * (len(s) - 1), estem | e_link)
            continue
        feature = noun | adj | BARE | link
        add("rnor", s, "3" * len(s), feature)

    # Names: capitalised stems that are no lower-case word.
    for stem, flags in entries:
        if not stem[:1].isupper():
            continue
        low = stem.lower()
        if not LETTERS.match(low) or low in lower or len(low) < 2:
            continue
        add("prp0", spelled(low), "3" * len(spelled(low)), 0)

    hand = hand_defined()
    roots = sorted((k, v) for k, v in lines.items() if k[0] != "prp0" and k not in hand)
    names = sorted((k, v) for k, v in lines.items() if k[0] == "prp0" and k not in hand)
    header = ("# Converted by convert_hunspell.py from Debian's hunspell-da (da_DK.dic), used\n"
              "# under MPL-1.1: see HUNSPELL-DA-NOTICE. Do not edit by hand; change the script.\n")
    with open(os.path.join(HERE, "60-roots.lex"), "w", encoding="utf-8") as out:
        out.write(header + "# section letters classes feature\n")
        for (section, letters), (classes, feature) in roots:
            out.write(f"{section} {letters} {classes} {feature:04X}\n")
    with open(os.path.join(HERE, "61-names.lex"), "w", encoding="utf-8") as out:
        out.write(header + "# section letters classes feature\n")
        for (section, letters), (classes, _) in names:
            out.write(f"{section} {letters} {classes} -\n")
    print(f"{len(roots)} roots, {len(names)} names")


if __name__ == "__main__":
    main()
