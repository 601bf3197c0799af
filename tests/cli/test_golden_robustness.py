"""The golden suite against tools and settings that make trouble for its
support code: a home the tool leaves hard to remove, a background process
that keeps the tool's pipes open, small worker stacks, few file descriptors,
a temporary directory that does not exist. Each run has a temporary
directory of its own; no sandbox home may stay in it unless the suite names
it on standard error."""

import os
import pwd
import re
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import unittest
from dataclasses import dataclass
from pathlib import Path

from cli_support import (DEFAULT_TAVIK, GOLDEN_NAMES, GOLDEN_TAVIK, ROOT, SANITIZER, TAVIK_BUILT, clean_environment,
                         process_state)
from test_golden_suite import (ALL_MARKERS, DIRECT, FAKE_SOURCE, RESULT_LINE, exit_mismatch, parse_failures,
                               source_lines)

HOME_NAME = re.compile(r"\.tmp[A-Za-z0-9]{6}")
TOO_MANY_FILES = "Other (os error 24): Too many open files"
ALL_OK = {case: "ok" for case in GOLDEN_NAMES}
START_MESSAGES = dict({case: f"failed to run tavik.sh {args}" for case, args in DIRECT.items()},
                      golden_deliver="setup recvr failed", golden_deliver_no_target="deliver_no_target failed")


@dataclass
class Run:
    exit_code: int
    stdout: str
    stderr: bytes
    results: dict    # case name -> "ok" or "FAILED"
    failures: dict   # case name -> CaseFailure
    leftovers: list  # what the run left in its temporary directory


def run_golden(temp, tool, env=None, args=(), timeout=300, **popen):
    """Runs the suite with TMPDIR=`temp` (unless `env` says otherwise) and
    TAVIK_BINARY=`tool`; `popen` goes to subprocess.run."""
    environment = {name: value for name, value in clean_environment().items()
                   if name != "TAVIK_BINARY" and not name.startswith("FAKE_")}
    environment.update(TMPDIR=str(temp), TAVIK_BINARY=str(tool))
    environment.update(env or {})
    done = subprocess.run([GOLDEN_TAVIK, *args], cwd=ROOT, env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout, **popen)
    stdout = done.stdout.decode("utf-8")
    return Run(done.returncode, stdout, done.stderr, dict(RESULT_LINE.findall(stdout)), parse_failures(stdout),
               sorted(os.listdir(temp)))


def descriptor_limit(count):
    """A preexec_fn that leaves the child `count` descriptors (0 to count - 1)."""
    return lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (count, count))


def unprivileged_user():
    """subprocess keywords that run a child as a user bound by file
    permissions: nobody when the tests run as root, else the tests' own user.
    None when there is no such user."""
    if os.geteuid() != 0:
        return {}
    try:
        nobody = pwd.getpwnam("nobody")
    except KeyError:
        return None
    return {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}


def make_owned_directory(path, as_user):
    """A directory at `path` that the user of `as_user` may write."""
    path.mkdir()
    if as_user:
        os.chown(path, as_user["user"], as_user["group"])
    return path


def remove_scratch(path):
    """Removes `path` whatever modes the tests left in it."""
    for directory, _, _ in os.walk(path):
        os.chmod(directory, stat.S_IRWXU)
    shutil.rmtree(path)


def install_fake(directory):
    fake = Path(directory) / "tavik_fake"
    shutil.copyfile(FAKE_SOURCE, fake)
    fake.chmod(0o755)
    return fake


class ScratchTestCase(unittest.TestCase):
    """A scratch directory that every user may enter, holding the fake tool."""

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="golden-robust-"))
        self.addCleanup(remove_scratch, self.scratch)
        self.scratch.chmod(0o755)
        self.fake = install_fake(self.scratch)

    def assert_no_home_left(self, run):
        self.assertEqual([entry for entry in run.leftovers if entry.startswith(".tmp")], [], run.stdout)


