"""The json event stream and the JUnit document where the approved whole-run
reports (test_approved_reports) do not reach: a case over its time limit,
a listing of ignored cases only, the golden suite timed and filtered, JUnit
documents against the JUnit schema, and names and outputs read back by XML
parsers.

Only what varies between runs is masked first (report_normaliser): thread
ids and columns in failure reports become (TID) and COL, durations SECONDS."""

import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

import cli_support
from cli_support import (GOLDEN_TAVIK, PROBE, PROBE_NAMES, TAVIK_BUILT, check_junit_schema,
                         junit_schema_unavailable, junit_schema_verdict, probe_name_line)
from report_normaliser import normalise


UNSTABLE = ["-Z", "unstable-options"]
JSON = UNSTABLE + ["--format", "json"]
JUNIT = UNSTABLE + ["--format", "junit"]


def run(program, args, threads=None, **extra):
    env = {"GILD_ALLOW_UNSTABLE": "1", "TAVIK_BINARY": TAVIK_BUILT}
    if threads is not None:
        env["GILD_TEST_THREADS"] = str(threads)
    env.update(extra)
    return cli_support.run(program, args, env, timeout=120)


# ---------------------------------------------------------------- json lines

def started(name):
    return '{ "type": "test", "event": "started", "name": "%s" }' % name


def suite_finished(passed, failed, ignored, filtered_out=0):
    return ('{ "type": "suite", "event": "%s", "passed": %d, "failed": %d, "ignored": %d, "measured": 0, '
            '"filtered_out": %d, "exec_time": SECONDS }'
            % ("ok" if failed == 0 else "failed", passed, failed, ignored, filtered_out))


class JsonRuns(unittest.TestCase):
    def run_json(self, program, args, expected_status, threads=None, timed=False, **extra):
        """The run's lines with what varies masked (one worker's way: no
        reordering)."""
        result = run(program, JSON + args, threads=threads, **extra)
        self.assertEqual(result.returncode, expected_status, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(b"\n"), result.stdout)
        return normalise(result.stdout, "json", several=False, timed=timed).decode("utf-8").split("\n")[:-1]

    def test_time_limit_exceeded(self):
        result = run(PROBE, JSON + ["--ensure-time", "--exact", "slow"], PROBE_SLOW_MS="40",
                     GILD_TEST_TIME_UNIT="5,10")
        self.assertEqual((result.returncode, result.stderr), (101, b""))
        self.assertEqual(normalise(result.stdout, "json", several=False, timed=True).decode().split("\n"), [
            '{ "type": "suite", "event": "started", "test_count": 1 }',
            started("slow"),
            '{ "type": "test", "name": "slow", "event": "failed", "exec_time": SECONDS, "reason": "time limit exceeded" }',
            suite_finished(0, 1, 0, filtered_out=19),
            "",
        ])
        seconds = re.search(rb'"name": "slow", "event": "failed", "exec_time": ([0-9.]+),', result.stdout).group(1)
        self.assertGreaterEqual(float(seconds), 0.04)

    def test_golden_filtered_and_timed(self):
        lines = self.run_json(GOLDEN_TAVIK, ["--report-time", "golden_s"], 0, timed=True)
        selected = ["golden_session_resume_empty", "golden_setup", "golden_stop_all", "golden_stop_nonexistent"]
        self.assertEqual(lines[0], '{ "type": "suite", "event": "started", "test_count": 4 }')
        self.assertEqual(lines[-1], suite_finished(4, 0, 0, filtered_out=5))
        self.assertEqual([line for line in lines if '"event": "started", "name"' in line],
                         [started(name) for name in selected])
        self.assertEqual(sorted(line for line in lines[1:-1] if '"event": "started"' not in line),
                         ['{ "type": "test", "name": "%s", "event": "ok", "exec_time": SECONDS }' % name
                          for name in selected])



class JsonListings(unittest.TestCase):
    def listing(self, program, args=()):
        result = run(program, JSON + ["--list", *args])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(b"\n"), result.stdout)
        return result.stdout.decode("utf-8").split("\n")[:-1]

    def test_probe_listing_of_ignored_only(self):
        # The flag is cleared for what --ignored selects; the message stays.
        entry = ('{ "type": "test", "event": "discovered", "name": "%s", "ignore": false, "ignore_message": "%s", '
                 '"source_path": "tests/probe/probe.cpp", "start_line": %d, "start_col": 4, "end_line": %d, '
                 '"end_col": %d }')
        ignored = [(name, message, probe_name_line(name)) for name, message in
                   (("ignored_plain", ""), ("ignored_with_reason", "needs network"))]
        self.assertEqual(self.listing(PROBE, ["--ignored"]), [
            '{ "type": "suite", "event": "discovery" }',
            *(entry % (name, message, line, line, 4 + len(name)) for name, message, line in ignored),
            '{ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 0, "total": 2, "ignored": 0 }',
        ])


