#!/usr/bin/env bash
# quill on Linux and quill.exe under Wine on the same files: byte-identical output and messages,
# the same exit statuses. The Windows build reads and writes the console's code page, 932 in the
# test locale, which the Linux build writes with --cp932; with --utf8 both use UTF-8 (iconv on
# Linux, the Windows API on Windows).
#
#   quill_cross_test.sh NATIVE_QUILL QUILL_EXE WORK_FOLDER
set -uo pipefail
native=$1 exe=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$native" ]; then
  echo "no native quill at $native: build the native preset first" >&2
  exit 1
fi
native=$(realpath "$native") exe=$(realpath "$exe")
python3 "$here/cross_inputs.py" "$work" || exit 1
cd "$work" || exit 1

failures=0
runs=0
# The engine's kernels that quill.exe runs here (it refuses one the processor lacks); the Linux
# build runs its scalar one, the reference.
kernels=""
for kernel in scalar sse2 avx2 avx512; do
  if QUILLAMOR_KERNEL=$kernel wine "$exe" decode </dev/null >/dev/null 2>&1; then kernels="$kernels $kernel"; fi
done
echo "quill.exe kernels:$kernels"
case " $kernels " in *" avx512 "*) ;; *) echo "no AVX-512 here: quill.exe's avx512 kernel is not compared" ;; esac
exe_kernel=""  # the kernel of the comparisons below; none: quill.exe's own choice
# compare NAME "NATIVE ARGS" "WINDOWS ARGS" [STDIN_FILE] [MIN_OUTPUT_LINES]
compare() {
  local name=$1 native_args=$2 exe_args=$3 input=${4:-/dev/null} min_lines=${5:-0}
  runs=$((runs + 1))
  # shellcheck disable=SC2086
  QUILLAMOR_KERNEL=scalar "$native" $native_args <"$input" >"$name.linux.out" 2>"$name.linux.err"
  local native_status=$?
  # A usage error comes before --cp932 is read: Linux writes it in UTF-8, quill.exe in the
  # console's code page, both in the locale's language (Japanese here).
  if [ -n "${usage_error:-}" ]; then
    iconv -f UTF-8 -t CP932 "$name.linux.err" >"$name.linux.err.cp932" && mv "$name.linux.err.cp932" "$name.linux.err"
  fi
  local exe_status attempt
  for attempt in 1 2; do
    # shellcheck disable=SC2086
    if [ -n "$exe_kernel" ]; then
      QUILLAMOR_KERNEL=$exe_kernel wine "$exe" $exe_args <"$input" >"$name.windows.out" 2>"$name.windows.err"
    else
      wine "$exe" $exe_args <"$input" >"$name.windows.out" 2>"$name.windows.err"
    fi
    exe_status=$?
    # Wine has once in a long while run a program that wrote nothing at all, not even its
    # messages, under a CI machine's load; such a run is tried once more, and says so. Output
    # that differs in any other way is never run again.
    if [ -s "$name.windows.out" ] || [ -s "$name.windows.err" ] ||
       { [ ! -s "$name.linux.out" ] && [ ! -s "$name.linux.err" ]; }; then
      break
    fi
    [ "$attempt" = 1 ] && echo "note $name: quill.exe under Wine wrote nothing at all (exit status $exe_status); once more"
  done
  local ok=1
  if [ "$native_status" != "$exe_status" ]; then
    echo "FAIL $name: exit status $native_status on Linux, $exe_status on Windows"
    ok=0
  fi
  for stream in out err; do
    if ! cmp -s "$name.linux.$stream" "$name.windows.$stream"; then
      echo "FAIL $name: standard $stream differs (first differences, Linux < > Windows):"
      diff <(xxd -c 32 "$name.linux.$stream") <(xxd -c 32 "$name.windows.$stream") | head -n 8
      ok=0
    fi
  done
  local lines
  lines=$(LC_ALL=C grep -c $'[^\r]' "$name.linux.out")
  if [ "$lines" -lt "$min_lines" ]; then
    echo "FAIL $name: only $lines non-empty output lines, expected at least $min_lines"
    ok=0
  fi
  if [ $ok = 1 ]; then
    echo "ok   $name (status $native_status, $lines non-empty lines, $(wc -l <"$name.linux.err") messages)"
  else
    failures=$((failures + 1))
  fi
}

