"""--fail-fast: no case starts after the first failure; cases in flight are
abandoned without holding up the end of the process."""

import unittest

from cli_support import fail_quiet_sections, normalise, probe, summary_line, unstable

FAIL_FAST = ["-Z", "unstable-options", "--fail-fast"]


class FailFast(unittest.TestCase):
    def assert_fail_fast_run(self, names, env, status, report, **kwargs):
        result = probe([*FAIL_FAST, "--exact", *names], env=unstable(env), **kwargs)
        self.assertEqual(result.returncode, status, result.stderr)
        self.assertEqual(normalise(result.stdout), report)
        return result

    def test_one_worker_stops_after_the_failing_case(self):
        result = self.assert_fail_fast_run(
            ["crash_when_asked", "fail_quiet", "pass_quiet"], {"GILD_TEST_THREADS": "1"}, 101,
            b"\nrunning 3 tests\n"
            b"test crash_when_asked ... ok\n"
            b"test fail_quiet ... FAILED\n" + fail_quiet_sections() + summary_line(1, 1, 0, 17),
        )
        self.assertEqual(result.stderr, b"")

    def test_several_workers_abandon_a_case_in_flight(self):
        # slow would sleep 30 s; the process must end as soon as fail_quiet has
        # been reported, without waiting for it (the timeout fails the test).
        result = self.assert_fail_fast_run(
            ["fail_quiet", "slow", "unit::nested::name"], {"GILD_TEST_THREADS": "2", "PROBE_SLOW_MS": "30000"}, 101,
            b"\nrunning 3 tests\ntest fail_quiet ... FAILED\n" + fail_quiet_sections() + summary_line(0, 1, 0, 17),
            timeout=25,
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
        self.assert_fail_fast_run(
            ["ignored_plain", "should_fail_any", "pass_quiet"], {"GILD_TEST_THREADS": "1"}, 0,
            b"\nrunning 3 tests\n"
            b"test ignored_plain ... ignored\n"
            b"test pass_quiet ... ok\n"
            b"test should_fail_any - should fail ... ok\n" + summary_line(2, 0, 1, 17),
        )


if __name__ == "__main__":
    unittest.main()
