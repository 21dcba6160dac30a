#!/usr/bin/env python3
"""The page's bundler (web/make_page.py's bundle): a bundle of modules run under node, and each
form it refuses.

  python3 tests/web/make_page_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import make_page  # noqa: E402


def bundled(files, entry="main.js"):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        return make_page.bundle(folder, entry)


class BundleTest(unittest.TestCase):
    def test_modules_run_in_the_order_of_their_imports_each_in_its_own_strict_scope(self):
        files = {
            # Each module has a `k` of its own, and the entry imports from both.
            "main.js": "// The entry.\nimport {\n  twice,\n  Pair,\n} from './text.js';\nconst k = 'a';\n"
                       "let strict = false;\ntry { undeclared = 1; } catch { strict = true; }\n"
                       "console.log(twice(k), new Pair(k).a, strict);\n",
            "text.js": "import { K } from './numbers.js';\nconst k = 'b';\n"
                       "export function twice(s) { return s.repeat(K); }\n"
                       "export class Pair { constructor(a) { this.a = a + k; } }\n",
            "numbers.js": "const k = 1;\nexport const K = k + 1;\n",
        }
        script = bundled(files)
        self.assertLess(script.index("// numbers.js"), script.index("// text.js"))
        self.assertLess(script.index("// text.js"), script.index("// main.js"))
        run = subprocess.run(["node", "-e", script], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "aa ab true\n", ""))

    def test_what_it_refuses(self):
        lib = "export function f() {}\n"
        cases = [
            ({"main.js": "import { f } from './a.js';\n", "a.js": "import { g } from './main.js';\nexport function g() {}\n"},
             r"import cycle: main.js -> a.js -> main.js"),
            ({"main.js": "import { f } from './main.js';\nexport function f() {}\n"}, r"import cycle: main.js -> main.js"),
            ({"main.js": "import { f } from './gone.js';\n"}, r"main.js imports ./gone.js, which is not a file there"),
            ({"main.js": "import { f, g } from './a.js';\n", "a.js": lib}, r"main.js imports g from ./a.js, which does not export it"),
            ({"main.js": "import { f } from './a.js';\nimport { f } from './a.js';\n", "a.js": lib}, r"main.js:2: f is imported twice"),
            ({"main.js": "// A renamed import.\nimport { f as g } from './a.js';\n", "a.js": lib},
             r"main.js:2: only plain names are imported, not 'f as g'"),
            ({"main.js": "import { } from './a.js';\n", "a.js": lib}, r"main.js:1: only plain names are imported, not ''"),
            ({"main.js": "f();\nimport { f } from './a.js';\n", "a.js": lib}, r"main.js:2: an import after the module's first statement"),
            ({"main.js": "export let n = 1;\n"}, r"main.js:1: export let is not accepted"),
            ({"main.js": "export function f() {}\nexport const f = 1;\n"}, r"main.js:2: f is exported twice"),
            ({"main.js": "const pageModules = 1;\n"}, r"main.js: uses the name pageModules"),
        ]
        # Forms of the module system that are not accepted at all.
        for line in ["export default function f() {}", "export { f };", "export * from './a.js';",
                     "export const { f } = {};", "import f from './a.js';", "import * as a from './a.js';",
                     "import { f } from '../a.js';", "import { f } from 'a';", "import './a.js';",
                     "  import { f } from './a.js';", "const a = import('./a.js');", "const u = import.meta.url;"]:
            cases.append(({"main.js": line + "\n", "a.js": lib}, r"main.js:1: only `import \{ a, b \} from './name.js';`"))
        for files, error in cases:
            with self.subTest(files["main.js"]):
                with self.assertRaisesRegex(make_page.BundleError, error):
                    bundled(files)


if __name__ == "__main__":
    unittest.main()
