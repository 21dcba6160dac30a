#!/usr/bin/env python3
"""Writes the tables of what the characters of code page 932 are beyond their codes: the Unicode
name of each character that is not named by rule, and of each kanji its Japanese readings, its
English meaning, its radical and its stroke count (codepage/CharacterDataTables.h).

    make_character_data.py [OUTPUT]       write the tables (standard output without OUTPUT)
    make_character_data.py --check FILE   exit 1, naming the first difference, unless FILE is them;
                                          77 (a skipped test) where the sources are not installed
    make_character_data.py --counts       how many kanji have each Unihan field, in the source and stored

The characters are those of the committed mapping (codepage/cp932.txt). The sources are the
Unicode Character Database and Unihan as Debian's package unicode-data installs them under
/usr/share/unicode (UnicodeData.txt for the names, CJKRadicals.txt for the radicals' characters,
Unihan_Readings.txt.bz2 for kJapaneseOn, kJapaneseKun and kDefinition, Unihan_IRGSources.txt.bz2
for kRSUnicode and kTotalStrokes), under the Unicode License v3. QUILLAMOR_UNICODE names another
folder that holds the same files.

Unihan writes the readings in upper-case Latin letters; they are written here as kana, the on
readings in katakana and the kun readings in hiragana, and each is read back into letters and
must give the letters it came from, or the generator stops, naming the reading.

The names of the CJK ideographs are made by rule from their code points and are not stored.
Each other name is stored as the numbers of its words in a list of the words of all names.
"""
import bz2
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("QUILLAMOR_UNICODE", "/usr/share/unicode")

# The kana of the Hepburn spellings Unihan uses, as hiragana.
SYLLABLES = {
    "A": "あ", "I": "い", "U": "う", "E": "え", "O": "お",
    "KA": "か", "KI": "き", "KU": "く", "KE": "け", "KO": "こ",
    "SA": "さ", "SHI": "し", "SU": "す", "SE": "せ", "SO": "そ",
    "TA": "た", "CHI": "ち", "TSU": "つ", "TE": "て", "TO": "と",
    "NA": "な", "NI": "に", "NU": "ぬ", "NE": "ね", "NO": "の",
    "HA": "は", "HI": "ひ", "FU": "ふ", "HE": "へ", "HO": "ほ",
    "MA": "ま", "MI": "み", "MU": "む", "ME": "め", "MO": "も",
    "YA": "や", "YU": "ゆ", "YO": "よ",
    "RA": "ら", "RI": "り", "RU": "る", "RE": "れ", "RO": "ろ",
    "WA": "わ", "WI": "ゐ", "WE": "ゑ", "WO": "を",
    "GA": "が", "GI": "ぎ", "GU": "ぐ", "GE": "げ", "GO": "ご",
    "ZA": "ざ", "JI": "じ", "ZU": "ず", "ZE": "ぜ", "ZO": "ぞ",
    "DA": "だ", "DI": "ぢ", "DU": "づ", "DE": "で", "DO": "ど",
    "BA": "ば", "BI": "び", "BU": "ぶ", "BE": "べ", "BO": "ぼ",
    "PA": "ぱ", "PI": "ぴ", "PU": "ぷ", "PE": "ぺ", "PO": "ぽ",
    "FI": "ふぃ",
}
for initial, kana in (("K", "き"), ("G", "ぎ"), ("N", "に"), ("H", "ひ"), ("B", "び"), ("P", "ぴ"),
                      ("M", "み"), ("R", "り")):
    for vowel, small in (("A", "ゃ"), ("U", "ゅ"), ("O", "ょ")):
        SYLLABLES[initial + "Y" + vowel] = kana + small
for initial, kana in (("SH", "し"), ("CH", "ち"), ("J", "じ")):
    for vowel, small in (("A", "ゃ"), ("U", "ゅ"), ("O", "ょ")):
        SYLLABLES[initial + vowel] = kana + small
LETTERS = {kana: letters for letters, kana in SYLLABLES.items()}
# A few readings spell ふ as HU (Kunrei-shiki); it reads back as FU.
SYLLABLES["HU"] = "ふ"
LONGEST = max(len(s) for s in SYLLABLES)


