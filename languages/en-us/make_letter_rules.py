#!/usr/bin/env python3
"""Learns the letter-to-sound rules of section 0 from cmudict.txt and
writes them as 51-learned.lang; run it again after the dictionary or the
settings below change, rather than editing that file.

  python3 make_letter_rules.py [--dict cmudict.txt] [--out 51-learned.lang]
      [--letters "ABCDEFGHIJKLMNOPQRSTUVWXYZ'"] [--features 50-letters.lang]
      [--holdout N] [--layout trees|flat]

The defaults are American English's: the dictionary and the output in the
working folder, the letters of its words, and the four feature bits of the
class field, which the hand-written 50-letters.lang beside this script
declares ("feature lc0 1" ...; later sources use them too, and the
generated file leaves them out).

How the rules work. Every letter of a word first gets a class: the sound
(none, one or two phonemes) it stands for, and its stress: none, primary
or secondary when its sound is a stressed vowel. The class is kept in four
feature bits of the letter's element and the stress in two more (features
of the language that letters have no use for, --stress-features), so the
letters themselves stay in place and every rule sees the word's spelling,
whatever other rules have decided already. A word keeps one primary
stress: a later one becomes secondary, and a word without one takes its
first secondary stress as primary. A stressed letter is then followed by
its stress mark (1 or 2, as the dictionary writes them after a vowel:
r ax k ao1 r d). Each letter's class rules form a decision tree, written
depth-first: a node's rule (the letter in some context) comes before the
rules of the nodes below it (the same context and one letter more), so
the most particular rule that matches a letter comes last and decides it.
A node with more than one rule becomes a group whose guard is the node's
context, so a word skips every branch whose context it lacks. A second
group of rules then turns every letter into the sounds of its class.
(--layout flat writes the same rules ordered by the length of their
context, without groups: the same results, slower.)

How they are learned. Each dictionary word is aligned letter by letter
with its pronunciation (hard expectation-maximisation over alignments in
which a letter stands for none, one or two phonemes). For each letter a
tree then splits its occurrences by the letters round it: each node by
the next letter to the left or the next to the right, whichever tells
more about the sound (least entropy left). The class and the
stress are learned together: a node's label is the pair. A node becomes a rule
when the label most of its occurrences have differs from the label its
parent gives them and at least MIN_GAIN more occurrences come out right
with it. So each rule stands for a regularity of the spelling that holds
for several words; the words it still gets wrong stay in the lexicon.

--holdout N leaves out every Nth word, learns from the rest and reports
the share of the left-out words the rules get right, stress included, and
the share whose stress they get right: the accuracy to expect on words no
dictionary holds.

The rules are derived from the CMU Pronouncing Dictionary; its licence
(CMUDICT-LICENSE) goes with them.
"""

import math
import os
import re
import sys
from collections import Counter, defaultdict

import argparse

DICT = "cmudict.txt"
OUT = "51-learned.lang"
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ'"
BOUNDARY = " "
PAD = None               # beyond the word's separator: never tested
DEPTH = 8                # letters of context on either side, at most
STRESS_MARKS = ("1", "2")                    # the symbols after a vowel of primary, secondary stress
STRESS_FEATURES = ["stress", "full"]         # letter features for them (letters use neither)
STRESS_NAMES = {"": "letter_unstressed", "1": "letter_primary", "2": "letter_secondary"}   # their sets
VOWELS = set()                               # the sounds that take a stress mark
MIN_GAIN = 2             # occurrences a rule must put right beyond its parent
MIN_SPLIT = 2            # occurrences a node needs to be split further
FEATURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "50-letters.lang")
CLASS_BITS = []                              # feature names of the class field (from FEATURES)
MAX_CLASSES = 1 << len(CLASS_BITS)
LETTER_NAMES = {"'": "apos"}                 # letters that are no name characters


def read_dict(path):
    """The words and their symbols, a stress mark a symbol of its own
    (ao1 is ao and 1)."""
    words = []
    with open(path, encoding="ascii") as f:
        for line in f:
            word, _, phones = line.rstrip("\n").partition("\t")
            if word and phones:
                words.append((word, split_marks(phones.split())))
    return words


def split_marks(phones):
    out = []
    for p in phones:
        if len(p) > 1 and p[-1] in STRESS_MARKS:
            out.extend((p[:-1], p[-1]))
        else:
            out.append(p)
    return out


