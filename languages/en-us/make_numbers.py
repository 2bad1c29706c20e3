#!/usr/bin/env python3
"""Writes 60-numbers.lang: the token rules (section 1) that read digit
strings as numbers, and the symbols of tokens. The rules are many and
alike (one per digit and place), so they are generated.

  python3 make_numbers.py --out languages/en-us/60-numbers.lang
"""

import argparse

from number_rules import (D, ND, SEP, digit_by_digit, drop_marks, group_marks,
                          join_separators, silent_symbols, teens, units, write, zero_tens)

UNITS = ["z iy r ow", "w ah n", "t uw", "tH r iy", "f ao r", "f ay v", "s ih k s",
         "s eh v ax n", "ey t", "n ay n"]
TEENS = ["t eh n", "ih l eh v ax n", "t w eh l v", "tH er t iy n", "f ao r t iy n",
         "f ih f t iy n", "s ih k s t iy n", "s eh v ax n t iy n", "ey t iy n",
         "n ay n t iy n"]
TENS = [None, None, "t w eh n t iy", "tH er d iy", "f ao r t iy", "f ih f t iy",
        "s ih k s t iy", "s eh v ax n t iy", "ey t iy", "n ay n t iy"]


def telephone():
    """Telephone numbers (555-1234, 555-123-4567) are read digit by digit,
    with a short break between the groups: a hyphen between a group of
    three and a last group of four becomes the break and a digit-by-digit
    mark, and so does the first group."""
    g3, g4 = f"{D} {D} {D}", f"{D} {D} {D} {D}"
    brk = f'{SEP} , {SEP} "#p"'
    out = ["# Telephone numbers: digit by digit, a short break between the groups.",
           f"rewrite - -> {brk} / {SEP} {g3} _ {g4} {SEP}",
           f"rewrite - -> {brk} / {SEP} {g3} _ {g3} - {g4} {SEP}",
           f'rewrite - -> {brk} / "#p" {g3} _ {g4} {SEP}']
    out += [f'rewrite {d} -> "#p" {d} / {SEP} _ {D} {D} {SEP} ,' for d in range(10)]
    return out


def number_end():
    """A mark after the last word of a token that is spoken, so that the
    phrase rules know a number went before (7 am, pound sign)."""
    return ["",
            "# The end of a spoken token gets a mark for the phrase rules.",
            "rule",
            "  CW_GOTO_LAST",
            f"  CW_FOCUS_CODE {SEP}",
            "  CW_LEFT_OF_FOCUS",
            "  CW_MATCH_FEAT_LEFT [sound]",
            '  CW_REPLACE 0 "#n"',
            "  CW_CHANGED",
            "end",
            "# Before a comma after a number word too (5, 6; March 3, 2021).",
            "rule",
            "  CW_SCAN_CODE ,",
            "  CW_LEFT_OF_FOCUS",
            f"  CW_OPT_CODE_LEFT {SEP}",
            "  CW_MATCH_FEAT_LEFT [sound]",
            '  CW_REPLACE 0 "#n"',
            "  CW_CHANGED",
            "end"]


# Words after which a Roman numeral is a cardinal (Chapter IV, World War II);
# after a name it is an ordinal with the (Henry VIII, Louis XIV).
CARDINAL_BEFORE = ["ch ae p t er", "p aa r t", "v aa l y uw m", "b uh k", "ae k t", "s iy n",
                   "w ao r", "s eh k sH ax n", "f ey z", "t ay p", "k l ae s", "l eh v ax l"]


def short_break(most):
    """The end of a rule that makes a full stop a short break: up to `most`
    sounds, then a separator and a syllable mark if there, then the stop."""
    return [f"  CW_REPEAT_ELEM 1 {most} {{[sound]}}",
            f"  CW_OPT_CODE {SEP}",
            '  CW_OPT_CODE "@@"',
            "  CW_FOCUS_CODE .",
            '  CW_REPLACE 1 "@_"',
            "  CW_CHANGED",
            "end"]


# The units of 31-words.lang in the plural and, after one, in the singular.
UNIT_SINGULAR = {
    "k ax l aa m ax t er z": "k ax l aa m ax t er", "k ih l ax g r ae m z": "k ih l ax g r ae m",
    "s eh n t ax m iy t er z": "s eh n t ax m iy t er", "m ay l z": "m ay l",
    "m ih l ax m iy t er z": "m ih l ax m iy t er", "m ih l ax l iy t er z": "m ih l ax l iy t er",
    "m ih l ax g r ae m z": "m ih l ax g r ae m", "f iy t": "f uh t", "aw n s ax z": "aw n s",
    "aw er z": "aw er", "m ih n ax t s": "m ih n ax t", "y aa r d z": "y aa r d",
    "m ay l z p er aw er": "m ay l p er aw er", "p aw n d z": "p aw n d",
}


