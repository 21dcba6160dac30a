#!/usr/bin/env bash
# The downloads in dist/ tried as a user would: checksums checked, the .deb and the tarball
# unpacked into scratch folders (nothing is installed into the machine) and their quill run, the
# manual page rendered, and the Windows zip unpacked with unzip under the Wine prefix's user
# profile, into two folders of Japanese names (one deeper than 300 bytes of code page 932), where
# the end-to-end driver starts the programs in place.
#
#   tests/dist/dist_test.sh DIST E2E_DRIVER INSPECTOR_DLL
#
# Needs the Wine environment of scripts/wine-env (a running server) and an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
dist=$(cd "$1" && pwd)
driver=$2
inspector=$3

failures=0
ok() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }
# check DESCRIPTION EXPECTED ACTUAL
check() { if [ "$2" == "$3" ]; then ok "$1"; else fail "$1: expected [$2], got [$3]"; fi; }

header_value() { sed -n "s/^#define $1 \(.*\)$/\1/p" "$source_root/res/Version.h" | tr -d '"'; }
version="$(header_value QUILLAMOR_VERSION_MAJOR).$(header_value QUILLAMOR_VERSION_MINOR)"
zip="Quillamor-$version-windows-x64.zip"
deb="quill_${version}_amd64.deb"
tarball="quill-$version-linux-x86_64.tar.gz"
page="Quillamor-$version.html"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- Checksums ----------------------------------------------------------------------------
if (cd "$dist" && sha256sum -c --strict SHA256SUMS >/dev/null); then ok "sha256sum -c SHA256SUMS"; else fail "sha256sum -c SHA256SUMS"; fi
check "SHA256SUMS names the four downloads" "$(printf '%s\n' "$deb" "$tarball" "$zip" "$page" | LC_ALL=C sort)" \
  "$(awk '{print $2}' "$dist/SHA256SUMS" | LC_ALL=C sort)"

# --- quill, wherever it was unpacked --------------------------------------------------------
# try_quill LABEL PATH: the version, a decode, an encode and a character's codes.
try_quill() {
  check "$1: quill --version" "quill (Quillamor) $version" "$("$2" --version)"
  check "$1: decode of a JIS list" "あいA" "$(echo '2422 2424 41' | "$2" decode -f jis)"
  check "$1: encode to FANUC codes" "6422 6424 20 B1" "$(echo 'あい ｱ' | "$2" encode -t fanuc)"
  check "$1: show of a character" "$(printf '髙\tU+9AD9\tFBFC\t-\t-\t-\tIBM extension')" \
    "$("$2" show --tsv 髙 | tail -n 1 | cut -f 1-7)"
  if readelf -l "$2" | grep -q INTERP; then fail "$1: quill is not a static program"; else ok "$1: static"; fi
}

