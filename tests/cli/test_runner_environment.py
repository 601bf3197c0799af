"""The runner reads its environment once, before the first case: a value that
is not UTF-8 is an error naming its variable, never a silently dropped
setting, and a case that changes the environment while others fail cannot
crash the run."""

import subprocess
import unittest

from cli_support import HOSTILE, PROBE, clean_environment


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
            ({b"GILD_TEST_THREADS": b"\xff"}, ["--exact", "pass_quiet"]),
            ({b"GILD_NOCAPTURE": b"\xff"}, ["--exact", "pass_quiet"]),
            ({b"TEST_PREMATURE_EXIT_FILE": b"/tmp/\xff"}, ["--list"]),
        ]
        for extra, args in table:
            name = next(iter(extra))
            with self.subTest(variable=name):
                result = run_with_bytes(PROBE, args, extra)
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, b"error: the value of %s is not valid UTF-8\n" % name)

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