# Words after which St. is Saint (in St. Louis, the St. Lawrence, visited
# St. Louis), as the lexicon gives them at this point (a function word's
# mark "#u" first). The full stop of St. ends the phrase, so the name after
# it is never seen: St. is Street only after a word that can be a street's
# name (Main St.), and Saint after the words that never are, the function
# words and the verbs that come before the name of a place or a saint.
SAINT_AFTER = [
    # articles, prepositions, conjunctions and possessives
    "dH ax", "ax v", "t ax", "ax n d", "f r ax m", "ax t", '"#u" ih n', '"#u" aa n', '"#u" b ay',
    '"#u" w ih dH', '"#u" f er', '"#u" ao r', "b ax t", "n ao r", "n ih r", "ih n t uw",
    "aa n t uw", "t ax w ao r d", "t ax w ao r d z", "tH r uw", "ax k r ao s", "v ay ax",
    "p ae s t", "b ih aa n d", "b ih h ay n d", "aw t s ay d", "ih n s ay d", "er aw n d",
    "ax b aw t", "ow v er", "ah n d er", "b ih t w iy n", "ax m ah nG", "l ay k", "dH ax n",
    "ae f t er", "b ih f ao r", "s ih n s", "ax n t ih l", "w ih tH aw t", "w ih dH ih n",
    "dH ih s", "dH ae t", "eh v er iy", "iy ch", '"#u" h ih z', '"#u" h er', '"#u" dH eh r',
    '"#u" aw er', '"#u" m ay', '"#u" y er', '"#u" ih t s', '"#u" ih f', "w eh n", "w ay l",
    "w eh r",
    # forms of be, and verbs of going to, seeing and naming a place or a saint
    '"#u" ih z', "w ax z", '"#u" er', '"#u" w er', '"#u" b iy', '"#u" b ih n',
    "v ih z ih t", "v ih z ih t s", "v ih z ih t ih d", "v ih z ih t ih nG", "l iy v", "l iy v z",
    "l eh f t", "l iy v ih nG", "r iy ch", "r iy ch t", "eh n t er", "eh n t er d", "s iy",
    "s ao", "s iy n", "k ao l", "k ao l d", "n ey m d", "b ih k ah m", "b ih k ey m", "jh oy n",
    "jh oy n d"]


