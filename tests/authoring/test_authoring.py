"""What a suite author meets, run through small suites: the failure texts of
non-fatal checks, sections, context lines and fixtures; failures from the
case's own threads and after it ended; two cases of one name; a table that
forgets a case. Columns are masked: the compilers place a call's column at
different ends of it."""

import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT, executable, run

FAILURES = executable("AUTHORING_FAILURES", "authoring_failures")
DUPLICATES = executable("DUPLICATE_NAMES", "duplicate_names")
FORGOTTEN = executable("FORGOTTEN_CASE", "forgotten_case")
SOURCE = "tests/authoring/failures.cpp"
LINES = (ROOT / SOURCE).read_text(encoding="utf-8").split("\n")


def line_of(text):
    """The number of the one line of failures.cpp that holds `text`."""
    [number] = [i for i, line in enumerate(LINES, 1) if text in line]
    return number


def at(text):
    return "%s:%d:COL" % (SOURCE, line_of(text))


def masked(text):
    text = re.sub(r"(tests/authoring/[a-z_]+\.cpp:\d+):\d+", r"\1:COL", text)
    return re.sub(r"\(\d+\) failed at", "(TID) failed at", text)


def failure_of(name):
    """(position, message) of the one failed case `name`, run alone."""
    result = run(FAILURES, ["--exact", "--test-threads", "1", name])
    output = result.stdout.decode("utf-8")
    if result.returncode != 101:
        raise AssertionError("%s did not fail:\n%s" % (name, output))
    match = re.search(r"\nthread '(.*)' \(\d+\) failed at ([^\n]*):\n(.*?)\nnote: run with", output, re.S)
    if match is None:
        raise AssertionError(output)
    if match.group(1) != name:
        raise AssertionError(output)
    return masked(match.group(2)), masked(match.group(3)), output


class Failures(unittest.TestCase):
    def test_recorded_failures_come_in_order_with_their_positions(self):
        cases = {
            "records_every_failure": (
                at("gild::expect_eq(1, 2);"),
                "3 failures:\n"
                "%s: assertion `left == right` failed\n  left: 1\n right: 2\n"
                "%s: the second failure\n"
                "%s: assertion `left == right` failed: the third ends the case\n  left: 3\n right: 4"
                % (at("gild::expect_eq(1, 2);"), at('"the second failure"'), at("gild::check_eq(3, 4")),
            ),
            "records_one_failure": (
                at("gild::expect_lt(5, 3"),
                "assertion `left < right` failed: retries\n  left: 5\n right: 3",
            ),
            "adds_context_lines": (
                at("gild::check_eq(retries, 4);"),
                "assertion `left == right` failed\n  left: 3\n right: 4\n"
                'while parsing "a.txt"\nretries := 3',
            ),
            "adds_context_to_exceptions": (
                at("GILD_TEST(adds_context_to_exceptions)"),
                "test failed with an exception of type `std::runtime_error`: no such key\n"
                "while loading the settings",
            ),
            "RefusingFixture::never_runs": (
                at('"no scratch directory"'),
                "no scratch directory\nin the set-up of fixture RefusingFixture (its constructor)",
            ),
            "LeakingFixture::leaves_a_file_open": (
                at('"files left open"'),
                "assertion `left == right` failed: files left open\n  left: 1\n right: 0\n"
                "in the tear-down of fixture LeakingFixture (its destructor)",
            ),
            "fails_on_a_lent_thread": (at('"checked on the worker"'), "checked on the worker"),
            "fails_on_a_thread_it_starts": (
                at('"on a thread the case started"'), "on a thread the case started"),
            "grouped::fails in a group": (
                at("gild::expect_ne(1, 1);"),
                "assertion `left != right` failed\n  left: 1\n right: 1",
            ),
        }
        for name, (position, message) in cases.items():
            with self.subTest(name=name):
                seen_position, seen_message, _ = failure_of(name)
                self.assertEqual(seen_message, message)
                self.assertEqual(seen_position, position)

    def test_each_kind_of_non_fatal_check_says_what_its_fatal_twin_says(self):
        lines = 'in section "kinds"\nwhile checking each kind'
        le = "assertion `left <= right` failed\n  left: 3\n right: 2\n" + lines
        position, message, _ = failure_of("records_each_kind")
        self.assertEqual(position, at("gild::expect_le(3, 2);"))
        self.assertEqual(message, "7 failures:\n" + "\n".join("%s: %s" % entry for entry in [
            (at("gild::expect_le(3, 2);"), le),
            (at("gild::expect_near(1.0, 2.0"),
             "assertion `|left - right| <= 0.5` failed: close\n  left: 1\n right: 2\n" + lines),
            (at("gild::expect_throws<std::out_of_range>"),
             "assertion `throws std::out_of_range` failed: nothing was thrown\n" + lines),
            (at("gild::expect_nothrow("),
             "assertion `does not throw` failed\n thrown: `int`\n" + lines),
            (at('gild::expect_ends_with("file.txt"'),
             'assertion `text ends with suffix` failed\n   text: "file.txt"\n suffix: ".cpp"\n' + lines),
            (at('gild::expect_lines_eq("a'),
             "assertion `left == right` failed\n"
             "the texts differ at line 1, column 1 (left has 1 line, right 1 line)\n"
             "--- left\n+++ right\n@@ -1 +1 @@\n-a\n+b\n\n" + lines),
            (at("gild::check_le(3, 2);"), le),
        ]))

    def test_each_leaf_section_runs_once_and_failures_name_their_sections(self):
        position, message, output = failure_of("runs_each_section")
        self.assertEqual(position, at("GILD_TEST(runs_each_section)"))
        self.assertEqual(message,
                         "3 failures:\n"
                         '%s: test failed with an exception of type `std::runtime_error`: inner threw\nin section "fails" > "inner throws"\n'
                         '%s: assertion `left == right` failed\n  left: "a"\n right: "b"\n'
                         'in section "fails" > "inner checks"\n'
                         '%s: assertion `condition` failed\nin section "records"'
                         % (at("GILD_TEST(runs_each_section)"), at('gild::check_eq(std::string("a"), "b");'),
                            at("gild::expect(false);")))
        self.assertIn("---- runs_each_section stdout ----\n"
                      "run\n  passes\n"
                      "run\n  fails\n    inner throws\n"
                      "run\n  fails\n    inner checks\n"
                      "run\n  fails\n"
                      "run\n  records\n", output)

    def test_failures_from_eight_threads_are_all_recorded(self):
        _, message, _ = failure_of("records_from_eight_threads")
        head, *entries = re.split(r"\n(?=tests/)", message)
        self.assertEqual(head, "8 failures:")
        expected = ["%s: assertion `left == right` failed: worker\n  left: %d\n right: -1"
                    % (at("gild::expect_eq(i, -1"), i) for i in range(8)]
        self.assertEqual(sorted(entries), sorted(expected))

    def test_a_failure_after_the_case_ended_fails_the_run(self):
        result = run(FAILURES, ["--test-threads", "1", "late_"])
        self.assertEqual(result.returncode, 101, result.stdout)
        self.assertIn(b"test late_a ... ok\ntest late_b ... ok\n", result.stdout)
        self.assertEqual(masked(result.stderr.decode("utf-8")),
                         'error: a check failed after the case "late_a" had ended, at %s:\n'
                         "recorded too late\n" % at('"recorded too late"'))


