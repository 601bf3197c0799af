"""What a case leaves running: a process it forks without exec keeps no run
waiting, in either mode; in process mode the hard time limit and an
interrupt reach the case's process wherever its group, and whatever the
case's process started is ended when it ends, by any path, and named in one
warning line on standard error, the case's result unchanged."""

import signal
import unittest

from cli_support import send_signal
from leftovers_runs import PROCESS, THREAD, LeftoversTest, warning

SUMMARY = b"\ntest result: %s. %d passed; %d failed;"


class ForkWithoutExec(LeftoversTest):
    """A case forks a child that stays (a server, a daemon) with every
    descriptor it inherited."""

    def test_the_run_ends_in_thread_mode(self):
        for threads in ("1", "4"):
            with self.subTest(threads=threads):
                result = self.leftovers(["--test-threads", threads, "forks_and_sleeps", "passes"], THREAD)
                self.assertEqual(result.status, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
                self.assertIn(b"test forks_and_sleeps ... ok\n", result.stdout)
                self.assertIn(SUMMARY % (b"ok", 2, 0), result.stdout)
                self.assertEqual(len(result.pids), 1)

    def test_the_case_passes_in_process_mode_and_its_child_is_ended(self):
        for threads in ("1", "4"):
            with self.subTest(threads=threads):
                result = self.leftovers(["--test-threads", threads, "forks_and_sleeps", "passes"],
                                        {**PROCESS, "GILD_CASE_TIMEOUT": "30"})
                self.assertEqual(result.status, 0, result.stdout)
                self.assertIn(b"test forks_and_sleeps ... ok\n", result.stdout)
                self.assertIn(SUMMARY % (b"ok", 2, 0), result.stdout)
                [child] = result.pids
                self.assertEqual(result.stderr, warning("forks_and_sleeps", [(child, "sleeping-child")]))
                self.assert_ended(result.pids)


class DodgedGroup(LeftoversTest):
    """The case's process moves into the runner's process group, out of the
    one it was started in, and stays; LEFTOVERS_IGNORE_TERM makes it ignore
    SIGTERM as well, so that only SIGKILL ends it."""

    def test_the_time_limit_ends_it(self):
        for ignore_term in (False, True):
            for threads in ("1", "2"):
                with self.subTest(ignore_term=ignore_term, threads=threads):
                    # Long enough for `passes` beside it on a loaded machine.
                    env = {**PROCESS, "GILD_CASE_TIMEOUT": "5",
                           **({"LEFTOVERS_IGNORE_TERM": "1"} if ignore_term else {})}
                    result = self.leftovers(["--test-threads", threads, "dodges_its_group", "passes"], env)
                    self.assertEqual(result.status, 101, result.stderr)
                    self.assertEqual(result.stderr, b"")
                    self.assertIn(b"---- dodges_its_group stdout ----\n"
                                  b"note: the test exceeded its time limit of 5 s\n", result.stdout)
                    self.assertIn(SUMMARY % (b"FAILED", 1, 1), result.stdout)
                    self.assertEqual(len(result.pids), 1)
                    self.assert_ended(result.pids)

    def test_an_interrupted_run_ends_it(self):
        for ignore_term in (False, True):
            with self.subTest(ignore_term=ignore_term):
                started = self.start(["--exact", "dodges_its_group"],
                                     {**PROCESS, **({"LEFTOVERS_IGNORE_TERM": "1"} if ignore_term else {})})
                case_process = self.wait_for_pids(started, 1)
                send_signal(started.process, signal.SIGTERM)
                result = self.finish(started)
                self.assertEqual(result.status, -signal.SIGTERM, result.stderr)
                self.assert_ended(case_process)


# How leaves_a_process ends (LEFTOVERS_END), and what its failure says.
ENDS = {
    "pass": None,
    "fail": b"fails on purpose",
    "abort": b"note: the test process was killed by signal 6 (SIGABRT)\n",
    "hang": b"note: the test exceeded its time limit of 2 s\n",
    "exit": b"error: test leaves_a_process called exit(0) while the run was in progress\n"
            b"note: the test process exited with status 101 without reporting a result\n",
    "_exit": b"note: the test process exited with status 0 without reporting a result\n",
}
# How what it leaves stays (LEFTOVERS_ESCAPE), and the names of what it
# leaves, in the order written to the pid file.
ESCAPES = {
    "group": ["stray-child"],
    "session": ["stray-child"],
    "orphan": ["stray-child"],
    "tree": ["stray-parent", "stray-child"],
}


def env_for(escape, end):
    # The limit only the hanging case is meant to meet; the others stay far
    # within theirs however loaded the machine.
    return {**PROCESS, "GILD_CASE_TIMEOUT": "2" if end == "hang" else "60", "LEFTOVERS_ESCAPE": escape,
            "LEFTOVERS_END": end}


class LeftProcesses(LeftoversTest):
    """Every process that leaves_a_process leaves ignores SIGTERM."""

    def assert_left_and_ended(self, result, end, names):
        failed = ENDS[end] is not None
        self.assertEqual(result.status, 101 if failed else 0, result.stderr)
        self.assertIn(b"test leaves_a_process ... %s\n" % (b"FAILED" if failed else b"ok"), result.stdout)
        if failed:
            self.assertIn(ENDS[end], result.stdout)
        self.assertEqual(len(result.pids), len(names), result.pids)
        self.assertEqual(result.stderr, warning("leaves_a_process", list(zip(result.pids, names))))
        self.assert_ended(result.pids)

    def test_whatever_the_case_leaves_is_ended_and_named_however_its_process_ends(self):
        for escape, names in ESCAPES.items():
            for end in ENDS:
                with self.subTest(escape=escape, end=end):
                    result = self.leftovers(["--exact", "leaves_a_process"], env_for(escape, end))
                    self.assert_left_and_ended(result, end, names)

    def test_with_several_workers(self):
        for escape, end in (("tree", "abort"), ("session", "pass"), ("orphan", "hang")):
            with self.subTest(escape=escape, end=end):
                result = self.leftovers(
                    ["--test-threads", "4", "leaves_a_process", "passes", "closes_descriptors"],
                    env_for(escape, end))
                self.assert_left_and_ended(result, end, ESCAPES[escape])
                failed = ENDS[end] is not None
                self.assertIn(SUMMARY % (b"FAILED" if failed else b"ok", 2 if failed else 3, int(failed)),
                              result.stdout)


if __name__ == "__main__":
    unittest.main()
