"""How a run ends: exit statuses, a closed standard output, a bad
GILD_TEST_THREADS and an argument that is not UTF-8."""

import os
import subprocess
import unittest

from cli_support import GOLDEN_TAVIK, HINT, PROBE, clean_environment, normalise, probe, run_into_closed_pipe


def run_until_first_line(exe, args, env):
    """Reads the first report line, then closes the pipe while the run goes on."""
    process = subprocess.Popen(
        [exe, *args], env=clean_environment(env), stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
    )
    first = process.stdout.read(len(b"\nrunning 1 test\n"))
    process.stdout.close()
    stderr = process.stderr.read()
    process.wait(timeout=60)
    process.stderr.close()
    return first, process.returncode, stderr


class ClosedPipe(unittest.TestCase):
    def test_io_error_line_and_status_instead_of_a_signal(self):
        table = [
            (PROBE, [], b"error: io error when running tests: "),
            (PROBE, ["--test-threads=1"], b"error: io error when running tests: "),
            (PROBE, ["--list"], b"error: io error when listing tests: "),
            (GOLDEN_TAVIK, ["--list"], b"error: io error when listing tests: "),
        ]
        for exe, args, prefix in table:
            with self.subTest(exe=os.path.basename(exe), args=args):
                result = run_into_closed_pipe(exe, args)
                self.assertEqual(result.returncode, 101, result.stderr)
                self.assertEqual(
                    result.stderr, prefix + b"BrokenPipe (os error 32): Broken pipe\n"
                )

    def test_pipe_closed_in_the_middle_of_a_run(self):
        first, status, stderr = run_until_first_line(
            PROBE, ["--exact", "slow"], {"PROBE_SLOW_MS": "1500", "GILD_TEST_THREADS": "2"}
        )
        self.assertEqual(first, b"\nrunning 1 test\n")
        self.assertEqual(status, 101)
        self.assertEqual(
            stderr, b"error: io error when running tests: BrokenPipe (os error 32): Broken pipe\n"
        )


class ExitStatus(unittest.TestCase):
    def test_status_follows_the_outcomes(self):
        table = [
            (["--exact", "pass_quiet", "should_fail_any", "ignored_plain"], 0),
            (["--exact", "pass_quiet", "fail_error_value"], 101),
            (["--exact", "should_fail_but_passes"], 101),
            (["-Z", "unstable-options", "--ensure-time", "--exact", "slow"], 101),
            (["-Z", "unstable-options", "--ensure-time", "--exact", "pass_quiet"], 0),
        ]
        for args, status in table:
            with self.subTest(args=args):
                result = probe(args, env={"GILD_ALLOW_UNSTABLE": "1", "PROBE_SLOW_MS": "150"})
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)


class BadThreadCount(unittest.TestCase):
    def test_bad_values_stop_before_any_report(self):
        for value in ["0", "", "-1", " 2", "2x", "+", "18446744073709551616"]:
            with self.subTest(value=value):
                result = probe(["pass_quiet"], env={"GILD_TEST_THREADS": value})
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, b"")
                stderr = normalise(result.stderr)
                self.assertRegex(stderr, rb"^\nthread 'main' \(TID\) failed at runner/[a-z_]+/[a-z_]+\.cpp:\d+:COL:\n")
                self.assertTrue(
                    stderr.endswith(
                        b":\nGILD_TEST_THREADS is `%s`, should be a positive integer.\n"
                        % value.encode() + HINT
                    ),
                    stderr,
                )

    def test_good_values_run(self):
        for value in ["1", "+3", "007"]:
            with self.subTest(value=value):
                result = probe(["--exact", "pass_quiet"], env={"GILD_TEST_THREADS": value})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(b"test pass_quiet ... ok\n", result.stdout)


class Arguments(unittest.TestCase):
    def test_argument_that_is_not_utf8(self):
        result = subprocess.run(
            [PROBE.encode(), b"pass_quiet", b"f\xffo"], env=clean_environment(),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
        )
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"error: argument 2 is not valid UTF-8\n")

    def test_usage_error_writes_only_to_stderr(self):
        result = probe(["--bogus"])
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, b"error: Unrecognized option: 'bogus'\n")


if __name__ == "__main__":
    unittest.main()
