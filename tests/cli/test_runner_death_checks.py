"""Death checks: gild::check_exits, check_killed_by, their stderr-matching
and non-fatal forms. Each case of the deaths suite runs its callable in a
child -- the suite started again for that check when the case runs on a
thread, a fork of the case's process in process mode -- and passes or fails
with the same text in both modes; a child that hangs is ended with its case
at the case's time limit."""

import os
import re
import subprocess
import tempfile
import time
import unittest

from cli_support import DEATHS, clean_environment, run

SOURCE = "tests/probe/deaths.cpp"
MODES = {"thread": {}, "process": {"GILD_ISOLATION": "process"}}

# Each case, the line of its failing check and the failure text it gives
# after the header line that names the case and the check's position; None:
# the case passes. Columns are the compiler's, and masked.
CASES = {
    "exits_as_asked": None,
    "killed_as_asked": None,
    "stderr_matches": None,
    "exits_with_another_status": (
        "45", "assertion `exits with status 3` failed\n"
        "  child: exited with status 1\n"
        ' stderr: ""\n'),
    "killed_by_another_signal": (
        "53", "assertion `killed by signal 6 (SIGABRT)` failed\n"
        "  child: was killed by signal 11 (SIGSEGV)\n"
        ' stderr: ""\n'),
    "exits_where_a_signal_was_asked": (
        "57", "assertion `killed by signal 6 (SIGABRT)` failed\n"
        "  child: exited with status 0\n"
        ' stderr: ""\n'),
    "stderr_does_not_match": (
        "70", "assertion `killed by signal 6 (SIGABRT) and stderr matches pattern` failed\n"
        "   child: was killed by signal 6 (SIGABRT)\n"
        '  stderr: "out of memory\\n"\n'
        ' pattern: "no such file"\n'),
    "child_returns": (
        "79", "assertion `exits with status 0` failed\n"
        "  child: returned without ending its process\n"
        ' stderr: ""\n'),
    "child_throws": (
        "83", "assertion `exits with status 0` failed\n"
        "  child: threw without ending its process: boom\n"
        ' stderr: ""\n'),
    "non_fatal_forms": (
        "88", "2 failures:\n"
        "tests/probe/deaths.cpp:88: assertion `exits with status 2` failed\n"
        "  child: exited with status 1\n"
        ' stderr: ""\n'
        "tests/probe/deaths.cpp:89: assertion `killed by signal 6 (SIGABRT) and stderr matches pattern` failed\n"
        "   child: exited with status 0\n"
        '  stderr: ""\n'
        ' pattern: "x"\n'),
    "second_check_fails": (
        "98", "assertion `exits with status 5` failed\n"
        "  child: exited with status 4\n"
        ' stderr: ""\n'),
}

# What the case printed before its failure report: the child's standard
# output is the case's, and a case run again for a check prints nothing twice.
PRINTED = {
    "child_returns": "the child says hello\n",
    "non_fatal_forms": "went on past both\n",
    "second_check_fails": "before the checks\n",
}

HINT = "note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace\n"


def deaths(name, mode, extra=None):
    env = clean_environment(MODES[mode])
    env.update(extra or {})
    return run(DEATHS, ["--exact", name], env=env, timeout=120)


def has_ended(pid):
    """Gone, or ended and waiting to be reaped by whoever inherited it."""
    try:
        with open("/proc/%d/stat" % pid) as stat_file:
            stat = stat_file.read()
    except FileNotFoundError:
        return True
    return stat[stat.rindex(")") + 2] == "Z"


class DeathChecks(unittest.TestCase):
    def test_each_check_passes_or_fails_with_its_text_in_both_modes(self):
        for mode in MODES:
            for name, failure in CASES.items():
                with self.subTest(mode=mode, case=name):
                    result = deaths(name, mode)
                    stdout = result.stdout.decode()
                    if failure is None:
                        self.assertEqual(result.returncode, 0, stdout + result.stderr.decode())
                        self.assertIn("test %s ... ok\n" % name, stdout)
                        continue
                    self.assertEqual(result.returncode, 101, stdout)
                    self.assertIn("test %s ... FAILED\n" % name, stdout)
                    line, text = failure
                    section = re.search(r"---- %s stdout ----\n(.*?)\n\nfailures:\n" % name, stdout, re.S)
                    self.assertIsNotNone(section, stdout)
                    body = re.sub(r" \(\d+\) failed at ", " (TID) failed at ", section.group(1).rstrip("\n") + "\n")
                    body = re.sub(r"(deaths\.cpp:\d+):\d+:", r"\1:", body)
                    expected = "%s\nthread '%s' (TID) failed at %s:%s:\n%s%s" % (
                        PRINTED.get(name, ""), name, SOURCE, line, text, HINT)
                    self.assertEqual(body, expected)
                    self.assertEqual(result.stderr, b"")

    def test_a_child_that_hangs_ends_with_its_case_at_the_time_limit(self):
        for mode in MODES:
            with self.subTest(mode=mode), tempfile.TemporaryDirectory() as directory:
                pid_file = os.path.join(directory, "pid")
                env = clean_environment(dict(MODES[mode], GILD_CASE_TIMEOUT="1", DEATHS_PID_FILE=pid_file))
                with subprocess.Popen([DEATHS, "--exact", "child_hangs"], env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE) as runner:
                    stdout, stderr = runner.communicate(timeout=120)
                stdout = stdout.decode()
                self.assertEqual(runner.returncode, 101, stdout)
                self.assertIn("test child_hangs ... FAILED\n", stdout)
                self.assertIn("---- child_hangs stdout ----\nnote: the test exceeded its time limit of 1 s\n",
                              stdout)
                self.assertIn("test result: FAILED. 0 passed; 1 failed;", stdout)
                self.assertEqual(stderr, b"")
                with open(pid_file) as pid_text:
                    child, parent = (int(word) for word in pid_text.read().split())
                # On a thread the run's process starts the suite again for the
                # check; a case in a process of its own forks that process.
                self.assertEqual(parent == runner.pid, mode == "thread")
                # Killed before the run's process ended; reaping may lag behind.
                deadline = time.monotonic() + 10
                while not has_ended(child) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertTrue(has_ended(child), "the hanging child %d is still running" % child)

    def test_the_whole_suite_reports_every_check_in_both_modes(self):
        names = sorted(CASES)
        for mode in MODES:
            with self.subTest(mode=mode):
                env = clean_environment(MODES[mode])
                result = run(DEATHS, ["--skip", "child_hangs", "--skip", "isolated_", "--skip", "on_a_thread",
                                      "--test-threads", "4"], env=env, timeout=120)
                stdout = result.stdout.decode()
                self.assertEqual(result.returncode, 101)
                failed = sorted(name for name in names if CASES[name] is not None)
                self.assertIn("\nfailures:\n" + "".join("    %s\n" % name for name in failed), stdout)
                self.assertIn("test result: FAILED. 3 passed; %d failed; 0 ignored; 0 measured; 4 filtered out"
                              % len(failed), stdout)


if __name__ == "__main__":
    unittest.main()
