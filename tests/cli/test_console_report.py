"""The pretty and terse reports of probe runs, byte for byte: colour through
the xterm-256color description, plain output, sections, the summary, listings
and a closed standard output. Only the run time and thread ids vary. The
golden suite's reports are approved whole runs (test_approved_reports)."""

import re
import unittest

import cli_support
from cli_support import HINT, PROBE, PROBE_NAMES, mask_run_time, mask_thread_ids, run_into_closed_pipe, run_on_terminal

PROBE_TEXT = cli_support.PROBE_SOURCE.read_text()

PROBE_COUNT = len(PROBE_NAMES)

# The xterm-256color description's setaf 1, 2, 3 and its sgr0.
COLOURS = {"red": b"\x1b[31m", "green": b"\x1b[32m", "yellow": b"\x1b[33m"}
RESET = b"\x1b(B\x1b[m"


def environment(term="xterm-256color", **extra):
    """What a run adds to the clean environment: TERM as asked (None: unset)
    and `extra`."""
    env = dict(extra)
    if term is not None:
        env["TERM"] = term
    return env


def run(program, args, env=None):
    return cli_support.run(program, args, env if env is not None else environment(), timeout=120)


def normalised(output):
    """Masks the run time and thread ids; positions stay, as they come from
    the probe's table."""
    return mask_thread_ids(mask_run_time(output))


def styled(word, colour, on):
    return COLOURS[colour] + word + RESET if on else word


def probe_position(name):
    """Where the probe's table puts a case: its row's line, column 4."""
    line = re.search(r'row\("' + re.escape(name) + r'", (\d+)', PROBE_TEXT).group(1)
    return b"tests/probe/probe.cpp:" + line.encode() + b":4"


def summary(word, colour, on, counts):
    passed, failed, ignored, filtered = counts
    return (
        b"\ntest result: "
        + styled(word, colour, on)
        + b". %d passed; %d failed; %d ignored; 0 measured; %d filtered out; finished in N.NNs\n\n"
        % (passed, failed, ignored, filtered)
    )


MIXED_SELECTION = [
    "--exact",
    "pass_quiet",
    "pass_prints",
    "ignored_with_reason",
    "fail_error_value",
    "should_fail_but_passes",
    "kind_unknown",
]


def mixed_pretty_report(on):
    """The one-worker pretty report of MIXED_SELECTION, in table order."""
    return (
        b"\nrunning 6 tests\n"
        b"test fail_error_value ... " + styled(b"FAILED", "red", on) + b"\n"
        b"test ignored_with_reason ... " + styled(b"ignored, needs network", "yellow", on) + b"\n"
        b"test kind_unknown ... " + styled(b"ok", "green", on) + b"\n"
        b"test pass_prints ... " + styled(b"ok", "green", on) + b"\n"
        b"test pass_quiet ... " + styled(b"ok", "green", on) + b"\n"
        b"test should_fail_but_passes - should fail ... " + styled(b"FAILED", "red", on) + b"\n"
        b"\nfailures:\n"
        b"\n---- fail_error_value stdout ----\n"
        b"\nthread 'fail_error_value' (TID) failed at " + probe_position("fail_error_value") + b":\n"
        b"returned error\n" + HINT + b"\n"
        b"---- should_fail_but_passes stdout ----\n"
        b"note: test did not fail as expected at " + probe_position("should_fail_but_passes") + b"\n"
        b"\nfailures:\n    fail_error_value\n    should_fail_but_passes\n"
        + summary(b"FAILED", "red", on, (3, 2, 1, PROBE_COUNT - 6))
    )


