"""scripts/check-layers: the runner's includes go down its layers, and of the
two siblings (suite, options) neither includes the other. The project's own
tree keeps the rule; a small tree that breaks it in each way the check knows
gets one line per breach and status 1."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT

CHECK = ROOT / "scripts" / "check-layers"


def run_check(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, check=False)


def write(root, relative, text):
    path = root / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


class Layers(unittest.TestCase):
    def test_the_projects_runner_keeps_the_rule(self):
        result = run_check(ROOT)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))

    def test_each_breach_is_named_with_its_file_and_line(self):
        with tempfile.TemporaryDirectory() as scratch:
            root = Path(scratch)
            write(root, "runner/base/text.hpp", "#pragma once\n")
            write(root, "runner/process/capture.hpp", '#pragma once\n#include "base/text.hpp"\n')
            write(root, "runner/options/settings.hpp", "#pragma once\n")
            write(root, "runner/session/session.hpp", "#pragma once\n")
            # Down a layer, within a layer, and public headers: all allowed.
            write(root, "runner/case/judge.cpp",
                  '#include "case/judge.hpp"\n#include "options/settings.hpp"\n#include "gild/gild.hpp"\n')
            write(root, "runner/case/judge.hpp", "#pragma once\n")
            # Up a layer, and a private header named without its folder.
            write(root, "runner/process/capture.cpp",
                  '#include "process/capture.hpp"\n\n#include "session/session.hpp"\n#include "text.hpp"\n')
            # The public headers, the support tier and the compatibility
            # layers see public headers only.
            write(root, "runner/include/gild/gild.hpp", '#pragma once\n#include "process/capture.hpp"\n')
            write(root, "runner/support/sandbox.cpp", '#include "gild/gild.hpp"\n#include "settings.hpp"\n')
            write(root, "runner/compat/gtest/registry.cpp",
                  '#include "gild/gild.hpp"\n#include "options/settings.hpp"\n')
            # A source outside every layer.
            write(root, "runner/loose.cpp", "\n")
            result = run_check(root)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode().splitlines(), [
            "runner/compat/gtest/registry.cpp:2: includes options/settings.hpp, a header of the runner; only gild/ headers here",
            "runner/include/gild/gild.hpp:2: includes process/capture.hpp, a header of the runner; only gild/ headers here",
            "runner/loose.cpp: stands in no layer; move it into one of base, process, suite, options, case, report, session",
            "runner/process/capture.cpp:3: includes session/session.hpp, from the session layer, above process",
            "runner/process/capture.cpp:4: includes text.hpp without its folder; write base/text.hpp",
            "runner/support/sandbox.cpp:2: includes settings.hpp, a header of the runner; only gild/ headers here",
        ])

    def test_suite_and_options_are_siblings_and_neither_includes_the_other(self):
        with tempfile.TemporaryDirectory() as scratch:
            root = Path(scratch)
            write(root, "runner/process/capture.hpp", "#pragma once\n")
            write(root, "runner/suite/table.hpp", "#pragma once\n")
            write(root, "runner/options/settings.hpp", "#pragma once\n")
            # Each may include what lies below both, and the case layer both.
            write(root, "runner/suite/table.cpp", '#include "suite/table.hpp"\n#include "process/capture.hpp"\n')
            write(root, "runner/case/judge.cpp",
                  '#include "options/settings.hpp"\n#include "suite/table.hpp"\n')
            # Neither the other.
            write(root, "runner/options/selection.cpp",
                  '#include "options/settings.hpp"\n#include "suite/table.hpp"\n')
            write(root, "runner/suite/registration.cpp", '#include "options/settings.hpp"\n')
            result = run_check(root)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode().splitlines(), [
            "runner/options/selection.cpp:2: includes suite/table.hpp, from the suite layer, beside options: "
            "of two siblings, neither includes the other",
            "runner/suite/registration.cpp:1: includes options/settings.hpp, from the options layer, beside suite: "
            "of two siblings, neither includes the other",
        ])


if __name__ == "__main__":
    unittest.main()