def unmarked(phones):
    """The sounds of a transcription and, for each, the stress mark that
    follows it ("" for none)."""
    sounds, marks = [], []
    for p in phones:
        if p in STRESS_MARKS and sounds:
            marks[-1] = p
        else:
            sounds.append(p)
            marks.append("")
    return sounds, marks


# --- Alignment ----------------------------------------------------------

def align_one(word, phones, score):
    """Best split of phones over the letters of word, each letter taking 0,
    1 or 2 phones, under score[(letter, emission)] (log probabilities)."""
    n, m = len(word), len(phones)
    if m > 2 * n:
        return None
    neg = -1e18
    best = [[neg] * (m + 1) for _ in range(n + 1)]
    back = [[0] * (m + 1) for _ in range(n + 1)]
    best[0][0] = 0.0
    for i in range(1, n + 1):
        letter = word[i - 1]
        row, prev = best[i], best[i - 1]
        lo = max(0, m - 2 * (n - i))
        for j in range(lo, min(m, 2 * i) + 1):
            top, how = neg, 0
            for k in (0, 1, 2):
                if j - k < 0 or prev[j - k] <= neg:
                    continue
                emit = " ".join(phones[j - k:j])
                s = score.get((letter, emit))
                if s is None:
                    continue
                v = prev[j - k] + s
                if v > top:
                    top, how = v, k
            row[j], back[i][j] = top, how
    if best[n][m] <= neg:
        return None
    out, j = [], m
    for i in range(n, 0, -1):
        k = back[i][j]
        out.append(" ".join(phones[j - k:j]))
        j -= k
    return out[::-1]


def initial_scores(words):
    """Every letter may stand for any phoneme, for nothing (a little less
    likely) and for any pair of phonemes seen next to each other (less
    likely still)."""
    phones = set()
    pairs = Counter()
    for _, ps in words:
        phones.update(ps)
        for a, b in zip(ps, ps[1:]):
            pairs[a + " " + b] += 1
    score = {}
    for letter in LETTERS:
        score[(letter, "")] = -1.0
        for p in phones:
            score[(letter, p)] = 0.0
        for pair, n in pairs.items():
            if n >= 50:
                score[(letter, pair)] = -3.0
    return score


def align_all(words, rounds=5):
    """words: (word, sounds) pairs without stress marks."""
    score = initial_scores(words)
    aligned = {}
    for r in range(rounds):
        counts = Counter()
        aligned = {}
        for word, ps in words:
            a = align_one(word, ps, score)
            if a is None:
                continue
            aligned[word] = a
            for letter, emit in zip(word, a):
                counts[(letter, emit)] += 1
        totals = Counter()
        for (letter, _), n in counts.items():
            totals[letter] += n
        score = {}
        for (letter, emit), n in counts.items():
            # Two-phoneme emissions pay a penalty so that a plain 1:1
            # alignment wins whenever one exists.
            penalty = 1.5 if " " in emit else 0.0
            score[(letter, emit)] = math.log(n / totals[letter]) - penalty
        print(f"  alignment round {r + 1}: {len(aligned)} of {len(words)} words", file=sys.stderr)
    return aligned


# --- Learning -----------------------------------------------------------

def contexts(word):
    """For every letter of word: the letters round it, by name: l1 is the
    one to its left, r2 the second to its right; the separator is a blank,
    and places beyond it are PAD."""
    padded = BOUNDARY + word + BOUNDARY
    out = []
    for i in range(1, len(padded) - 1):
        c = {}
        for d in range(1, DEPTH + 1):
            left = i - d
            right = i + d
            c["l%d" % d] = padded[left] if left >= 0 else PAD
            c["r%d" % d] = padded[right] if right < len(padded) else PAD
        out.append(c)
    return out


def choose_classes(instances):
    """The classes each letter may get: its most frequent emissions, as
    many as the class field holds."""
    classes = {}
    for letter, items in instances.items():
        freq = Counter(cls for _, cls in items)
        classes[letter] = [cls for cls, _ in sorted(freq.items(), key=lambda e: (-e[1], e[0]))][:MAX_CLASSES]
    return classes


def majority(items, allowed):
    freq = Counter(cls for _, cls in items if cls in allowed)
    if not freq:
        return None, 0
    cls, n = min(freq.items(), key=lambda e: (-e[1], e[0]))
    return cls, n


