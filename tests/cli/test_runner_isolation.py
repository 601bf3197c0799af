"""Process isolation and hard time limits: with GILD_ISOLATION=process every
case runs in a process of its own, so a case that crashes, aborts, leaves
with _exit(0) or hangs fails alone and the run reaches its summary in every
format; GILD_CASE_TIMEOUT bounds a hanging case in thread mode too."""

import os
import re
import signal
import subprocess
import tempfile
import time
import unittest
from unittest import mock

import approve_reports
from cli_support import (GOLDEN_TAVIK, MISBEHAVE, PROBE, check_junit_schema, clean_environment, executable, run,
                         send_signal)

CRASHERS = executable("CRASHERS", "crashers")
UNSTABLE = {"GILD_ALLOW_UNSTABLE": "1"}
PROCESS = {"GILD_ISOLATION": "process", "GILD_CASE_TIMEOUT": "2"}
THREAD = {"GILD_ISOLATION": "thread"}
FORMATS = {
    "pretty": [],
    "terse": ["--format", "terse"],
    "json": ["-Z", "unstable-options", "--format", "json"],
    "junit": ["-Z", "unstable-options", "--format", "junit"],
}

# Every case of the crashers suite and what its failure says; None: it passes.
MESSAGES = {
    "aborts": "the test process was killed by signal 6 (SIGABRT)",
    "crashes_with_segv": "the test process was killed by signal 11 (SIGSEGV)",
    "exits_zero_early": "the test process exited with status 0 without reporting a result",
    "fails_a_check": None,
    "hangs": "the test exceeded its time limit of 2 s",
    "measures": None,
    "passes": None,
    "passes_writing_to_descriptors": None,
}
FAILING = {"aborts", "crashes_with_segv", "exits_zero_early", "fails_a_check", "hangs"}
# What each case printed before it ended, captured in process mode.
PRINTED = {
    "aborts": "about to abort\n",
    "crashes_with_segv": "about to crash\n",
    "exits_zero_early": "about to leave\n",
    "fails_a_check": "checking\n",
    "hangs": "about to hang\n",
}


def has_ended(pid):
    """Gone, or ended and waiting to be reaped by whoever inherited it."""
    try:
        stat = open("/proc/%d/stat" % pid).read()
    except FileNotFoundError:
        return True
    return stat[stat.rindex(")") + 2] == "Z"


def case_outcomes(fmt, stdout):
    """{case name: "ok" or "failed"} as the report of `fmt` gives them."""
    text = stdout.decode("utf-8", "replace")
    if fmt == "json":
        return dict(re.findall(r'"name": "([^"]+)", "event": "(ok|failed)"', text))
    if fmt == "junit":
        found = {}
        for name, rest in re.findall(r'<testcase classname="[^"]*" name="([^"]+)"[^>]*?(/>|>.*?</testcase>)', text):
            found[name] = "failed" if "<failure" in rest else "ok"
        return found
    if fmt == "terse":
        # The failures are listed by name after the run; the rest passed.
        listed = re.search(r"\nfailures:\n((?:    .*\n)+)", text)
        failed = {line.strip() for line in listed.group(1).splitlines()} if listed else set()
        return {name: "failed" if name in failed else "ok" for name in MESSAGES}
    return dict(re.findall(r"^test (\S+) \.\.\. (?:.*\n)*?.*?(ok|FAILED)$", text, re.M))