# Every kernel of quill.exe, and its own choice, on the large inputs.
for exe_kernel in "" $kernels; do
  suffix=${exe_kernel:+-$exe_kernel}
  for text in cp932 utf8; do
    if [ $text = cp932 ]; then n_args="--cp932" w_args=""; else n_args="--utf8" w_args="--utf8"; fi
    compare "decode-sjis-$text$suffix" "decode -k $n_args sjis.txt" "decode -k $w_args sjis.txt" /dev/null 7000
    compare "decode-jis-$text$suffix" "decode -k -f jis $n_args jis.txt" "decode -k -f jis $w_args jis.txt" /dev/null 40
    compare "decode-fanuc-$text$suffix" "decode -k -f fanuc $n_args fanuc.txt" "decode -k -f fanuc $w_args fanuc.txt" \
      /dev/null 40
  done
  for system in sjis jis fanuc; do
    compare "encode-$system-cp932$suffix" "encode -k -t $system --cp932 cp932.txt" "encode -k -t $system cp932.txt" \
      /dev/null 6800
    compare "encode-$system-utf8$suffix" "encode -k -t $system --utf8 utf8.txt" "encode -k -t $system --utf8 utf8.txt" \
      /dev/null 6800
  done
done
exe_kernel=""
compare "encode-stdin" "encode -k --cp932 -" "encode -k --cp932" cp932.txt 7000
compare "decode-stdin-stops" "decode --cp932" "decode" stop.txt 2
compare "decode-two-files" "decode -k --cp932 stop.txt - stop.txt" "decode -k stop.txt - stop.txt" stop.txt 6
compare "decode-missing-file" "decode -k --cp932 stop.txt missing.txt" "decode -k stop.txt missing.txt" /dev/null 3
# Byte order marks: skipped at the start of UTF-8 files and of standard input, left in code
# page 932 (the Windows build's console text here); the JIS forms of seven characters.
for system in sjis jis fanuc; do
  compare "encode-bom-$system-utf8" "encode -k -t $system --utf8 bom-text.txt" \
    "encode -k -t $system --utf8 bom-text.txt" /dev/null 3
done
compare "encode-bom-stdin-utf8" "encode -k --utf8" "encode -k --utf8" bom-text.txt 3
compare "decode-bom-utf8" "decode -k --utf8 bom-list.txt bom-only.txt" "decode -k --utf8 bom-list.txt bom-only.txt" \
  /dev/null 2
compare "decode-bom-stdin-utf8" "decode -k --utf8 - bom-list.txt" "decode -k --utf8 - bom-list.txt" bom-list.txt 4
compare "encode-bom-cp932" "encode -k --cp932 bom-list.txt" "encode -k bom-list.txt" /dev/null 2
compare "decode-bom-cp932" "decode -k --cp932 bom-list.txt" "decode -k bom-list.txt" /dev/null 2
usage_error=1 compare "usage-error" "decode -f euc" "decode -f euc"
# quill show: every code page 932 character and every character of the Basic Multilingual Plane
# as standard input, every code of the three systems (and as EUC-JP codes, code points and UTF-8
# bytes), chosen columns, the table of cases as arguments (quill.exe
# reads them from the command line in UTF-16), tab-separated too, and its usage errors.
compare "show-cp932" "show --cp932" "show" cp932.txt 7000
compare "show-utf8" "show --utf8" "show --utf8" utf8.txt 7000
compare "show-tsv-cp932" "show --tsv --cp932" "show --tsv" cp932.txt 7000
compare "show-sjis-codes" "show -f sjis --cp932" "show -f sjis" sjis.txt 7000
compare "show-jis-codes" "show -f jis --utf8" "show -f jis --utf8" jis.txt 7000
compare "show-fanuc-codes" "show --tsv -f fanuc --cp932" "show --tsv -f fanuc" fanuc.txt 7000
compare "show-code-args" "show -f sjis --cp932 $(cat show-codes.txt)" "show -f sjis $(cat show-codes.txt)" /dev/null 12
compare "show-args-utf8" "show --utf8 $(cat show-args-utf8.txt)" "show --utf8 $(cat show-args-utf8.txt)" /dev/null 12
compare "show-args-cp932" "show --cp932 $(cat show-args-cp932.txt)" "show $(iconv -f CP932 -t UTF-8 show-args-cp932.txt)" \
  /dev/null 11