def split_cost(items, name):
    """Entropy (in nats, times the number of items) left after splitting
    items by the letter at name."""
    groups = defaultdict(Counter)
    for ctx, cls in items:
        groups[ctx[name]][cls] += 1
    cost = 0.0
    for freq in groups.values():
        n = sum(freq.values())
        cost -= sum(v * math.log(v / n) for v in freq.values())
    return cost


def grow(items, path, used, given, allowed, rules):
    """Splits items (pairs of context and class) by the next letter to the
    left or to the right, whichever tells more about the class, records
    the rules in rules (a list of (path, class)) and returns the node as
    (split name, {letter: node}) for prediction. used holds how many
    letters to the left and to the right the path has looked at, so a
    context is always a run of letters next to the focus."""
    if len(items) < MIN_SPLIT:
        return None
    names = []
    if used[0] < DEPTH:
        names.append("l%d" % (used[0] + 1))
    if used[1] < DEPTH:
        names.append("r%d" % (used[1] + 1))
    if not names:
        return None
    name = min(names, key=lambda n: (split_cost(items, n), n))
    now = (used[0] + 1, used[1]) if name[0] == "l" else (used[0], used[1] + 1)
    groups = defaultdict(list)
    for ctx, cls in items:
        groups[ctx[name]].append((ctx, cls))
    kids = {}
    for value in sorted(groups, key=lambda v: (v is None, v or "")):
        sub = groups[value]
        # Beyond the separator there is nothing to test: then every item
        # of the node is there, and the node goes on as it is.
        sub_path = path + ((name, value),) if value is not PAD else path
        cls, n = majority(sub, allowed)
        right_now = sum(1 for _, c in sub if c == given)
        here = given
        if cls is not None and cls != given and n - right_now >= MIN_GAIN:
            rules.append((sub_path, cls))
            here = cls
        below = grow(sub, sub_path, now, here, allowed, rules) if any(c != here for _, c in sub) else None
        kids[value] = (here, below)
    return (name, kids)


def letter_stress(emits, marks):
    """The stress of each letter: the mark of the sounds it stands for
    ("1" when one of them has primary stress, "2" secondary, else "")."""
    out, j = [], 0
    for emit in emits:
        n = len(emit.split())
        got = [m for m in marks[j:j + n] if m]
        out.append(min(got) if got else "")
        j += n
    return out


def learn(aligned, marks):
    """aligned: word -> the sounds of each letter; marks: word -> the
    stress mark after each sound of the word. A letter's tree decides its
    class and its stress together (a label is the pair), so that a word
    walks one tree per letter."""
    instances = defaultdict(list)
    for word, emits in aligned.items():
        ctxs = contexts(word)
        for letter, ctx, emit, s in zip(word, ctxs, emits, letter_stress(emits, marks[word])):
            instances[letter].append((ctx, (emit, s)))
    classes = choose_classes({letter: [(c, e) for c, (e, _) in items] for letter, items in instances.items()})
    rules = {}
    for letter in LETTERS:
        items = instances.get(letter, [])
        allowed = {(c, s) for c in classes.get(letter, [""]) for s in ("", *STRESS_MARKS)}
        root, _ = majority(items, allowed)
        root = root if root is not None else ("", "")
        found = []
        tree = grow(items, (), (0, 0), root, allowed, found)
        rules[letter] = (root, found, tree)
    return rules, classes


# --- Prediction (the same decision the compiled rules make) -------------

def walk(tree, letter, ctx):
    """The class of the deepest node of letter's tree on the path of ctx,
    which is the class the compiled rules leave (the most particular
    matching rule overwrites the others)."""
    cls, _, node = tree.get(letter, (("", ""), [], None))
    while node is not None:
        name, kids = node
        kid = kids.get(ctx[name])
        if kid is None:
            break
        cls, node = kid
    return cls


def one_primary(marks):
    """A word's letter stresses as the rules leave them: a primary stress
    after the word's first becomes secondary; in a word without one, the
    first secondary stress becomes primary."""
    out, seen = [], False
    for s in marks:
        if s == STRESS_MARKS[0]:
            s = STRESS_MARKS[1] if seen else s
            seen = True
        out.append(s)
    if not seen and STRESS_MARKS[1] in out:
        out[out.index(STRESS_MARKS[1])] = STRESS_MARKS[0]
    return out