# --- The .deb --------------------------------------------------------------------------------
field() { dpkg-deb -f "$dist/$deb" "$1"; }
check ".deb Package" "quill" "$(field Package)"
check ".deb Version" "$version" "$(field Version)"
check ".deb Architecture" "amd64" "$(field Architecture)"
check ".deb Section" "utils" "$(field Section)"
check ".deb Priority" "optional" "$(field Priority)"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^Tessavin\ \<[^@\>]+@[^@\>]+\>$ ]] && ok ".deb Maintainer: $maintainer" || fail ".deb Maintainer: [$maintainer]"
homepage=$(field Homepage)
[[ $homepage =~ ^https?://[^[:space:]]+$ ]] && ok ".deb Homepage: $homepage" || fail ".deb Homepage: [$homepage]"
# The description's first line says what quill does, in the words of the manual page's NAME.
name_line=$(sed -n '/^\.SH NAME/{n;p;}' "$source_root/docs/quill.1" | sed 's/^quill \\- //')
check ".deb Description's first line" "$name_line" "$(field Description | head -n 1)"
check ".deb members, owners and modes" "$(cat <<'LIST'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/quill
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/quill/
-rw-r--r-- root/root ./usr/share/doc/quill/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/quill/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/quill.1.gz
LIST
)" "$(dpkg-deb -c "$dist/$deb" | awk '{print $1, $2, $6}')"
root="$scratch/deb-root"
dpkg-deb -x "$dist/$deb" "$root"
try_quill ".deb" "$root/usr/bin/quill"
# The data's sources and their licences, in each download (the tarball's and the zip's NOTICE
# below).
for licence in "Apache License, Version 2.0" "Unicode License v3"; do
  grep -qF "$licence" "$root/usr/share/doc/quill/copyright" && ok ".deb copyright names the $licence" ||
    fail ".deb copyright: no $licence"
  grep -qF "$licence" "$dist/$page" && ok "the page names the $licence" || fail "the page: no $licence"
done
check ".deb changelog" "$(cat "$source_root/CHANGELOG.md")" "$(zcat "$root/usr/share/doc/quill/changelog.gz")"
# The licence of the Unicode data that quill carries, with the maker's notice.
grep -qF "$(tail -n 1 "$source_root/package/UNICODE-LICENSE.txt")" "$root/usr/share/doc/quill/copyright" &&
  grep -qF "UNICODE LICENSE V3" "$root/usr/share/doc/quill/copyright" && ok ".deb copyright: the Unicode licence" ||
  fail ".deb copyright: no Unicode licence"
manual=$(LANG=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/quill.1.gz" 2>"$scratch/man.err")
[ -s "$scratch/man.err" ] && fail "man -l: $(cat "$scratch/man.err")" || ok "man -l renders without a word on standard error"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
  grep -q "^$heading" <<<"$manual" && ok "manual page: $heading" || fail "manual page: no $heading"
done
grep -qF "2422 2424 41" <<<"$manual" && grep -qF "あいA" <<<"$manual" && ok "manual page: its examples rendered" ||
  fail "manual page: the examples are not rendered"

# --- The tarball -----------------------------------------------------------------------------
check "tarball members, owners and modes" "$(cat <<LIST
drwxr-xr-x root/root quill-$version/
-rw-r--r-- root/root quill-$version/CHANGELOG.md
-rw-r--r-- root/root quill-$version/NOTICE
-rw-r--r-- root/root quill-$version/README
-rw-r--r-- root/root quill-$version/UNICODE-LICENSE
-rwxr-xr-x root/root quill-$version/quill
-rw-r--r-- root/root quill-$version/quill.1
LIST
)" "$(tar -tvzf "$dist/$tarball" | awk '{print $1, $2, $6}')"
tar -xzf "$dist/$tarball" -C "$scratch"
try_quill "tarball" "$scratch/quill-$version/quill"
cmp -s "$scratch/quill-$version/quill.1" "$source_root/docs/quill.1" && ok "tarball: quill.1" || fail "tarball: quill.1 differs"
cmp -s "$scratch/quill-$version/UNICODE-LICENSE" "$source_root/package/UNICODE-LICENSE.txt" && ok "tarball: UNICODE-LICENSE" ||
  fail "tarball: UNICODE-LICENSE differs"
cmp -s "$scratch/quill-$version/NOTICE" "$source_root/package/NOTICE.txt" && ok "tarball: NOTICE" || fail "tarball: NOTICE differs"

# --- The Windows zip -------------------------------------------------------------------------
check "zip members" "$(printf '%s\n' "Quillamor-$version/" "Quillamor-$version/Quillamor.exe" \
  "Quillamor-$version/quill.exe" "Quillamor-$version/$page" "Quillamor-$version/README.txt" \
  "Quillamor-$version/README.en.txt" "Quillamor-$version/README.zh.txt" "Quillamor-$version/UNICODE-LICENSE.txt" "Quillamor-$version/NOTICE.txt")" "$(unzip -Z1 "$dist/$zip")"
unzip -q "$dist/$zip" -d "$scratch/zip"
cmp -s "$scratch/zip/Quillamor-$version/$page" "$dist/$page" && ok "zip: the page, as dist/ has it" || fail "zip: the page differs from dist/$page"
grep -qF "$(tail -n 1 "$source_root/package/UNICODE-LICENSE.txt")" "$dist/$page" && grep -qF "UNICODE LICENSE V3" "$dist/$page" &&
  ok "the page carries the Unicode licence" || fail "the page: no Unicode licence"
cmp -s <(tr -d '\r' <"$scratch/zip/Quillamor-$version/UNICODE-LICENSE.txt") "$source_root/package/UNICODE-LICENSE.txt" &&
  ok "zip: UNICODE-LICENSE.txt" || fail "zip: UNICODE-LICENSE.txt differs"
tr -d '\r' <"$scratch/zip/Quillamor-$version/NOTICE.txt" | cmp -s - "$source_root/package/NOTICE.txt" &&
  ok "zip: NOTICE.txt, with CR LF" || fail "zip: NOTICE.txt differs"
guide="$scratch/zip/Quillamor-$version/README.txt"
if iconv -f CP932 -t UTF-8 "$guide" >"$scratch/guide.txt" 2>/dev/null; then ok "README.txt is code page 932"; else fail "README.txt is not code page 932"; fi
if LC_ALL=C grep -qE $'(^|[^\r])$' "$guide" || [ "$(tail -c 2 "$guide" | od -An -tx1 | tr -d ' ')" != "0d0a" ]; then
  fail "README.txt: a line without CR LF"
else
  ok "README.txt: CR LF line ends"
fi
for topic in "Quillamor.INI" "quill.exe" "quill show" "ｼﾌﾄJISｺｰﾄﾞ" "JISｺｰﾄﾞ" "ﾌｧﾅｯｸｺｰﾄﾞ" "クリップボード" "ショートカット"; do
  grep -qF "$topic" "$scratch/guide.txt" && ok "README.txt speaks of $topic" || fail "README.txt: nothing on $topic"
done

# The English and Chinese guides: UTF-8 with a byte order mark (which Notepad reads), CR LF,
# the same topics, and the languages quill and the page speak.
for lang in en zh; do
  other="$scratch/zip/Quillamor-$version/README.$lang.txt"
  if [ "$(head -c 3 "$other" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] && iconv -f UTF-8 -t UTF-8 "$other" >/dev/null 2>&1; then
    ok "README.$lang.txt is UTF-8 with a byte order mark"
  else
    fail "README.$lang.txt is not UTF-8 with a byte order mark"
  fi
  if LC_ALL=C grep -qE $'(^|[^\r])$' "$other"; then fail "README.$lang.txt: a line without CR LF"; else ok "README.$lang.txt: CR LF line ends"; fi
  tail -c +4 "$other" | tr -d '\r' >"$scratch/guide.$lang.txt"
  cmp -s "$scratch/guide.$lang.txt" "$source_root/package/README-windows.$lang.txt" &&
    ok "README.$lang.txt: package/README-windows.$lang.txt" || fail "README.$lang.txt differs from its source"
done
for topic in "Quillamor.INI" "quill.exe" "quill show" "ｼﾌﾄJISｺｰﾄﾞ" "JISｺｰﾄﾞ" "ﾌｧﾅｯｸｺｰﾄﾞ" "Simplified Chinese"; do
  grep -qF "$topic" "$scratch/guide.en.txt" && ok "README.en.txt speaks of $topic" || fail "README.en.txt: nothing on $topic"
done
for topic in "Quillamor.INI" "quill.exe" "quill show" "ｼﾌﾄJISｺｰﾄﾞ" "剪贴板" "快捷方式" "简体中文"; do
  grep -qF "$topic" "$scratch/guide.zh.txt" && ok "README.zh.txt speaks of $topic" || fail "README.zh.txt: nothing on $topic"
done

users="$WINEPREFIX/drive_c/users/$(id -un)"
if [ ! -d "$users" ]; then
  fail "no user profile folder $users in the Wine prefix"
else
  # Folders under the profile: one of a few Japanese names, and two whose paths pass 300 bytes of
  # code page 932 (表 and ソ end in the byte of "\"), both under a Katakana folder: in one a 261-byte
  # read of the program's path ends inside a double-byte character, in the other between two.
  # buffer_end PATH: where the first 261 bytes of PATH, in code page 932, end ("inside" or
  # "between" two characters; "fits" when PATH is shorter).
  buffer_end() {
    python3 -c 'import sys
b = sys.argv[1].encode("cp932")
if len(b) < 261:
    sys.exit(print("fits"))
at = 0
while at < 260:
    at += 2 if 0x81 <= b[at] <= 0x9F or 0xE0 <= b[at] <= 0xFC else 1
print("inside" if at == 260 and len(b) > 261 else "between")' "$1"
  }
  relatives=("ダウンロード/ツール")
  for end in inside between; do
    made=""
    for padding in "" a ab; do
      deep="ダウンロード$padding/深い階層"
      while [ "$(printf 'C:\\users\\%s\\%s\\Quillamor-%s' "$(id -un)" "$deep" "$version" | iconv -f UTF-8 -t CP932 | wc -c)" -le 300 ]; do
        deep="$deep/表示ソフト設定フォルダ"
      done
      windows_path="C:\\users\\$(id -un)\\${deep//\//\\}\\Quillamor-$version"
      if [ "$(buffer_end "$windows_path\\Quillamor.exe")" = "$end" ]; then made=$deep; break; fi
    done
    if [ -n "$made" ]; then relatives+=("$made"); else fail "no folder where the program's first path read ends $end a character"; fi
  done
  rm -rf "$users"/ダウンロード*
  unpacked=()
  for relative in "${relatives[@]}"; do
    mkdir -p "$users/$relative"
    if unzip -q "$dist/$zip" -d "$users/$relative"; then
      windows_path="C:\\users\\$(id -un)\\${relative//\//\\}\\Quillamor-$version"
      echo "      unpacked into $windows_path ($(printf '%s' "$windows_path" | iconv -f UTF-8 -t CP932 | wc -c) bytes, first read ending $(buffer_end "$windows_path\\Quillamor.exe"))"
      unpacked+=("--unpacked=$windows_path")
    else
      fail "unzip into $users/$relative"
    fi
  done
  if wine "$driver" --quillamor="${unpacked[0]#--unpacked=}\\Quillamor.exe" --inspector="$inspector" \
       --gtest_filter='UnpackedZipTest.*' "${unpacked[@]}" >"$scratch/driver.log" 2>&1 &&
     ! grep -q '\[  SKIPPED \]' "$scratch/driver.log"; then
    ok "the programs of the zip, unpacked and run in place under Wine"
    grep -E '^\[ +(OK|PASSED) +\]' "$scratch/driver.log" | sed 's/^/      /'
  else
    fail "the programs of the zip under Wine:"
    cat "$scratch/driver.log"
  fi
  rm -rf "$users"/ダウンロード*
fi

echo
if [ "$failures" -eq 0 ]; then echo "downloads: all checks passed"; else echo "downloads: $failures checks failed"; fi
[ "$failures" -eq 0 ]
