"""Pieces of number rules (section 1) that every language writes alike.

A number generator collects lines in a list and hands them to `write`:

    out = []
    out += group_marks((("#m", 6), ("#t", 3)))
    out += units(UNITS)
    write(path, out)

Tokens arrive as their characters between two word separators (`SEP`);
`D` and `ND` are the feature tests of a digit and of anything else.
"""

SEP = '" "'
D = "[digit]"
ND = "[-digit]"


def digit_by_digit(units):
    """Digits after the mark "#p" are read one by one, and the marks go."""
    return spread_digit_mark() + digit_words(units) + ['rewrite "#p" ->']


def spread_digit_mark():
    """The mark "#p" spreads to every digit of the run after it: one rule
    that passes over the list until each digit has it. (A single mark moved
    along by one rule per digit would stop at the first digit lower than
    the one before it: 0743, 555-4321.)"""
    return ["repeat",
            '  CW_SCAN_CODE "#p"',
            f"  CW_MATCH_FEAT {D}",
            f"  CW_FOCUS_FEAT {D}",
            '  CW_REPLACE 0 "#p"',
            "  CW_CHANGED",
            "end"]


def digit_words(units):
    """Each digit after the mark "#p" becomes its word."""
    return [f'rewrite "#p" {d} -> {SEP} {units[d]} {SEP}' for d in range(10)]


def group_marks(marks):
    """A rule per (mark, digits): the mark goes before a digit that has that
    many digits to its right in the token and a digit to its left, so that
    the groups of three digits are marked from the right."""
    out = []
    for mark, n in marks:
        out.append("rule")
        out.append(f"  CW_SCAN_FEAT {D}")
        for _ in range(n - 1):
            out.append(f"  CW_MATCH_FEAT {D}")
        out.append(f"  CW_MATCH_FEAT {ND}")
        out.append("  CW_LEFT_OF_FOCUS")
        out.append(f"  CW_MATCH_FEAT_LEFT {D}")
        out.append(f'  CW_REPLACE 0 "{mark}"')
        out.append("  CW_CHANGED")
        out.append("end")
    return out


def teens(words):
    """10 to 19, the two digits alone."""
    return [f"rewrite 1 {d} -> {SEP} {words[d]} {SEP} / {ND} _ {ND}" for d in range(10)]


def zero_tens():
    """A zero in the tens and units, or in the tens, says nothing."""
    return [f"rewrite 0 0 -> / {ND} _ {ND}", f"rewrite 0 -> / {ND} _ {D} {ND}"]


def units(words):
    """The last digit of a group; a zero only when it is the whole number."""
    out = ["# Units; a zero only when it is the whole number.",
           f"rewrite 0 -> {SEP} {words[0]} {SEP} / {SEP} _ {SEP}",
           f"rewrite 0 -> {SEP} {words[0]} {SEP} / {SEP} _ [pause]",
           f"rewrite 0 -> / {ND} _ {ND}"]
    out += [f"rewrite {d} -> {SEP} {words[d]} {SEP} / {ND} _ {ND}" for d in range(1, 10)]
    return out


def drop_marks():
    """The group marks "#m" and "#t" take the separators after them, and a
    thousands mark after a millions mark (its group was all zeros) goes."""
    return ['rewrite repeat "#m" " " -> "#m"',
            'rewrite repeat "#t" " " -> "#t"',
            'rewrite "#t" -> / "#m" _']


def join_separators():
    """Two separators in a row become one."""
    return f"rewrite repeat {SEP} {SEP} -> {SEP}"


def silent_symbols():
    """Symbols that are not said."""
    return ["rewrite _ ->", 'rewrite "\\"" ->', 'rewrite "|" ->', 'rewrite "{" ->',
            'rewrite "}" ->']


def write(path, lines):
    """Writes the lines, each ended by a line feed, as ASCII."""
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