def predictor(rules):
    """The transcription the compiled rules give: each letter's sounds, and
    the stress mark of a stressed letter after them."""
    def predict(word):
        labels = [walk(rules, letter, ctx) for letter, ctx in zip(word, contexts(word))]
        marks = one_primary([s for _, s in labels])
        out = []
        for (cls, _), s in zip(labels, marks):
            out.extend(cls.split())
            if s:
                out.append(s)
        return out
    return predict


def accuracy(words, predict):
    right = sum(1 for w, ps in words if predict(w) == ps)
    return right, len(words)


def stress_pattern(phones):
    """The stress of each vowel of a transcription, in order: the mark
    after a sound that a mark may follow."""
    sounds, marks = unmarked(phones)
    return tuple(m for p, m in zip(sounds, marks) if p in VOWELS)


def stress_accuracy(words, predict):
    """Of the words: how many the rules give the dictionary's stress on
    every vowel, and how many their primary stress on the same vowel
    (counted from the word's start) as the dictionary."""
    every = primary = 0
    for w, ps in words:
        got, want = stress_pattern(predict(w)), stress_pattern(ps)
        every += got == want
        primary += (tuple(i for i, m in enumerate(got) if m == "1") ==
                    tuple(i for i, m in enumerate(want) if m == "1"))
    return every, primary, len(words)


# --- Output -------------------------------------------------------------

def symbol(ch):
    """ch as a phoneme symbol of a rule: bare when it is a letter or digit,
    else quoted."""
    if ch.isascii() and ch.isalnum():
        return ch
    return '"' + ch.replace("\\", "\\\\").replace('"', '\\"') + '"'


def class_features(index):
    return "[" + " ".join(("+" if index >> b & 1 else "-") + name for b, name in enumerate(CLASS_BITS)) + "]"


def name_part(text):
    """text as characters of a feature name (letters, digits, '_', '-')."""
    return "".join(c if c.isascii() and (c.isalnum() or c in "_-") else "x%02X" % ord(c) for c in text)


def class_name(letter, sound):
    """The name of a letter's class: the letter and the sounds it stands
    for (A_ey, X_k_s, E_silent)."""
    head = LETTER_NAMES.get(letter) or name_part(letter)
    if not head[0].isalpha():
        head = "x" + head
    return head + "_" + ("_".join(name_part(p) for p in sound.split()) if sound else "silent")


def context_text(p):
    """The context of a rule's path as a rewrite writes it: " / LEFT _ RIGHT",
    the left letters farthest first, the right ones nearest first."""
    left = [v for n, v in sorted(p, key=lambda e: -int(e[0][1:])) if n[0] == "l"]
    right = [v for n, v in sorted(p, key=lambda e: int(e[0][1:])) if n[0] == "r"]
    if not left and not right:
        return ""
    return " / " + " ".join(symbol(c) for c in left) + (" " if left else "") + "_" + \
           "".join(" " + symbol(c) for c in right)


def root_rules(rules, index):
    """Every letter's rules in the order they are learned (depth-first: a
    node's rule before the rules below it), the letter alone first when its
    most frequent sound is not class 0; each rule as its context and the
    feature set it gives the letter."""
    out = {}
    for letter in LETTERS:
        if letter not in index:
            continue
        root, found, _ = rules[letter]
        found = ([((), root)] if index[letter].get(root[0], 0) != 0 or root[1] else []) + list(found)
        stressed = any(s for _, (_, s) in found)
        out[letter] = [(p, class_name(letter, cls) + (" " + STRESS_NAMES[s] if stressed else ""))
                       for p, (cls, s) in found]
    return out


def write_flat(rules, index, lines):
    """The rules by the length of their context: each letter's rules spread
    over the stretches of every length. The most particular rule that
    matches a letter still comes last; kept to compare the trees against."""
    by_depth = defaultdict(list)
    for letter, found in root_rules(rules, index).items():
        for p, name in found:
            by_depth[len(p)].append((letter, p, name))
    count = 0
    for depth in sorted(by_depth):
        lines.append(f"# Classes and stress decided by {depth} letter(s) of context.")
        for letter, p, name in by_depth[depth]:
            lines.append(f"rewrite {symbol(letter)} -> [{name}]{context_text(p)}")
            count += 1
    return count


