"""gild::isolated: a case so marked runs in a process of its own while the
rest of the suite runs on threads of the run's process, so its crash fails
it alone; --force-run-in-process keeps it on a thread like every other case,
and the listings do not show the mark."""

import os
import subprocess
import tempfile
import unittest

from cli_support import DEATHS, clean_environment, run

UNSTABLE = {"GILD_ALLOW_UNSTABLE": "1"}
FORCE = ["-Z", "unstable-options", "--force-run-in-process"]


def deaths(args, extra=None):
    return run(DEATHS, args, env=extra, timeout=120)


def case_runs_in_a_process_of_its_own(name, extra=None, args=()):
    """Whether the case ran in a process other than the run's."""
    with tempfile.TemporaryDirectory() as directory:
        pid_file = os.path.join(directory, "pid")
        env = clean_environment(dict(extra or {}, DEATHS_PID_FILE=pid_file))
        with subprocess.Popen([DEATHS, *args, "--exact", name], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE) as runner:
            runner.communicate(timeout=120)
        with open(pid_file) as text:
            return int(text.read().split()[0]) != runner.pid


class IsolatedCases(unittest.TestCase):
    def test_an_isolated_case_fails_alone_while_the_others_run_on_threads(self):
        result = deaths(["--exact", "isolated_crash", "isolated_passes", "on_a_thread", "--test-threads", "1"])
        stdout = result.stdout.decode()
        self.assertEqual(result.returncode, 101, stdout)
        self.assertIn("test isolated_crash ... FAILED\ntest isolated_passes ... ok\ntest on_a_thread ... ok\n", stdout)
        self.assertIn("---- isolated_crash stdout ----\nabout to crash\n"
                      "note: the test process was killed by signal 6 (SIGABRT)\n", stdout)
        self.assertIn("test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 12 filtered out", stdout)
        self.assertEqual(result.stderr, b"")

    def test_which_process_each_case_runs_in(self):
        # (case, variables, whether it runs elsewhere, arguments)
        rows = [
            ("isolated_crash", None, True),
            ("on_a_thread", None, False),
            ("on_a_thread", {"GILD_ISOLATION": "process"}, True),
            ("isolated_crash", {"GILD_ISOLATION": "process"}, True),
            ("isolated_passes", UNSTABLE, False, FORCE),
            ("on_a_thread", dict(UNSTABLE, GILD_ISOLATION="process"), False, FORCE),
        ]
        for name, extra, elsewhere, *args in rows:
            with self.subTest(case=name, extra=extra, args=args):
                self.assertEqual(case_runs_in_a_process_of_its_own(name, extra, *args), elsewhere)

    def test_force_run_in_process_keeps_an_isolated_case_on_a_thread(self):
        result = deaths(["-Z", "unstable-options", "--force-run-in-process", "--exact", "isolated_crash"], UNSTABLE)
        # The crash is the run's own: it ends the process with the signal.
        self.assertEqual(result.returncode, -6)
        self.assertIn(b"about to crash\n", result.stdout)
        self.assertNotIn(b"the test process was killed", result.stdout)

    def test_the_listings_do_not_show_the_mark(self):
        for args in (["--list"], ["-Z", "unstable-options", "--list", "--format", "json"]):
            with self.subTest(args=args):
                result = deaths(args, UNSTABLE)
                self.assertEqual(result.returncode, 0)
                self.assertNotIn(b"isolated\"", result.stdout)
                self.assertIn(b"isolated_crash", result.stdout)


if __name__ == "__main__":
    unittest.main()
