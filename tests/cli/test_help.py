"""The suite's command line seen from outside: the help text byte for byte,
usage errors, a bad environment value and the `--logfile` warning."""

import pathlib
import re
import subprocess
import tempfile
import unittest

from cli_support import GOLDEN_TAVIK, clean_environment

REFERENCE = (pathlib.Path(__file__).resolve().parent / "help_reference.txt").read_bytes()
REFERENCE_PROGRAM = b"golden_tavik"


def run_suite(args, argv0=None, env=None):
    return subprocess.run(
        [argv0 if argv0 is not None else GOLDEN_TAVIK, *args],
        executable=GOLDEN_TAVIK,
        env=env if env is not None else clean_environment(),
        stdin=subprocess.DEVNULL,
        capture_output=True,
        timeout=60,
    )


def reference_for(program):
    """The reference help with another program name in its usage line."""
    first, rest = REFERENCE.split(b"\n", 1)
    assert first == b"Usage: " + REFERENCE_PROGRAM + b" [OPTIONS] [FILTERS...]"
    return b"Usage: " + program + b" [OPTIONS] [FILTERS...]\n" + rest


class HelpText(unittest.TestCase):
    def test_help_is_byte_exact_whatever_else_is_given(self):
        for args in (
            ["-h"],
            ["--help"],
            ["--h"],
            ["-qh"],
            ["--help", "--color=purple"],
            ["--list", "-h", "--format=json", "--test-threads=0"],
        ):
            with self.subTest(args=args):
                result = run_suite(args, argv0="golden_tavik")
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.stdout, REFERENCE)
                self.assertEqual(result.returncode, 0)

    def test_usage_line_names_the_program_as_invoked(self):
        for argv0 in (GOLDEN_TAVIK, "./some dir/suite", "-"):
            with self.subTest(argv0=argv0):
                result = run_suite(["-h"], argv0=argv0)
                self.assertEqual(result.stdout, reference_for(argv0.encode()))
                self.assertEqual(result.returncode, 0)

    def test_help_neither_warns_about_nor_creates_the_log_file(self):
        with tempfile.TemporaryDirectory() as scratch:
            log = pathlib.Path(scratch) / "help.log"
            result = run_suite(["--logfile", str(log), "-h"], argv0="golden_tavik")
            self.assertEqual(result.stdout, REFERENCE)
            self.assertEqual(result.returncode, 0)
            self.assertFalse(log.exists())


class UsageErrors(unittest.TestCase):
    CASES = [
        (["--help", "--bogus"], "Unrecognized option: 'bogus'"),
        (["-qx"], "Unrecognized option: 'x'"),
        (["-h", "-h"], "Option 'help' given more than once"),
        (["-q", "--quiet"], "Option 'quiet' given more than once"),
        (["--list=yes"], "Option 'list' does not take an argument"),
        (["--test-threads"], "Argument to option 'test-threads' missing"),
        (["--color="], "argument for --color must be auto, always, or never (was )"),
        (["--test-threads=0"], "argument for --test-threads must not be 0"),
        (["--test-threads=-1"],
         "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"),
        (["--format", "json"],
         'The "json" format is only accepted when unstable options are enabled with `-Z unstable-options`'),
        (["-Z", "unstable-options", "--format", "json"],
         "the option `Z` is not accepted by this build; set GILD_ALLOW_UNSTABLE to allow it"),
        (["--fail-fast", "--ignored", "--include-ignored"],
         'The "fail-fast" flag is only accepted when unstable options are enabled with `-Z unstable-options`'),
        (["--ignored", "--include-ignored"], "the options --include-ignored and --ignored are mutually exclusive"),
        (["--logfile", "out.txt", "--color=x"], "argument for --color must be auto, always, or never (was x)"),
    ]

    def test_usage_errors_go_to_standard_error_alone(self):
        for args, message in self.CASES:
            with self.subTest(args=args):
                result = run_suite(args)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, b"error: " + message.encode() + b"\n")
                self.assertEqual(result.returncode, 101)

    def test_gate_that_is_not_utf8_counts_as_absent(self):
        env = {k.encode(): v.encode() for k, v in clean_environment().items()}
        env[b"GILD_ALLOW_UNSTABLE"] = b"\xff"
        result = run_suite(["-Zunstable-options"], env=env)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"error: the option `Z` is not accepted by this build; set "
                                        b"GILD_ALLOW_UNSTABLE to allow it\n")
        self.assertEqual(result.returncode, 101)

    def test_unstable_value_is_checked_once_the_gate_is_open(self):
        result = run_suite(["-Zfoo"], env=clean_environment({"GILD_ALLOW_UNSTABLE": ""}))
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"error: Unrecognized option to `Z`\n")
        self.assertEqual(result.returncode, 101)


class EnvironmentValues(unittest.TestCase):
    def test_bad_threshold_stops_on_the_main_thread(self):
        cases = [
            ("GILD_TEST_TIME_UNIT", "500",
             "Duration variable GILD_TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got 500"),
            ("GILD_TEST_TIME_INTEGRATION", "2000,500",
             "Test execution warn time should be less or equal to the critical time"),
            ("GILD_TEST_TIME_DOCEXAMPLE", "500, 2000",
             "Duration value in variable GILD_TEST_TIME_DOCEXAMPLE is expected to be a number, but got  2000"),
        ]
        for name, value, message in cases:
            with self.subTest(name=name, value=value):
                env = clean_environment({"GILD_ALLOW_UNSTABLE": "1", name: value})
                result = run_suite(["-Zunstable-options", "--report-time", "--list"], env=env)
                self.assertEqual(result.stdout, b"")
                self.assertRegex(
                    result.stderr,
                    rb"^\nthread 'main' \(\d+\) failed at runner/options/options\.cpp:\d+:\d+:\n"
                    + re.escape(message.encode()) + rb"\n",
                )
                self.assertEqual(result.returncode, 101)

    def test_threshold_variables_are_ignored_without_the_time_options(self):
        env = clean_environment({"GILD_TEST_TIME_UNIT": "500", "GILD_ALLOW_UNSTABLE": "1"})
        result = run_suite(["--list", "--format=terse", "no such test"], env=env)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))


class LogfileWarning(unittest.TestCase):
    def test_warning_has_no_newline_and_precedes_the_listing(self):
        with tempfile.TemporaryDirectory() as scratch:
            log = pathlib.Path(scratch) / "list.log"
            result = run_suite(["--logfile", str(log), "--list", "no such test"])
            self.assertEqual(result.stderr, b"")
            self.assertEqual(result.stdout, b"warning: `--logfile` is deprecated0 tests, 0 benchmarks\n")
            self.assertEqual(result.returncode, 0)
            self.assertEqual(log.read_bytes(), b"")


if __name__ == "__main__":
    unittest.main()