class Registry(unittest.TestCase):
    def test_two_cases_of_one_name_stop_the_run_before_any_output(self):
        for args in ([], ["--list"], ["same_name"]):
            with self.subTest(args=args):
                result = run(DUPLICATES, args)
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr,
                                 b'error: two cases are named "same_name": at '
                                 b"tests/authoring/duplicate_a.cpp:6:11 and at "
                                 b"tests/authoring/duplicate_b.cpp:6:11\n")

    def test_a_case_left_out_of_the_table_is_named_in_a_warning(self):
        # Once, by the run's process: a case's own process keeps quiet.
        for isolation in ("thread", "process"):
            with self.subTest(isolation=isolation):
                result = run(FORGOTTEN, ["--show-output"], {"GILD_ISOLATION": isolation})
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr,
                                 b'warning: the case "forgotten" at tests/authoring/forgotten.cpp:8:11 is in none '
                                 b"of the tables given to gild::run_main; it does not run\n")
                self.assertIn(b"running 1 test\ntest listed ... ok\n", result.stdout)
                self.assertNotIn(b"warning", result.stdout)

    def test_the_registered_suite_lists_every_case_in_name_order(self):
        result = run(FAILURES, ["--list", "--format", "terse"])
        self.assertEqual(result.returncode, 0)
        names = [line[:-len(": test")] for line in result.stdout.decode("utf-8").splitlines()]
        self.assertEqual(names, sorted(names, key=lambda name: name.encode()))
        self.assertIn("grouped::fails in a group", names)
        self.assertIn("LeakingFixture::leaves_a_file_open", names)
        self.assertEqual(len(names), 14)


class MacroLayout(unittest.TestCase):
    """The check that gild_discover_tests adds at link time: a case macro
    written so that its columns cannot be known stops the build."""

    def check(self, source):
        with tempfile.TemporaryDirectory(prefix="gild-layout-") as scratch:
            path = Path(scratch) / "suite.cpp"
            path.write_text(source, encoding="utf-8")
            result = subprocess.run(
                [os.environ.get("CMAKE_COMMAND", "cmake"), "-DGILD_SOURCE_LIST=%s" % path, "-P",
                 str(ROOT / "cmake" / "GildCheckCaseMacros.cmake")],
                capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
            return result.returncode, result.stderr.replace(str(path), "suite.cpp")

    def test_macros_written_tight_pass(self):
        status, errors = self.check(
            'GILD_TEST(plain) {}\n'
            'GILD_TEST(named, "a  text; with [brackets], \\"quotes\\" and ( )") {}\n'
            'GILD_TEST_T(typed, T, int, std::function<void(int, int)>) {}\n'
            'GILD_TEST_F(Fixture, name) {}\n'
            '// GILD_TEST( in a comment, but written out of line\n'.replace("( in", "(in"))
        self.assertEqual((status, errors), (0, ""))

    def test_each_loose_macro_is_named_and_stops_the_build(self):
        status, errors = self.check('GILD_TEST(fine) {}\n'
                                    'GILD_TEST( spaced ) {}\n'
                                    'GILD_TEST_P(rows,  table, row) {}\n'
                                    'GILD_BENCH(wrapped,\n'
                                    '           "text") {}\n')
        self.assertNotEqual(status, 0)
        self.assertEqual(errors.split("CMake Error")[0],
                         "suite.cpp:2: GILD_TEST( spaced ): write the first argument right after the "
                         "parenthesis, the parenthesis right after the last argument and single spaces "
                         "between: the case's columns would be wrong\n"
                         "suite.cpp:3: GILD_TEST_P(rows,  table, row): write the first argument right after "
                         "the parenthesis, the parenthesis right after the last argument and single spaces "
                         "between: the case's columns would be wrong\n"
                         "suite.cpp:4: GILD_BENCH: write the invocation on one line: the case's columns "
                         "would be wrong\n")
        self.assertIn("gild: case macros written so that their columns cannot be known", errors)


if __name__ == "__main__":
    unittest.main()
