"""Runs of the leftovers fixture for the black-box tests of what a case
leaves behind: output in files rather than pipes (a process that a case
leaves may hold the runner's descriptors), a bound on the run's time, the
pids the fixture wrote, and each of those killed at the test's end should it
still run."""

import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

from cli_support import LEFTOVERS, clean_environment

PROCESS = {"GILD_ISOLATION": "process"}
THREAD = {"GILD_ISOLATION": "thread"}
# The names the fixture's processes give themselves, and theirs as started
# (by /proc/self/exe in process mode); a process of the pid file is killed at
# the end of a test only while it bears one of them.
FIXTURE_NAMES = {"stray-child", "stray-parent", "sleeping-child", "exe", "leftovers"}
_CASE_DIRECTORY = re.compile(rb"/gild-case-[A-Za-z0-9]{6}")


def mask_case_directories(text):
    return _CASE_DIRECTORY.sub(b"/gild-case-XXXXXX", text)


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
    """The runner's line for the processes, (pid, command name) each, that
    the case `name` left running."""
    listed = ", ".join("%d (%s)" % process for process in processes)
    return ("warning: test %s left processes running, now ended: %s\n" % (name, listed)).encode()


class Run:
    def __init__(self, status, stdout, stderr, pids):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.pids = pids


class Started:
    def __init__(self, process, outputs, pid_file):
        self.process = process
        self.outputs = outputs
        self.pid_file = pid_file


class LeftoversTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="leftovers-")
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        self.runs = 0

    def path(self, name):
        return os.path.join(self.scratch, name)

    def start(self, args, env):
        """Starts the fixture in a session of its own."""
        self.runs += 1
        pid_file = self.path("pids-%d" % self.runs)
        self.addCleanup(self.kill_left, pid_file)
        outputs = [open(self.path("%s-%d" % (name, self.runs)), "w+b") for name in ("stdout", "stderr")]
        for output in outputs:
            self.addCleanup(output.close)
        process = subprocess.Popen(
            [LEFTOVERS, *args], env=clean_environment({"LEFTOVERS_PID_FILE": pid_file, **env}),
            stdin=subprocess.DEVNULL, stdout=outputs[0], stderr=outputs[1], start_new_session=True)
        self.addCleanup(self.end_if_running, process)
        return Started(process, outputs, pid_file)

    def finish(self, started, timeout=60):
        """Waits for the run's end: a run still going after `timeout` seconds
        fails the test."""
        try:
            status = started.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail("the run did not end within %d seconds" % timeout)
        texts = []
        for output in started.outputs:
            output.seek(0)
            texts.append(output.read())
        return Run(status, texts[0], texts[1], self.read_pids(started.pid_file))

    def leftovers(self, args, env, timeout=60):
        return self.finish(self.start(args, env), timeout)

    def wait_for_pids(self, started, count, timeout=60):
        """The first `count` pids of the pid file, once written."""
        deadline = time.monotonic() + timeout
        while len(pids := self.read_pids(started.pid_file)) < count:
            self.assertIsNone(started.process.poll(), "the run ended first")
            self.assertLess(time.monotonic(), deadline, "the case never wrote its pid")
            time.sleep(0.05)
        return pids[:count]

    @staticmethod
    def read_pids(pid_file):
        try:
            with open(pid_file, encoding="ascii") as pids:
                text = pids.read()
        except FileNotFoundError:
            return []
        # A line being written is not a pid yet.
        return [int(line) for line in text.split("\n")[:-1]]

    def assert_ended(self, pids):
        for pid in pids:
            self.assertTrue(has_ended(pid), "%d (%s) still runs" % (pid, command_name(pid)))

    @staticmethod
    def end_if_running(process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def kill_left(self, pid_file):
        for pid in self.read_pids(pid_file):
            if not has_ended(pid) and command_name(pid) in FIXTURE_NAMES:
                os.kill(pid, signal.SIGKILL)
