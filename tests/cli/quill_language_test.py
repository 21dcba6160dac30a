#!/usr/bin/env python3
"""quill's messages in the language of the locale, run as a user runs it: one message of each kind
in English, Japanese and Simplified Chinese, picked by LC_ALL, LC_MESSAGES and LANG as gettext
reads them; in every language the error line starts with FILE:LINE:COLUMN: as before, and the
exit statuses are the same.

usage: quill_language_test.py QUILL
"""
import os
import subprocess
import sys

quill = sys.argv[1]
failures = []

LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE")


def run(args, stdin=b"", **locale):
    env = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
    env.update(locale)
    return subprocess.run([quill, *args], input=stdin, capture_output=True, env=env)


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else ": " + detail))
    if not condition:
        failures.append(name)


BAD_LIST = b"82A0 41\n41 G1\n"
# locale variables, arguments, standard input, the standard error quill writes, its exit status
CASES = [
    ({"LC_ALL": "C"}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' is not an integer.\n", 1),
    ({}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' is not an integer.\n", 1),
    ({"LC_ALL": "ja_JP.UTF-8"}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' は整数ではありません.\n", 1),
    ({"LANG": "ja_JP.UTF-8"}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' は整数ではありません.\n", 1),
    ({"LC_ALL": "", "LC_MESSAGES": "ja_JP.UTF-8", "LANG": "C"}, ["decode"], BAD_LIST,
     "-:2:4: G1: '0xG1' は整数ではありません.\n", 1),
    ({"LC_ALL": "C", "LANG": "ja_JP.UTF-8"}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' is not an integer.\n", 1),
    ({"LC_ALL": "zh_CN.UTF-8"}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' 不是整数。\n", 1),
    ({"LANG": "zh_SG.UTF-8"}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' 不是整数。\n", 1),
    ({"LC_ALL": "zh_TW.UTF-8"}, ["decode"], BAD_LIST, "-:2:4: G1: '0xG1' is not an integer.\n", 1),
    ({"LC_ALL": "C"}, ["encode", "-t", "jis"], "a😀\n".encode(), "-:1:2: 😀: U+1F600 is not in JIS code.\n", 1),
    ({"LC_ALL": "ja_JP.UTF-8"}, ["encode", "-t", "jis"], "a😀\n".encode(), "-:1:2: 😀: U+1F600 はJISコードにない文字です.\n", 1),
    ({"LC_ALL": "zh_CN.UTF-8"}, ["encode", "-t", "jis"], "a😀\n".encode(),
     "-:1:2: 😀: U+1F600 是 JIS 编码 中没有的字符。\n", 1),
    # Code page 932 out: Japanese as the window's bytes; Chinese where code page 932 has every
    # character of the message, else English.
    ({"LC_ALL": "ja_JP.UTF-8"}, ["decode", "--cp932"], BAD_LIST, "-:2:4: G1: '0xG1' は整数ではありません.\n".encode("cp932"), 1),
    ({"LC_ALL": "zh_CN.UTF-8"}, ["decode", "--cp932"], BAD_LIST, "-:2:4: G1: '0xG1' 不是整数。\n".encode("cp932"), 1),
    ({"LC_ALL": "zh_CN.UTF-8"}, ["encode", "--cp932", "-t", "jis"], "a\u00e9\n".encode("latin-1"),
     b"-:1:2: \xe9: 0xE9 is not a character of code page 932.\n", 1),
    ({"LC_ALL": "C"}, ["frob"], b"", "quill: unknown command 'frob' (quill --help shows the usage)\n", 2),
    ({"LC_ALL": "ja_JP.UTF-8"}, ["frob"], b"",
     "quill: 'frob' というコマンドはありません (quill --help で使い方を表示します)\n", 2),
    ({"LC_ALL": "zh_CN.UTF-8"}, ["decode", "-f", "euc"], b"",
     "quill: 未知编码系统 'euc' (sjis、jis 或 fanuc) (quill --help 显示用法)\n", 2),
    ({"LC_ALL": "zh_CN.UTF-8"}, ["decode", "missing.txt"], b"", "quill: missing.txt: No such file or directory\n", 2),
]

for locale, args, stdin, want, status in CASES:
    r = run(args, stdin, **locale)
    want = want if isinstance(want, bytes) else want.encode()
    name = f"{' '.join(f'{k}={v}' for k, v in locale.items()) or 'no locale'} quill {' '.join(args)}"
    check(name, r.stderr == want and r.returncode == status,
          f"status {r.returncode}, standard error {r.stderr!r}, expected {status}, {want!r}")

# The error lines' places and the exit statuses, the same in every language; a converted line
# the same too.
places = None
for lc_all in ("C", "ja_JP.UTF-8", "zh_CN.UTF-8"):
    r = run(["decode", "-k"], b"41\n4G 41\n82A0\n41 42 G\n", LC_ALL=lc_all)
    found = [line.split(b" ", 1)[0] for line in r.stderr.splitlines()]
    got = (found, r.returncode, r.stdout)
    if places is None:
        places = got
        check("the error lines' places", found == [b"-:2:1:", b"-:4:7:"] and r.returncode == 1, repr(got))
    else:
        check(f"the same places, status and output under LC_ALL={lc_all}", got == places, repr(got))
    statuses = [run(args, b"41\n", LC_ALL=lc_all).returncode
                for args in (["decode"], ["decode", "nowhere.txt"], ["decode", "-x"], ["--version"])]
    check(f"the exit statuses under LC_ALL={lc_all}", statuses == [0, 2, 2, 0], repr(statuses))

# --help is English in every language.
helps = {lc_all: run(["--help"], LC_ALL=lc_all).stdout for lc_all in ("C", "ja_JP.UTF-8", "zh_CN.UTF-8")}
check("--help the same English text in every locale", len(set(helps.values())) == 1 and
      helps["C"].startswith(b"usage: quill decode"), repr(helps)[:200])

if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
