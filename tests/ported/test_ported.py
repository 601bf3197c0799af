"""The ported suite: its registered cases, one per row and per type included,
listed in name order; the whole suite passing; and CTest holding each case as
a test of its own through gild_discover_tests."""

import os
import re
import subprocess
import unittest

from cli_support import DEBUG_BUILD, executable, run

PORTED = executable("PORTED", "ported")
BUILD = os.environ.get("BUILD_DIR") or str(DEBUG_BUILD)
CTEST = os.environ.get("CTEST_COMMAND", "ctest")

NAMES = [
    "SettingsFile::names_a_missing_key",
    "SettingsFile::reads_back_what_it_wrote",
    "parses_on_eight_threads",
    "parsing::formats_in_key_order",
    "parsing::reads key = value pairs",
    "parsing::reads_every_key",
    "parsing::refuses::counts_lines",
    "parsing::refuses::empty_key",
    "parsing::refuses::missing_equals",
    "reads_as::bool",
    "reads_as::double",
    "reads_as::int",
    "reads_as::std::string",
]


class Ported(unittest.TestCase):
    def test_every_case_row_and_type_is_listed_in_name_order(self):
        result = run(PORTED, ["--list", "--format", "terse"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout.decode("utf-8"), "".join(name + ": test\n" for name in NAMES))

    def test_the_suite_passes(self):
        result = run(PORTED, ["--test-threads", "4"])
        self.assertEqual(result.returncode, 0, result.stdout.decode("utf-8", "replace"))
        self.assertRegex(result.stdout, rb"\ntest result: ok\. 13 passed; 0 failed; 0 ignored; "
                                        rb"0 measured; 0 filtered out; finished in \d+\.\d\ds\n\n$")

    def test_a_filter_selects_a_group_and_a_row(self):
        result = run(PORTED, ["--list", "--format", "terse", "refuses::"])
        self.assertEqual(result.stdout.decode("utf-8"),
                         "".join(name + ": test\n" for name in NAMES if "refuses::" in name))
        result = run(PORTED, ["--exact", "parsing::refuses::empty_key"])
        self.assertIn(b"running 1 test\ntest parsing::refuses::empty_key ... ok\n", result.stdout)

    def test_ctest_holds_each_case_as_a_test(self):
        listed = subprocess.run([CTEST, "--test-dir", BUILD, "-N", "-L", "^ported$"], capture_output=True,
                                text=True, timeout=300, stdin=subprocess.DEVNULL)
        self.assertEqual(listed.returncode, 0, listed.stdout + listed.stderr)
        tests = re.findall(r"Test +#\d+: (.*)\n", listed.stdout)
        self.assertEqual(sorted(tests), sorted("ported." + name for name in NAMES))


if __name__ == "__main__":
    unittest.main()