class RemovalAsAnUnprivilegedUser(ScratchTestCase):
    """A user without root's right to ignore modes, so that a read-only
    directory really keeps what is in it."""

    def setUp(self):
        super().setUp()
        self.as_user = unprivileged_user()
        if self.as_user is None:
            self.skipTest("no unprivileged user to run the suite as")
        needed = [GOLDEN_TAVIK, DEFAULT_TAVIK, ROOT / "tests" / "golden" / "tavik" / "list_empty.exitcode"]
        reachable = subprocess.run(["test", "-x", needed[0], "-a", "-x", needed[1], "-a", "-r", needed[2]],
                                   **self.as_user)
        if reachable.returncode != 0:
            self.skipTest(f"the unprivileged user cannot reach the build tree or the golden files: {needed}")

    def test_the_fake_leaves_a_tree_that_a_plain_removal_cannot_remove(self):
        # Shows that the next test's fixture is hostile: without making the
        # directories writable first, the removal fails.
        home = make_owned_directory(self.scratch / "home", self.as_user)
        environment = dict(clean_environment(), HOME=str(home), QEV_HOME=str(home / ".qev"), FAKE_READONLY="1")
        subprocess.run([self.fake, "list"], env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                       check=True, **self.as_user)
        removal = subprocess.run(["rm", "-rf", home], capture_output=True, **self.as_user)
        self.assertNotEqual(removal.returncode, 0)
        self.assertTrue((home / "locked" / "inner" / "kept").exists())

    def test_a_read_only_folder_in_the_home_is_removed_all_the_same(self):
        temp = make_owned_directory(self.scratch / "tmp", self.as_user)
        run = run_golden(temp, self.fake, {"FAKE_READONLY": "1", "FAKE_STDERR": ALL_MARKERS}, **self.as_user)
        self.assertEqual((run.exit_code, run.results), (0, ALL_OK), run.stdout)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.leftovers, [])

    def test_a_home_that_cannot_be_removed_is_named_once_and_the_result_stays(self):
        table = [
            ("passing case", {"FAKE_STDERR": ALL_MARKERS}, "ok", None),
            ("failing case", {"FAKE_STDERR": ALL_MARKERS, "FAKE_EXIT": "3"}, "FAILED",
             exit_mismatch("list_empty", 3)[0]),
        ]
        for scenario, fake_env, result, message in table:
            with self.subTest(scenario):
                temp = make_owned_directory(self.scratch / f"tmp-{result}", self.as_user)
                run = run_golden(temp, self.fake, dict(fake_env, FAKE_LOCK_TMPDIR="1"),
                                 args=["--exact", "golden_list_empty"], **self.as_user)
                temp.chmod(0o755)
                self.assertEqual(run.results, {"golden_list_empty": result}, run.stdout)
                self.assertEqual({case: failure.message for case, failure in run.failures.items()},
                                 {"golden_list_empty": message} if message else {})
                self.assertEqual(len(run.leftovers), 1, run.leftovers)
                home = run.leftovers[0]
                self.assertIsNotNone(HOME_NAME.fullmatch(home), home)
                # Everything in it went; only the home itself is left.
                self.assertEqual(os.listdir(temp / home), [])
                self.assertEqual(run.stderr, f"warning: could not remove sandbox home {temp}/{home}: "
                                             "PermissionDenied (os error 13): Permission denied\n".encode())


class WaitingForTheTool(ScratchTestCase):
    def test_cases_end_while_what_the_tool_left_running_still_holds_its_pipes(self):
        pid_file = self.scratch / "background"
        self.addCleanup(self.kill_listed, pid_file)
        temp = make_owned_directory(self.scratch / "tmp", {})
        # Each background process sleeps for ten minutes; a suite that waits
        # for them runs into the time limit instead.
        run = run_golden(temp, self.fake, {"FAKE_BACKGROUND": str(pid_file), "FAKE_STDERR": ALL_MARKERS},
                         timeout=120)
        self.assertEqual((run.exit_code, run.results), (0, ALL_OK), run.stdout)
        self.assertEqual(run.leftovers, [])
        pids = pid_file.read_text().split()
        # Seven direct cases, and the deliver case's set-up and stop steps.
        self.assertEqual(len(pids), 9)
        for pid in pids:
            self.assertIn(process_state(pid), ("S", "R"), f"background process {pid}")

    def test_a_tool_slower_than_the_grace_is_waited_for(self):
        # The grace starts when the tool exits, not when it starts: output
        # written two seconds in still counts.
        temp = make_owned_directory(self.scratch / "tmp", {})
        run = run_golden(temp, self.fake, {"FAKE_SLEEP": "2", "FAKE_STDERR": ALL_MARKERS},
                         args=["--exact", "golden_setup"])
        self.assertEqual((run.exit_code, run.results), (0, {"golden_setup": "ok"}), run.stdout)
        self.assertEqual(run.leftovers, [])

    @staticmethod
    def kill_listed(pid_file):
        if not pid_file.exists():
            return
        for pid in pid_file.read_text().split():
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass


class SmallStacks(ScratchTestCase):
    def test_every_case_passes_on_64_KiB_worker_stacks(self):
        table = [
            ("stand-in", TAVIK_BUILT, {}),
            ("fake writing 16 MiB before its markers", self.fake,
             {"FAKE_STDERR_FILL": str(16 << 20), "FAKE_STDERR": ALL_MARKERS}),
        ]
        for index, (scenario, tool, fake_env) in enumerate(table):
            with self.subTest(scenario):
                temp = make_owned_directory(self.scratch / f"tmp-{index}", {})
                run = run_golden(temp, tool, dict(fake_env, GILD_MIN_STACK="65536"))
                self.assertEqual((run.exit_code, run.results), (0, ALL_OK), run.stdout)
                self.assertEqual(run.leftovers, [])


