"""exit() and quick_exit() during a run end the process with status 101, after
the running case's captured output (standard output) and one error line
naming the case and the call (standard error); registered clean-ups run.
A child forked by a case still exits as it asks."""

import os
import unittest

from cli_support import marker_file, misbehave


class ExitDuringRun(unittest.TestCase):
    def test_exit_and_quick_exit_fail_the_run(self):
        table = [
            # args, standard output, standard error
            (
                # The second case fails, the third asks for status 0.
                ["--test-threads=1", "--exact", "a_passes", "b_fails", "c_exits_zero"],
                b"\nrunning 3 tests\ntest a_passes ... ok\ntest b_fails ... FAILED\n"
                b"test c_exits_zero ... c_exits_zero prints\n",
                b"error: test c_exits_zero called exit(0) while the run was in progress\n",
            ),
            (
                ["--test-threads=2", "--exact", "c_exits_zero"],
                b"\nrunning 1 test\nc_exits_zero prints\n",
                b"error: test c_exits_zero called exit(0) while the run was in progress\n",
            ),
            (
                # Without capture the case's bytes went to the console as they came.
                ["--nocapture", "--test-threads=1", "--exact", "c_exits_zero"],
                b"\nrunning 1 test\ntest c_exits_zero ... c_exits_zero prints\n",
                b"error: test c_exits_zero called exit(0) while the run was in progress\n",
            ),
            (
                ["--test-threads=1", "--exact", "quick_exit_zero"],
                b"\nrunning 1 test\ntest quick_exit_zero ... quick_exit_zero prints\n",
                b"error: test quick_exit_zero called quick_exit() while the run was in progress\n",
            ),
            (
                ["--test-threads=1", "--exact", "exit_from_thread"],
                b"\nrunning 1 test\ntest exit_from_thread ... exit_from_thread prints\n",
                b"error: a thread that is not a test's called exit(3) "
                b"while test exit_from_thread was running\n",
            ),
        ]
        for args, stdout, stderr in table:
            with self.subTest(args=args):
                result = misbehave(args)
                self.assertEqual(result.returncode, 101, result.stderr)
                self.assertEqual(result.stdout, stdout)
                self.assertEqual(result.stderr, stderr)

    def test_clean_ups_run_and_only_the_callers_output_is_shown(self):
        marker = marker_file(self)
        result = misbehave(
            ["--test-threads=2", "--exact", "c_exits_zero", "cleanup_then_wait"],
            env={"MISBEHAVE_MARKER": marker},
        )
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertFalse(os.path.exists(marker), "the clean-up did not run")
        self.assertEqual(result.stdout, b"\nrunning 2 tests\nc_exits_zero prints\n")
        self.assertEqual(
            result.stderr,
            b"clean-up registered\n"
            b"error: test c_exits_zero called exit(0) while the run was in progress\n",
        )

    def test_forked_child_exits_with_its_own_status(self):
        result = misbehave(["--test-threads=1", "--exact", "fork_child_exits"])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b"test fork_child_exits ... ok\n", result.stdout)
        self.assertEqual(result.stderr, b"")


if __name__ == "__main__":
    unittest.main()