class ProbePretty(unittest.TestCase):
    def test_colour_by_option_and_terminal_description(self):
        # (colour option, TERM, coloured)
        cases = [
            ("always", "xterm-256color", True),
            ("never", "xterm-256color", False),
            ("auto", "xterm-256color", False),  # a pipe is not a terminal
            ("always", None, False),
            ("always", "gild-no-such-terminal", False),
            ("always", "dumb", False),  # a description without colours
        ]
        for colour, term, on in cases:
            with self.subTest(colour=colour, term=term):
                result = run(PROBE, ["--color", colour, "--test-threads", "1", *MIXED_SELECTION], environment(term))
                self.assertEqual(result.stderr, b"")
                self.assertEqual(normalised(result.stdout), mixed_pretty_report(on))
                self.assertEqual(result.returncode, 101)

    def test_auto_colour_on_a_terminal_unless_capture_is_off(self):
        selection = ["--test-threads", "1", "--exact", "pass_quiet"]
        for extra, on in (([], True), (["--nocapture"], False)):
            with self.subTest(extra=extra):
                status, output, error_output = run_on_terminal(PROBE, [*selection, *extra], environment())
                self.assertEqual(error_output, b"")
                self.assertEqual(
                    normalised(output),
                    b"\nrunning 1 test\ntest pass_quiet ... "
                    + styled(b"ok", "green", on)
                    + b"\n"
                    + summary(b"ok", "green", on, (1, 0, 0, PROBE_COUNT - 1)),
                )
                self.assertEqual(status, 0)

    def test_show_output_lists_successes_with_their_output(self):
        result = run(
            PROBE,
            ["--color", "never", "--test-threads", "1", "--show-output",
             "--exact", "pass_prints", "pass_invalid_utf8", "pass_quiet"],
        )
        self.assertEqual(result.stderr, b"")
        self.assertEqual(
            normalised(result.stdout),
            b"\nrunning 3 tests\n"
            b"test pass_invalid_utf8 ... ok\n"
            b"test pass_prints ... ok\n"
            b"test pass_quiet ... ok\n"
            b"\nsuccesses:\n"
            b"\n---- pass_invalid_utf8 stdout ----\nf\xef\xbf\xbdo\n\n"
            b"---- pass_prints stdout ----\nhello from stdout\nhello from stderr\n\n"
            b"\nsuccesses:\n    pass_invalid_utf8\n    pass_prints\n    pass_quiet\n"
            + summary(b"ok", "green", False, (3, 0, 0, PROBE_COUNT - 3)),
        )
        self.assertEqual(result.returncode, 0)

    def test_several_workers_write_whole_lines(self):
        names = ["pass_quiet", "pass_prints", "kind_unknown", "unit::nested::name", "doc - adds two (line 3)"]
        result = run(PROBE, ["--color", "never", "--test-threads", "4", "--exact", *names])
        self.assertEqual(result.stderr, b"")
        lines = normalised(result.stdout).split(b"\n")
        self.assertEqual(lines[:2], [b"", b"running 5 tests"])
        self.assertEqual(sorted(lines[2:7]), sorted(b"test " + n.encode() + b" ... ok" for n in names))
        self.assertEqual(
            b"\n".join(lines[7:]), summary(b"ok", "green", False, (5, 0, 0, PROBE_COUNT - 5))
        )
        self.assertEqual(result.returncode, 0)

    def test_time_decorations_at_their_limits(self):
        # A warn limit of 0 makes every unit case yellow; critical 0 makes
        # every doc example red; unknown kinds keep 60 and 120 seconds.
        env = environment(
            GILD_ALLOW_UNSTABLE="1", GILD_TEST_TIME_UNIT="0,3600000", GILD_TEST_TIME_DOCEXAMPLE="0,0"
        )
        for colour, on in (("always", True), ("never", False)):
            with self.subTest(colour=colour):
                result = run(
                    PROBE,
                    ["-Zunstable-options", "--report-time", "--color", colour, "--test-threads", "1",
                     "--exact", "pass_quiet", "kind_unknown", "doc - adds two (line 3)"],
                    env,
                )
                self.assertEqual(result.stderr, b"")
                output = re.sub(rb" <\d+\.\d{3}s>", b" <T>", normalised(result.stdout))
                self.assertEqual(
                    output,
                    b"\nrunning 3 tests\n"
                    b"test doc - adds two (line 3) ... " + styled(b"ok", "green", on) + styled(b" <T>", "red", on)
                    + b"\ntest kind_unknown ... " + styled(b"ok", "green", on) + b" <T>"
                    + b"\ntest pass_quiet ... " + styled(b"ok", "green", on) + styled(b" <T>", "yellow", on)
                    + b"\n" + summary(b"ok", "green", on, (3, 0, 0, PROBE_COUNT - 3)),
                )
                self.assertEqual(result.returncode, 0)

    def test_closed_standard_output_ends_the_run_with_an_error(self):
        result = run_into_closed_pipe(PROBE, ["--exact", "pass_quiet"], environment(), timeout=120)
        self.assertEqual(result.returncode, 101)
        self.assertRegex(result.stderr, rb"\Aerror: [^\n]*Broken pipe\n\Z")


