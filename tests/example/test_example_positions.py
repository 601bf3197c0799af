"""The example suite, written only with GILD_TEST, GILD_BENCH and gild::table:
its listing gives every case the position that its source shows, in byte
order of the names. EXAMPLE may name a build made by another compiler."""

import json
import re
import unittest

from cli_support import ROOT, executable, run, unstable

EXAMPLE = executable("EXAMPLE", "example")
SOURCES = sorted((ROOT / "tests" / "example").glob("*.cpp"))
MACRO = re.compile(rb"\bGILD_(TEST|BENCH)\(([A-Za-z_][A-Za-z0-9_]*)\)")


def macro_cases():
    """(name, kind word, source path, line, start column, end column) of every
    GILD_TEST and GILD_BENCH in the sources, found by reading them."""
    cases = []
    for source in SOURCES:
        for number, line in enumerate(source.read_bytes().split(b"\n"), start=1):
            for match in MACRO.finditer(line):
                name = match.group(2).decode()
                kind = "benchmark" if match.group(1) == b"BENCH" else "test"
                start = match.start(2) + 1
                cases.append((name, kind, source.relative_to(ROOT).as_posix(), number, start,
                              start + len(name)))
    return cases


def listed_cases():
    result = run(EXAMPLE, ["-Z", "unstable-options", "--format", "json", "--list"], env=unstable())
    if result.returncode != 0:
        raise AssertionError(result.stderr.decode("utf-8", "replace"))
    events = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
    return [event for event in events if event.get("event") == "discovered"]


class ExamplePositions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.listed = listed_cases()

    def test_the_sources_hold_cases_of_both_kinds(self):
        kinds = {case[1] for case in macro_cases()}
        self.assertEqual(kinds, {"test", "benchmark"})

    def test_every_case_stands_where_its_source_shows_its_name(self):
        listed = [(r["name"], r["type"], r["source_path"], r["start_line"], r["start_col"],
                   r["end_col"]) for r in self.listed]
        self.assertEqual(sorted(listed), sorted(macro_cases()))
        for row in self.listed:
            self.assertEqual(row["end_line"], row["start_line"], row["name"])

    def test_the_joined_table_is_in_byte_order_of_the_names(self):
        names = [row["name"].encode() for row in self.listed]
        self.assertEqual(names, sorted(names))

    def test_the_marked_cases_keep_their_markings(self):
        ignored = {row["name"]: row["ignore_message"] for row in self.listed if row["ignore"]}
        self.assertEqual(ignored, {"parses_build_metadata": "build metadata is not supported yet"})

    def test_the_suite_passes(self):
        result = run(EXAMPLE)
        self.assertEqual(result.returncode, 0, result.stdout.decode("utf-8", "replace"))
        self.assertIn(b"test parses_a_prerelease - should fail ... ok\n", result.stdout)
        self.assertIn(b"test parses_build_metadata ... ignored, build metadata is not supported yet\n",
                      result.stdout)
        self.assertRegex(result.stdout, rb"\ntest result: ok\. 11 passed; 0 failed; 1 ignored; "
                                        rb"0 measured; 0 filtered out; finished in \d+\.\d\ds\n\n$")


if __name__ == "__main__":
    unittest.main()
