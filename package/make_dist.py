#!/usr/bin/env python3
"""Lays out what a user downloads, into one folder, from files already built:

  Quillamor-VERSION-windows-x64.zip   Quillamor-VERSION/ with both exes, the page, the Japanese README.txt,
                                      README.en.txt, README.zh.txt,
                                      UNICODE-LICENSE.txt and NOTICE.txt
  Quillamor-VERSION.html              the page, one self-contained file for any browser
  quill-VERSION-linux-x86_64.tar.gz   quill-VERSION/ with quill, quill.1, README, CHANGELOG.md and
                                      UNICODE-LICENSE
  quill_VERSION_amd64.deb             copied as CPack made it
  SHA256SUMS                          over the three, as sha256sum -c reads it

Every archive is the same bytes for the same inputs: members in a fixed order, each with the
time of SOURCE_DATE_EPOCH, owner root (0) and mode 644 or 755, and compressed without a time.
"""
import argparse
import gzip
import hashlib
import io
import os
import shutil
import tarfile
import time
import zipfile


def epoch():
    return int(os.environ.get("SOURCE_DATE_EPOCH", "0"))


def crlf(path):
    """The text of a guide (UTF-8 in the tree) with CR LF line ends."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return "".join(line + "\r\n" for line in lines)


def guide_cp932_crlf(path):
    """The Japanese user's guide as Notepad on Japanese Windows reads it: code page 932, CR LF."""
    return crlf(path).encode("cp932")


def guide_utf8_bom_crlf(path):
    """A guide in another language as Notepad reads it on every Windows: UTF-8 with a byte order
    mark, CR LF."""
    return b"\xef\xbb\xbf" + crlf(path).encode("utf-8")


def text_crlf(path):
    """A UTF-8 text with CR LF line ends, as Notepad reads it."""
    with open(path, encoding="utf-8") as f:
        return f.read().replace("\n", "\r\n").encode("utf-8")


def write_zip(target, folder, members):
    # A zip stores a time of day without a zone, from 1980 on: the commit's time in UTC is the same
    # wherever the package is built.
    stamp = time.gmtime(max(epoch(), 315532800))[:6]
    with zipfile.ZipFile(target, "w") as z:
        entries = [(folder + "/", None, 0o755)] + [(folder + "/" + n, d, m) for n, d, m in members]
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the modes below are read
            if data is None:
                info.external_attr = (0o40000 | mode) << 16 | 0x10  # directory
                z.writestr(info, b"")
            else:
                info.external_attr = (0o100000 | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, data, compresslevel=9)


def write_tar_gz(target, folder, members):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as tar:
        entries = [(folder, None, 0o755)] + [(folder + "/" + n, d, m) for n, d, m in members]
        for name, data, mode in entries:
            info = tarfile.TarInfo(name)
            info.mtime = epoch()
            info.mode = mode
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            if data is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
    with open(target, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as gz:
            gz.write(raw.getvalue())


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version-file", required=True)
    parser.add_argument("--windows-bin", required=True, help="folder of Quillamor.exe and quill.exe")
    parser.add_argument("--linux-quill", required=True)
    parser.add_argument("--deb", required=True)
    parser.add_argument("--page", required=True, help="Quillamor-VERSION.html")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    version = read(args.version_file).decode("ascii").strip()
    src = lambda *p: os.path.join(args.source, *p)
    os.makedirs(args.out, exist_ok=True)

    page_name = f"Quillamor-{version}.html"
    if os.path.basename(args.page) != page_name:
        raise SystemExit(f"make_dist: expected {page_name}, got {args.page}")
    shutil.copyfile(args.page, os.path.join(args.out, page_name))

    zip_name = f"Quillamor-{version}-windows-x64.zip"
    write_zip(os.path.join(args.out, zip_name), f"Quillamor-{version}", [
        ("Quillamor.exe", read(os.path.join(args.windows_bin, "Quillamor.exe")), 0o755),
        ("quill.exe", read(os.path.join(args.windows_bin, "quill.exe")), 0o755),
        (page_name, read(args.page), 0o644),
        ("README.txt", guide_cp932_crlf(src("package", "README-windows.txt")), 0o644),
        ("README.en.txt", guide_utf8_bom_crlf(src("package", "README-windows.en.txt")), 0o644),
        ("README.zh.txt", guide_utf8_bom_crlf(src("package", "README-windows.zh.txt")), 0o644),
        ("UNICODE-LICENSE.txt", read(src("package", "UNICODE-LICENSE.txt")).replace(b"\n", b"\r\n"), 0o644),
        ("NOTICE.txt", text_crlf(src("package", "NOTICE.txt")), 0o644),
    ])

    tar_name = f"quill-{version}-linux-x86_64.tar.gz"
    write_tar_gz(os.path.join(args.out, tar_name), f"quill-{version}", [
        ("CHANGELOG.md", read(src("CHANGELOG.md")), 0o644),
        ("NOTICE", read(src("package", "NOTICE.txt")), 0o644),
        ("README", read(src("package", "README-linux.txt")), 0o644),
        ("UNICODE-LICENSE", read(src("package", "UNICODE-LICENSE.txt")), 0o644),
        ("quill", read(args.linux_quill), 0o755),
        ("quill.1", read(src("docs", "quill.1")), 0o644),
    ])

    deb_name = f"quill_{version}_amd64.deb"
    if os.path.basename(args.deb) != deb_name:
        raise SystemExit(f"make_dist: expected {deb_name}, got {args.deb}")
    shutil.copyfile(args.deb, os.path.join(args.out, deb_name))

    with open(os.path.join(args.out, "SHA256SUMS"), "w") as sums:
        for name in (zip_name, deb_name, tar_name, page_name):
            digest = hashlib.sha256(read(os.path.join(args.out, name))).hexdigest()
            sums.write(f"{digest}  {name}\n")


if __name__ == "__main__":
    main()
