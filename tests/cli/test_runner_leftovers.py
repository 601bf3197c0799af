"""What a case leaves behind: a process it forks without exec keeps no run
waiting, in either mode, and in process mode whatever a case's process
started is ended when it ends, by any path, and named in one warning line on
standard error, the case's result unchanged."""

import os
import signal
import subprocess
import tempfile
import time
import unittest

from cli_support import LEFTOVERS, clean_environment

PROCESS = {"GILD_ISOLATION": "process"}
THREAD = {"GILD_ISOLATION": "thread"}
# The names the fixture's processes give themselves; a process of the pid
# file is killed at the end of a test only while it still bears one of them.
FIXTURE_NAMES = {"stray-child", "stray-parent", "sleeping-child", "exe", "leftovers"}


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid, encoding="utf-8", errors="replace") as comm:
            return comm.read().rstrip("\n")
    except FileNotFoundError:
        return None


def has_ended(pid):
    """Gone, or ended and waiting to be reaped by whoever inherited it."""
    try:
        with open("/proc/%d/stat" % pid, encoding="utf-8", errors="replace") as stat:
            text = stat.read()
    except FileNotFoundError:
        return True
    return text[text.rindex(")") + 2] == "Z"


def warning(name, processes):
    """The runner's line for the processes (pid, command name) that the case
    `name` left running."""
    listed = ", ".join("%d (%s)" % process for process in processes)
    return ("warning: test %s left processes running, now ended: %s\n" % (name, listed)).encode()


class Run:
    def __init__(self, status, stdout, stderr, pids):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.pids = pids


class LeftoversTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="leftovers-")
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        self.runs = 0

    def leftovers(self, args, env, timeout=60):
        """Runs the fixture in a session of its own, its output in files (a
        process that a case leaves may hold the runner's descriptors); the
        run must end within `timeout` seconds. The pids the fixture wrote
        come back in order, and each is killed once the test ends should it
        still run."""
        self.runs += 1
        pid_file = os.path.join(self.scratch, "pids-%d" % self.runs)
        self.addCleanup(self.kill_left, pid_file)
        outputs = [open(os.path.join(self.scratch, "%s-%d" % (name, self.runs)), "w+b")
                   for name in ("stdout", "stderr")]
        for output in outputs:
            self.addCleanup(output.close)
        process = subprocess.Popen(
            [LEFTOVERS, *args], env=clean_environment({"LEFTOVERS_PID_FILE": pid_file, **env}),
            stdin=subprocess.DEVNULL, stdout=outputs[0], stderr=outputs[1], start_new_session=True)
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            self.fail("the run did not end within %d seconds" % timeout)
        texts = []
        for output in outputs:
            output.seek(0)
            texts.append(output.read())
        return Run(status, texts[0], texts[1], self.read_pids(pid_file))

    @staticmethod
    def read_pids(pid_file):
        try:
            with open(pid_file, encoding="ascii") as pids:
                return [int(line) for line in pids.read().split()]
        except FileNotFoundError:
            return []

    def kill_left(self, pid_file):
        for pid in self.read_pids(pid_file):
            if not has_ended(pid) and command_name(pid) in FIXTURE_NAMES:
                os.kill(pid, signal.SIGKILL)


class ForkWithoutExec(LeftoversTest):
    """A case that forks a child that stays (a server, a daemon) keeping every
    descriptor it inherited."""

    def test_the_run_ends_in_thread_mode(self):
        for threads in ("1", "4"):
            with self.subTest(threads=threads):
                result = self.leftovers(["--test-threads", threads, "forks_and_sleeps", "passes"], THREAD)
                self.assertEqual(result.status, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
                self.assertIn(b"test forks_and_sleeps ... ok\n", result.stdout)
                self.assertIn(b"\ntest result: ok. 2 passed; 0 failed;", result.stdout)
                self.assertEqual(len(result.pids), 1)


if __name__ == "__main__":
    unittest.main()
