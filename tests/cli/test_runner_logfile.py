"""--logfile: the deprecation warning, one line per finished or listed case,
and a log that cannot be created."""

import tempfile
import unittest
from pathlib import Path

from cli_support import probe, probe_name_line, unstable

WARNING = b"warning: `--logfile` is deprecated"


class LogFile(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.log = Path(self.directory.name) / "results.log"

    def tearDown(self):
        self.directory.cleanup()

    def test_run_writes_one_line_per_case_in_completion_order(self):
        self.log.write_bytes(b"old contents that must go\n" * 10)
        result = probe(
            ["--logfile", str(self.log), "--exact", "pass_quiet", "fail_quiet", "ignored_plain",
             "ignored_with_reason", "should_fail_but_passes", "should_fail_text_match"],
            env={"GILD_TEST_THREADS": "1"},
        )
        self.assertEqual(result.returncode, 101, result.stderr)
        # The warning has no line break: the report follows it directly.
        self.assertTrue(result.stdout.startswith(WARNING + b"\nrunning 6 tests\n"), result.stdout)
        self.assertEqual(
            self.log.read_bytes(),
            b"failed fail_quiet\n"
            b"ignored ignored_plain\n"
            b"ignored: needs network ignored_with_reason\n"
            b"ok pass_quiet\n"
            b"failed: test did not fail as expected at tests/probe/probe.cpp:%d:4 should_fail_but_passes\n"
            b"ok should_fail_text_match\n" % probe_name_line("should_fail_but_passes"),
        )

    def test_times_are_logged_when_time_limits_are_set(self):
        result = probe(
            ["-Z", "unstable-options", "--report-time", "--logfile", str(self.log), "--exact",
             "pass_quiet", "ignored_plain", "slow"],
            env=unstable({"GILD_TEST_THREADS": "1", "PROBE_SLOW_MS": "20"}),
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = self.log.read_bytes().split(b"\n")
        self.assertEqual(lines[0], b"ignored ignored_plain")
        self.assertRegex(lines[1], rb"^ok pass_quiet <0\.\d\d\ds>$")
        self.assertRegex(lines[2], rb"^ok slow <0\.0[2-9]\ds>$")
        self.assertEqual(lines[3:], [b""])

    def test_listing_logs_kind_and_name(self):
        result = probe(["--list", "--logfile", str(self.log), "bench_", "unit::", "ignored_plain"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            result.stdout,
            WARNING + b"bench_sum: benchmark\nignored_plain: test\nunit::nested::name: test\n"
            b"\n2 tests, 1 benchmark\n",
        )
        self.assertEqual(
            self.log.read_bytes(),
            b"benchmark bench_sum\ntest ignored_plain\ntest unit::nested::name\n",
        )

    def test_a_log_that_cannot_be_created_ends_the_run_before_any_report(self):
        missing = Path(self.directory.name) / "no_such_directory" / "results.log"
        table = [
            ([], b"error: io error when running tests: "),
            (["--list"], b"error: io error when listing tests: "),
        ]
        for extra, prefix in table:
            with self.subTest(extra=extra):
                result = probe([*extra, "--logfile", str(missing)])
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, WARNING)
                self.assertEqual(
                    result.stderr,
                    prefix + b"--logfile " + bytes(missing)
                    + b": NotFound (os error 2): No such file or directory\n",
                )


if __name__ == "__main__":
    unittest.main()