class ProbeTerse(unittest.TestCase):
    def test_characters_failure_lines_and_sections(self):
        selection = ["--exact", "pass_quiet", "fail_error_value", "ignored_plain", "kind_unknown"]
        for colour, on in (("always", True), ("never", False)):
            with self.subTest(colour=colour):
                result = run(PROBE, ["-q", "--color", colour, "--test-threads", "1", *selection])
                self.assertEqual(result.stderr, b"")
                self.assertEqual(
                    normalised(result.stdout),
                    b"\nrunning 4 tests\n"
                    b"fail_error_value --- " + styled(b"FAILED", "red", on) + b"\n"
                    + styled(b"i", "yellow", on) + styled(b".", "green", on) + styled(b".", "green", on)
                    + b"\nfailures:\n"
                    b"\n---- fail_error_value stdout ----\n"
                    b"\nthread 'fail_error_value' (TID) failed at " + probe_position("fail_error_value") + b":\n"
                    b"returned error\n" + HINT + b"\n"
                    b"\nfailures:\n    fail_error_value\n"
                    + summary(b"FAILED", "red", on, (2, 1, 1, PROBE_COUNT - 4)),
                )
                self.assertEqual(result.returncode, 101)

    def test_failure_mid_line_closes_it_with_the_count(self):
        result = run(
            PROBE,
            ["--format", "terse", "--color", "never", "--test-threads", "1",
             "--exact", "kind_unknown", "pass_quiet", "should_fail_but_passes", "unit::nested::name"],
        )
        self.assertEqual(
            normalised(result.stdout),
            b"\nrunning 4 tests\n.. 2/4\nshould_fail_but_passes --- FAILED\n."
            b"\nfailures:\n\n---- should_fail_but_passes stdout ----\n"
            b"note: test did not fail as expected at " + probe_position("should_fail_but_passes") + b"\n"
            b"\nfailures:\n    should_fail_but_passes\n"
            + summary(b"FAILED", "red", False, (3, 1, 0, PROBE_COUNT - 4)),
        )
        self.assertEqual(result.returncode, 101)

    def test_single_ignored_case_shows_its_reason(self):
        for name, tail in (
            ("ignored_with_reason", b"test: ignored_with_reason, ignore_message: needs network\n\n"),
            ("ignored_plain", b""),
        ):
            with self.subTest(name=name):
                result = run(PROBE, ["-q", "--color", "never", "--exact", name])
                self.assertEqual(
                    normalised(result.stdout),
                    b"\nrunning 1 test\ni" + summary(b"ok", "green", False, (0, 0, 1, PROBE_COUNT - 1)) + tail,
                )
                self.assertEqual(result.returncode, 0)


class Listing(unittest.TestCase):
    def probe_lines(self):
        names = re.findall(r'row\("((?:[^"\\]|\\.)*)", \d+,\s*gild::(test|bench)<', PROBE_TEXT)
        self.assertEqual(len(names), PROBE_COUNT)
        return b"".join(
            name.encode().decode("unicode_escape").encode() + (b": benchmark\n" if kind == "bench" else b": test\n")
            for name, kind in names
        )

    def test_pretty_listing_ends_with_the_counts(self):
        expected = self.probe_lines() + b"\n19 tests, 1 benchmark\n"
        for args in (["--list"], ["--list", "-Zunstable-options", "--format", "junit"]):
            with self.subTest(args=args):
                result = run(PROBE, args, environment(GILD_ALLOW_UNSTABLE=""))
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.returncode, 0)

    def test_terse_listing_has_no_count_line(self):
        result = run(PROBE, ["--list", "-q"])
        self.assertEqual(result.stdout, self.probe_lines())
        self.assertEqual(result.returncode, 0)

    def test_empty_listing(self):
        result = run(PROBE, ["--list", "no case has this name"])
        self.assertEqual(result.stdout, b"0 tests, 0 benchmarks\n")
        self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main()