# Bytes of the byte code, to keep every group within a rule's length.
MAX_RULE_BYTES = 32766
GROUP_BYTES = MAX_RULE_BYTES   # the largest group written (smaller in tests, to split groups)


def pattern_bytes(p):
    """The tests of a rewrite of path p: scan, right context, left context."""
    left = sum(1 for n, _ in p if n[0] == "l")
    right = len(p) - left
    return 4 + 4 * right + (2 + 4 * left if left else 0)


def item_bytes(item):
    if item[0] == "rule":
        return 4 + pattern_bytes(item[2]) + 10 + 2   # begin, length; tests; CW_SETFEAT, CW_CHANGED
    return 4 + pattern_bytes(item[2]) + sum(item_bytes(i) for i in item[3])


def pack(letter, path, items, limit):
    """items under the guard of path as groups of at most limit bytes: one
    group when they fit, else several groups of the same guard, each a run of
    the items in their order (a group too large on its own is split the same
    way, down to single rules). A group of one item is that item."""
    head = 4 + pattern_bytes(path)
    flat = []
    for item in items:
        if item[0] == "group" and item_bytes(item) > limit - head:
            flat.extend(pack(item[1], item[2], item[3], limit - head))
        else:
            flat.append(item)
    groups, run, size = [], [], head
    for item in flat:
        n = item_bytes(item)
        if run and size + n > limit:
            groups.append(run)
            run, size = [], head
        run.append(item)
        size += n
    if run:
        groups.append(run)
    return [g[0] if len(g) == 1 else ("group", letter, path, g) for g in groups]


def letter_tree(letter, found):
    """The rules of one letter as nested groups: every node of the decision
    tree that holds more than one rule becomes a group whose guard is the
    node's context, with the node's own rule first and the nodes below it
    after. A letter occurrence is matched by the rules on its path through
    the tree alone, deepest last, as in the flat order; the guards let a
    word skip every branch whose context it lacks."""
    root = {"rule": None, "kids": {}}
    for p, cls in found:
        node = root
        for step in p:
            node = node["kids"].setdefault(step, {"rule": None, "kids": {}})
        assert node["rule"] is None, "two rules of one context"
        node["rule"] = cls

    def items(node, p):
        out = [("rule", letter, p, node["rule"])] if node["rule"] is not None else []
        for step, kid in node["kids"].items():
            sub = items(kid, p + (step,))
            if len(sub) == 1:
                out.extend(sub)
            elif sub:
                out.append(("group", letter, p + (step,), sub))
        return out

    return pack(letter, (), items(root, ()), GROUP_BYTES)


def write_trees(rules, index, lines):
    count = 0

    def emit(item, depth):
        nonlocal count
        pad = "  " * depth
        if item[0] == "rule":
            lines.append(f"{pad}rewrite {symbol(item[1])} -> [{item[3]}]{context_text(item[2])}")
            count += 1
            return
        lines.append(f"{pad}group {symbol(item[1])}{context_text(item[2])}")
        for sub in item[3]:
            emit(sub, depth + 1)
        lines.append(f"{pad}end")

    lines.append("# Each letter's decision tree, depth-first: a group skips the rules")
    lines.append("# below a node when the word lacks the node's context.")
    for letter, found in root_rules(rules, index).items():
        if not found:
            continue
        lines.append(f"# {symbol(letter)}: {len(found)} rule(s).")
        for item in letter_tree(letter, found):
            emit(item, 0)
    return count


