#!/usr/bin/env bash
# quill over large files in several threads against quill in one stream (on one processor, where
# it starts no other thread): the same bytes, messages and exit statuses, decoding and encoding,
# files named and files on standard input, stopping at a failing line and going on. Built with
# ThreadSanitizer (the tsan preset), a data race or a lock taken out of order ends the run.
#   quill_threads_test.sh QUILL FOLDER
set -euo pipefail
quill=$1 work=$2
mkdir -p "$work"
if [ "$(nproc)" -lt 2 ]; then
  echo "one processor: quill reads in one stream alone, nothing to compare"
  exit 0
fi

# Some 20 MB of code lists: lines of every length, a few of them longer than a piece, CR LF
# here and there, and a failing line now and then (well past the start, so that a run that stops
# there has read many pieces).
python3 - "$work/list.txt" <<'PY'
import random, sys
rng = random.Random(26)
tokens = ["82A0", "8341", "41", "8140", "889F", "30", "EAA4"]
lines = []
size = 0
while size < 20_000_000:
    kind = rng.randrange(200)
    if kind == 0 and size > 4_000_000:
        line = "41 4G 42"
    elif kind == 1:
        line = " ".join(rng.choice(tokens) for _ in range(rng.randrange(60_000, 200_000)))
    else:
        line = " ".join(rng.choice(tokens) for _ in range(rng.randrange(0, 40)))
    line += "\r\n" if rng.randrange(5) == 0 else "\n"
    lines.append(line)
    size += len(line)
open(sys.argv[1], "w").write("".join(lines))
PY
# The text of those lists, for the encoding.
status=0
taskset -c 0 "$quill" decode -k "$work/list.txt" >"$work/text.txt" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "decoding the lists: exit $status, not 1" >&2; exit 1; }

failures=0
# check NAME COMMAND...: the command in one stream and in several threads.
check() {
  local name=$1
  shift
  local want=0 got=0
  taskset -c 0 bash -c "$*" >"$work/want.out" 2>"$work/want.err" || want=$?
  bash -c "$*" >"$work/got.out" 2>"$work/got.err" || got=$?
  if ! cmp -s "$work/want.out" "$work/got.out" || ! cmp -s "$work/want.err" "$work/got.err" || [ "$want" -ne "$got" ]; then
    echo "FAIL $name: exit $got, not $want" >&2
    head -c 2000 "$work/got.err" >&2
    failures=$((failures + 1))
  else
    echo "ok $name (exit $got, $(stat -c %s "$work/got.out") bytes)"
  fi
}
check "decode -k" "'$quill' decode -k '$work/list.txt'"
check "decode, stopping" "'$quill' decode '$work/list.txt'"
check "decode -k from standard input" "'$quill' decode -k <'$work/list.txt'"
check "encode" "'$quill' encode '$work/text.txt'"
check "encode -t fanuc from standard input" "'$quill' encode -t fanuc <'$work/text.txt'"
[ "$failures" -eq 0 ]
