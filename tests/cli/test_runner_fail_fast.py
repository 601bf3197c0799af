"""--fail-fast: no case starts after the first failure; cases in flight are
abandoned without holding up the end of the process."""

import unittest

from runner_support import HINT, normalise, probe, probe_body_line, unstable

FAIL_FAST = ["-Z", "unstable-options", "--fail-fast"]


def failure_sections(passed):
    return (
        b"\nfailures:\n\n"
        b"---- fail_quiet stdout ----\n"
        b"\nthread 'fail_quiet' (TID) failed at tests/probe/probe.cpp:%d:COL:\n"
        b"quiet failure\n" % probe_body_line("fail_quiet")
        + HINT
        + b"\n\nfailures:\n    fail_quiet\n"
        b"\ntest result: FAILED. %d passed; 1 failed; 0 ignored; 0 measured; 17 filtered out; "
        b"finished in N.NNs\n\n" % passed
    )


class FailFast(unittest.TestCase):
    def test_one_worker_stops_after_the_failing_case(self):
        result = probe(
            [*FAIL_FAST, "--exact", "crash_when_asked", "fail_quiet", "pass_quiet"],
            env=unstable({"GILD_TEST_THREADS": "1"}),
        )
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual(
            normalise(result.stdout),
            b"\nrunning 3 tests\n"
            b"test crash_when_asked ... ok\n"
            b"test fail_quiet ... FAILED\n" + failure_sections(passed=1),
        )
        self.assertEqual(result.stderr, b"")

    def test_several_workers_abandon_a_case_in_flight(self):
        # slow would sleep 30 s; the process must end as soon as fail_quiet has
        # been reported, without waiting for it (the timeout fails the test).
        result = probe(
            [*FAIL_FAST, "--exact", "fail_quiet", "slow", "unit::nested::name"],
            env=unstable({"GILD_TEST_THREADS": "2", "PROBE_SLOW_MS": "30000"}),
            timeout=25,
        )
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual(
            normalise(result.stdout),
            b"\nrunning 3 tests\ntest fail_quiet ... FAILED\n" + failure_sections(passed=0),
        )
        self.assertEqual(result.stderr, b"")

    def test_without_fail_fast_every_case_runs(self):
        result = probe(
            ["--exact", "crash_when_asked", "fail_quiet", "pass_quiet"],
            env={"GILD_TEST_THREADS": "1"},
        )
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertIn(b"test pass_quiet ... ok\n", result.stdout)
        self.assertIn(b"test result: FAILED. 2 passed; 1 failed;", result.stdout)

    def test_expected_failures_and_ignored_cases_do_not_stop_the_run(self):
        result = probe(
            [*FAIL_FAST, "--exact", "ignored_plain", "should_fail_any", "pass_quiet"],
            env=unstable({"GILD_TEST_THREADS": "1"}),
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            normalise(result.stdout),
            b"\nrunning 3 tests\n"
            b"test ignored_plain ... ignored\n"
            b"test pass_quiet ... ok\n"
            b"test should_fail_any - should fail ... ok\n"
            b"\ntest result: ok. 2 passed; 0 failed; 1 ignored; 0 measured; 17 filtered out; "
            b"finished in N.NNs\n\n",
        )


if __name__ == "__main__":
    unittest.main()