def write_marks(lines):
    """One primary stress a word (see one_primary); then a stressed letter
    gets its stress mark after it, which stays after the sounds that
    replace the letter."""
    primary, secondary = STRESS_FEATURES
    sep = symbol(BOUNDARY)
    lines.append("# A primary stress after the word's first becomes secondary.")
    lines.append("rule")
    lines.append(f"  CW_SCAN_FEAT [{primary}]")
    lines.append("  CW_LEFT_OF_FOCUS")
    lines.append(f"  CW_REPEAT_ELEM_LEFT 0 60 {{[letter -{primary}]}}")
    lines.append(f"  CW_MATCH_FEAT_LEFT [{primary}]")
    lines.append(f"  CW_SETFEAT [{STRESS_NAMES[STRESS_MARKS[1]]}]")
    lines.append("  CW_CHANGED")
    lines.append("end")
    lines.append("# In a word without a primary stress, the first secondary becomes one.")
    lines.append("rule")
    lines.append(f"  CW_SCAN_FEAT [{secondary}]")
    lines.append(f"  CW_REPEAT_ELEM 0 60 {{[letter -{primary}]}}")
    lines.append(f"  CW_MATCH_CODE {sep}")
    lines.append("  CW_LEFT_OF_FOCUS")
    lines.append(f"  CW_REPEAT_ELEM_LEFT 0 60 {{[letter -{primary} -{secondary}]}}")
    lines.append(f"  CW_MATCH_CODE_LEFT {sep}")
    lines.append(f"  CW_SETFEAT [{STRESS_NAMES[STRESS_MARKS[0]]}]")
    lines.append("  CW_CHANGED")
    lines.append("end")
    lines.append("# The marks.")
    for mark in STRESS_MARKS:
        lines.append("rule")
        lines.append(f"  CW_SCAN_FEAT [{STRESS_NAMES[mark]}]")
        lines.append(f"  CW_REPLACE_NEXT 0 {mark}")
        lines.append("  CW_CHANGED")
        lines.append("end")


def write_sounds_flat(classes, index, lines):
    """Each class a rule that tries the letter's pattern at every element."""
    for letter in LETTERS:
        if letter not in index:
            continue
        for cls, i in sorted(index[letter].items(), key=lambda e: e[1]):
            if i == 0:
                continue
            lines.append("rule")
            lines.append(f"  CW_FOCUS_ELEM {{{symbol(letter)} [{class_name(letter, cls)}]}}")
            if cls:
                lines.append(f"  CW_REPLACE 1 {cls}")
                lines.append("  CW_CHANGED")
            else:
                lines.append("  CW_DELETE 1")
            lines.append("end")
        lines.append(f"rewrite {symbol(letter)} -> {classes[letter][0]}")


def write_sounds(classes, index, lines):
    """The same rules, each letter's in a group that a word without the
    letter skips; each rule scans for the letter and then tests the class
    of the letter found (stepping back onto it from its right neighbour,
    which is at least the word's closing separator)."""
    for letter in LETTERS:
        if letter not in index:
            continue
        lines.append(f"group {symbol(letter)}")
        for cls, i in sorted(index[letter].items(), key=lambda e: e[1]):
            if i == 0:
                continue
            lines.append("  rule")
            lines.append(f"    CW_SCAN_CODE {symbol(letter)}")
            lines.append("    CW_MATCH_FEAT_LEFT []")
            lines.append(f"    CW_MATCH_FEAT_LEFT [{class_name(letter, cls)}]")
            if cls:
                lines.append(f"    CW_REPLACE 1 {cls}")
                lines.append("    CW_CHANGED")
            else:
                lines.append("    CW_DELETE 1")
            lines.append("  end")
        lines.append(f"  rewrite {symbol(letter)} -> {classes[letter][0]}")
        lines.append("end")


# The sound a vowel letter takes when a word would otherwise have no vowel
# at all: its own name's vowel, as in an open stressed syllable (be, go).
NUCLEUS = {"A": "ey", "E": "iy", "I": "ay", "O": "ow", "U": "uw"}
NUCLEUS_Y = "ay"   # y as the only vowel letter (my, sky)


def write_nucleus_spare(lines):
    """Every word keeps a vowel. The classes of a letter are learned from
    the contexts that words share, so a word whose letters all stand in
    contexts that make them silent or consonants (e, be, aye, ye) would
    come out without one. Before the letters become sounds, the first
    vowel letter (or else a y) gets a spare vowel after it, the vowel of
    its name, marked with the class bit CLASS_BITS[0] (which no sound
    uses); write_nucleus_kept decides afterwards whether it stays."""
    mark, sep = CLASS_BITS[0], symbol(BOUNDARY)
    for letter, sound in NUCLEUS.items():
        if letter not in LETTERS:
            continue
        lines.append("rule")
        lines.append(f"  CW_SCAN_CODE {symbol(letter)}")
        lines.append("  CW_LEFT_OF_FOCUS")
        lines.append("  CW_REPEAT_ELEM_LEFT 0 60 {[-vletter -sep]}")
        lines.append(f"  CW_MATCH_CODE_LEFT {sep}")
        lines.append(f"  CW_REPLACE_NEXT 0 {sound}")
        lines.append(f"  CW_SETFEAT [{mark}]")
        lines.append("  CW_CHANGED")
        lines.append("end")
    if "Y" in LETTERS:
        lines.append("rule")
        lines.append("  CW_SCAN_CODE Y")
        lines.append("  CW_REPEAT_ELEM 0 60 {[-vletter -sep]}")
        lines.append(f"  CW_MATCH_CODE {sep}")
        lines.append("  CW_LEFT_OF_FOCUS")
        lines.append("  CW_REPEAT_ELEM_LEFT 0 60 {[-vletter -front -sep]}")
        lines.append(f"  CW_MATCH_CODE_LEFT {sep}")
        lines.append(f"  CW_REPLACE_NEXT 0 {NUCLEUS_Y}")
        lines.append(f"  CW_SETFEAT [{mark}]")
        lines.append("  CW_CHANGED")
        lines.append("end")


