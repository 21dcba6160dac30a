#!/usr/bin/env python3
"""quill show's Unicode and Unihan columns against the sources themselves, for every character of
code page 932 (codepage/cp932.txt):

    character_data_test.py QUILL REPOSITORY

- the name of every character is the one UnicodeData.txt gives it (the ideographs' names made by
  the rule of its ranges), and no other character has one;
- every kanji has each Unihan field that Unihan gives it: the stroke count (the first value of
  kTotalStrokes), the radical (the first value of kRSUnicode), the meaning (kDefinition) as it
  stands, as many on readings in katakana and kun readings in hiragana as kJapaneseOn and
  kJapaneseKun list, and the counts of each field are those of the source;
- the UTF-8 and UTF-16 columns are Python's encodings of the character.

Exits 77 (skipped) where the Unicode data files are not installed.
"""
import bz2
import os
import subprocess
import sys

SOURCE = os.environ.get("QUILLAMOR_UNICODE", "/usr/share/unicode")


def main(quill, repository):
    needed = ["UnicodeData.txt", "Unihan_Readings.txt.bz2", "Unihan_IRGSources.txt.bz2"]
    missing = [name for name in needed if not os.path.exists(os.path.join(SOURCE, name))]
    if missing:
        print(f"skipped: {SOURCE} lacks {', '.join(missing)} (Debian's unicode-data)")
        return 77
    points = set()
    with open(os.path.join(repository, "codepage", "cp932.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                points.add(int(line.split("\t")[1][2:], 16))
    points.discard(0x0A)
    points.discard(0x0D)  # line breaks are not listed

    names, ranges = {}, []
    with open(os.path.join(SOURCE, "UnicodeData.txt"), encoding="utf-8") as f:
        first = None
        for line in f:
            fields = line.split(";")
            cp, name = int(fields[0], 16), fields[1]
            if name.endswith(", First>"):
                first = cp
            elif name.endswith(", Last>"):
                ranges.append((first, cp, name[1:-len(", Last>")]))
            elif not name.startswith("<"):
                names[cp] = name
    for first, last, range_name in ranges:
        if range_name.startswith("CJK Ideograph"):
            for cp in range(first, last + 1):
                names[cp] = f"CJK UNIFIED IDEOGRAPH-{cp:04X}"

    unihan = {}
    for file in ("Unihan_Readings.txt.bz2", "Unihan_IRGSources.txt.bz2"):
        with bz2.open(os.path.join(SOURCE, file), "rt", encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                point, field, value = line.rstrip("\n").split("\t", 2)
                cp = int(point[2:], 16)
                if cp in points:
                    unihan.setdefault(cp, {})[field] = value

    text = "".join(chr(cp) for cp in sorted(points))
    run = subprocess.run([quill, "show", "--tsv", "--utf8", "--columns",
                          "unicode,utf8,utf16,name,strokes,radical,reading,meaning"],
                         input=text.encode("utf-8"), capture_output=True, check=True)
    rows = run.stdout.decode("utf-8").split("\n")[1:-1]
    if len(rows) != len(points):
        print(f"{len(rows)} lines for {len(points)} characters")
        return 1
    faults = []
    counts = {"kTotalStrokes": 0, "kRSUnicode": 0, "kDefinition": 0, "kJapaneseOn": 0, "kJapaneseKun": 0}
    stored = dict.fromkeys(counts, 0)
    for row in rows:
        unicode, utf8, utf16, name, strokes, radical, readings, meaning = row.split("\t")
        cp = int(unicode[2:], 16)
        c = chr(cp)
        if utf8 != c.encode("utf-8").hex().upper() or utf16 != c.encode("utf-16-be").hex().upper():
            faults.append(f"{unicode}: UTF-8 {utf8}, UTF-16 {utf16}")
        if name != names.get(cp, ""):
            faults.append(f"{unicode}: name '{name}', UnicodeData.txt '{names.get(cp, '')}'")
        facts = unihan.get(cp, {})
        for field in counts:
            counts[field] += field in facts
        expected_strokes = facts.get("kTotalStrokes", "").split(" ")[0]
        expected_radical = facts.get("kRSUnicode", "").split(" ")[0].split(".")[0]
        on = [r for r in readings.split(" ") if r and "\u30A1" <= r[0] <= "\u30FA"]
        kun = [r for r in readings.split(" ") if r and "\u3041" <= r[0] <= "\u3096"]
        stored["kTotalStrokes"] += strokes != ""
        stored["kRSUnicode"] += radical != ""
        stored["kDefinition"] += meaning != ""
        stored["kJapaneseOn"] += bool(on)
        stored["kJapaneseKun"] += bool(kun)
        if strokes != expected_strokes:
            faults.append(f"{unicode}: strokes '{strokes}', Unihan '{expected_strokes}'")
        if radical.split(" ")[0] != expected_radical or (radical and len(radical.split(" ")) != 2):
            faults.append(f"{unicode}: radical '{radical}', Unihan '{expected_radical}'")
        if meaning != facts.get("kDefinition", ""):
            faults.append(f"{unicode}: meaning '{meaning}', Unihan '{facts.get('kDefinition', '')}'")
        if len(on) != len(facts.get("kJapaneseOn", "").split()) or len(kun) != len(
                facts.get("kJapaneseKun", "").split()) or len(on) + len(kun) != len(readings.split()):
            faults.append(f"{unicode}: readings '{readings}', Unihan '{facts.get('kJapaneseOn', '')}' and "
                          f"'{facts.get('kJapaneseKun', '')}'")
    for field in counts:
        if counts[field] != stored[field] or counts[field] == 0:
            faults.append(f"{field}: {counts[field]} characters in Unihan, {stored[field]} in quill show")
    for fault in faults[:20]:
        print(fault)
    if faults:
        print(f"{len(faults)} faults")
        return 1
    print(", ".join(f"{field} {counts[field]}" for field in counts) + f", {len(rows)} characters")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
