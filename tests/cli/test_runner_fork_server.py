"""Process isolation's fork server: each case's process is forked from a
small helper that the run starts before any thread of its own, and its
report is the one a spawned process gives. A suite whose static initialisers
start a thread cannot have the helper: its cases' processes are spawned as
before, and one warning line says so."""

import os
import subprocess
import tempfile
import unittest

import report_normaliser
from cli_support import SANITIZER, clean_environment, executable, run

FORKED_CASES = executable("FORKED_CASES", "forked_cases")
CRASHERS_THREADED = executable("CRASHERS_THREADED", "crashers_threaded")
STATIC_THREAD = {"FORKED_CASES_STATIC_THREAD": "1"}
FALLBACK = (b"warning: process isolation starts each case's process anew, without a fork server: "
            b"2 threads run before the first case, and a fork takes only one\n")
# Built with ThreadSanitizer the runner never has a server, and says nothing.
SPAWNS_ALWAYS = SANITIZER == "thread"
FORMATS = {
    "pretty": [],
    "terse": ["--format", "terse"],
    "json": ["-Z", "unstable-options", "--format", "json"],
    "junit": ["-Z", "unstable-options", "--format", "junit"],
}


def parents(env):
    """The pids of the parent and grandparent of tells_its_parents's process,
    and the pid of the run."""
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "parents")
        process = subprocess.Popen([FORKED_CASES, "--exact", "tells_its_parents"],
                                   env=clean_environment({**env, "FORKED_CASES_PARENT_FILE": path}),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        stdout, stderr = process.communicate(timeout=120)
        if process.returncode != 0:
            raise AssertionError(stdout + stderr)
        with open(path) as lines:
            parent, grandparent = (int(line) for line in lines.read().split())
        return parent, grandparent, process.pid


class ForkServer(unittest.TestCase):
    @unittest.skipIf(SPAWNS_ALWAYS, "built with ThreadSanitizer, the runner spawns every case's process")
    def test_a_case_process_is_forked_from_a_helper_of_the_run(self):
        parent, grandparent, run_pid = parents({})
        self.assertNotEqual(parent, run_pid)
        self.assertEqual(grandparent, run_pid)

    def test_without_the_helper_a_case_process_is_the_run_s_child(self):
        parent, _, run_pid = parents(STATIC_THREAD)
        self.assertEqual(parent, run_pid)

    def test_a_forked_case_runs_as_a_spawned_one(self):
        for threads in ("1", "3"):
            for env in ({}, STATIC_THREAD):
                with self.subTest(threads=threads, static_thread=bool(env)):
                    result = run(FORKED_CASES, ["--test-threads", threads], env, timeout=120)
                    self.assertEqual(result.returncode, 101, result.stdout + result.stderr)
                    stdout = report_normaliser.normalise(result.stdout, "pretty", threads != "1", False)
                    for line in (b"test fails_a_check ... FAILED\n",
                                 b"test has_its_own_temporary_directory ... ok\n",
                                 b"test tells_its_parents ... ok\n",
                                 b"test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; "
                                 b"0 filtered out; finished in"):
                        self.assertIn(line, stdout)
                    self.assertIn(b"failing\n", stdout)


class Fallback(unittest.TestCase):
    @unittest.skipIf(SPAWNS_ALWAYS, "built with ThreadSanitizer, the runner spawns without a word")
    def test_a_thread_before_main_means_one_line_and_spawned_processes(self):
        for args in (["--test-threads", "1"], ["--test-threads", "3"], ["--format", "terse"]):
            with self.subTest(args=args):
                result = run(FORKED_CASES, args, STATIC_THREAD, timeout=120)
                self.assertEqual(result.returncode, 101, result.stdout + result.stderr)
                self.assertEqual(result.stderr, FALLBACK)

    def test_no_line_where_no_case_gets_a_process(self):
        for args, env in (([], {}), (["--list"], STATIC_THREAD), ([], {**STATIC_THREAD, "GILD_ISOLATION": "thread"}),
                          (["--exact", "nothing_of_that_name"], {})):
            with self.subTest(args=args, env=env):
                result = run(FORKED_CASES, args, env, timeout=120)
                self.assertEqual(result.stderr, b"")


class CrashersThroughTheServer(unittest.TestCase):
    """The crashers' reports, forked and spawned, byte for byte once run
    times are masked."""

    def test_the_same_reports_forked_and_spawned(self):
        env = {"GILD_ALLOW_UNSTABLE": "1", "GILD_CASE_TIMEOUT": "2"}
        for fmt, args in FORMATS.items():
            # The hanging case waits out its limit: once is enough.
            skip = [] if fmt == "pretty" else ["--skip", "hangs"]
            with self.subTest(format=fmt):
                forked = run(CRASHERS_THREADED, args + skip + ["--test-threads", "1"], env, timeout=120)
                spawned = run(CRASHERS_THREADED, args + skip + ["--test-threads", "1"], {**env, **STATIC_THREAD},
                              timeout=120)
                self.assertEqual(forked.returncode, 101)
                self.assertEqual(spawned.returncode, 101)
                self.assertEqual(forked.stderr, b"")
                self.assertEqual(spawned.stderr, b"" if SPAWNS_ALWAYS else FALLBACK)
                self.assertEqual(report_normaliser.normalise(forked.stdout, fmt, False, False),
                                 report_normaliser.normalise(spawned.stdout, fmt, False, False))
                self.assertIn(b"the test process was killed by signal 11 (SIGSEGV)", forked.stdout)


if __name__ == "__main__":
    unittest.main()