def hiragana(reading):
    """The hiragana of one reading in Hepburn letters, or None where a letter is left over."""
    kana, i = "", 0
    while i < len(reading):
        rest = reading[i:]
        if rest[0] == "N" and (len(rest) == 1 or rest[1] not in "AIUEOY"):
            kana += "ん"
            i += 1
            continue
        # A doubled consonant (KK, SS, TT, PP; TCH for っち) is a small tsu.
        if len(rest) >= 2 and rest[0] not in "AIUEON" and (rest[1] == rest[0] or rest[:3] == "TCH"):
            kana += "っ"
            i += 1
            continue
        for length in range(LONGEST, 0, -1):
            if rest[:length] in SYLLABLES:
                kana += SYLLABLES[rest[:length]]
                i += length
                break
        else:
            return None
    return kana


def letters(kana):
    """The Hepburn letters of hiragana, as hiragana() reads them."""
    out, i = "", 0
    while i < len(kana):
        if kana[i] == "ん":
            out += "N"
            i += 1
        elif kana[i] == "っ":
            following = letters(kana[i + 1:i + 3])
            out += "T" if following.startswith("CH") else following[0]
            i += 1
        elif kana[i:i + 2] in LETTERS:
            out += LETTERS[kana[i:i + 2]]
            i += 2
        else:
            out += LETTERS[kana[i]]
            i += 1
    return out


def katakana(kana):
    return "".join(chr(ord(c) + 0x60) for c in kana)