class CrashersInProcessMode(unittest.TestCase):
    def test_every_case_is_reported_in_every_format_and_thread_count(self):
        for fmt, args in FORMATS.items():
            for threads in ("1", "4"):
                with self.subTest(format=fmt, threads=threads):
                    started = time.monotonic()
                    result = run(CRASHERS, args + ["--test-threads", threads], {**UNSTABLE, **PROCESS},
                                 timeout=120)
                    self.assertLess(time.monotonic() - started, 30)
                    self.assertEqual(result.returncode, 101, result.stderr)
                    self.assertEqual(result.stderr, b"")
                    outcomes = case_outcomes(fmt, result.stdout)
                    expected = {name: "failed" if name in FAILING else "ok" for name in MESSAGES}
                    if fmt != "pretty" or threads == "1":
                        self.assertEqual({k.lower(): v.lower() for k, v in outcomes.items()}, expected)
                    for name, message in MESSAGES.items():
                        if message is not None:
                            self.assertIn(message.encode(), result.stdout, name)
                    for name, printed in PRINTED.items():
                        shown = printed.encode() if fmt != "json" else printed.replace("\n", "\\n").encode()
                        if fmt != "junit":
                            self.assertIn(shown, result.stdout, name)
                    if fmt == "junit":
                        check_junit_schema(self, result.stdout)
                    else:
                        summary = b"5 failed; 0 ignored; 0 measured; 0 filtered out" if fmt != "json" else \
                            b'"passed": 3, "failed": 5'
                        self.assertIn(summary, result.stdout)

    def test_direct_writes_to_the_descriptors_are_the_cases_output(self):
        result = run(CRASHERS, ["--exact", "passes_writing_to_descriptors", "--show-output"], PROCESS)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertIn(b"---- passes_writing_to_descriptors stdout ----\n"
                      b"printf to standard output\nwrite to standard error\n", result.stdout)
        # In thread mode the same writes pass the capture by.
        result = run(CRASHERS, ["--exact", "passes_writing_to_descriptors", "--show-output"], THREAD)
        self.assertEqual(result.stderr, b"write to standard error\n")
        self.assertNotIn(b"---- passes_writing_to_descriptors stdout ----", result.stdout)

    def test_the_suites_own_choice_stands_unless_the_variable_says_otherwise(self):
        """The crashers suite passes RunOptions with process isolation; the
        probe passes none."""
        table = [
            (CRASHERS, "exits_zero_early", {}, 101),
            (CRASHERS, "exits_zero_early", {"GILD_ISOLATION": "process"}, 101),
            # The hole that isolation closes: _exit(0) passes a whole run.
            (CRASHERS, "exits_zero_early", THREAD, 0),
            (PROBE, "crash_when_asked", {"PROBE_CRASH": "segv"}, -signal.SIGSEGV),
            (PROBE, "crash_when_asked", {"PROBE_CRASH": "segv", "GILD_ISOLATION": "process"}, 101),
        ]
        for program, name, extra, status in table:
            with self.subTest(program=os.path.basename(program), extra=extra):
                result = run(program, ["--exact", name], extra)
                self.assertEqual(result.returncode, status, result.stderr)
                if status != 0:
                    # A crash in thread mode still reports the run before it ends it.
                    self.assertIn(b"test result: FAILED. 0 passed; 1 failed;", result.stdout)
                else:
                    # In thread mode _exit(0) ends the whole run before its summary.
                    self.assertNotIn(b"test result:", result.stdout)

    def test_an_interrupted_run_ends_its_cases_processes(self):
        with tempfile.TemporaryDirectory() as scratch:
            pid_file = os.path.join(scratch, "pid")
            env = clean_environment({"GILD_ISOLATION": "process", "CRASHERS_PID_FILE": pid_file})
            with subprocess.Popen([CRASHERS, "--exact", "hangs"], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
                deadline = time.monotonic() + 30
                while not (os.path.exists(pid_file) and open(pid_file).read().endswith("\n")):
                    self.assertLess(time.monotonic(), deadline, "the case never started")
                    time.sleep(0.05)
                child = int(open(pid_file).read())
                send_signal(process, signal.SIGINT)
                process.communicate(timeout=30)
                self.assertEqual(process.returncode, -signal.SIGINT)
            self.assertTrue(has_ended(child), "the case's process %d still runs" % child)


class CaseProcessEndings(unittest.TestCase):
    def test_a_case_process_runs_its_clean_ups_and_guards_exit(self):
        """The time limit's SIGTERM runs the clean-up that the case registered
        in its own process (it removes the marker); exit() in a case fails it
        with the error line of thread mode, in the case's output."""
        with tempfile.TemporaryDirectory() as scratch:
            marker = os.path.join(scratch, "marker")
            open(marker, "w").close()
            table = [
                ("cleanup_then_wait", {"GILD_CASE_TIMEOUT": "1", "MISBEHAVE_MARKER": marker},
                 b"---- cleanup_then_wait stdout ----\nclean-up registered\n"
                 b"note: the test exceeded its time limit of 1 s\n"),
                ("c_exits_zero", {},
                 b"---- c_exits_zero stdout ----\nc_exits_zero prints\n"
                 b"error: test c_exits_zero called exit(0) while the run was in progress\n"
                 b"note: the test process exited with status 101 without reporting a result\n"),
            ]
            for name, extra, section in table:
                with self.subTest(case=name):
                    result = run(MISBEHAVE, ["--exact", name], {"GILD_ISOLATION": "process", **extra})
                    self.assertEqual(result.returncode, 101, result.stderr)
                    self.assertEqual(result.stderr, b"")
                    self.assertIn(section, result.stdout)
                    self.assertIn(b"test result: FAILED. 0 passed; 1 failed;", result.stdout)
            self.assertFalse(os.path.exists(marker))


class HardLimitInThreadMode(unittest.TestCase):
    def test_a_hanging_case_fails_at_its_limit_and_the_run_ends_with_its_summary(self):
        for threads in ("1", "4"):
            with self.subTest(threads=threads):
                started = time.monotonic()
                result = run(CRASHERS, ["--test-threads", threads, "hangs", "passes"],
                             {**THREAD, "GILD_CASE_TIMEOUT": "2"})
                elapsed = time.monotonic() - started
                self.assertEqual(result.returncode, 101, result.stderr)
                self.assertGreaterEqual(elapsed, 2)
                self.assertLess(elapsed, 10)
                self.assertIn(b"---- hangs stdout ----\nabout to hang\n"
                              b"note: the test exceeded its time limit of 2 s\n", result.stdout)
                self.assertIn(b"test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 5 filtered out",
                              result.stdout)

    def test_a_case_within_its_limit_is_untouched(self):
        result = run(PROBE, ["--exact", "pass_quiet"], {"GILD_CASE_TIMEOUT": "30"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"test pass_quiet ... ok\n", result.stdout)


class BadValues(unittest.TestCase):
    def test_a_bad_value_stops_before_any_output(self):
        table = [
            ("GILD_CASE_TIMEOUT", "", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "abc", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "0", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "-1", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "1.", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "2s", "should be a positive number of seconds (for example 2 or 0.5)."),
            # Out of range: beyond 2^32 seconds, or below a nanosecond.
            ("GILD_CASE_TIMEOUT", "4294967296.5", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "4294967297", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "99999999999999999999999",
             "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_CASE_TIMEOUT", "0.0000000001", "should be a positive number of seconds (for example 2 or 0.5)."),
            ("GILD_ISOLATION", "fork", "should be `process` or `thread`."),
            ("GILD_ISOLATION", "Process", "should be `process` or `thread`."),
        ]
        for variable, value, reason in table:
            with self.subTest(variable=variable, value=value):
                result = run(PROBE, ["pass_quiet"], {variable: value})
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, ("error: %s is `%s`, %s\n" % (variable, value, reason)).encode())

    def test_good_values_run(self):
        for value in ("2", "0.5", "10.25", "+3"[1:], "4294967296"):
            with self.subTest(value=value):
                result = run(PROBE, ["--exact", "pass_quiet"], {"GILD_CASE_TIMEOUT": value})
                self.assertEqual(result.returncode, 0, result.stderr)


class SameReportsInProcessMode(unittest.TestCase):
    def test_every_approved_run_gives_its_approved_report_in_process_mode(self):
        """The baselines were approved in thread mode; the environment's
        header line names the thread mode's variables, the runs get
        GILD_ISOLATION=process on top."""
        thread_mode = approve_reports.environment

        def process_mode(program):
            return {**thread_mode(program), "GILD_ISOLATION": "process"}

        with mock.patch.object(approve_reports, "environment", process_mode):
            for each in approve_reports.RUNS:
                with self.subTest(run=each.name):
                    if each.program == "golden_tavik" and not approve_reports.cli_support.DEFAULT_TAVIK.exists():
                        self.skipTest("the tool's default build (target/debug/tavik.exe) is missing")
                    difference = approve_reports.mismatch(each)
                    if difference is not None:
                        self.fail(difference)

    def test_shards_select_the_same_cases_in_both_modes(self):
        for index in ("0", "1", "2"):
            env = {"GILD_TOTAL_SHARDS": "3", "GILD_SHARD_INDEX": index}
            with self.subTest(index=index):
                threads = run(GOLDEN_TAVIK, ["--test-threads", "1"], env, timeout=120)
                processes = run(GOLDEN_TAVIK, ["--test-threads", "1"], {**env, "GILD_ISOLATION": "process"},
                                timeout=120)
                self.assertEqual(processes.returncode, threads.returncode, processes.stderr)
                lines = [re.findall(rb"^test .* \.\.\. .*$", r.stdout, re.M) for r in (threads, processes)]
                self.assertEqual(lines[1], lines[0])
                self.assertTrue(lines[0])


if __name__ == "__main__":
    unittest.main()
