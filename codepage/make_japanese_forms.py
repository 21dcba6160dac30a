#!/usr/bin/env python3
"""Writes the table of Japanese forms (codepage/JapaneseFormsTable.h): for each character that
has no code in JIS X 0208, the characters with a code page 932 code that a Japanese writer puts
in its place, best first, and the phrases of Simplified Chinese in which another choice is made.

    make_japanese_forms.py [OUTPUT]       write the table (standard output without OUTPUT)
    make_japanese_forms.py --check FILE   exit 1, naming the first difference, unless FILE is it;
                                          exit 77 where a source below is not installed

The sources are Debian's packages, read where they install them:
  opencc         /usr/share/opencc: STCharacters and STPhrases (Simplified to Traditional
                 Chinese, the dictionaries of s2t.json) and JPVariants (Traditional Chinese to
                 the Japanese forms, the dictionary of t2jp.json), written as text by opencc_dict
  unicode-data   /usr/share/unicode: Unihan_Variants.txt.bz2 and Unihan_IRGSources.txt.bz2
                 (kIRG_JSource: which characters are of JIS X 0213, kCompatibilityVariant)
and the code page 932 mapping codepage/cp932.txt beside this file.

A character's candidates, in order: its Japanese form by OpenCC (each Traditional form that
STCharacters gives, in its order, through JPVariants, then that Traditional form itself); for a
character of JIS X 0213, its
variant that JIS X 0208 has (the Unihan fields below; for the four characters of the everyday
list, 常用漢字表, that JIS X 0208 lacks, the accepted form that list names); a Unihan variant
(kCompatibilityVariant, kZVariant, kSemanticVariant, kSpecializedSemanticVariant,
kTraditionalVariant, kSimplifiedVariant). After these come, for each of them that has no JIS X
0208 code itself, its own candidates of the last two kinds. Only candidates with a code page 932 code
are kept; which of them has a code in the code system chosen is for the reader of the table.

A phrase of STPhrases is kept where it turns a character without a JIS X 0208 code into another
Japanese form than the character's first candidate, for the place of that character alone.
"""
import bz2
import os
import re
import shutil
import subprocess
import sys
import tempfile

OPENCC = "/usr/share/opencc"
UNICODE = "/usr/share/unicode"
HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
# codepage/JapaneseForms.h's kLongestPhrase: the longest phrase the reader of the table looks at.
LONGEST_PHRASE = 16

VARIANT_FIELDS = ["kCompatibilityVariant", "kZVariant", "kSemanticVariant", "kSpecializedSemanticVariant",
                  "kTraditionalVariant", "kSimplifiedVariant"]
# The everyday list's accepted forms of the four characters that JIS X 0208 lacks.
EVERYDAY_FORMS = {0x525D: 0x5265, 0x9830: 0x982C, 0x5861: 0x586B, 0x20B9F: 0x53F1}


def missing_sources():
    needed = [os.path.join(OPENCC, n + ".ocd2") for n in ("STCharacters", "STPhrases", "JPVariants")]
    needed += [os.path.join(UNICODE, n) for n in ("Unihan_Variants.txt.bz2", "Unihan_IRGSources.txt.bz2")]
    missing = [p for p in needed if not os.path.exists(p)]
    if not shutil.which("opencc_dict"):
        missing.append("opencc_dict")
    return missing


def opencc_dictionary(name):
    """The dictionary `name` as pairs of a key and its values, in its order."""
    with tempfile.TemporaryDirectory() as folder:
        text = os.path.join(folder, name + ".txt")
        subprocess.run(["opencc_dict", "-i", os.path.join(OPENCC, name + ".ocd2"), "-o", text, "-f", "ocd2",
                        "-t", "text"], check=True)
        with open(text, encoding="utf-8") as f:
            pairs = []
            for line in f:
                key, values = line.rstrip("\n").split("\t")
                pairs.append((key, values.split(" ")))
    return pairs


