"""Failures on threads a case starts itself, and very many failures: a
plain std::thread (or pthread_create) that a case starts works for the case,
so its non-fatal failures and whatever escapes it fail that case alone and
the run goes on to its summary; a failure that no case can take (before the
run, or after its case ended) fails the run with an error line; a case that
fails a million times keeps its first hundred failures and counts the rest.
Columns are masked: the compilers place a call's column at different ends
of it."""

import os
import re
import subprocess
import tempfile
import threading
import unittest

from cli_support import HINT, ROOT, SANITIZER, STRAY_THREADS, clean_environment, normalise, run, summary_line

SOURCE = "tests/probe/stray_threads.cpp"
LINES = (ROOT / SOURCE).read_text(encoding="utf-8").split("\n")
CASE_COUNT = 11

# One worker, several, and a process of its own for each case.
MODES = {
    "one worker": (["--test-threads", "1"], {}),
    "four workers": (["--test-threads", "4"], {}),
    "process isolation": (["--test-threads", "2"], {"GILD_ISOLATION": "process"}),
}


def line_of(text):
    """The number of the one line of the fixture that holds `text`."""
    [number] = [i for i, line in enumerate(LINES, 1) if text in line]
    return number


def at(text):
    return b"%s:%d:COL" % (SOURCE.encode(), line_of(text))


def masked(output):
    return re.sub(rb"(tests/probe/stray_threads\.cpp:\d+):\d+", rb"\1:COL", normalise(output))


def equality(context, left, right):
    return b"assertion `left == right` failed: %s\n  left: %d\n right: %d" % (context, left, right)


# The failure of each case that fails on threads it started: its position
# and message.
FAILURES = {
    "expects_on_a_plain_thread": (
        at('"on a plain thread"'), equality(b"on a plain thread", 1, 2)),
    "checks_on_a_plain_thread": (
        at('"fatal on a plain thread"'),
        b"2 failures:\n%s: %s\n%s: after the join"
        % (at('"fatal on a plain thread"'), equality(b"fatal on a plain thread", 3, 4),
           at('"after the join"'))),
    "throws_on_a_plain_thread": (
        at("GILD_TEST(throws_on_a_plain_thread)"),
        b"test failed with an exception of type `std::runtime_error`: thrown on a plain thread"),
    "expects_on_a_grandchild_thread": (
        at('"on a grandchild thread"'),
        b"2 failures:\n%s: %s\n%s: %s"
        % (at('"on a grandchild thread"'), equality(b"on a grandchild thread", 5, 6),
           at('"fatal on a grandchild thread"'), equality(b"fatal on a grandchild thread", 7, 8))),
    "expects_on_a_pthread": (
        at('"on a thread from pthread_create"'), b"on a thread from pthread_create"),
    "expects_in_this_case": (at('"lent to a thread"'), equality(b"lent to a thread", 9, 10)),
}


def failure_section(name, position, message, hint=True):
    return (b"---- %s stdout ----\n\nthread '%s' (TID) failed at %s:\n%s\n%s"
            % (name.encode(), name.encode(), position, message, HINT if hint else b""))


def one_failed_case(name, position, message):
    """The whole pretty report of `name` run alone, failing."""
    return (b"\nrunning 1 test\ntest %s ... FAILED\n\nfailures:\n\n" % name.encode()
            + failure_section(name, position, message)
            + b"\n\nfailures:\n    %s\n" % name.encode()
            + summary_line(0, 1, 0, CASE_COUNT - 1))


def one_passed_case(name):
    return b"\nrunning 1 test\ntest %s ... ok\n" % name.encode() + summary_line(1, 0, 0, CASE_COUNT - 1)


def no_case_error(position, message):
    return b"error: a check failed on a thread that works for no case, at %s:\n%s\n" % (position, message)


class ThreadsACaseStarts(unittest.TestCase):
    def test_each_failure_on_a_started_thread_fails_its_case(self):
        for mode, (args, env) in MODES.items():
            for name, (position, message) in FAILURES.items():
                with self.subTest(mode=mode, case=name):
                    result = run(STRAY_THREADS, [*args, "--exact", name], env)
                    self.assertEqual(result.returncode, 101, result.stdout)
                    self.assertEqual(masked(result.stdout), one_failed_case(name, position, message))
                    self.assertEqual(result.stderr, b"")

    def test_a_thread_that_calls_pthread_exit_is_no_failure(self):
        for mode, (args, env) in MODES.items():
            with self.subTest(mode=mode):
                result = run(STRAY_THREADS, [*args, "--exact", "exits_a_plain_thread"], env)
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertEqual(masked(result.stdout), one_passed_case("exits_a_plain_thread"))
                self.assertEqual(result.stderr, b"")

    def test_the_whole_run_reaches_its_summary_and_the_others_pass(self):
        for mode, (args, env) in MODES.items():
            with self.subTest(mode=mode):
                result = run(STRAY_THREADS, args, env)
                self.assertEqual(result.returncode, 101, result.stdout)
                output = masked(result.stdout)
                for name in ("exits_a_plain_thread", "fails_after_its_end", "fails_many_times", "passes",
                             "waits_for_the_late_failure"):
                    self.assertIn(b"\ntest %s ... ok\n" % name.encode(), output)
                for name, (position, message) in FAILURES.items():
                    self.assertIn(b"\ntest %s ... FAILED\n" % name.encode(), output)
                    section = failure_section(name, position, message, hint=False)
                    self.assertIn(section, output)
                self.assertIn(b"\n\nfailures:\n%s\n" % b"\n".join(b"    " + name.encode() for name in sorted(FAILURES)),
                              output)
                self.assertTrue(output.endswith(summary_line(5, 6, 0, 0)), output)
                self.assertEqual(result.stderr, b"")


