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
# The engine's kernels the shipped quill runs here; the sanitizer build runs the scalar one, the
# reference.
kernels=""
for kernel in scalar sse2 avx2 avx512; do
  if QUILLAMOR_KERNEL=$kernel "$shipped" decode </dev/null >/dev/null 2>&1; then kernels="$kernels $kernel"; fi
done
echo "kernels:$kernels"
case " $kernels " in *" avx512 "*) ;; *) echo "no AVX-512 here: the avx512 kernel is not compared" ;; esac
shipped_kernel=""  # none: the shipped quill's own choice
# same NAME ARGS [STDIN_FILE]
same() {
  local name=$1 args=$2 input=${3:-/dev/null}
  runs=$((runs + 1))
  # shellcheck disable=SC2086
  QUILLAMOR_KERNEL=scalar "$sanitized" $args <"$input" >"$name.sanitized.out" 2>"$name.sanitized.err"
  local expected=$?
  # shellcheck disable=SC2086
  if [ -n "$shipped_kernel" ]; then
    QUILLAMOR_KERNEL=$shipped_kernel "$shipped" $args <"$input" >"$name.shipped.out" 2>"$name.shipped.err"
  else
    "$shipped" $args <"$input" >"$name.shipped.out" 2>"$name.shipped.err"
  fi
  local status=$?
  if [ "$expected" != "$status" ] || ! cmp -s "$name.sanitized.out" "$name.shipped.out" ||
     ! cmp -s "$name.sanitized.err" "$name.shipped.err"; then
    echo "FAIL $name: status $expected and $status, or the output differs"
    failures=$((failures + 1))
  else
    echo "ok   $name (status $status, $(wc -l <"$name.shipped.out") lines, $(wc -l <"$name.shipped.err") messages)"
  fi
}
for shipped_kernel in "" $kernels; do
  suffix=${shipped_kernel:+-$shipped_kernel}
  for text in cp932 utf8; do
    same "decode-sjis-$text$suffix" "decode -k --$text sjis.txt"
    same "decode-jis-$text$suffix" "decode -k -f jis --$text jis.txt"
    same "decode-fanuc-$text$suffix" "decode -k -f fanuc --$text fanuc.txt"
  done
  for system in sjis jis fanuc; do
    same "encode-$system-cp932$suffix" "encode -k -t $system --cp932 cp932.txt"
    same "encode-$system-utf8$suffix" "encode -k -t $system utf8.txt"
    same "encode-bom-$system$suffix" "encode -k -t $system bom-text.txt"
  done
done
shipped_kernel=""
same "decode-bom-stdin" "decode -k" bom-list.txt
same "decode-stops" "decode stop.txt - stop.txt" stop.txt
same "usage-error" "decode --from=euc"
same "help" "--help"
echo "$runs comparisons, $failures failed"
[ $failures = 0 ]