# -------------------------------------------------------------- JUnit documents

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'
DOCUMENT_END = "<system-out/><system-err/></testsuite></testsuites>\n"


def suite_start(failures, tests, skipped):
    return ('<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="%d" tests="%d" '
            'skipped="%d" >' % (failures, tests, skipped))


def xmllint_string(document, xpath):
    """The string value of `xpath` in the document as xmllint reads it."""
    result = subprocess.run(["xmllint", "--xpath", "string(%s)" % xpath, "-"],
                            input=document, capture_output=True, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout.endswith(b"\n"), result.stdout  # xmllint's own line end
    return result.stdout[:-1].decode("utf-8")


class JunitDocuments(unittest.TestCase):
    def test_documents_validate_against_the_schema(self):
        reason = junit_schema_unavailable()
        if reason is not None:
            self.skipTest(reason)
        # The schema must be able to say no: a testsuite without its counts.
        broken = DECLARATION.encode() + b'<testsuites><testsuite name="test"></testsuite></testsuites>\n'
        self.assertNotEqual(junit_schema_verdict(broken).returncode, 0)
        runs = [
            (PROBE, [], 1, {}),
            (PROBE, ["--show-output"], 1, {}),
            (PROBE, ["--report-time", "--show-output"], 4, {}),
            (PROBE, ["--ensure-time", "--exact", "slow"], None,
             {"PROBE_SLOW_MS": "40", "GILD_TEST_TIME_UNIT": "5,10"}),
            (PROBE, ["no such case"], None, {}),
            (GOLDEN_TAVIK, [], None, {}),
            (GOLDEN_TAVIK, ["--report-time"], None, {}),
        ]
        for program, args, threads, extra in runs:
            with self.subTest(program=program.rsplit("/", 1)[-1], args=args):
                document = run(program, JUNIT + args, threads=threads, **extra).stdout
                check_junit_schema(self, document)

    def test_parsers_read_names_and_outputs_back_exactly(self):
        # Line ends of every kind, an output's own section start before a line
        # break, and what XML cannot hold (as U+FFFD), through ElementTree and
        # xmllint alike.
        weird = PROBE_NAMES[-1]
        outputs = [
            ("crlf\r\nlines\r\n\r\nend\r", None),
            ("<![CDATA[\nx<![CDATA[\r\n", None),
            ("lone\rreturn\n\n]]>\n<?pi?>\t", None),
            ("bell\x07 bad \udcff\r\n", "bell\ufffd bad \ufffd\r\n"),
        ]
        have_xmllint = shutil.which("xmllint") is not None
        for output, read_back in outputs:
            read_back = output if read_back is None else read_back
            with self.subTest(output=output):
                result = run(PROBE, JUNIT + ["--show-output", "--exact", weird], PROBE_OUTPUT=output)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                document = result.stdout
                cases = ElementTree.fromstring(document).findall("./testsuite/testcase")
                self.assertEqual(len(cases), 1)
                self.assertEqual(cases[0].get("name"), 'weird "name" <&>\tend')
                self.assertEqual(cases[0].find("system-out").text, read_back)
                if have_xmllint:
                    self.assertEqual(xmllint_string(document, "//testcase/@name"), 'weird "name" <&>\tend')
                    self.assertEqual(xmllint_string(document, "//testcase/system-out"), read_back)
                check_junit_schema(self, document)

    def test_time_limit_exceeded(self):
        result = run(PROBE, JUNIT + ["--ensure-time", "--exact", "slow"], PROBE_SLOW_MS="40",
                     GILD_TEST_TIME_UNIT="5,10")
        self.assertEqual((result.returncode, result.stderr), (101, b""))
        self.assertEqual(normalise(result.stdout, "junit", several=False, timed=True).decode(),
                         DECLARATION + suite_start(1, 1, 0)
                         + '<testcase classname="unit" name="slow" time="SECONDS"><failure type="timeout"/></testcase>'
                         + DOCUMENT_END)
        self.assertGreaterEqual(float(re.search(rb' time="([0-9.]+)"', result.stdout).group(1)), 0.04)


if __name__ == "__main__":
    unittest.main()