compare "show-euc-codes" "show --tsv -f euc --cp932" "show --tsv -f euc" sjis.txt 7000
compare "show-code-points" "show -f unicode --utf8" "show -f unicode --utf8" sjis.txt 7000
compare "show-utf8-bytes" "show --tsv -f utf8 --cp932" "show --tsv -f utf8" sjis.txt 7000
compare "show-columns" "show --columns char,reading,meaning,radical --cp932" "show --columns char,reading,meaning,radical" \
  cp932.txt 7000
usage_error=1 compare "show-usage-error" "show -k" "show -k"
usage_error=1 compare "show-columns-error" "show --columns char,x" "show --columns char,x"
compare "help" "--help" "--help" /dev/null 5
compare "version" "--version" "--version" /dev/null 1

# Its own output as its input, on both: refused, the file left as it was, exit status 2; on
# Windows through cmd's redirection and through a Linux shell's, whose handle Wine gives a file
# ID but no volume.
cp "$exe" quill-self.exe
# The refusal in each build's language: English for Linux's quill under LC_ALL=C, Japanese in
# code page 932 for quill.exe, which follows the Japanese user interface of this Wine prefix.
refusal_linux="quill: self.txt: input file is output file"
refusal_windows=$(printf '%s' "quill: self.txt: 入力ファイルが出力ファイルそのものです" | iconv -f UTF-8 -t CP932)
for build in linux windows windows-from-linux-shell; do
  runs=$((runs + 1))
  printf '41\n' >self.txt
  if [ $build = linux ]; then
    LC_ALL=C "$native" decode self.txt >>self.txt 2>self.err
  elif [ $build = windows ]; then
    wine cmd /c "quill-self.exe decode self.txt >> self.txt" 2>self.err
  else
    wine "$exe" decode self.txt >>self.txt 2>self.err
  fi
  status=$?
  if [ $build = linux ]; then refusal=$refusal_linux; else refusal=$refusal_windows; fi
  if [ "$status" = 2 ] && [ "$(cat self.txt)" = 41 ] && [ "$(cat self.err)" = "$refusal" ]; then
    echo "ok   input-is-output-$build"
  else
    echo "FAIL input-is-output-$build: exit status $status, file $(xxd -p self.txt | head -c 40), message $(cat self.err)"
    failures=$((failures + 1))
  fi
done

# Standard error aimed at the input: refused as the output is, the refusal its one new line.
for build in linux windows-from-linux-shell; do
  runs=$((runs + 1))
  printf '4G\n' >self.txt
  if [ $build = linux ]; then
    LC_ALL=C timeout 60 "$native" decode -k self.txt 2>>self.txt >/dev/null
  else
    timeout 60 wine "$exe" decode -k self.txt 2>>self.txt >/dev/null
  fi
  status=$?
  if [ $build = linux ]; then refusal=$refusal_linux; else refusal=$refusal_windows; fi
  if [ "$status" = 2 ] && [ "$(cat self.txt)" = "$(printf '4G\n%s' "$refusal")" ]; then
    echo "ok   input-is-error-output-$build"
  else
    echo "FAIL input-is-error-output-$build: exit status $status, file $(head -c 200 self.txt | xxd -p | head -c 80)"
    failures=$((failures + 1))
  fi
done

echo "$runs comparisons, $failures failed"
[ $failures = 0 ]
