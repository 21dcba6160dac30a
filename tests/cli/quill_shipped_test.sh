#!/usr/bin/env bash
# The quill that ships (static, optimised) against the sanitizer build on the same files: the
# same output, messages and exit statuses, in every direction, code system and text encoding;
# and a static binary, with no dynamic loader to start.
#
#   quill_shipped_test.sh SANITIZED_QUILL SHIPPED_QUILL WORK_FOLDER
set -uo pipefail
sanitized=$1 shipped=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$sanitized" ]; then
  echo "no sanitizer build of quill at $sanitized: build the native preset first" >&2
  exit 1
fi
sanitized=$(realpath "$sanitized") shipped=$(realpath "$shipped")
python3 "$here/cross_inputs.py" "$work" || exit 1
cd "$work" || exit 1

failures=0 runs=0
if LC_ALL=C readelf -l "$shipped" | grep -q 'INTERP'; then
  echo "FAIL $shipped asks for a dynamic loader"
  failures=$((failures + 1))
fi
# same NAME ARGS [STDIN_FILE]
same() {
  local name=$1 args=$2 input=${3:-/dev/null}
  runs=$((runs + 1))
  # shellcheck disable=SC2086
  "$sanitized" $args <"$input" >"$name.sanitized.out" 2>"$name.sanitized.err"
  local expected=$?
  # shellcheck disable=SC2086
  "$shipped" $args <"$input" >"$name.shipped.out" 2>"$name.shipped.err"
  local status=$?
  if [ "$expected" != "$status" ] || ! cmp -s "$name.sanitized.out" "$name.shipped.out" ||
     ! cmp -s "$name.sanitized.err" "$name.shipped.err"; then
    echo "FAIL $name: status $expected and $status, or the output differs"
    failures=$((failures + 1))
  else
    echo "ok   $name (status $status, $(wc -l <"$name.shipped.out") lines, $(wc -l <"$name.shipped.err") messages)"
  fi
}
for text in cp932 utf8; do
  same "decode-sjis-$text" "decode -k --$text sjis.txt"
  same "decode-jis-$text" "decode -k -f jis --$text jis.txt"
  same "decode-fanuc-$text" "decode -k -f fanuc --$text fanuc.txt"
done
for system in sjis jis fanuc; do
  same "encode-$system-cp932" "encode -k -t $system --cp932 cp932.txt"
  same "encode-$system-utf8" "encode -k -t $system utf8.txt"
  same "encode-bom-$system" "encode -k -t $system bom-text.txt"
done
same "decode-bom-stdin" "decode -k" bom-list.txt
same "decode-stops" "decode stop.txt - stop.txt" stop.txt
same "usage-error" "decode --from=euc"
same "help" "--help"
echo "$runs comparisons, $failures failed"
[ $failures = 0 ]
