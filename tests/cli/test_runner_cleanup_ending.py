"""However a clean-up misbehaves while the runner ends the process, the status
the runner decided wins: a clean-up that calls exit() or quick_exit(),
aborts or faults is abandoned and the older ones still run; one that blocks
gets a bounded time; a second signal does not cut the clean-ups short."""

import os
import signal
import subprocess
import time
import unittest

from cli_support import HOSTILE, clean_environment, marker_file, send_signal, unstable

REGISTERED = b"clean-ups registered\n"
# cleanup_time_limit, with room for a loaded machine.
BOUND = 5
SLACK = 20


def start(args, env, pass_fds=()):
    # Unbuffered: the first line is read on its own, and what came with it
    # stays in the pipe for communicate() instead of in a reader's buffer.
    return subprocess.Popen([HOSTILE, *args], env=clean_environment(env), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0, pass_fds=pass_fds)


def finish(process):
    stdout, stderr = process.communicate(timeout=60)
    return process.returncode, stdout, stderr


class CleanUpThatEndsTheProcess(unittest.TestCase):
    def run_with(self, hostile_cleanup, args, extra=None):
        marker = marker_file(self)
        env = {"HOSTILE_MARKER": marker, "HOSTILE_CLEANUP": hostile_cleanup}
        env.update(extra or {})
        began = time.monotonic()
        status, stdout, stderr = finish(start(["--test-threads=2", "--exact", "cleanups_then_wait", *args], env))
        return status, stdout, stderr, os.path.exists(marker), time.monotonic() - began

    def test_the_runners_status_wins_and_older_clean_ups_still_run(self):
        enders = [
            (["exits_zero"], None, rb"error: test exits_zero called exit\(0\) while the run was in progress\n"),
            (["quick_exits_zero"], None,
             rb"error: test quick_exits_zero called quick_exit\(\) while the run was in progress\n"),
            # The two cases enter the running list in whichever order their threads start.
            (["exits_from_a_thread"], None,
             rb"error: a thread that is not a test's called exit\(3\) while tests (cleanups_then_wait, "
             rb"exits_from_a_thread|exits_from_a_thread, cleanups_then_wait) were running\n"),
            (["-Zunstable-options", "--fail-fast", "fails"], unstable(), None),
        ]
        for hostile_cleanup in ("exit", "quick_exit", "abort", "segv"):
            for args, extra, last_words in enders:
                with self.subTest(clean_up=hostile_cleanup, ender=args[-1]):
                    status, stdout, stderr, marker_left, _ = self.run_with(hostile_cleanup, args, extra)
                    self.assertEqual(status, 101, stdout + stderr)
                    self.assertFalse(marker_left, "the older clean-up did not run")
                    if last_words is not None:
                        self.assertRegex(stderr, b"^" + REGISTERED + last_words + b"$")
                    else:
                        self.assertIn(b"test fails ... FAILED\n", stdout)
                        self.assertEqual(stderr, REGISTERED)

    def test_a_blocking_clean_up_gets_a_bounded_time(self):
        for args, extra in ((["exits_zero"], None), (["quick_exits_zero"], None),
                            (["-Zunstable-options", "--fail-fast", "fails"], unstable())):
            with self.subTest(ender=args[-1]):
                status, stdout, stderr, marker_left, seconds = self.run_with("block", args, extra)
                self.assertEqual(status, 101, stdout + stderr)
                # The time ran out in the newer clean-up, before the older one.
                self.assertTrue(marker_left)
                self.assertGreaterEqual(seconds, BOUND - 0.5)
                self.assertLess(seconds, BOUND + SLACK)


class SignalDuringTheCleanUps(unittest.TestCase):
    def interrupt(self, hostile_cleanup, signals):
        marker = marker_file(self)
        process = start(["--exact", "cleanups_then_wait"],
                        {"HOSTILE_MARKER": marker, "HOSTILE_CLEANUP": hostile_cleanup})
        self.assertEqual(process.stderr.readline(), REGISTERED)
        began = time.monotonic()
        for number in signals:
            send_signal(process, number)
            time.sleep(0.05)
        status, stdout, _ = finish(process)
        return status, stdout, os.path.exists(marker), time.monotonic() - began

    def test_a_signal_ends_the_process_after_the_clean_ups(self):
        for hostile_cleanup in ("exit", "abort", "segv"):
            for signals in ([signal.SIGTERM], [signal.SIGINT, signal.SIGTERM], [signal.SIGHUP, signal.SIGINT]):
                with self.subTest(clean_up=hostile_cleanup, signals=[s.name for s in signals]):
                    status, stdout, marker_left, _ = self.interrupt(hostile_cleanup, signals)
                    # The second comes 50 ms later; under load it may still reach a handler first.
                    self.assertIn(status, [-number for number in signals], stdout)
                    self.assertFalse(marker_left, "the older clean-up did not run")

    def test_a_blocking_clean_up_cannot_keep_the_process_alive(self):
        status, _, marker_left, seconds = self.interrupt("block", [signal.SIGTERM, signal.SIGTERM])
        self.assertEqual(status, -signal.SIGTERM)
        self.assertTrue(marker_left)
        self.assertGreaterEqual(seconds, BOUND - 0.5)
        self.assertLess(seconds, BOUND + SLACK)

    def test_a_signal_while_an_exit_path_clean_up_blocks_changes_nothing(self):
        marker = marker_file(self)
        blocking_read, blocking_write = os.pipe()
        self.addCleanup(os.close, blocking_read)
        try:
            process = start(["--test-threads=2", "--exact", "cleanups_then_wait", "exits_zero"],
                            {"HOSTILE_MARKER": marker, "HOSTILE_CLEANUP": "block",
                             "HOSTILE_BLOCKING_FD": str(blocking_write)}, pass_fds=(blocking_write,))
        finally:
            os.close(blocking_write)
        self.assertEqual(process.stderr.readline(), REGISTERED)
        # Nothing (the end of the file) if the process ended without blocking.
        self.assertEqual(os.read(blocking_read, 1), b"b", "the exit path never reached the blocking clean-up")
        send_signal(process, signal.SIGTERM)
        status, stdout, stderr = finish(process)
        self.assertEqual(status, 101, stdout + stderr)
        self.assertEqual(stderr, b"error: test exits_zero called exit(0) while the run was in progress\n")


if __name__ == "__main__":
    unittest.main()
