"""The 60-second warning about a long-running case. The real wait takes over
a minute, so those tests run only with GILD_SLOW_TESTS=1; the quick ones
always run."""

import os
import unittest

from cli_support import normalise, probe, summary_line

SLOW_TESTS = os.environ.get("GILD_SLOW_TESTS") == "1"
WARNING = b"test slow has been running for over 60 seconds\n"


def slow_run(threads, milliseconds):
    return probe(
        ["--exact", "slow", "pass_quiet"],
        env={"GILD_TEST_THREADS": threads, "PROBE_SLOW_MS": str(milliseconds)},
        timeout=milliseconds / 1000 + 60,
    )


class QuickCases(unittest.TestCase):
    def test_no_warning_before_sixty_seconds(self):
        for threads in ("1", "2"):
            with self.subTest(threads=threads):
                result = slow_run(threads, 300)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn(b"has been running", result.stdout)


@unittest.skipUnless(SLOW_TESTS, "takes over a minute; set GILD_SLOW_TESTS=1")
class LongRunningCase(unittest.TestCase):
    def assert_report(self, threads, milliseconds, case_lines):
        result = slow_run(threads, milliseconds)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            normalise(result.stdout), b"\nrunning 2 tests\n" + case_lines + summary_line(2, 0, 0, 18)
        )

    def test_several_workers_warn_exactly_once(self):
        self.assert_report("2", 130_000, b"test pass_quiet ... ok\n" + WARNING + b"test slow ... ok\n")

    def test_one_worker_never_warns(self):
        self.assert_report("1", 65_000, b"test pass_quiet ... ok\ntest slow ... ok\n")


if __name__ == "__main__":
    unittest.main()
