"""Clean-ups registered by cases run when the process ends under them: on
SIGINT, SIGTERM and SIGHUP during a run (the process still dies by that
signal), when fail-fast abandons a case in flight, and when a closed output
ends the run. The signal clean-ups need no descriptor: short of them, a
signal still runs the clean-ups."""

import os
import resource
import signal
import subprocess
import unittest

from cli_support import MISBEHAVE, SANITIZER, clean_environment, marker_file, normalise, send_signal, unstable

READY = b"clean-up registered\n"


def start(args, env, preexec_fn=None, stdin=subprocess.DEVNULL):
    # Unbuffered: the first line is read on its own, and what came with it
    # stays in the pipe for communicate() instead of in a reader's buffer.
    return subprocess.Popen(
        [MISBEHAVE, *args], env=clean_environment(env),
        stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec_fn, bufsize=0,
    )


def wait_until_registered(test, process):
    """Blocks until cleanup_then_wait says its clean-up is in place."""
    line = process.stderr.readline()
    test.assertEqual(line, READY, "cleanup_then_wait did not start")


def finish(process):
    stdout, stderr = process.communicate(timeout=60)
    return process.returncode, stdout, stderr


def few_descriptors():
    # Standard input, output and error, and one more: no room for a pipe.
    resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))


def ignore_hangup():
    signal.signal(signal.SIGHUP, signal.SIG_IGN)


class InterruptedRun(unittest.TestCase):
    def test_signal_runs_the_clean_ups_then_ends_the_process_by_itself(self):
        for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for threads, names in (("1", ["cleanup_then_wait"]), ("2", ["a_passes", "cleanup_then_wait"])):
                with self.subTest(signal=signal_number.name, threads=threads):
                    marker = marker_file(self)
                    process = start(["--test-threads=" + threads, "--exact", *names],
                                    {"MISBEHAVE_MARKER": marker})
                    wait_until_registered(self, process)
                    send_signal(process, signal_number)
                    status, stdout, stderr = finish(process)
                    self.assertEqual(status, -signal_number, stderr)
                    self.assertFalse(os.path.exists(marker), "the clean-up did not run")
                    self.assertTrue(stdout.startswith(b"\nrunning %d test" % len(names)), stdout)
                    self.assertNotIn(b"test result:", stdout)
                    self.assertEqual(stderr, b"")

    def test_an_ignored_signal_stays_ignored(self):
        marker = marker_file(self)
        process = start(["--exact", "cleanup_then_wait"], {"MISBEHAVE_MARKER": marker},
                        preexec_fn=ignore_hangup)
        wait_until_registered(self, process)
        send_signal(process, signal.SIGHUP)
        send_signal(process, signal.SIGTERM)
        status, _, stderr = finish(process)
        # The hang-up was dropped; the termination ended the process.
        self.assertEqual(status, -signal.SIGTERM, stderr)
        self.assertFalse(os.path.exists(marker))

    @unittest.skipIf(SANITIZER == "address", "UBSan's type check needs a descriptor of its own")
    def test_without_a_descriptor_to_spare_the_run_still_works(self):
        marker = marker_file(self)
        process = start(["--test-threads=1", "--exact", "cleanup_then_wait"],
                        {"MISBEHAVE_MARKER": marker}, preexec_fn=few_descriptors)
        wait_until_registered(self, process)
        send_signal(process, signal.SIGTERM)
        status, stdout, stderr = finish(process)
        self.assertEqual(status, -signal.SIGTERM, stderr)
        self.assertEqual(stdout, b"\nrunning 1 test\ntest cleanup_then_wait ... ")
        self.assertFalse(os.path.exists(marker), "the clean-up did not run")

        process = start(["--test-threads=2", "--exact", "a_passes", "b_fails"], {}, preexec_fn=few_descriptors)
        status, stdout, stderr = finish(process)
        self.assertEqual(status, 101, stderr)
        self.assertIn(b"test a_passes ... ok\n", stdout)
        self.assertIn(b"test b_fails ... FAILED\n", stdout)
        self.assertIn(b"\ntest result: FAILED. 1 passed; 1 failed;", stdout)


class AbandonedRun(unittest.TestCase):
    def test_fail_fast_with_a_case_in_flight(self):
        marker = marker_file(self)
        process = start(["-Z", "unstable-options", "--fail-fast", "--test-threads=2",
                         "--exact", "b_fails", "cleanup_then_wait"], unstable({"MISBEHAVE_MARKER": marker}))
        status, stdout, stderr = finish(process)
        self.assertEqual(status, 101, stderr)
        self.assertFalse(os.path.exists(marker), "the clean-up did not run")
        self.assertIn(b"\ntest b_fails ... FAILED\n", normalise(stdout))
        self.assertEqual(stderr, READY)

    def test_closed_output_with_a_case_in_flight(self):
        marker = marker_file(self)
        process = start(["--test-threads=2", "--exact", "cleanup_then_wait", "passes_when_released"],
                        {"MISBEHAVE_MARKER": marker}, stdin=subprocess.PIPE)
        self.assertEqual(process.stdout.read(len(b"\nrunning 2 tests\n")), b"\nrunning 2 tests\n")
        wait_until_registered(self, process)
        process.stdout.close()
        # passes_when_released passes; reporting it meets the closed pipe.
        process.stdin.write(b"x")
        process.stdin.close()
        stderr = process.stderr.read()
        process.stderr.close()
        status = process.wait(timeout=60)
        self.assertEqual(status, 101, stderr)
        self.assertEqual(
            stderr, b"error: io error when running tests: BrokenPipe (os error 32): Broken pipe\n"
        )
        self.assertFalse(os.path.exists(marker), "the clean-up did not run")


if __name__ == "__main__":
    unittest.main()