def write_nucleus_kept(lines):
    """The spare vowel goes when the letters gave the word a vowel of its
    own (the word's opening separator is marked meanwhile); otherwise the
    first stays, with the primary stress, and the others go."""
    mark, sep = CLASS_BITS[0], symbol(BOUNDARY)
    lines.append("rule")
    lines.append(f"  CW_SCAN_FEAT [vowel -letter -{mark}]")
    lines.append("  CW_GOTO_FIRST")
    lines.append(f"  CW_FOCUS_CODE {sep}")
    lines.append(f"  CW_SETFEAT [{mark}]")
    lines.append("  CW_CHANGED")
    lines.append("end")
    for keep in (True, False):
        lines.append("rule")
        lines.append("  CW_GOTO_FIRST")
        lines.append(f"  CW_MATCH_FEAT [sep {'-' if keep else '+'}{mark}]")
        lines.append(f"  CW_REPEAT_ELEM 0 60 {{[-{mark}]}}")
        lines.append(f"  CW_FOCUS_FEAT [vowel {mark}]")
        if keep:
            lines.append(f"  CW_SETFEAT [-{mark}]")
            lines.append(f"  CW_REPLACE_NEXT 0 {STRESS_MARKS[0]}")
            lines.append("  CW_GOTO_FIRST")
            lines.append(f"  CW_FOCUS_CODE {sep}")
            lines.append(f"  CW_SETFEAT [{mark}]")
            lines.append("  CW_CHANGED")
        else:
            lines.append("  CW_DELETE 1")
        lines.append("end")
    lines.append(f"rewrite {sep} -> [-{mark}]")


def write(rules, classes, path, layout="trees"):
    lines = []
    lines.append("# Generated by make_letter_rules.py from cmudict.txt (see CMUDICT-LICENSE);")
    lines.append("# change the script or the dictionary and run it again rather than editing")
    lines.append("# this file. Section 0, after the marks of 8-bit letters are gone:")
    lines.append("# every letter gets the class of the most particular rule that matches it,")
    lines.append("# and its stress the same way; then a stressed letter is followed by its")
    lines.append("# stress mark, and every letter turns into the sounds of its class.")
    lines.append(f"# The class field's features ({', '.join(CLASS_BITS)}) are declared in {os.path.basename(FEATURES)}.")
    lines.append("")
    lines.append("# The stress of a letter, in two features that letters have no other use")
    lines.append("# for: none, primary (its mark " + STRESS_MARKS[0] + "), secondary (" + STRESS_MARKS[1] + ").")
    primary, secondary = STRESS_FEATURES
    for mark, value in (("", f"-{primary} -{secondary}"), (STRESS_MARKS[0], f"+{primary} -{secondary}"),
                        (STRESS_MARKS[1], f"-{primary} +{secondary}")):
        lines.append(f"feature {STRESS_NAMES[mark]} [{value}]")
    lines.append("")
    index = {letter: {cls: i for i, cls in enumerate(cl)} for letter, cl in classes.items()}
    lines.append("# The classes of each letter, named by the letter and its sounds; class 0")
    lines.append("# is the letter's most frequent sound.")
    for letter in LETTERS:
        for cls, i in sorted(index.get(letter, {}).items(), key=lambda e: e[1]):
            lines.append(f"feature {class_name(letter, cls)} {class_features(i)}")
    lines.append("")
    lines.append("section 0")
    lines.append("")
    if layout == "flat":
        count = write_flat(rules, index, lines)
    else:
        count = write_trees(rules, index, lines)
    lines.append("")
    lines.append("# Stressed letters are followed by their marks.")
    write_marks(lines)
    lines.append("")
    lines.append("# A spare vowel after the first vowel letter, for a word that would have none.")
    write_nucleus_spare(lines)
    lines.append("")
    lines.append("# Every letter becomes the sounds of its class.")
    if layout == "flat":
        write_sounds_flat(classes, index, lines)
    else:
        write_sounds(classes, index, lines)
    lines.append("")
    lines.append("# A word keeps its spare vowel only when its letters gave it no vowel.")
    write_nucleus_kept(lines)
    lines.append("")
    lines.append("# Anything still a letter is not spoken.")
    lines.append("rewrite [letter] ->")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    return count


