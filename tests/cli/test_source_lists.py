"""The build lists its sources and test modules by name. Every file that a
list's patterns match must be in that list, and every listed file must exist:
a test file added but not listed would otherwise never be built or run. The
build records its lists in listed_sources.txt, one line per file: the list's
patterns, a tab, the file."""

import os
import tempfile
import unittest
from pathlib import Path

from cli_support import DEBUG_BUILD, ROOT

RECORDS = Path(os.environ.get("LISTED_SOURCES") or DEBUG_BUILD / "listed_sources.txt")


def read_lists(text):
    """The recorded lists, keyed by their patterns, each in the build's order."""
    lists = {}
    for line in text.splitlines():
        patterns, listed = line.split("\t")
        lists.setdefault(patterns, []).append(listed)
    return lists


def differences(root, patterns, listed):
    """(files the patterns match that are not listed, listed files not found)."""
    found = {str(path.relative_to(root)) for pattern in patterns.split()
             for path in root.glob(pattern) if path.is_file()}
    return sorted(found - set(listed)), sorted(set(listed) - found)


class SourceLists(unittest.TestCase):
    def setUp(self):
        self.lists = read_lists(RECORDS.read_text())

    def test_every_matching_file_is_listed_and_every_listed_file_exists(self):
        for patterns, listed in self.lists.items():
            with self.subTest(patterns=patterns):
                self.assertEqual(differences(ROOT, patterns, listed), ([], []))

    def test_lists_are_sorted_without_repeats(self):
        for patterns, listed in self.lists.items():
            with self.subTest(patterns=patterns):
                self.assertEqual(listed, sorted(set(listed)))

    def test_every_directory_of_sources_and_tests_has_its_list(self):
        self.assertEqual(sorted(self.lists), [
            "bench/*.cpp",
            "runner/base/*.cpp",
            "runner/case/*.cpp",
            "runner/compat/catch2/*.cpp",
            "runner/compat/gtest/*.cpp",
            "runner/options/*.cpp",
            "runner/process/*.cpp",
            "runner/report/*.cpp",
            "runner/session/*.cpp",
            "runner/suite/*.cpp",
            "runner/support/*.cpp",
            "tests/authoring/*.cpp",
            "tests/authoring/test_*.py",
            "tests/cli/test_*.py",
            "tests/compile/test_*.py",
            "tests/consumers/test_*.py",
            "tests/discovery/test_*.py",
            "tests/example/*.cpp",
            "tests/example/test_*.py",
            "tests/fuzz/*_fuzz.cpp",
            "tests/fuzz/checks/*.cpp",
            "tests/golden_support/*.cpp",
            "tests/ported/*.cpp",
            "tests/ported/catch2/*.cpp",
            "tests/ported/doctest/*.cpp",
            "tests/ported/gtest/*.cpp",
            "tests/ported/gtest/test_*.py",
            "tests/ported/test_*.py",
            "tests/probe/*.cpp",
            "tests/unit/*_test.cpp",
        ])


class Differences(unittest.TestCase):
    """The comparison itself, on a small tree."""

    def test_an_unlisted_file_and_a_missing_one_are_both_reported(self):
        with tempfile.TemporaryDirectory() as scratch:
            root = Path(scratch)
            (root / "unit").mkdir()
            for name in ("a_test.cpp", "b_test.cpp", "helper.hpp"):
                (root / "unit" / name).write_text("")
            lists = read_lists("unit/*_test.cpp\tunit/a_test.cpp\n"
                               "unit/*_test.cpp\tunit/gone_test.cpp\n")
            self.assertEqual(differences(root, "unit/*_test.cpp", lists["unit/*_test.cpp"]),
                             (["unit/b_test.cpp"], ["unit/gone_test.cpp"]))
            self.assertEqual(differences(root, "unit/*_test.cpp", ["unit/a_test.cpp", "unit/b_test.cpp"]),
                             ([], []))


if __name__ == "__main__":
    unittest.main()
