#!/usr/bin/env python3
"""Makes the page, one self-contained HTML file: web/page.html with the style, the scripts and
the engine's WebAssembly module (gzipped, in base64) put in place of its {{...}} marks.

  make_page.py --module quillamor.wasm --version-header res/Version.h --out Quillamor-1.03.html

The page's script is the ES modules of web/page/, from page/main.js and what it imports,
bundled into one classic script (bundle, below). The same inputs give the same bytes (the gzip
stream carries no time or name).
"""
import argparse
import base64
import gzip
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

# The bundle's own name, in the scope of every module: a module may not use it.
BUNDLE_NAME = "pageModules"
# import { a, b } from './name.js';  at the start of a line; the braces may span lines, and a
# comma may follow the last name.
IMPORT = re.compile(r"import \{([^{}]*)\} from '\./([a-z0-9-]+\.js)';[ \t]*$", re.M)
# export function NAME / export async function NAME / export const NAME / export class NAME
EXPORT = re.compile(r"export (?:async function|function|const|class) ([A-Za-z_$][\w$]*)(?![\w$])")
IDENTIFIER = re.compile(r"[A-Za-z_$][\w$]*$")
# A statement of the module system: an import or export at a line's start, or import( and
# import.meta anywhere.
MODULE_SYNTAX = re.compile(r"^[ \t]*(?:import|export)\b|\bimport\s*\(|\bimport\.meta\b", re.M)


class BundleError(Exception):
    pass


def read(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return f.read()


def parse_module(name, text):
    """Reads the module `name` (its file's text): returns its imports, a list of
    (module, [names]) in their order, its exported names in their order, and its text with each
    import made a constant taken from the bundle and each `export ` taken away. Raises
    BundleError on any import or export but the accepted forms, on an import after the
    module's first statement, and on the bundle's own name."""
    def where(at):
        return "%s:%d" % (name, text.count("\n", 0, at) + 1)

    if re.search(r"\b%s\b" % BUNDLE_NAME, text):
        raise BundleError("%s: uses the name %s, which the bundle keeps for itself" % (name, BUNDLE_NAME))
    imports, exports, pieces = [], [], []
    taken, last = set(), 0
    code_seen = False
    for m in MODULE_SYNTAX.finditer(text):
        at = m.start() + len(m.group(0)) - len(m.group(0).lstrip())
        between = text[last:at]
        if re.sub(r"//[^\n]*", "", between).strip():
            code_seen = True
        found = IMPORT.match(text, at)
        if found and at == m.start():
            if code_seen:
                raise BundleError("%s: an import after the module's first statement (imports come first)" % where(at))
            names = [n.strip() for n in found.group(1).split(",")]
            if len(names) > 1 and names[-1] == "":
                names.pop()  # a comma after the last name
            for n in names:
                if not IDENTIFIER.match(n):
                    raise BundleError("%s: only plain names are imported, not %r" % (where(at), n))
                if n in taken:
                    raise BundleError("%s: %s is imported twice" % (where(at), n))
                taken.add(n)
            imports.append((found.group(2), names))
            pieces.append(text[last:at])
            pieces.append("const { %s } = %s['%s'];" % (", ".join(names), BUNDLE_NAME, found.group(2)))
            last = found.end()
            continue
        found = EXPORT.match(text, at)
        if found and at == m.start():
            if found.group(1) in exports:
                raise BundleError("%s: %s is exported twice" % (where(at), found.group(1)))
            exports.append(found.group(1))
            pieces.append(text[last:at])
            last = at + len("export ")
            code_seen = True
            continue
        if text.startswith("export let", at):
            raise BundleError("%s: export let is not accepted (an import here is a copy, not a live binding)" % where(at))
        raise BundleError(
            "%s: only `import { a, b } from './name.js';` and `export function|async function|const|class NAME` "
            "at a line's start are accepted: %s" % (where(at), text[at:].split("\n", 1)[0]))
    pieces.append(text[last:])
    return imports, exports, "".join(pieces)


def bundle(folder, entry):
    """Bundles the ES module `entry` (a file name in `folder`) and the modules it imports, in
    `folder` too, into one script: each module in a function scope of its own, its exports
    returned from it, in an order where every module comes after those it imports, the entry
    last. Raises BundleError for a module that imports itself through others, imports a file or
    a name that is not there, or uses a form parse_module does not accept."""
    parsed, order, visiting = {}, [], []

    def visit(name, importer):
        if name in visiting:
            raise BundleError("import cycle: %s" % " -> ".join(visiting[visiting.index(name):] + [name]))
        if name in parsed:
            return
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            raise BundleError("%s imports ./%s, which is not a file there" % (importer, name))
        with open(path, encoding="utf-8") as f:
            parsed[name] = parse_module(name, f.read())
        visiting.append(name)
        for module, names in parsed[name][0]:
            visit(module, name)
            missing = [n for n in names if n not in parsed[module][1]]
            if missing:
                raise BundleError("%s imports %s from ./%s, which does not export it" % (name, ", ".join(missing), module))
        visiting.pop()
        order.append(name)

    visit(entry, "the page")
    out = ["// ES modules bundled by make_page.py: each in a scope of its own, after those it imports.\n"
           "(() => {\n'use strict';\nconst %s = {};\n" % BUNDLE_NAME]
    for name in order:
        _, exports, body = parsed[name]
        out.append("// %s\n%s['%s'] = (() => {\n%s" % (name, BUNDLE_NAME, name, body))
        if not body.endswith("\n"):
            out.append("\n")
        out.append("return {%s};\n})();\n" % (" %s " % ", ".join(exports) if exports else ""))
    out.append("})();\n")
    return "".join(out)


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
    try:
        script = bundle(os.path.join(HERE, "page"), "main.js")
    except BundleError as error:
        raise SystemExit("make_page.py: web/page/: %s" % error)
    parts = {
        "VERSION": version,
        "NOTICE": notice,
        "STYLE": read("page.css"),
        "LOADER": read("loader.js"),
        "WORKER": read("worker.js"),
        "SCRIPT": script,
        "MODULE": packed,
        # The licence of the Unicode data the module carries, in a comment at the page's end.
        "UNICODELICENSE": read(os.path.join("..", "package", "UNICODE-LICENSE.txt")),
    }
    if "--" in parts["UNICODELICENSE"]:
        raise SystemExit("make_page.py: the Unicode licence would end its comment early")
    for name in ("LOADER", "WORKER", "SCRIPT", "STYLE"):
        if "</script" in parts[name].lower() or "</style" in parts[name].lower():
            raise SystemExit("make_page.py: %s would end its element early" % name)
    page = re.sub(r"\{\{([A-Z]+)\}\}", lambda m: parts[m.group(1)], read("page.html"))
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