def read_class_bits(path):
    """The names of the class field's features, in the order of their
    declarations ("feature lcN BIT") in the hand-written source path."""
    with open(path, encoding="ascii") as f:
        return [m.group(1) for m in (re.match(r"feature (lc[0-9]+) [0-9]+\s*(#.*)?$", line) for line in f) if m]


def main():
    global LETTERS, FEATURES, CLASS_BITS, MAX_CLASSES, GROUP_BYTES, STRESS_FEATURES, VOWELS
    ap = argparse.ArgumentParser(description="Learns letter-to-sound rules from a pronouncing dictionary.")
    ap.add_argument("--dict", default=DICT, help="the dictionary: WORD, a tab, its phonemes")
    ap.add_argument("--out", default=OUT, help="the rules written")
    ap.add_argument("--letters", default=LETTERS, help="the letters of the words learned from")
    ap.add_argument("--features", default=FEATURES,
                    help="the hand-written source that declares the class field's features (feature lcN BIT)")
    ap.add_argument("--stress-features", default=",".join(STRESS_FEATURES),
                    help="the features of the language that mark a letter's primary and secondary "
                         "stress, as PRIMARY,SECONDARY (features letters do not use)")
    ap.add_argument("--holdout", type=int, default=0, help="leave out every Nth word and report on them")
    ap.add_argument("--layout", choices=("trees", "flat"), default="trees",
                    help="each letter's rules as nested groups (trees) or by context length (flat)")
    ap.add_argument("--group-bytes", type=int, default=MAX_RULE_BYTES,
                    help="the largest group, in bytes of byte code (larger groups are split)")
    args = ap.parse_args()
    LETTERS = args.letters
    FEATURES = args.features
    CLASS_BITS = read_class_bits(FEATURES)
    if not CLASS_BITS:
        ap.error(f"{FEATURES} declares no class features (feature lcN BIT)")
    MAX_CLASSES = 1 << len(CLASS_BITS)
    STRESS_FEATURES = args.stress_features.split(",")
    if len(STRESS_FEATURES) != 2 or not all(STRESS_FEATURES):
        ap.error("--stress-features takes two feature names, PRIMARY,SECONDARY")
    holdout = args.holdout
    if not 200 <= args.group_bytes <= MAX_RULE_BYTES:
        ap.error(f"--group-bytes must lie between 200 and {MAX_RULE_BYTES}")
    GROUP_BYTES = args.group_bytes
    words = [(w, ps) for w, ps in read_dict(args.dict) if all(c in LETTERS for c in w)]
    # The vowels: the sounds a stress mark follows somewhere.
    VOWELS = {p for _, ps in words for p, m in zip(*unmarked(ps)) if m}
    if holdout:
        train = [e for i, e in enumerate(words) if i % holdout]
        test = [e for i, e in enumerate(words) if not i % holdout]
    else:
        train, test = words, []
    split = {w: unmarked(ps) for w, ps in train}
    aligned = align_all([(w, split[w][0]) for w, _ in train])
    rules, classes = learn(aligned, {w: split[w][1] for w in aligned})
    predict = predictor(rules)
    for what, part in (("learned from", train), ("left out", test)):
        if not part:
            continue
        r, n = accuracy(part, predict)
        every, primary, _ = stress_accuracy(part, predict)
        print(f"{what} {n} words: {r} right with their stress ({100.0 * r / n:.1f} %); stress right on "
              f"every vowel {100.0 * every / n:.1f} %, primary stress on its vowel {100.0 * primary / n:.1f} %")
    if test:
        return
    count = write(rules, classes, args.out, args.layout)
    print(f"{count} rules written to {args.out}")


if __name__ == "__main__":
    main()
