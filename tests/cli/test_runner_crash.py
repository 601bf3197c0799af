"""A case that crashes on its thread (a fatal signal, abort(), std::terminate)
ends the whole process, which dies by its signal; but first the run's report
is finished: the crashed case reported as failed with what it printed and a
note naming the crash, the summary counting the cases that finished, the
JUnit document and the results log complete, and one error line naming the
cases that never finished. The premature-exit file stays behind."""

import os
import re
import signal
import tempfile
import unittest
from xml.etree import ElementTree

from cli_support import (HINT, ROOT, check_junit_schema, executable, normalise, probe, probe_name_line, run,
                         summary_line)

CRASH_ROW_LINE = probe_name_line("crash_when_asked")
CRASHERS = executable("CRASHERS", "crashers")
CRASHERS_SOURCE = ROOT / "tests" / "probe" / "crashers.cpp"

THREAD = {"GILD_ISOLATION": "thread", "GILD_TEST_THREADS": "1"}
# With this seed the four cases below run in the order passes, fails_a_check,
# the crasher, passes_writing_to_descriptors: two cases finish before the
# crash and one is left.
SEEDED = ["-Z", "unstable-options", "--shuffle-seed", "5"]
CRASHERS_TABLE = [
    ("aborts", "about to abort\n", "SIGABRT", signal.SIGABRT),
    ("crashes_with_segv", "about to crash\n", "SIGSEGV", signal.SIGSEGV),
]


def crashers_line(text):
    """The 1-based line of crashers.cpp that holds `text`."""
    for number, line in enumerate(CRASHERS_SOURCE.read_text().splitlines(), 1):
        if text in line:
            return number
    raise AssertionError("no line with %r in %s" % (text, CRASHERS_SOURCE))


def seeded_run(crasher, extra_args=(), env=None):
    return run(
        CRASHERS,
        SEEDED + list(extra_args) + [crasher, "fails_a_check", "passes", "passes_writing_to_descriptors"],
        {"GILD_ALLOW_UNSTABLE": "1", **THREAD, **(env or {})},
    )


def failed_check_output():
    return (
        b"checking\n\nthread 'fails_a_check' (TID) failed at tests/probe/crashers.cpp:%d:COL:\n"
        b"assertion `left == right` failed\n  left: 2\n right: 3\n" % crashers_line("gild::check_eq(1 + 1, 3)")
        + HINT
    )


def crash_stderr(crasher, signal_name, not_run=b"passes_writing_to_descriptors", hint=b""):
    return (
        b"\nthread '%s' (TID) failed at tests/probe/crashers.cpp:%d:COL:\nfatal signal %s\n"
        % (crasher.encode(), crashers_line("GILD_TEST(%s)" % crasher), signal_name.encode())
        + hint
        + b"error: test %s crashed the run; not run: %s\n" % (crasher.encode(), not_run)
    )


def mask_machine_report(output):
    """normalise() masks columns only at the end of a line."""
    output = re.sub(rb"(tests/probe/crashers\.cpp:\d+):\d+:", rb"\1:COL:", output)
    return re.sub(rb'"exec_time": [0-9.]+', b'"exec_time": T', output)


