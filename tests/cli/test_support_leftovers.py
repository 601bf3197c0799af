"""What a tool that a case started through the support tier leaves behind:
processes still running in the tool's process group, named at the end of
the case in one warning line (and ended there when the command asks for
that), nothing for the golden suite, which keeps to waiting for its tool and
nothing more; and a process still at work in the sandbox home as the home is
removed at the end of the case. Each run has a temporary directory of its
own (TMPDIR), in which the case's home is made."""

import os
import re
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import GOLDEN_NAMES, TOOL_LEFTOVERS, clean_environment, process_state
from test_golden_robustness import ALL_OK, install_fake, run_golden
from test_golden_suite import ALL_MARKERS

HOME_NAME = re.compile(r"\.tmp[A-Za-z0-9]{6}")


def run_case(case, temp, env=None, timeout=120, cases=(), workers=1):
    """Runs one case of the fixture (or `cases`) on `workers` workers with
    TMPDIR=`temp`."""
    return subprocess.run([TOOL_LEFTOVERS, "--exact", *(cases or [case]), "--test-threads", str(workers)],
                          env=clean_environment(dict(env or {}, TMPDIR=str(temp))),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)


def left_running(pids):
    return ("warning: tools of the case left processes running: "
            + ", ".join(f"{pid} (sleep)" for pid in pids) + "\n").encode()


def ended(pids):
    return ("warning: ended processes that tools of the case left running: "
            + ", ".join(f"{pid} (sleep)" for pid in sorted(pids, key=int)) + "\n").encode()


def result_line(case, result):
    return f"test {case} ... {result}\n".encode()