def two_digit_words(n):
    """The cardinal of 1 to 99 as the number rules give it."""
    if n < 10:
        return UNITS[n]
    if n < 20:
        return TEENS[n - 10]
    return TENS[n // 10] + (f" {SEP} {UNITS[n % 10]}" if n % 10 else "")


def hundredths(plural, minor, minor_one):
    """Two digits after the point of an amount (3.25 pounds, the digits
    said one by one) are the minor unit: 3 pounds and 25 pence. Not
    before a comma (3.25, 4.50); .00 goes (3.00 pounds: 3 pounds)."""
    out = []
    pairs = [(a, b) for a in range(10) for b in range(10) if a or b]
    digits = {(a, b): f"{UNITS[a]} {SEP} {UNITS[b]}" for a, b in pairs}
    zeros = f"z iy r ow {SEP} z iy r ow"
    out += [f'rewrite p oy n t -> "#F" / _ {SEP} {d} {SEP} {plural} ({SEP}) ,'
            for d in [zeros] + list(digits.values())]
    # no pence (3.00 pounds): the pounds alone
    out.append(f"rewrite {SEP} p oy n t {SEP} {zeros} -> / _ {SEP} {plural}")
    # the point becomes the major unit and and, the digits their cardinal
    # and the minor unit (singular after one)
    for a, b in pairs:
        n = a * 10 + b
        end = '"#J"' if n == 1 else '"#I"'
        out.append(f'rewrite p oy n t {SEP} {digits[a, b]} -> "#H" {SEP} {two_digit_words(n)} '
                   f'{SEP} {end} / _ {SEP} {plural}')
    out += [f'rewrite "#I" {SEP} {plural} -> {minor}',
            f'rewrite "#J" {SEP} {plural} -> {minor_one}',
            f'rewrite "#H" -> {plural} {SEP} ax n d',
            'rewrite "#F" -> p oy n t']
    return out


def currency(name, plural, mark, minor=None, minor_one=None):
    """A currency sign said before a number (its lexicon word marked
    currency) is moved after it: the name and the sign's mark become the
    mark, which the number's end mark then takes the place of."""
    sounds = name.split()
    out = ["rule", '  CW_SCAN_CODE "#$"']
    out += [f"  CW_MATCH_CODE {x}" for x in sounds]
    # the number's words (which have no stress yet, unlike the words of the
    # lexicon and the letter rules) up to its end mark
    out += [f"  CW_MATCH_CODE {SEP}",
            "  CW_REPEAT_ELEM 1 40 {[-term -stress]}",
            '  CW_MATCH_CODE "#n"',
            f"  CW_REPLACE {len(sounds) + 1} {mark}",
            "  CW_CHANGED",
            "end",
            "rule",
            f"  CW_SCAN_CODE {mark}",
            "  CW_REPEAT_ELEM 1 40 {[-term -stress]}",
            '  CW_FOCUS_CODE "#n"',
            f"  CW_REPLACE 1 {SEP} {plural}",
            "  CW_CHANGED",
            "end",
            *(hundredths(plural, minor, minor_one) if minor else []),
            f"rewrite {plural} -> {name} / {mark} ({SEP}) ({SEP}) w ah n ({SEP}) {SEP} _",
            f"rewrite {mark} ->"]
    return out


def brackets():
    """Brackets and quotation marks come as their names after the mark #B.
    A reader says them only when they stand alone (the whole phrase, as
    when a text is spelled); among words they are a short break, and at
    either edge of the phrase nothing. The phrase may end in its end marks
    (pauses) or, when only its transcription is wanted, without them."""
    def followed(mark):
        # the bracket's name, and then a word (after any pauses)
        return ["  CW_REPEAT_ELEM 1 20 {[sound]}",
                f"  CW_MATCH_CODE {SEP}",
                "  CW_REPEAT_ELEM 0 4 {[pause -sep]}",
                "  CW_MATCH_FEAT []",
                f"  CW_REPLACE 1 {mark}",
                "  CW_CHANGED",
                "end"]
    return ["# Brackets and quotation marks: named alone, else a break among words.",
            "rule",
            "  CW_GOTO_FIRST",
            f"  CW_MATCH_CODE {SEP}",
            '  CW_FOCUS_CODE "#B"',
            *followed('"#Q"'),
            "rule",
            "  CW_GOTO_FIRST",
            f"  CW_MATCH_CODE {SEP}",
            '  CW_FOCUS_CODE "#B"',
            "  CW_DELETE 1",
            "end",
            # twice, so that two marks together at the end (\"]) both go
            *(["rule",
                '  CW_SCAN_CODE "#B"',
                *followed('"#W"'),
                'rewrite "#B" -> "#Q"',
                'rewrite repeat "#Q" [sound] -> "#Q"',
                'rewrite "#Q" ->',
                join_separators(),
                'rewrite "#W" -> "#B"'] * 2),
            'rewrite repeat "#B" [sound] -> "#B"',
            'rewrite "#B" -> ,',
            join_separators(),
            "rule",
            "  CW_GOTO_FIRST",
            f"  CW_MATCH_CODE {SEP}",
            "  CW_FOCUS_CODE ,",
            "  CW_DELETE 1",
            "end",
            f"rewrite repeat , {SEP} , -> ,",
            "rewrite repeat , , -> ,"]


def day_after_month():
    """The rules that put the ordinal ending after a day: the month's
    sounds, then the day's mark and its one or two number words. The first
    day of a range of days (March 3-5) gets its ending before the range's
    to, which then stands in the month's place for the second day."""
    day = ['  CW_SCAN_CODE "#M"',
           "  CW_REPEAT_ELEM 1 12 {[sound]}",
           f"  CW_MATCH_CODE {SEP}",
           '  CW_MATCH_CODE "#d"',
           f"  CW_OPT_CODE {SEP}",
           "  CW_REPEAT_ELEM 1 12 {[sound]}",
           f"  CW_OPT_CODE {SEP}",
           "  CW_REPEAT_ELEM 0 12 {[sound]}",
           f"  CW_OPT_CODE {SEP}"]
    range_first = ['  CW_FOCUS_CODE "#G"',
                   "  CW_MATCH_CODE t",
                   "  CW_MATCH_CODE ax",
                   f"  CW_MATCH_CODE {SEP}",
                   '  CW_MATCH_CODE "#d"',
                   f'  CW_REPLACE 1 "#n" {SEP} "#o" {SEP} "#M"']
    last = ['  CW_FOCUS_CODE "#n"',
            f'  CW_REPLACE 1 "#n" {SEP} "#e"']
    return [line for edit in (range_first, last) for line in ["rule", *day, *edit, "  CW_CHANGED", "end"]]


# Plural nouns of things counted, as the lexicon and the letter rules give
# them: a number of the year's form before one of them is a count (1500
# people, 1200 miles), and so is one before a unit (1500 km).
COUNTED = ["p iy p ax l", "m eh n", "w ih m ax n", "ch ih l d r ax n", "p er s ax n z",
           "s t uw d ax n t s", "s ow l jh er z", "t r uw p s", "w er k er z",
           "eh m p l oy iy z", "m eh m b er z", "r eh z ih d ax n t s", "v ih z ih t er z",
           "f ae m ax l iy z", "h aw s h ow l d z", "h ow m z", "h aw s ax z", "y ih r z",
           "d ey z", "aw er z", "m ay l z", "f iy t", "m iy t er z", "k ax l aa m ah t er z",
           "ey k er z", "t ah n z", "d aa l er z", "p aw n d z", "y uw r ow z",
           "p ey jh ax z", "w er d z", "k aa p iy z", "b uh k s", "k aa r z", "jh aa b z",
           "v ow t s", "t ay m z"]
# Words before such a number that make it a count (nearly 1500, more than
# 1500, and the pound and euro signs, as $ inside the token), and words
# after which it stays a year even before such a noun (in 1990 people ...,
# since 1900 ...).
COUNTING_BEFORE = ["n ih r l iy", "ao l m ow s t", "ax p r aa k s ax m ax t l iy", "r ah f l iy",
                   f"m ao r {SEP} dH ax n", f"f y uw er {SEP} dH ax n", f"l eh s {SEP} dH ax n",
                   '"#$" p aw n d', '"#$" y uw r ow']
YEAR_AFTER = ['"#u" ih n', "s ih n s", "ax n t ih l", '"#u" b ay', "b ih f ao r", "ae f t er",
              "d uh r ih nG"]


def year_or_count():
    """A number of the year's form (after its mark "#Y") stays a year
    unless the words round it show a count; then the year's pairs become
    the cardinal: the first pair (fifteen, ten, twenty) one thousand five
    hundred, one thousand or two thousand, and the second pair's hundred or
    oh goes. The marks are phrase ends to the rules that look along a
    token, so that both ends of a range (1500-1600 people) are read alike:
    what is found for one is passed on to the other."""
    def spread(scan, end, edit):
        # from a mark along its token to the next mark: `end` is the test
        # of that mark (focus or match), `edit` the replacement
        return ["repeat", f"  CW_SCAN_CODE {scan}", "  CW_REPEAT_ELEM 1 40 {[-term]}",
                f"  {end}", f"  CW_REPLACE 1 {edit}", "  CW_CHANGED", "end"]
    out = ["# A number of a year's form is a count (one thousand five hundred)",
           "# before a plural noun of things counted or after nearly, more than and",
           "# the like; after in, since, a month's name and the like it stays a",
           "# year (in 1990 people ...).",
           *[f'rewrite "#Y" -> "#y" / {w} {SEP} _' for w in YEAR_AFTER],
           "rule",
           '  CW_SCAN_CODE "#M"',
           "  CW_REPEAT_ELEM 1 12 {[sound]}",
           f"  CW_MATCH_CODE {SEP}",
           '  CW_FOCUS_CODE "#Y"',
           '  CW_REPLACE 1 "#y"',
           "  CW_CHANGED",
           "end",
           *spread('"#y"', 'CW_FOCUS_CODE "#Y"', '"#y"'),
           *[f'rewrite "#Y" -> "#X" / {w} {SEP} _' for w in COUNTING_BEFORE],
           *[f'rewrite "#n" -> "#N" / _ {SEP} {w} {SEP}' for w in COUNTED + list(UNIT_SINGULAR)],
           "rule",
           '  CW_SCAN_CODE "#Y"',
           "  CW_REPEAT_ELEM 1 40 {[-term]}",
           '  CW_MATCH_CODE "#N"',
           '  CW_REPLACE 1 "#X"',
           "  CW_CHANGED",
           "end",
           'rewrite "#N" -> "#n"',
           *spread('"#X"', 'CW_FOCUS_CODE "#Y"', '"#X"'),
           *spread('"#Y"', 'CW_MATCH_CODE "#X"', '"#X"')]
    for d in range(1, 10):
        out.append(f'rewrite {SEP} h ah n d r ax d -> / "#X" {SEP} {TEENS[d]} _')
        out.append(f'rewrite {SEP} ow -> / "#X" {SEP} {TEENS[d]} _')
    thousand = f"{SEP} tH aw z ax n d {SEP}"
    out.append(f'rewrite "#X" {SEP} {TENS[2]} -> {SEP} {UNITS[2]} {thousand}')
    for d in range(1, 10):
        out.append(f'rewrite "#X" {SEP} {TEENS[d]} -> "#X" {SEP} {UNITS[d]} {SEP} h ah n d r ax d')
    out.append(f'rewrite "#X" {SEP} {TEENS[0]} -> "#X"')
    out += [f'rewrite "#X" -> {SEP} {UNITS[1]} {thousand}', 'rewrite "#Y" ->', 'rewrite "#y" ->']
    return out


def phrase_rules():
    """Section 5, before the stress and prosody rules: the marks that the
    token rules and the lexicon leave (number ends, letters, abbreviations,
    the pound sign, Roman numerals) shape the words round them, then go."""
    out = ["",
           "# Marks of the token rules and the lexicon (see the phrase rules).",
           'phoneme "#n" pause term end    # the end of a spoken token',
           'phoneme "#L" pause end         # a letter said by its name',
           'phoneme "#A" pause end         # an abbreviation before a name',
           'phoneme "#$" pause end         # a currency sign spoken alone',
           'phoneme "#P" pause end         # the pounds, moved after the number',
           'phoneme "#E" pause end         # the euros, moved after the number',
           'phoneme "#F" pause end         # the point of an amount before a comma',
           'phoneme "#H" pause end         # the point of an amount in pounds or euros',
           'phoneme "#I" pause end         # the pence or cents after it',
           'phoneme "#J" pause end         # one penny or cent',
           'phoneme "#R" pause end         # a Roman numeral starts',
           'phoneme "#r" pause end         # a Roman numeral ends',
           'phoneme "#K" pause end         # a Roman numeral read as a cardinal',
           'phoneme "#d" pause end         # a number that may be a day (1 to 31)',
           'phoneme "#M" pause end         # the name of a month',
           'phoneme "#e" pause end         # the ending of a day after one',
           'phoneme "#O" pause end         # nd, rd or th, an ending after a number',
           'phoneme "#G" pause end         # the to of a range (3-5)',
           'phoneme "#Y" pause term end    # a number read as a year (1500)',
           'phoneme "#y" pause term end    # one that stays a year (in 1500)',
           'phoneme "#X" pause term end    # one that is a count after all',
           'phoneme "#N" pause term end    # a number\'s end before a counted noun',
           'phoneme "#B" pause end         # a bracket or quotation mark',
           'phoneme "#Q" pause end         # one at the edge of its phrase',
           'phoneme "#W" pause end         # one before a word',
           "mark letter \"#L\"",
           "mark abbreviation \"#A\"",
           "mark currency \"#$\"",
           "mark roman \"#R\"",
           "mark month \"#M\"",
           "mark bracket \"#B\"",
           "",
           "section 5",
           "",
           join_separators(),
           *brackets(),
           "# nd, rd and th after a number are its ordinal ending (2nd, 3rd, 4th);",
           "# elsewhere they are words (Main Rd.).",
           *[f'rewrite "#O" {w} -> "#o" / "#n" {SEP} _' for w in ("eh n d iy", "r ow d", "t iy ey ch")],
           'rewrite "#O" ->',
           "# A day after the name of a month is an ordinal (March 3, on May 1):",
           "# the ordinal ending after the number's end mark (also before a comma:",
           "# March 3, 2021), and both days of a range (March 3-5). An ending",
           "# already there stays one.",
           *day_after_month(),
           f'rewrite "#e" {SEP} "#o" -> "#o"',
           'rewrite "#e" -> "#o"',
           'rewrite "#d" ->',
           'rewrite "#G" ->',
           *year_or_count(),
           'rewrite "#M" ->',
           "# St. is the ordinal ending after a number (1st); at the start of a",
           "# phrase or after a word that comes before a name (in St. Louis, visited",
           "# St. Louis) it is Saint, an abbreviation whose full stop ends no",
           "# sentence; after another word or an ordinal, Street (Main St., 5th St.).",
           f'rewrite "#o" -> s t r iy t / "#o" {SEP} _',
           "rule",
           "  CW_GOTO_FIRST",
           f"  CW_MATCH_CODE {SEP}",
           '  CW_FOCUS_CODE "#o"',
           '  CW_REPLACE 1 "#A" s ey n t',
           "  CW_CHANGED",
           "end",
           *[f'rewrite "#o" -> "#A" s ey n t / {w} {SEP} _' for w in SAINT_AFTER],
           f'rewrite "#o" -> s t r iy t / [sound] {SEP} _',
           "# A unit after one is singular (one kilometer).",
           *[f'rewrite {p} -> {q} / w ah n ({SEP}) "#n" {SEP} _ {SEP}' for p, q in UNIT_SINGULAR.items()],
           "# The letter s or 's after a number is the plural of its last word (the",
           "# 1990s, 6s and 7s, the 80's): -es after a sibilant, -s after a",
           "# voiceless sound.",
           *[f'rewrite "#n" {SEP} {e} -> {p} "#n" / {c}_ {SEP}' for e in ('"#L" eh s', "z")
             for c, p in (("s ", "ax z"), ("t ", "s"), ("", "z"))],
           "# am after a number is the time of day (7 am).",
           f'rewrite ae m -> ey eh m / "#n" {SEP} _ {SEP}',
           "# The pound and euro signs before a number: pounds or euros after it",
           "# (3 pounds, 1 euro).",
           *currency("p aw n d", "p aw n d z", '"#P"', "p eh n s", "p eh n iy"),
           *currency("y uw r ow", "y uw r ow z", '"#E"', "s eh n t s", "s eh n t"),
           'rewrite "#$" ->',
           "# A letter after a number (7 a.m., 5 p.m.) ends no sentence with its",
           "# full stop.",
           "rule",
           '  CW_SCAN_CODE "#n"',
           f"  CW_MATCH_CODE {SEP}",
           '  CW_MATCH_CODE "#L"',
           *short_break(4),
           'rewrite "#n" ->',
           "",
           "# A full stop after an abbreviation of a title (Dr. Smith), or after a",
           "# phrase of one letter (e.g., U.S.), is a short break, not the end of a",
           "# sentence.",
           "rule",
           '  CW_SCAN_CODE "#A"',
           *short_break(12),
           "rule",
           "  CW_GOTO_FIRST",
           f"  CW_MATCH_CODE {SEP}",
           '  CW_MATCH_CODE "#L"',
           *short_break(8),
           'rewrite "#A" ->',
           'rewrite "#L" ->',
           "",
           "# The articulators move from the release of a voiceless stop on, so",
           "# the formants glide towards the vowel during the aspiration, and the",
           "# voicing starts near the vowel's formants (in the sound's own table",
           "# they stay at the stop's locus to its end).",
           "rule",
           "  CW_FOCUS_FEAT [stop -voiced]",
           f"  CW_OPT_CODE {SEP}",
           "  CW_REPEAT_ELEM 1 0 {[vowel] F2 -> V2 F3 -> V3}",
           "  CW_GET_ATTR AH[1].time",
           "  CW_LOAD_R",
           "  CW_SET_ATTR_S8 insert F2.new.time",
           "  CW_SET_ATTR_S8 insert F3.new.time",
           "  CW_GET_V2",
           "  CW_LOAD_R",
           "  CW_SET_ATTR_U8 set F2.last.value",
           "  CW_GET_V3",
           "  CW_LOAD_R",
           "  CW_SET_ATTR_U8 set F3.last.value",
           "  CW_CHANGED",
           "end",
           "",
           "# A voiced stop that opens a phrase is not voiced during its closure",
           "# (English b, d and g after a pause have a short voice onset lag and",
           "# no voice bar); between sounds it keeps its voice bar.",
           "rule",
           "  CW_GOTO_FIRST",
           f"  CW_MATCH_CODE {SEP}",
           "  CW_FOCUS_FEAT [stop voiced]",
           "  CW_LOAD 0",
           "  CW_SET_ATTR_U8 set A0[0].value",
           "  CW_SET_ATTR_U8 set A0[1].value",
           "  CW_CHANGED",
           "end",
           "",
           "# Roman numerals (the lexicon gives them as cardinals between their",
           "# marks): after chapter, part, war and the like a cardinal, otherwise",
           "# the ordinal with the (the ordinal rules make the ordinal).",
           ]
    out += [f'rewrite "#R" -> "#K" / {w} {SEP} _' for w in CARDINAL_BEFORE]
    out += ["rule",
            '  CW_SCAN_CODE "#K"',
            "  CW_REPEAT_ELEM 1 30 {[-pause]}",
            '  CW_FOCUS_CODE "#r"',
            "  CW_REPLACE 1",
            "  CW_CHANGED",
            "end",
            'rewrite "#K" ->',
            f'rewrite "#R" -> dH ax {SEP}',
            f'rewrite "#r" -> {SEP} "#o"']
    return out


def main():
    ap = argparse.ArgumentParser(description="Writes the number rules of American English.")
    ap.add_argument("--out", required=True, help="the rule source to write")
    args = ap.parse_args()
    out = []
    w = out.append
    w("# Generated by make_numbers.py; change the script and run it again.")
    w("#")
    w("# Section 1: a token (digits and symbols) arrives as its characters")
    w("# between two separators. Numbers up to 999 999 999 999 are read as")
    w("# cardinals, in groups of three digits; digits after a decimal point and")
    w("# numbers with a leading zero are read digit by digit. Number words are")
    w("# separated by word separators, so that each word gets its own stress.")
    w("")
    w("section 1")
    w("")
    w("# A hyphen inside a word comes as the token hy: a short break, no sound.")
    w(f'rewrite h y -> / {SEP} _ {SEP}')
    w("# The number sign before a number is said number (#1), before the")
    w("# digits become words.")
    w(f'rewrite "#" -> {SEP} n ah m b er {SEP} / _ {D}')
    out += telephone()
    w("# A hyphen between numbers is a range (3-5, 1999-2010): to, in its weak")
    w("# form like the word, after a mark that the phrase rules read (March 3-5).")
    w(f'rewrite - -> {SEP} "#G" t ax {SEP} / {D} _ {D}')
    w("# A number from 1 to 31 on its own may be the day of a month (March 3):")
    w("# a mark before it, which the phrase rules read (before the years, whose")
    w("# second pair is no day).")
    for d in range(1, 10):
        w(f'rewrite {d} -> "#d" {d} / {SEP} _ (,) {SEP}')
    for d in range(1, 3):
        w(f'rewrite {d} -> "#d" {d} / {SEP} _ {D} (,) {SEP}')
    for u in range(0, 2):
        w(f'rewrite 3 {u} -> "#d" 3 {u} / {SEP} _ (,) {SEP}')
    w("# A number of four digits from 1010 to 1999 on its own (a comma, a range")
    w("# or the token's end after it) is read as a year: in two pairs (nineteen")
    w("# ninety-nine, ten sixty-six), a zero in the tens as oh (nineteen oh")
    w("# five), two zeros as hundred (nineteen hundred); from 2010 to 2099 as")
    w("# twenty and a pair (twenty twenty-one), 2000 to 2009 as the cardinal")
    w("# (two thousand five). With a thousands comma or a currency sign it stays")
    w("# a cardinal. The year's reading comes after a mark: the phrase rules")
    w("# make it the cardinal where the words round it show a count (1500")
    w("# people).")
    for d in range(1, 10):
        w(f'rewrite 1 {d} 0 0 -> "#Y" 1 {d} {SEP} h ah n d r ax d / {SEP} _ {ND}')
        w(f'rewrite 1 {d} 0 -> "#Y" 1 {d} {SEP} ow {SEP} / {SEP} _ {D} {ND}')
        w(f'rewrite 1 {d} -> "#Y" 1 {d} {SEP} / {SEP} _ {D} {D} {ND}')
    for d in range(1, 10):
        w(f'rewrite 1 0 {d} -> "#Y" 1 0 {SEP} {d} / {SEP} _ {D} {ND}')
        w(f'rewrite 2 0 {d} -> "#Y" {SEP} t w eh n t iy {SEP} {d} / {SEP} _ {D} {ND}')
    w("# Simple fractions on their own.")
    for (a, b), words in {("1", "2"): "w ah n {S} h ae f", ("1", "3"): "w ah n {S} tH er d",
                          ("2", "3"): "t uw {S} tH er d z", ("1", "4"): "w ah n {S} k w ao r t er",
                          ("3", "4"): "tH r iy {S} k w ao r t er z"}.items():
        spoken = words.replace("{S}", SEP)
        w(f"rewrite {a} / {b} -> {SEP} {spoken} {SEP} / {SEP} _ {SEP}")
    w("# Thousands separators go.")
    w(f'rewrite , -> / {D} _ {D} {D} {D}')
    w("# Money: $ goes, dollars follow the number; two digits after the point")
    w("# are cents.")
    w("rule")
    w("  CW_SCAN_CODE $")
    w("  CW_REPEAT_ELEM 1 60 {[-sep]}")
    w('  CW_FOCUS_CODE " "')
    w(f'  CW_REPLACE 0 "#D"')
    w("  CW_CHANGED")
    w("end")
    w("# A comma after the amount ($3.25, more) stays after the dollars.")
    w(f'rewrite , "#D" -> "#D" , / {D} _')
    w("# No cents ($3.00): the dollars alone.")
    w(f'rewrite . 0 0 -> / {D} _ "#D"')
    w("rule")
    w("  CW_SCAN_CODE $")
    w(f"  CW_REPEAT_ELEM 1 20 {{{D}}}")
    w("  CW_FOCUS_CODE .")
    w(f"  CW_MATCH_FEAT {D}")
    w(f"  CW_MATCH_FEAT {D}")
    w('  CW_MATCH_CODE "#D"')
    w('  CW_REPLACE 1 "#D" "#a"')
    w("  CW_CHANGED")
    w("end")
    w(f'rewrite "#D" -> "#C" / "#a" {D} {D} _')
    w("rewrite $ ->")
    w("# A decimal point is read as point.")
    w(f'rewrite . -> {SEP} p oy n t {SEP} "#p" / {D} _ {D}')
    w(f'rewrite . -> {SEP} p oy n t {SEP} "#p" / {SEP} _ {D}')
    w("# A number with a leading zero is read digit by digit.")
    w(f'rewrite 0 -> "#p" 0 / {SEP} _ {D}')
    w("# Digit by digit after the mark: the mark goes before every digit of")
    w("# the run, then each marked digit is its word.")
    out += digit_by_digit(UNITS)
    w("")
    w("# Signs and times.")
    w(f'rewrite - -> {SEP} m ay n ax s {SEP} / {SEP} _ {D}')
    w(f'rewrite : 0 0 -> / {D} _ {ND}')
    w(f'rewrite : 0 -> {SEP} ow {SEP} / {D} _ {D} {ND}')
    w(f'rewrite : -> {SEP}')
    w("")
    w("# The groups of three digits get a mark before them.")
    out += group_marks((("#b", 9), ("#m", 6), ("#t", 3)))
    w("")
    w("# Hundreds.")
    w(f"rewrite 0 -> / {ND} _ {D} {D}")
    for d in range(1, 10):
        w(f"rewrite {d} -> {SEP} {UNITS[d]} {SEP} h ah n d r ax d {SEP} / {ND} _ {D} {D}")
    w("# Tens and teens.")
    out += teens(TEENS)
    for d in range(2, 10):
        w(f"rewrite {d} 0 -> {SEP} {TENS[d]} {SEP} / {ND} _ {ND}")
        w(f"rewrite {d} -> {SEP} {TENS[d]} {SEP} / {ND} _ {D} {ND}")
    out += zero_tens()
    out += units(UNITS)
    w("")
    w("# Group marks become words, unless the group after them was all zeros.")
    out += drop_marks()
    w('rewrite "#t" -> / "#b" _')
    w('rewrite "#m" -> / "#b" _')
    w(f'rewrite "#b" -> {SEP} b ih l y ax n {SEP}')
    w(f'rewrite "#m" -> {SEP} m ih l y ax n {SEP}')
    w(f'rewrite "#t" -> {SEP} tH aw z ax n d {SEP}')
    w(f'rewrite "#D" -> {SEP} d aa l er z {SEP}')
    w(f'rewrite "#a" -> {SEP} ax n d {SEP}')
    w(f'rewrite "#C" -> {SEP} s eh n t s {SEP}')
    w(join_separators())
    w("# One dollar, one cent: only when the whole amount is one (not 21).")
    w("rule")
    w("  CW_GOTO_FIRST")
    for x in (SEP, "w", "ah", "n", SEP):
        w(f"  CW_MATCH_CODE {x}")
    w("  CW_FOCUS_CODE d")
    for x in ("aa", "l", "er", "z"):
        w(f"  CW_MATCH_CODE {x}")
    w("  CW_REPLACE 5 d aa l er")
    w("  CW_CHANGED")
    w("end")
    w(f'rewrite d aa l er z -> d aa l er / [-sound] {SEP} w ah n {SEP} _')
    w(f'rewrite s eh n t s -> s eh n t / ax n d {SEP} w ah n {SEP} _')
    w("")
    w("# Symbols.")
    sym = {"%": "p er s eh n t", "+": "p l ah s", "=": "iy k w ax l z", "*": "t ay m z",
           "<": "l eh s dH ae n", ">": "g r ey t er dH ae n", "/": "s l ae sH",
           "^": "k ae r ax t", "~": "t ih l d ax", "`": "b ae k k w ow t",
           "@": "ae t", "&": "ae n d"}
    # A dash (a hyphen or two between words, or the long dash, which comes
    # as one) is not said: it is a break in the phrase. A hyphen on its own
    # as the whole text is spelled, and named, by its letter-name key.
    w(f'rewrite - - -> {SEP} , {SEP}')
    w(f'rewrite - -> {SEP} , {SEP}')
    w(f'rewrite "#" -> {SEP} p aw n d {SEP}')
    for k, v in sym.items():
        q = f'"{k}"' if k in ("#",) else k
        w(f"rewrite {q} -> {SEP} {v} {SEP}")
    out += silent_symbols()
    w(join_separators())
    out += number_end()
    out += phrase_rules()
    write(args.out, out)


if __name__ == "__main__":
    main()