class FewDescriptors(ScratchTestCase):
    def test_with_almost_no_descriptors_left_every_home_is_removed(self):
        # One descriptor free: every tool start fails, one case at a time.
        temp = make_owned_directory(self.scratch / "tmp-4", {})
        # A sanitizer runtime may need two descriptors for checks of its own
        # before any case runs (it probes memory through a pipe).
        start = run_golden(temp, TAVIK_BUILT, args=["--exact", "no_such_case"], preexec_fn=descriptor_limit(4))
        if start.exit_code != 0:
            self.skipTest("this build cannot start with one free descriptor: "
                          + start.stderr.decode("utf-8", "replace")[:200])
        run = run_golden(temp, TAVIK_BUILT, args=["--test-threads=1"], preexec_fn=descriptor_limit(4))
        self.assertEqual({case: failure.message for case, failure in run.failures.items()},
                         {case: f"{message}: {TOO_MANY_FILES}" for case, message in START_MESSAGES.items()},
                         run.stdout)
        for case, failure in run.failures.items():
            self.assertIn("run_captured(", source_lines()[failure.line - 1], case)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.leftovers, [])

    @unittest.skipIf(SANITIZER == "address",
                     "UBSan's type check opens a pipe of its own, and fails without a descriptor to spare")
    def test_with_a_few_descriptors_deep_homes_are_removed(self):
        # Nine descriptors free and two cases at once: a tool start (six
        # pipe ends) and a removal (one) always fit together, two starts do
        # not, so which cases fail, and where, depends on timing. A tool that
        # does start leaves a tree deeper than the free descriptors.
        temp = make_owned_directory(self.scratch / "tmp-12", {})
        run = run_golden(temp, self.fake, {"FAKE_DEEP": "16", "FAKE_STDERR": ALL_MARKERS},
                         args=["--test-threads=2"], preexec_fn=descriptor_limit(12))
        self.assertEqual(sorted(run.results), sorted(GOLDEN_NAMES), run.stdout)
        self.assertIn("ok", run.results.values(), run.stdout)
        self.assertEqual(sorted(run.failures), sorted(case for case, result in run.results.items()
                                                      if result == "FAILED"))
        for case, failure in run.failures.items():
            self.assertTrue(failure.message.endswith("Too many open files"), f"{case}: {failure.message}")
        self.assertEqual(run.stderr, b"")
        self.assertEqual(run.leftovers, [])

    @unittest.skipIf(SANITIZER == "address",
                     "UBSan's type check opens a pipe of its own, and fails without a descriptor to spare")
    def test_cases_short_of_descriptors_wait_for_each_other_and_leave_no_home(self):
        # Several cases at once with 12 descriptors, or 11 (as under a shell
        # that leaves one of its own open): tool starts (six pipe ends each)
        # and removals (one) compete for the few that are free, so some
        # starts fail, and a removal may find none left for a moment. It
        # waits for another case to close its own, so every home goes and no
        # warning is printed.
        table = [(12, 4), (12, 4), (12, 8), (12, 1), (11, 4), (11, 4), (11, 8), (11, 1)]
        for limit, threads in table:
            with self.subTest(limit=limit, threads=threads):
                temp = Path(tempfile.mkdtemp(prefix="tmp-", dir=self.scratch))
                run = run_golden(temp, TAVIK_BUILT, args=[f"--test-threads={threads}"],
                                 preexec_fn=descriptor_limit(limit))
                self.assertEqual(sorted(run.results), sorted(GOLDEN_NAMES), run.stdout)
                for case, failure in run.failures.items():
                    self.assertTrue(failure.message.endswith(TOO_MANY_FILES), f"{case}: {failure.message}")
                self.assertEqual(run.stderr, b"")
                self.assertEqual(run.leftovers, [])


class MissingTemporaryDirectory(ScratchTestCase):
    def test_every_case_names_the_home_it_could_not_make(self):
        temp = make_owned_directory(self.scratch / "tmp", {})
        missing = temp / "missing"
        run = run_golden(temp, TAVIK_BUILT, {"TMPDIR": str(missing)})
        self.assertEqual(run.results, {case: "FAILED" for case in GOLDEN_NAMES}, run.stdout)
        expected = re.compile(re.escape(f"unexpected error: {missing}/") + HOME_NAME.pattern
                              + re.escape(": NotFound (os error 2): No such file or directory"))
        for case, failure in run.failures.items():
            self.assertIsNotNone(expected.fullmatch(failure.message), failure.message)
            self.assertEqual(source_lines()[failure.line - 1], "  const SandboxHome home;", case)
        self.assertEqual(run.leftovers, [])


if __name__ == "__main__":
    unittest.main()