class ScratchTestCase(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = Path(scratch.name)
        self.temp = self.scratch / "tmp"
        self.temp.mkdir()
        self.pid_file = self.scratch / "pids"
        self.addCleanup(self.kill_listed)

    def listed(self):
        """The words the fixture's leftovers wrote to the pid file."""
        return self.pid_file.read_text().split() if self.pid_file.exists() else []

    def pids(self, what):
        """The pids on the pid file's lines that start with `what`, in order."""
        lines = self.pid_file.read_text().splitlines() if self.pid_file.exists() else []
        return [pid for line in lines if line.split()[0] == what for pid in line.split()[1:]]

    def run_with_pids(self, case, **kwargs):
        return run_case(case, self.temp, {"TOOL_LEFTOVERS_PIDS": str(self.pid_file)}, **kwargs)

    def assert_passed(self, run, *cases):
        for case in cases:
            self.assertIn(result_line(case, "ok"), run.stdout, run.stdout.decode(errors="replace"))
        self.assertEqual(run.returncode, 0, run.stdout.decode(errors="replace"))

    def kill_listed(self):
        for word in self.listed():
            if word.isdigit():
                try:
                    os.kill(int(word), signal.SIGKILL)
                except ProcessLookupError:
                    pass


def files_below(directory):
    """Every file below `directory` with its content, by relative path."""
    return {str(path.relative_to(directory)): path.read_bytes()
            for path in sorted(directory.rglob("*")) if path.is_file()}


class LeftRunningInTheGroup(ScratchTestCase):
    def test_what_the_tools_of_a_case_left_in_their_groups_is_named_in_one_line_and_left_running(self):
        run = self.run_with_pids("leaves_processes")
        self.assert_passed(run, "leaves_processes")
        in_group = self.pids("in-group")
        self.assertEqual(len(in_group), 2, self.listed())
        # One sleep of each tool; the one that left the group is not named.
        self.assertEqual(run.stderr, left_running(in_group))
        for pid in in_group + self.pids("escaped"):
            self.assertIn(process_state(pid), ("S", "R"), pid)

    def test_what_a_tool_was_asked_to_have_ended_is_gone_when_the_run_ends(self):
        # One of the two ignores SIGTERM: SIGKILL ends it after the grace.
        run = self.run_with_pids("ends_processes")
        self.assert_passed(run, "ends_processes")
        pids = self.pids("ended")
        self.assertEqual(len(pids), 2, self.listed())
        self.assertEqual(run.stderr, ended(pids))
        for pid in pids:
            # Ended, and reaped by whoever adopted it, or about to be.
            self.assertIn(process_state(pid), (None, "Z"), pid)

    def test_in_a_process_of_its_own_the_line_reaches_the_runs_standard_error(self):
        # The case's process has the case's output on its descriptor 2: the
        # line travels with the case's result instead, and the case's process
        # then ends what is left, naming it in a line of its own.
        run = run_case("leaves_processes", self.temp,
                       {"TOOL_LEFTOVERS_PIDS": str(self.pid_file), "GILD_ISOLATION": "process"})
        self.assert_passed(run, "leaves_processes")
        in_group = self.pids("in-group")
        self.assertEqual(len(in_group), 2, self.listed())
        every = sorted(in_group + self.pids("escaped"), key=int)
        self.assertEqual(run.stderr, left_running(in_group) + (
            "warning: test leaves_processes left processes running, now ended: "
            + ", ".join(f"{pid} (sleep)" for pid in every) + "\n").encode())
        for pid in every:
            self.assertIn(process_state(pid), (None, "Z"), pid)

    def test_each_case_has_its_line_when_cases_run_at_once(self):
        cases = ("ends_processes", "leaves_processes")
        run = self.run_with_pids(None, cases=cases, workers=2)
        self.assert_passed(run, *cases)
        self.assertEqual(sorted(run.stderr.splitlines(keepends=True)),
                         sorted([ended(self.pids("ended")), left_running(self.pids("in-group"))]))

    def test_nothing_is_said_when_nothing_is_left_or_the_command_ignores_it(self):
        for case, still_running in (("leaves_nothing", []), ("ignores_leftovers", ["ignored"])):
            with self.subTest(case):
                run = self.run_with_pids(case)
                self.assert_passed(run, case)
                self.assertEqual(run.stderr, b"")
                for what in still_running:
                    pids = self.pids(what)
                    self.assertEqual(len(pids), 1, self.listed())
                    self.assertIn(process_state(pids[0]), ("S", "R"))


class GoldenSuiteLeftovers(ScratchTestCase):
    def test_the_golden_suite_says_and_does_nothing_about_what_its_tool_leaves_running(self):
        fake = install_fake(self.scratch)
        background = self.scratch / "pids"  # killed by kill_listed
        run = run_golden(self.temp, fake, {"FAKE_BACKGROUND": str(background), "FAKE_STDERR": ALL_MARKERS},
                         timeout=120)
        self.assertEqual((run.exit_code, run.results), (0, ALL_OK), run.stdout)
        self.assertEqual(run.stderr, b"")
        pids = self.listed()
        self.assertGreaterEqual(len(pids), len(GOLDEN_NAMES))
        for pid in pids:
            self.assertIn(process_state(pid), ("S", "R"), pid)


class HomeSwappedDuringRemoval(ScratchTestCase):
    """The home's directory d is swapped for a link to an outside directory
    that holds the same names, by a process the tool left behind, as soon as
    the removal takes the first entry of d: the removal must never follow the
    link."""

    CASE = "swaps_home_directory_during_removal"

    def test_nothing_outside_the_home_is_removed_and_the_home_goes(self):
        outside = self.scratch / "outside"
        (outside / "e").mkdir(parents=True)
        for number in range(3000):
            (outside / f"f{number}").write_bytes(b"data")
        for number in range(100):
            (outside / "e" / f"g{number}").write_bytes(b"data")
        before = files_below(outside)

        run = run_case(self.CASE, self.temp, {"TOOL_LEFTOVERS_OUTSIDE": str(outside),
                                              "TOOL_LEFTOVERS_PIDS": str(self.pid_file)})

        self.assertIn(result_line(self.CASE, "ok"), run.stdout, run.stdout.decode(errors="replace"))
        self.assertEqual(files_below(outside), before, f"the swapper wrote {self.listed()}")
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.returncode, 0)
        # What stays is the home's d, moved beside it by the swap, or, had the
        # swapper come too late, the link it would have swapped in.
        left = os.listdir(self.temp)
        self.assertEqual(len(left), 1, left)
        self.assertTrue(left[0].endswith(".link") and HOME_NAME.fullmatch(left[0][:-len(".link")]), left)


if __name__ == "__main__":
    unittest.main()
