"""What a tool that a case started through the support tier leaves behind:
a process still at work in the sandbox home as the home is removed at the
end of the case. Each run has a temporary directory of its own (TMPDIR), in
which the case's home is made."""

import os
import re
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import TOOL_LEFTOVERS, clean_environment

HOME_NAME = re.compile(r"\.tmp[A-Za-z0-9]{6}")


def run_case(case, temp, env=None, timeout=120):
    """Runs one case of the fixture on one worker with TMPDIR=`temp`."""
    return subprocess.run([TOOL_LEFTOVERS, "--exact", case, "--test-threads", "1"],
                          env=clean_environment(dict(env or {}, TMPDIR=str(temp))),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)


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
        """The lines the fixture's leftovers wrote to the pid file."""
        return self.pid_file.read_text().split() if self.pid_file.exists() else []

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