def unihan(name, fields):
    """{field: {code point: [code points]}} of the fields asked for."""
    found = {field: {} for field in fields}
    with bz2.open(os.path.join(UNICODE, name), "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, field, value = line.rstrip("\n").split("\t")
            if field in found:
                found[field][int(cp[2:], 16)] = [int(v[2:], 16) for v in re.findall(r"U\+[0-9A-F]+", value)]
    return found


def jis_sources():
    """The kIRG_JSource of each character."""
    sources = {}
    with bz2.open(os.path.join(UNICODE, "Unihan_IRGSources.txt.bz2"), "rt", encoding="utf-8") as f:
        for line in f:
            if "\tkIRG_JSource\t" in line:
                cp, _, value = line.rstrip("\n").split("\t")
                sources[int(cp[2:], 16)] = value
    return sources


def cp932_codes():
    """{code point: code} of every character that code page 932 writes."""
    codes = {}
    with open(os.path.join(HERE, "cp932.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if fields[2] in ("both", "encode"):
                codes[int(fields[1][2:], 16)] = int(fields[0], 16)
    return codes


def in_jis0208(code):
    """Whether a code page 932 code lies in the rows of JIS X 0208 (1-8, 16-84)."""
    if code <= 0xFF:
        return True
    lead, trail = code >> 8, code & 0xFF
    row = (lead - (0xC1 if lead >= 0xE0 else 0x81)) * 2 + (2 if trail >= 0x9F else 1)
    return 1 <= row <= 8 or 16 <= row <= 84


def table():
    codes = cp932_codes()

    def has_jis(cp):
        return cp in codes and in_jis0208(codes[cp])

    st_chars = {k: [ord(v) for v in vs] for k, vs in opencc_dictionary("STCharacters")}
    st_phrases = opencc_dictionary("STPhrases")
    jp = {ord(k): ord(vs[0]) for k, vs in opencc_dictionary("JPVariants") if len(k) == 1 and len(vs[0]) == 1}
    variants = unihan("Unihan_Variants.txt.bz2", VARIANT_FIELDS[1:])
    variants.update(unihan("Unihan_IRGSources.txt.bz2", VARIANT_FIELDS[:1]))
    jsource = jis_sources()

    def of_jis0213(cp):
        return any(c in "34" for c in jsource.get(cp, "").split("-")[0])

    def japanese(cp):
        return jp.get(cp, cp)

    def jis0208_forms(cp):
        if not of_jis0213(cp) or has_jis(cp):
            return []
        forms = [EVERYDAY_FORMS[cp]] if cp in EVERYDAY_FORMS else []
        return forms + [v for field in VARIANT_FIELDS for v in variants[field].get(cp, []) if has_jis(v)]

    def unihan_variants(cp):
        return [v for field in VARIANT_FIELDS for v in variants[field].get(cp, [])]

    def candidates(cp):
        chinese = [jp[cp]] if cp in jp else []
        for t in st_chars.get(chr(cp), []):
            chinese += [japanese(t), t]
        found = chinese + jis0208_forms(cp) + unihan_variants(cp)
        for c in list(found):
            if not has_jis(c):
                found += jis0208_forms(c) + unihan_variants(c)
        kept = []
        for c in found:
            if c != cp and c in codes and c not in kept:
                kept.append(c)
        return kept

    sources = set(jp) | {ord(k) for k in st_chars if len(k) == 1} | set(EVERYDAY_FORMS)
    for field in VARIANT_FIELDS:
        sources |= set(variants[field])
    forms = {}
    for cp in sorted(sources):
        if has_jis(cp):
            continue
        found = candidates(cp)
        if found:
            forms[cp] = found

    phrases = {}
    for key, values in st_phrases:
        value = values[0]
        if len(key) != len(value):
            continue
        for at, c in enumerate(key):
            cp = ord(c)
            if has_jis(cp):
                continue
            chosen = japanese(ord(value[at]))
            if chosen not in codes:
                chosen = ord(value[at])
            if chosen == cp or chosen not in codes or (forms.get(cp) and forms[cp][0] == chosen):
                continue
            phrases.setdefault(cp, []).append(([ord(k) for k in key], at, chosen))
    return codes, forms, phrases


def numbers(values, per_line, width):
    lines = []
    for k in range(0, len(values), per_line):
        lines.append("    " + ", ".join(f"0x{v:0{width}X}" for v in values[k:k + per_line]) + ",")
    return lines


def header(codes, forms, phrases):
    form_from, form_to = [], []
    for cp, found in forms.items():
        for c in found:
            form_from.append(cp)
            form_to.append(c)
    phrase_keys, phrase_starts, phrase_data = [], [], []
    for cp in sorted(phrases):
        phrase_keys.append(cp)
        phrase_starts.append(len(phrase_data))
        for key, at, chosen in phrases[cp]:
            phrase_data.append(len(key) << 8 | at)
            phrase_data.append(chosen)
            phrase_data += key
    phrase_starts.append(len(phrase_data))
    longest = max(len(key) for records in phrases.values() for key, _, _ in records)
    if longest > LONGEST_PHRASE:
        sys.exit(f"make_japanese_forms: a phrase of {longest} characters, more than kLongestPhrase")
    lines = [
        "// The Japanese forms of characters without a JIS X 0208 code, written by",
        "// codepage/make_japanese_forms.py from OpenCC's dictionaries STCharacters, STPhrases and",
        "// JPVariants (Apache License 2.0) and the Unicode Character Database's Unihan_Variants.txt and",
        "// Unihan_IRGSources.txt (Unicode License v3), with the codes of codepage/cp932.txt. Do not edit.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace codepage::forms {",
        "",
        "// clang-format off",
        "// Each character's candidates, best first: kFormFrom the character (ascending, one entry per",
        "// candidate), kFormTo the candidate, a character of code page 932 (so below U+10000).",
        "inline constexpr std::uint32_t kFormFrom[] = {",
        *numbers(form_from, 10, 5),
        "};",
        "inline constexpr std::uint16_t kFormTo[] = {",
        *numbers(form_to, 12, 4),
        "};",
        "",
        "// The phrases in which a character takes another form: kPhraseKeys the character (ascending),",
        "// its records kPhraseData[kPhraseStarts[i]] up to kPhraseData[kPhraseStarts[i + 1]]. A record:",
        "// the phrase's length << 8 | the character's place in it, the code page 932 code of the form",
        "// there, then the phrase's code points.",
        "inline constexpr std::uint32_t kPhraseKeys[] = {",
        *numbers(phrase_keys, 10, 5),
        "};",
        "inline constexpr std::uint32_t kPhraseStarts[] = {",
        *numbers(phrase_starts, 10, 5),
        "};",
        "inline constexpr std::uint32_t kPhraseData[] = {",
        *numbers(phrase_data, 10, 5),
        "};",
        "// clang-format on",
        "",
        "}  // namespace codepage::forms",
    ]
    return "\n".join(lines) + "\n"


def main(args):
    if len(args) > 2 or (len(args) == 2 and args[0] != "--check") or (len(args) == 1 and args[0] == "--check"):
        sys.exit(__doc__)
    missing = missing_sources()
    if missing:
        print("make_japanese_forms: not installed: " + ", ".join(missing))
        return SKIP if args and args[0] == "--check" else 1
    text = header(*table())
    if len(args) == 2:
        with open(args[1], encoding="utf-8") as f:
            committed = f.read()
        if committed != text:
            for k, (a, b) in enumerate(zip(committed.splitlines(), text.splitlines())):
                if a != b:
                    print(f"{args[1]}:{k + 1}: '{a}', the sources give '{b}'")
                    break
            else:
                print(f"{args[1]}: {len(committed.splitlines())} lines, the sources give {len(text.splitlines())}")
            return 1
        return 0
    if args:
        with open(args[0], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