def cp932_characters():
    """The code points of the committed mapping."""
    points = set()
    with open(os.path.join(HERE, "cp932.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            points.add(int(line.split("\t")[1][2:], 16))
    return points


def unihan(name, fields, points):
    """{code point: {field: value}} of the `fields` of the characters `points`."""
    found = {}
    with bz2.open(os.path.join(SOURCE, name), "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            point, field, value = line.rstrip("\n").split("\t", 2)
            cp = int(point[2:], 16)
            if field in fields and cp in points:
                found.setdefault(cp, {})[field] = value
    return found


def named_by_rule(cp):
    """True for the code points whose names Unicode makes from the code point: the CJK unified and
    compatibility ideographs of the BMP."""
    return 0x3400 <= cp <= 0x4DBF or 0x4E00 <= cp <= 0x9FFF or 0xF900 <= cp <= 0xFAFF


def names(points):
    """{code point: name} of the characters `points` that UnicodeData.txt names and no rule does."""
    found = {}
    with open(os.path.join(SOURCE, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            cp, name = int(fields[0], 16), fields[1]
            if cp in points and not name.startswith("<") and not named_by_rule(cp):
                found[cp] = name
    return found


def radicals():
    """{radical number as kRSUnicode writes it (85, 120'): its character, the CJK ideograph}."""
    found = {}
    with open(os.path.join(SOURCE, "CJKRadicals.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            number, _, ideograph = (part.strip() for part in line.split(";"))
            found[number] = chr(int(ideograph, 16))
    return found


def kana_readings(text, cp, field):
    """The readings of `text` (Unihan's letters between blanks) as hiragana, each checked."""
    out = []
    for reading in text.split():
        kana = hiragana(reading)
        if kana is None or letters(kana).replace("FU", "HU") != reading.replace("FU", "HU"):
            sys.exit(f"make_character_data: U+{cp:04X} {field} {reading}: no kana read back as these letters")
        out.append(kana)
    return out


def kanji_facts(points):
    """{code point: (strokes, radical, on, kun, meaning)} of the characters `points` with any of
    the Unihan fields (the readings as lists of hiragana, the radical as kRSUnicode writes its
    number, "" for none), and the counts of each field in the source."""
    readings = unihan("Unihan_Readings.txt.bz2", {"kJapaneseOn", "kJapaneseKun", "kDefinition"}, points)
    shapes = unihan("Unihan_IRGSources.txt.bz2", {"kRSUnicode", "kTotalStrokes"}, points)
    counts = {}
    for table in (readings, shapes):
        for fields in table.values():
            for field in fields:
                counts[field] = counts.get(field, 0) + 1
    facts = {}
    for cp in sorted(set(readings) | set(shapes)):
        r, s = readings.get(cp, {}), shapes.get(cp, {})
        on = kana_readings(r.get("kJapaneseOn", ""), cp, "kJapaneseOn")
        kun = kana_readings(r.get("kJapaneseKun", ""), cp, "kJapaneseKun")
        strokes = int(s["kTotalStrokes"].split()[0]) if "kTotalStrokes" in s else 0
        radical = s["kRSUnicode"].split()[0].split(".")[0] if "kRSUnicode" in s else ""
        facts[cp] = (strokes, radical, on, kun, r.get("kDefinition", ""))
    return facts, counts


def kana_bytes(readings):
    """Hiragana readings as bytes: each kana 0x80 plus its offset from U+3040, a blank between
    readings."""
    return b" ".join(bytes(0x80 + ord(c) - 0x3040 for c in kana) for kana in readings)


def c_string(data):
    """`data` (bytes) as C string literals of at most about 100 characters, octal escapes for
    anything that is not printable ASCII."""
    pieces, piece = [], ""
    for b in data:
        c = chr(b)
        if c in '"\\?':
            piece += "\\" + c
        elif 0x20 <= b < 0x7F:
            piece += c
        else:
            piece += f"\\{b:03o}"
        if len(piece) >= 100:
            pieces.append(piece)
            piece = ""
    pieces.append(piece)
    return "\n".join(f'    "{p}"' for p in pieces)


def c_numbers(values, per_line=16):
    lines = []
    for k in range(0, len(values), per_line):
        lines.append("    " + ", ".join(str(v) for v in values[k:k + per_line]) + ",")
    return "\n".join(lines)


def tables():
    points = cp932_characters()
    named = names(points)
    facts, _ = kanji_facts(points)

    words = sorted({word for name in named.values() for word in name.split(" ")})
    number = {word: k for k, word in enumerate(words)}
    if len(words) >= 0x8000:
        sys.exit("make_character_data: too many words for two bytes")
    word_bytes, word_starts = b"", []
    for word in words:
        word_starts.append(len(word_bytes))
        word_bytes += word.encode("ascii")
    word_starts.append(len(word_bytes))
    name_points = sorted(named)
    name_bytes, name_starts = b"", []
    for cp in name_points:
        name_starts.append(len(name_bytes))
        for word in named[cp].split(" "):
            k = number[word]
            name_bytes += bytes([k]) if k < 0x80 else bytes([0x80 | k >> 8, k & 0xFF])
    name_starts.append(len(name_bytes))

    # The radicals by number, twice: radical_points[2 * n] the ideograph of radical n, and
    # radical_points[2 * n + 1] that of its simplified form n' (0 for none).
    radical_of = radicals()
    most = max(int(number.rstrip("'")) for number in radical_of)
    radical_points = [0] * (2 * most + 2)
    for number, ideograph in radical_of.items():
        radical_points[2 * int(number.rstrip("'")) + number.endswith("'")] = ord(ideograph)
    kanji_points = sorted(facts)
    # The kanji's code points as the steps between them: a step below 256 a byte, else a 0 and
    # the step's two bytes, high first.
    steps, last = b"", 0
    for cp in kanji_points:
        step = cp - last
        steps += bytes([step]) if 0 < step < 256 else bytes([0, step >> 8, step & 0xFF])
        last = cp
    strokes, radical_numbers, simplified, kana, kana_lengths, meanings, meaning_lengths = [], [], [], b"", [], b"", []
    for cp in kanji_points:
        count, radical, on, kun, meaning = facts[cp]
        number = int(radical.rstrip("'")) if radical else 0
        if number and not radical_points[2 * number + radical.endswith("'")]:
            sys.exit(f"make_character_data: U+{cp:04X}: radical {radical} is not in CJKRadicals.txt")
        strokes.append(count)
        radical_numbers.append(number)
        simplified.append(int(radical.endswith("'")))
        readings = kana_bytes(on) + b"\t" + kana_bytes(kun)
        encoded = meaning.encode("utf-8")
        if len(readings) > 255 or len(encoded) > 255:
            sys.exit(f"make_character_data: U+{cp:04X}: readings or meaning longer than 255 bytes")
        kana += readings
        kana_lengths.append(len(readings))
        meanings += encoded
        meaning_lengths.append(len(encoded))

    out = [
        "// The names of the characters of code page 932 that are not named by rule, and the Unihan",
        "// facts of its kanji, from the Unicode Character Database and Unihan (Unicode License v3).",
        "// Written by codepage/make_character_data.py from codepage/cp932.txt and Debian's unicode-data;",
        "// read through codepage/CharacterData.cpp.",
        "// clang-format off",
        "#pragma once",
        "",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "namespace codepage::data {",
        "",
        "// The words of the names, each from kWordStarts[k] to kWordStarts[k + 1] in kWords.",
        f"inline constexpr std::uint16_t kWordStarts[{len(word_starts)}] = {{",
        c_numbers(word_starts),
        "};",
        "inline constexpr char kWords[] =",
        c_string(word_bytes) + ";",
        "",
        "// The named code points, ascending; the name of kNamed[k] is the words whose numbers are the",
        "// bytes kNameBytes[kNameStarts[k]] up to kNameBytes[kNameStarts[k + 1]]: a byte below 0x80 is a",
        "// number, else its low seven bits and the next byte are one, high bits first.",
        f"inline constexpr std::uint16_t kNamed[{len(name_points)}] = {{",
        c_numbers(name_points),
        "};",
        f"inline constexpr std::uint16_t kNameStarts[{len(name_starts)}] = {{",
        c_numbers(name_starts),
        "};",
        "inline constexpr char kNameBytes[] =",
        c_string(name_bytes) + ";",
        "",
        "// The ideograph of each radical: kRadicals[2 * n] that of radical n, kRadicals[2 * n + 1] that",
        "// of its simplified form (kRSUnicode's n'); 0 for none.",
        f"inline constexpr std::uint16_t kRadicals[{len(radical_points)}] = {{",
        c_numbers(radical_points),
        "};",
        "",
        "// The kanji, ascending, as the steps from 0 to the first and from each to the next: a byte, or",
        "// for a step beyond 255 a 0 and two bytes, high first.",
        f"inline constexpr std::size_t kKanjiCount = {len(kanji_points)};",
        "inline constexpr char kKanjiSteps[] =",
        c_string(steps) + ";",
        "// Of the k-th kanji: its stroke count (0 for none), its radical's number (0 for none) and",
        "// whether that is the simplified form (kRSUnicode's n').",
        f"inline constexpr std::uint8_t kStrokes[{len(strokes)}] = {{",
        c_numbers(strokes, 24),
        "};",
        f"inline constexpr std::uint8_t kRadicalNumbers[{len(radical_numbers)}] = {{",
        c_numbers(radical_numbers, 24),
        "};",
        f"inline constexpr std::uint8_t kSimplifiedRadicals[{len(simplified)}] = {{",
        c_numbers(simplified, 32),
        "};",
        "// Of the k-th kanji, kReadingLengths[k] bytes of kReadings after those of the kanji before it:",
        "// the on readings, a tab, the kun readings; each kana a byte, 0x80 plus its hiragana's offset",
        "// from U+3040 (the on readings to be written in katakana), a blank between readings.",
        f"inline constexpr std::uint8_t kReadingLengths[{len(kana_lengths)}] = {{",
        c_numbers(kana_lengths, 24),
        "};",
        "inline constexpr char kReadings[] =",
        c_string(kana) + ";",
        "// Of the k-th kanji, kMeaningLengths[k] bytes of kMeanings after those of the kanji before it:",
        "// its English meaning in UTF-8.",
        f"inline constexpr std::uint8_t kMeaningLengths[{len(meaning_lengths)}] = {{",
        c_numbers(meaning_lengths, 24),
        "};",
        "inline constexpr char kMeanings[] =",
        c_string(meanings) + ";",
        "",
        "}  // namespace codepage::data",
    ]
    return "\n".join(out) + "\n"


def counts():
    """Lines `FIELD COUNT STORED`: how many characters of code page 932 have each Unihan field in
    the source, and how many the tables store it for."""
    points = cp932_characters()
    facts, source = kanji_facts(points)
    table = {
        "kTotalStrokes": sum(1 for f in facts.values() if f[0]),
        "kRSUnicode": sum(1 for f in facts.values() if f[1]),
        "kJapaneseOn": sum(1 for f in facts.values() if f[2]),
        "kJapaneseKun": sum(1 for f in facts.values() if f[3]),
        "kDefinition": sum(1 for f in facts.values() if f[4]),
    }
    lines = [f"{field} {source.get(field, 0)} {table[field]}" for field in sorted(table)]
    return "\n".join(lines) + "\n"


def main(args):
    if args == ["--counts"]:
        sys.stdout.write(counts())
        return 0
    missing = [name for name in ("UnicodeData.txt", "CJKRadicals.txt", "Unihan_Readings.txt.bz2",
                                 "Unihan_IRGSources.txt.bz2") if not os.path.exists(os.path.join(SOURCE, name))]
    if missing and len(args) == 2 and args[0] == "--check":
        print(f"skipped: {SOURCE} lacks {', '.join(missing)} (Debian's unicode-data)")
        return 77
    text = tables()
    if len(args) == 2 and args[0] == "--check":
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
    if len(args) > 1:
        sys.exit(__doc__)
    if args:
        with open(args[0], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
