#!/usr/bin/env python3
"""Makes the page, one self-contained HTML file: web/page.html with the style, the scripts and
the engine's WebAssembly module (gzipped, in base64) put in place of its {{...}} marks.

  make_page.py --module quillamor.wasm --version-header res/Version.h --out Quillamor-1.03.html

The same inputs give the same bytes (the gzip stream carries no time or name).
"""
import argparse
import base64
import gzip
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))


def read(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return f.read()


def version_of(header):
    with open(header, encoding="utf-8") as f:
        text = f.read()
    define = lambda name: re.search(r"#define %s (.+)" % name, text).group(1).strip()
    notice = define("QUILLAMOR_NOTICE_TEXT").strip('"')
    return "%s.%s" % (define("QUILLAMOR_VERSION_MAJOR"), define("QUILLAMOR_VERSION_MINOR")), notice


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--module", required=True)
    parser.add_argument("--version-header", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    with open(args.module, "rb") as f:
        module = f.read()
    packed = base64.b64encode(gzip.compress(module, compresslevel=9, mtime=0)).decode("ascii")
    version, notice = version_of(args.version_header)
    parts = {
        "VERSION": version,
        "NOTICE": notice,
        "STYLE": read("page.css"),
        "LOADER": read("loader.js"),
        "WORKER": read("worker.js"),
        "SCRIPT": read("page.js"),
        "MODULE": packed,
    }
    for name in ("LOADER", "WORKER", "SCRIPT", "STYLE"):
        if "</script" in parts[name].lower() or "</style" in parts[name].lower():
            raise SystemExit("make_page.py: %s would end its element early" % name)
    page = re.sub(r"\{\{([A-Z]+)\}\}", lambda m: parts[m.group(1)], read("page.html"))
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
