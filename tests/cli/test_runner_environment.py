"""The runner reads its environment once, before the first case. A value that
is not UTF-8 is an error naming its variable where a dropped value would run
the wrong cases or lose a result (filters, shards, result files); for the
command line's fallbacks and the switches of how a case runs, it counts as
unset. A case that changes the environment while others fail cannot crash
the run."""

import subprocess
import unittest

from cli_support import HINT, HOSTILE, PROBE, clean_environment


def run_with_bytes(exe, args, extra):
    """Runs with `extra` (bytes names and values) on top of the clean environment."""
    env = {k.encode(): v.encode() for k, v in clean_environment().items()}
    env.update(extra)
    return subprocess.run([exe, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


class NotUtf8(unittest.TestCase):
    def test_a_value_that_is_not_utf8_stops_the_run_naming_its_variable(self):
        table = [
            ({b"TESTBRIDGE_TEST_ONLY": b"pass\xff"}, ["--list"]),
            ({b"GILD_JUNIT_FILE": b"/tmp/report\xfe.xml"}, ["--exact", "pass_quiet"]),
            ({b"XML_OUTPUT_FILE": b"\xc3"}, ["--exact", "pass_quiet"]),
            ({b"GILD_TOTAL_SHARDS": b"2\x80", b"GILD_SHARD_INDEX": b"0"}, ["--list"]),
            ({b"TEST_SHARD_INDEX": b"\xed\xa0\x80", b"TEST_TOTAL_SHARDS": b"2"}, ["--list"]),
            ({b"TEST_PREMATURE_EXIT_FILE": b"/tmp/\xff"}, ["--list"]),
        ]
        for extra, args in table:
            name = next(iter(extra))
            with self.subTest(variable=name):
                result = run_with_bytes(PROBE, args, extra)
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, b"error: the value of %s is not valid UTF-8\n" % name)

    def test_a_value_that_is_not_utf8_counts_as_unset_for_the_fallbacks_and_switches(self):
        # Each variable set to a value that would change the run were it read.
        unstable = ["-Z", "unstable-options"]
        quiet = ["--exact", "pass_quiet"]
        passed = b"\ntest pass_quiet ... ok\n"
        table = [
            # Unset, the gate refuses -Z.
            ({b"GILD_ALLOW_UNSTABLE": b"\xff"}, unstable + quiet, 101, b"",
             b"error: the option `Z` is not accepted by this build; set GILD_ALLOW_UNSTABLE to allow it\n"),
            # Capture stays on: the passing case's output is not shown.
            ({b"GILD_NOCAPTURE": b"\xff"}, ["--exact", "pass_prints"], 0, b"\ntest pass_prints ... ok\n", b""),
            ({b"GILD_TEST_THREADS": b"\xff"}, quiet, 0, passed, b""),
            ({b"GILD_ALLOW_UNSTABLE": b"1", b"GILD_SHUFFLE": b"\xff"}, unstable + quiet, 0,
             b"\nrunning 1 test\n" + passed[1:], b""),
            ({b"GILD_ALLOW_UNSTABLE": b"1", b"GILD_SHUFFLE_SEED": b"\xff"}, unstable + quiet, 0,
             b"\nrunning 1 test\n" + passed[1:], b""),
            ({b"GILD_ALLOW_UNSTABLE": b"1", b"GILD_TEST_TIME_UNIT": b"1,\xff"},
             unstable + ["--report-time"] + quiet, 0, b"\ntest pass_quiet ... ok <", b""),
            ({b"GILD_MIN_STACK": b"\xff"}, quiet, 0, passed, b""),
            # Backtraces stay off: the failure report ends with the hint.
            ({b"GILD_BACKTRACE": b"\xff"}, ["--exact", "fail_quiet"], 101, b"quiet failure\n" + HINT, b""),
            ({b"TERM": b"xterm\xff"}, ["--color=always"] + quiet, 0, b"running 1 test\n", b""),
        ]
        for extra, args, status, shown, stderr in table:
            with self.subTest(variables=list(extra)):
                result = run_with_bytes(PROBE, args, extra)
                self.assertEqual((result.returncode, result.stderr), (status, stderr))
                self.assertIn(shown, result.stdout)
                self.assertNotIn(b"hello from", result.stdout)
                self.assertNotIn(b"shuffle seed", result.stdout)

    def test_other_variables_are_none_of_the_runners_business(self):
        result = run_with_bytes(PROBE, ["--exact", "pass_quiet"], {b"SOMETHING_ELSE": b"\xff"})
        self.assertEqual(result.returncode, 0, result.stderr)


class SetenvWhileOthersFail(unittest.TestCase):
    def test_no_runner_variable_is_read_on_a_cases_thread(self):
        """setenv_storm empties and refills the environment while eight cases
        fail; the suite's own getenv reports each read of a runner variable
        made on a thread other than the main thread (each failure report used
        to read GILD_BACKTRACE on the failing case's thread, and crashed now
        and then in the middle of the storm)."""
        for attempt in range(3):
            result = subprocess.run(
                [HOSTILE, "--test-threads=4", "setenv_storm", "storm_failure_"],
                env=clean_environment(), stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            with self.subTest(attempt=attempt):
                self.assertEqual(result.returncode, 101, result.stderr)
                self.assertEqual(result.stderr, b"")
                self.assertIn(b"test result: FAILED. 1 passed; 8 failed;", result.stdout)


if __name__ == "__main__":
    unittest.main()