class CrashReport(unittest.TestCase):
    def test_every_format_finishes_its_report(self):
        for crasher, printed, signal_name, dying_signal in CRASHERS_TABLE:
            name = crasher.encode()
            note = b"the test crashed the run: fatal signal %s" % signal_name.encode()
            console = (
                b"\nfailures:\n\n---- fails_a_check stdout ----\n" + failed_check_output()
                + b"\n---- %s stdout ----\n%s" % (name, printed.encode()) + b"note: " + note
                + b"\n\nfailures:\n    %s\n    fails_a_check\n" % name
                + summary_line(passed=1, failed=2, ignored=0, filtered_out=4)
            )
            reports = {
                "pretty": b"\nrunning 4 tests (shuffle seed: 5)\ntest passes ... ok\n"
                b"test fails_a_check ... FAILED\ntest %s ... FAILED\n" % name + console,
                "terse": b"\nrunning 4 tests (shuffle seed: 5)\n. 1/4\nfails_a_check --- FAILED\n"
                b"%s --- FAILED\n" % name + console,
                "json": b'{ "type": "suite", "event": "started", "test_count": 4, "shuffle_seed": 5 }\n'
                b'{ "type": "test", "event": "started", "name": "passes" }\n'
                b'{ "type": "test", "name": "passes", "event": "ok" }\n'
                b'{ "type": "test", "event": "started", "name": "fails_a_check" }\n'
                b'{ "type": "test", "name": "fails_a_check", "event": "failed", "stdout": "'
                + failed_check_output().replace(b"\n", b"\\n") + b'" }\n'
                b'{ "type": "test", "event": "started", "name": "%s" }\n' % name
                + b'{ "type": "test", "name": "%s", "event": "failed", "stdout": "%s", "message": "%s" }\n'
                % (name, printed.encode().replace(b"\n", b"\\n"), note)
                + b'{ "type": "suite", "event": "failed", "passed": 1, "failed": 2, "ignored": 0, '
                b'"measured": 0, "filtered_out": 4, "exec_time": T }\n',
                "junit": b'<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" '
                b'package="test" id="0" errors="0" failures="2" tests="4" skipped="0" >'
                b'<testcase classname="unit" name="passes" time="0"/>'
                b'<testcase classname="unit" name="fails_a_check" time="0"><failure type="assert"/>'
                b"<system-out><![CDATA["
                + failed_check_output().replace(b"\n", b"]]>&#xA;<![CDATA[").replace(b"<![CDATA[]]>", b"")
                + b"]]></system-out></testcase>"
                b'<testcase classname="unit" name="%s" time="0"><failure message="%s" type="assert"/>'
                % (name, note)
                + b"<system-out><![CDATA[%s]]>&#xA;<![CDATA[]]></system-out></testcase>" % printed[:-1].encode()
                + b"<system-out/><system-err/></testsuite></testsuites>\n",
            }
            for report_format, expected in reports.items():
                with self.subTest(crasher=crasher, format=report_format):
                    result = seeded_run(crasher, ["--format", report_format])
                    self.assertEqual(result.returncode, -dying_signal, result.stderr)
                    self.assertEqual(mask_machine_report(normalise(result.stdout)), expected)
                    self.assertEqual(normalise(result.stderr), crash_stderr(crasher, signal_name))

    def test_result_files_are_complete_and_the_premature_exit_file_stays(self):
        for crasher, printed, signal_name, dying_signal in CRASHERS_TABLE:
            with self.subTest(crasher=crasher), tempfile.TemporaryDirectory() as directory:
                junit = os.path.join(directory, "junit.xml")
                premature = os.path.join(directory, "premature")
                log = os.path.join(directory, "log")
                result = seeded_run(
                    crasher, ["--logfile", log], {"GILD_JUNIT_FILE": junit, "TEST_PREMATURE_EXIT_FILE": premature}
                )
                self.assertEqual(result.returncode, -dying_signal, result.stderr)
                # The result file is a whole document: the cases that ended,
                # and the crashed one failed with the signal.
                with open(junit, "rb") as document:
                    written = document.read()
                check_junit_schema(self, written)
                suite = ElementTree.fromstring(written).find("testsuite")
                self.assertEqual(suite.get("name"), "crashers")
                cases = {case.get("name"): case for case in suite.iter("testcase")}
                self.assertEqual(sorted(cases), sorted(["passes", "fails_a_check", crasher]))
                self.assertIsNone(cases["passes"].find("failure"))
                self.assertIsNotNone(cases["fails_a_check"].find("failure"))
                self.assertEqual(cases[crasher].find("failure").get("message"),
                                 "the test crashed the run: fatal signal %s" % signal_name)
                # So does --format junit on standard output.
                printed_junit = seeded_run(crasher, ["--format", "junit"])
                self.assertIn(b"<testcase classname=\"unit\" name=\"%s\"" % crasher.encode(), printed_junit.stdout)
                with open(log, "rb") as lines:
                    self.assertEqual(
                        lines.read(),
                        b"ok passes\nfailed fails_a_check\n"
                        b"failed: the test crashed the run: fatal signal %s %s\n"
                        % (signal_name.encode(), crasher.encode()),
                    )
                # The run ended before its cases did: the engine must see it.
                self.assertTrue(os.path.exists(premature))

    def test_with_several_workers_the_crash_still_reports_the_run(self):
        for crasher, printed, signal_name, dying_signal in CRASHERS_TABLE:
            with self.subTest(crasher=crasher):
                result = run(CRASHERS, ["--exact", crasher], {**THREAD, "GILD_TEST_THREADS": "2"})
                self.assertEqual(result.returncode, -dying_signal, result.stderr)
                self.assertEqual(
                    normalise(result.stdout),
                    b"\nrunning 1 test\ntest %s ... FAILED\n\nfailures:\n\n---- %s stdout ----\n%s"
                    b"note: the test crashed the run: fatal signal %s\n\nfailures:\n    %s\n"
                    % (crasher.encode(), crasher.encode(), printed.encode(), signal_name.encode(), crasher.encode())
                    + summary_line(passed=0, failed=1, ignored=0, filtered_out=7),
                )
                self.assertEqual(
                    normalise(result.stderr),
                    b"\nthread '%s' (TID) failed at tests/probe/crashers.cpp:%d:COL:\nfatal signal %s\n"
                    % (crasher.encode(), crashers_line("GILD_TEST(%s)" % crasher), signal_name.encode())
                    + HINT
                    + b"error: test %s crashed the run; no other case was left to run\n" % crasher.encode(),
                )

    def test_a_backtrace_when_asked_and_the_report_after_it(self):
        result = run(CRASHERS, ["--exact", "crashes_with_segv"], {**THREAD, "GILD_BACKTRACE": "1"})
        self.assertEqual(result.returncode, -signal.SIGSEGV, result.stderr)
        stderr = normalise(result.stderr)
        self.assertTrue(
            stderr.startswith(
                b"\nthread 'crashes_with_segv' (TID) failed at tests/probe/crashers.cpp:%d:COL:\n"
                b"fatal signal SIGSEGV\nstack backtrace:\n" % crashers_line("GILD_TEST(crashes_with_segv)")
            ),
            stderr,
        )
        self.assertTrue(
            stderr.endswith(b"\nerror: test crashes_with_segv crashed the run; no other case was left to run\n"),
            stderr,
        )
        self.assertTrue(
            normalise(result.stdout).endswith(summary_line(passed=0, failed=1, ignored=0, filtered_out=7)),
            result.stdout,
        )

    def test_a_crash_in_the_first_case_leaves_every_other_case_not_run(self):
        result = run(CRASHERS, ["aborts", "passes"], THREAD)
        self.assertEqual(result.returncode, -signal.SIGABRT, result.stderr)
        self.assertTrue(normalise(result.stdout).endswith(summary_line(passed=0, failed=1, ignored=0, filtered_out=5)))
        self.assertTrue(
            result.stderr.endswith(b"error: test aborts crashed the run; not run: passes, passes_writing_to_descriptors\n"),
            result.stderr,
        )

    def test_terminate_and_a_signal_from_the_probe(self):
        table = [
            ("terminate", signal.SIGABRT, b"terminate called"),
            ("segv", signal.SIGSEGV, b"fatal signal SIGSEGV"),
        ]
        for how, dying_signal, message in table:
            for threads, case_line in (("1", b"test crash_when_asked ... "), ("2", b"")):
                with self.subTest(how=how, threads=threads):
                    result = probe(
                        ["--exact", "crash_when_asked"],
                        env={"PROBE_CRASH": how, "GILD_TEST_THREADS": threads},
                    )
                    self.assertEqual(result.returncode, -dying_signal, result.stderr)
                    self.assertEqual(
                        normalise(result.stdout),
                        b"\nrunning 1 test\ntest crash_when_asked ... FAILED\n\nfailures:\n\n"
                        b"---- crash_when_asked stdout ----\n"
                        b"about to crashnote: the test crashed the run: %s\n\nfailures:\n    crash_when_asked\n"
                        % message
                        + summary_line(passed=0, failed=1, ignored=0, filtered_out=19),
                    )
                    # The report names the case; without a position of its own
                    # it carries the entry's.
                    self.assertEqual(
                        normalise(result.stderr),
                        b"\nthread 'crash_when_asked' (TID) failed at tests/probe/probe.cpp:%d:COL:\n%s\n"
                        % (CRASH_ROW_LINE, message)
                        + HINT
                        + b"error: test crash_when_asked crashed the run; no other case was left to run\n",
                    )

    def test_without_the_variable_the_case_passes(self):
        result = probe(["--exact", "crash_when_asked"], env={"GILD_TEST_THREADS": "1"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"test crash_when_asked ... ok\n", result.stdout)
        self.assertNotIn(b"about to crash", result.stdout)


if __name__ == "__main__":
    unittest.main()