class FailuresOfNoCase(unittest.TestCase):
    def test_a_failure_after_its_case_ended_fails_the_run(self):
        late = ["fails_after_its_end", "waits_for_the_late_failure"]
        expected_error = (b'error: a check failed after the case "fails_after_its_end" had ended, at %s:\n%s\n'
                          % (at('"after the case ended"'), equality(b"after the case ended", 11, 12)))
        for mode in MODES:
            args, env = MODES[mode]
            # In a process of its own, the case's process waits for its late
            # failure; the other case, which waits for it in a run's process,
            # has nothing to wait for there.
            cases = late if mode != "process isolation" else late[:1]
            with self.subTest(mode=mode):
                result = run(STRAY_THREADS, [*args, "--exact", *cases], {**env, "STRAY_THREADS_LATE": "1"})
                self.assertEqual(result.returncode, 101, result.stdout)
                output = masked(result.stdout)
                for name in cases:
                    self.assertIn(b"\ntest %s ... ok\n" % name.encode(), output)
                self.assertTrue(output.endswith(summary_line(len(cases), 0, 0, CASE_COUNT - len(cases))), output)
                self.assertEqual(masked(result.stderr), expected_error)

    def test_a_failure_before_the_run_fails_it(self):
        rows = {
            "static": no_case_error(at('"in a static initialiser"'), equality(b"in a static initialiser", 4, 5)),
            "main": no_case_error(at('"in main, before the run"'), b"in main, before the run"),
        }
        for where, error in rows.items():
            with self.subTest(where=where):
                result = run(STRAY_THREADS, ["--exact", "passes"], {"STRAY_THREADS_BEFORE_RUN": where})
                self.assertEqual(result.returncode, 101, result.stdout)
                self.assertEqual(masked(result.stdout), one_passed_case("passes"))
                self.assertEqual(masked(result.stderr), error)

    def test_a_listing_and_help_keep_their_status(self):
        # Neither runs a case: their status says whether they did their job,
        # and the error line has gone out all the same.
        error = no_case_error(at('"in a static initialiser"'), equality(b"in a static initialiser", 4, 5))
        for args in (["--list"], ["--help"]):
            with self.subTest(args=args):
                result = run(STRAY_THREADS, args, {"STRAY_THREADS_BEFORE_RUN": "static"})
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertEqual(masked(result.stderr), error)
                self.assertEqual(result.stdout, run(STRAY_THREADS, args).stdout)


# Under the sanitizers a million checks take minutes: a hundred thousand
# show the same bound and count.
MANY = 100_000 if SANITIZER else 1_000_000


def peak_memory_kib(args, env, stdout, timeout=600):
    """Runs the fixture; its status and peak resident memory in KiB. Killed
    past `timeout` seconds."""
    process = subprocess.Popen([STRAY_THREADS, *args], env=clean_environment(env), stdin=subprocess.DEVNULL,
                               stdout=stdout, stderr=subprocess.DEVNULL)
    killer = threading.Timer(timeout, process.kill)
    killer.start()
    try:
        _, status, usage = os.wait4(process.pid, 0)
    finally:
        killer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss


class AMillionFailures(unittest.TestCase):
    def expected_message(self, count):
        position = at("gild::expect_eq(i, -1);")
        kept = b"".join(b"\n%s: assertion `left == right` failed\n  left: %d\n right: -1" % (position, i)
                        for i in range(100))
        return b"%d failures:%s\n... and %d more failures" % (count, kept, count - 100)

    def test_the_first_hundred_are_kept_and_the_rest_counted(self):
        for mode in ("one worker", "process isolation"):
            args, env = MODES[mode]
            with self.subTest(mode=mode):
                result = run(STRAY_THREADS, [*args, "--exact", "fails_many_times"],
                             {**env, "STRAY_THREADS_FAILURES": str(MANY)}, timeout=600)
                self.assertEqual(result.returncode, 101)
                position = at("gild::expect_eq(i, -1);")
                self.assertEqual(masked(result.stdout),
                                 one_failed_case("fails_many_times", position, self.expected_message(MANY)))

    def test_a_hundred_and_one_leave_one_out(self):
        result = run(STRAY_THREADS, ["--exact", "fails_many_times"], {"STRAY_THREADS_FAILURES": "101"})
        self.assertEqual(result.returncode, 101)
        self.assertIn(b"\n  left: 99\n right: -1\n... and 1 more failure\n" + HINT, result.stdout)
        self.assertNotIn(b"left: 100\n", result.stdout)

    def test_memory_and_the_junit_file_stay_small(self):
        if SANITIZER:
            self.skipTest("a sanitizer's own memory would be measured too")
        with tempfile.TemporaryDirectory() as directory:
            junit = os.path.join(directory, "junit.xml")
            with open(os.devnull, "wb") as devnull:
                status, peak = peak_memory_kib(
                    ["--exact", "fails_many_times"],
                    {"STRAY_THREADS_FAILURES": str(MANY), "GILD_JUNIT_FILE": junit}, devnull)
            self.assertEqual(status, 101)
            # Every failure kept took gigabytes; a hundred take a few pages.
            self.assertLess(peak, 128 * 1024)
            with open(junit, "rb") as file:
                document = file.read()
        self.assertLess(len(document), 64 * 1024)
        # Each line of the output is a CDATA section of its own.
        self.assertIn(b"<![CDATA[%d failures:]]>" % MANY, document)
        self.assertIn(b"<![CDATA[... and %d more failures]]>" % (MANY - 100), document)


if __name__ == "__main__":
    unittest.main()
