#!/usr/bin/env python3
"""The Japanese forms of characters without a code, through quill as a user runs it: show's notes,
encode's errors, and encode --japanese-forms (its output, its lines on standard error, its exit
status), for a table of cases; then, where OpenCC is installed, encode --japanese-forms against
OpenCC's own conversion (s2t, then t2jp) at every character that had no code.

usage: quill_forms_test.py QUILL

quill runs under LC_ALL=ja_JP.UTF-8, so that its messages are the Japanese ones.
"""
import os
import shutil
import subprocess
import sys

quill = sys.argv[1]
env = dict(os.environ, LC_ALL="ja_JP.UTF-8")
failures = []


def check(name, got, expected):
    ok = got == expected
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": got {got!r}, expected {expected!r}"))
    if not ok:
        failures.append(name)


def run(*args, text):
    done = subprocess.run([quill, *args], input=text.encode(), capture_output=True, env=env)
    return done.stdout.decode(), done.stderr.decode().splitlines(), done.returncode


NO_JIS = "はJISコードにない文字です."
NO_FANUC = "はファナックコードにない文字です."
NO_SJIS = "はシフトJISコードにない文字です."

# system, line; encode's error (None where the line converts); the output of --japanese-forms
# (None where it fails), its lines on standard error.
CASES = [
    # A JIS X 0213 character of the everyday list, as its JIS X 0208 form.
    ("jis", "剝がす", f"-:1:1: 剝: U+525D {NO_JIS} (剥 U+5265 のコードは 476D)", "476D 242C 2439",
     ["-:1:1: 剝 -> 剥"]),
    # A Simplified Chinese character in a FANUC message, after one that has a code.
    ("fanuc", "主轴", f"-:1:2: 轴: U+8F74 {NO_FANUC} (軸 U+8EF8 のコードは 7C34)", "7C67 7C34",
     ["-:1:2: 轴 -> 軸"]),
    # OpenCC's Japanese form, not Unihan's Traditional one (檢).
    ("sjis", "检", f"-:1:1: 检: U+68C0 {NO_SJIS} (検 U+691C のコードは 8C9F)", "8C9F", ["-:1:1: 检 -> 検"]),
    # 干 has a code: it stays, in 干燥 (which OpenCC's phrases make 乾燥) and in 干涉 alike.
    ("jis", "干燥", None, "3433 4167", []),
    ("jis", "干涉", f"-:1:2: 涉: U+6D89 {NO_JIS} (渉 U+6E09 のコードは 3E44)", "3433 3E44", ["-:1:2: 涉 -> 渉"]),
    # One character, two forms by its phrase: 头发 (hair) and 发展 (growth).
    ("sjis", "头发 发展", f"-:1:1: 头: U+5934 {NO_SJIS} (頭 U+982D のコードは 93AA)", "93AA 94AF 20 94AD 9357",
     ["-:1:1: 头 -> 頭", "-:1:2: 发 -> 髪", "-:1:4: 发 -> 発"]),
    # A character of code page 932 that JIS X 0208 lacks, and the same in Shift-JIS, which has it.
    ("jis", "髙", f"-:1:1: 髙: '髙' (U+9AD9) {NO_JIS} (高 U+9AD8 のコードは 3962)", "3962", ["-:1:1: 髙 -> 高"]),
    ("sjis", "髙", None, "FBFC", []),
    # No form: the error stands, also after a character that has one.
    ("sjis", "€", f"-:1:1: €: U+20AC {NO_SJIS}", None, [f"-:1:1: €: U+20AC {NO_SJIS}"]),
    ("fanuc", "轴€", f"-:1:1: 轴: U+8F74 {NO_FANUC} (軸 U+8EF8 のコードは 7C34)", None,
     [f"-:1:2: €: U+20AC {NO_FANUC}"]),
    # A character that has a code.
    ("sjis", "あ", None, "82A0", []),
]

for system, line, error, forms, forms_err in CASES:
    name = f"{system} {line}"
    out, err, status = run("encode", "-t", system, text=line + "\n")
    check(name + ": encode", (out, err, status), ("", [error], 1) if error else (forms + "\n", [], 0))
    for flag in ("--japanese-forms", "-j"):
        out, err, status = run("encode", "-t", system, flag, text=line + "\n")
        check(f"{name}: encode {flag}", (out, err, status),
              ((forms + "\n") if forms else "", forms_err, 0 if forms else 1))

# With -k, a failed line is an empty line and the replacements of the lines around it are listed
# under their own line numbers.
out, err, status = run("encode", "-t", "fanuc", "-j", "-k", text="轴\n€\n检\n")
check("keep going", (out, err, status),
      ("7C34\n\n7821\n", ["-:1:1: 轴 -> 軸", f"-:2:1: €: U+20AC {NO_FANUC}", "-:3:1: 检 -> 検"], 1))

# show's notes: the form in each code system that lacks the character, with its codes there.
out, err, status = run("show", "--tsv", "剝髙あ", text="")
rows = out.splitlines()
check("show: a character without a code page 932 code",
      rows[1], "U+525D はコードページ932にない文字です. (Japanese form 剥 U+5265: Shift-JIS 948D, JIS 476D, FANUC 876D)")
check("show: a character without a JIS code",
      rows[2].split("\t")[-1],
      "twin EEE0 (92-66 NEC-selected IBM extension), Windows writes FBFC; Japanese form 高 U+9AD8: JIS 3962, FANUC 7962")
check("show: a character with every code", rows[3].split("\t")[-1], "")

# Against OpenCC itself: wherever a character had no code and what s2t then t2jp give there has
# one, quill writes that; every other character that had a code stays as it was.
if shutil.which("opencc"):
    sentences = ["报警检查电机温度过高请确认冷却液", "主轴过热，请检查冷却液", "头发太长了，经济发展很快",
                 "钟表的指针停了", "请更换过滤器并复位报警", "润滑油不足，请补充"]
    for sentence in sentences:
        t = subprocess.run(["opencc", "-c", "s2t.json"], input=sentence.encode(), capture_output=True,
                           check=True).stdout
        jp = subprocess.run(["opencc", "-c", "t2jp.json"], input=t, capture_output=True, check=True).stdout.decode()
        codes, err, status = run("encode", "-t", "sjis", "-j", text=sentence + "\n")
        back = subprocess.run([quill, "decode"], input=codes.encode(), capture_output=True, env=env).stdout.decode()
        had, _, _ = run("encode", "-t", "sjis", "-k", text="\n".join(sentence) + "\n")
        has, _, _ = run("encode", "-t", "sjis", "-k", text="\n".join(jp) + "\n")
        expected = "".join(c if code else j if jp_code else back[k]
                           for k, (c, j, code, jp_code) in enumerate(zip(sentence, jp, had.split("\n"),
                                                                         has.split("\n")))) + "\n"
        check(f"OpenCC: {sentence}", (back, status), (expected, 0))
else:
    print("skip OpenCC: opencc is not installed")

if failures:
    sys.exit(f"{len(failures)} failed")
