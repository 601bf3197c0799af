"""The json event stream and the JUnit document seen from outside: every json
line of probe and golden_tavik runs and every JUnit testcase element compared
with literal expected text, byte for byte; the JUnit documents also checked
against the JUnit schema and read back with an XML parser.

Only what varies between runs is masked first (report_normaliser): thread
ids and columns in failure reports become (TID) and COL, durations SECONDS."""

import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

import cli_support
from cli_support import GOLDEN_TAVIK, PROBE, PROBE_NAMES, PROBE_SOURCE, ROOT, TAVIK_BUILT, probe_name_line
from report_normaliser import normalise

SCHEMA = ROOT.parent / "shared" / "junit" / "junit-10.xsd"

UNSTABLE = ["-Z", "unstable-options"]
JSON = UNSTABLE + ["--format", "json"]
JUNIT = UNSTABLE + ["--format", "junit"]

SEED = "18446744073709551615"
HINT = "note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace"


def run(program, args, threads=None, **extra):
    env = {"GILD_ALLOW_UNSTABLE": "1", "TAVIK_BINARY": TAVIK_BUILT}
    if threads is not None:
        env["GILD_TEST_THREADS"] = str(threads)
    env.update(extra)
    return cli_support.run(program, args, env, timeout=120)


def line_of(statement):
    """The line of probe.cpp that holds `statement`, which must be unique."""
    lines = [number for number, text in enumerate(PROBE_SOURCE.read_text().split("\n"), 1) if statement in text]
    assert len(lines) == 1, (statement, lines)
    return lines[0]


# Where each failing probe case reports its failure: the failing call, or the
# entry's own line when the failure carries no position.
FAILURE_LINES = {
    "fail_assert": line_of("gild::check_eq(2 + 2, 5);"),
    "fail_error_value": probe_name_line("fail_error_value"),
    "fail_quiet": line_of('gild::fail("quiet failure");'),
    "ignored_plain": line_of("void ignored_plain()"),
    "ignored_with_reason": line_of("void ignored_with_reason()"),
    "should_fail_any": line_of('gild::fail("any failure");'),
    "should_fail_non_text": probe_name_line("should_fail_non_text"),
    "should_fail_text_match": line_of('gild::fail("big boom here");'),
    "should_fail_text_mismatch": line_of('gild::fail("Boom");'),
}
DID_NOT_FAIL_LINE = probe_name_line("should_fail_but_passes")


# ---------------------------------------------------------------- json lines

def json_header(name):
    """A failure report's header as a json string holds it."""
    return r"\nthread '%s' (TID) failed at tests/probe/probe.cpp:%d:COL:\n" % (name, FAILURE_LINES[name])


# Per probe case, as the json result line writes it: the name and event
# members, the stdout value when the case prints (the first failure of a
# one-worker run carries the hint), and the members after stdout.
PROBE_RESULTS = {
    "bench_sum": ('"name": "bench_sum", "event": "ok"', None, ""),
    "crash_when_asked": ('"name": "crash_when_asked", "event": "ok"', "about to crash", ""),
    "doc - adds two (line 3)": ('"name": "doc - adds two (line 3)", "event": "ok"', None, ""),
    "fail_assert": ('"name": "fail_assert", "event": "failed"',
                    r"before failing\n" + json_header("fail_assert")
                    + r"assertion `left == right` failed\n  left: 4\n right: 5\n" + HINT + r"\n", ""),
    "fail_error_value": ('"name": "fail_error_value", "event": "failed"',
                         json_header("fail_error_value") + r"returned error\n", ""),
    "fail_quiet": ('"name": "fail_quiet", "event": "failed"', json_header("fail_quiet") + r"quiet failure\n", ""),
    "ignored_plain": ('"name": "ignored_plain", "event": "ignored"', None, ""),
    "ignored_with_reason": ('"name": "ignored_with_reason", "event": "ignored"', None,
                            ', "message": "needs network"'),
    "kind_unknown": ('"name": "kind_unknown", "event": "ok"', None, ""),
    "pass_invalid_utf8": ('"name": "pass_invalid_utf8", "event": "ok"', "f\N{REPLACEMENT CHARACTER}o" + r"\n", ""),
    "pass_prints": ('"name": "pass_prints", "event": "ok"', r"hello from stdout\nhello from stderr\n", ""),
    "pass_quiet": ('"name": "pass_quiet", "event": "ok"', None, ""),
    "should_fail_any": ('"name": "should_fail_any", "event": "ok"', json_header("should_fail_any") + r"any failure\n",
                        ""),
    "should_fail_but_passes": ('"name": "should_fail_but_passes", "event": "failed"', None,
                               ', "message": "test did not fail as expected at tests/probe/probe.cpp:%d:4"'
                               % DID_NOT_FAIL_LINE),
    "should_fail_non_text": ('"name": "should_fail_non_text", "event": "failed"',
                             json_header("should_fail_non_text") + r"test failed with a value of type `int`\n",
                             r', "message": "expected a failure with a text message\n found non-string value: `int`'
                             r'\n     expected substring: \"x\""'),
    "should_fail_text_match": ('"name": "should_fail_text_match", "event": "ok"',
                               json_header("should_fail_text_match") + r"big boom here\n", ""),
    "should_fail_text_mismatch": ('"name": "should_fail_text_mismatch", "event": "failed"',
                                  json_header("should_fail_text_mismatch") + r"Boom\n",
                                  r', "message": "failure message did not contain the expected text\n'
                                  r'    failure message: \"Boom\"\n expected substring: \"boom\""'),
    "slow": ('"name": "slow", "event": "ok"', None, ""),
    "unit::nested::name": ('"name": "unit::nested::name", "event": "ok"', None, ""),
    'weird "name" <&>\tend': (r'"name": "weird \"name\" <&>\tend", "event": "ok"',
                              r'quote \" backslash \\ ]]> <?x', ""),
}
assert sorted(PROBE_RESULTS) == sorted(PROBE_NAMES)


def probe_result(name, show_output=False, timed=False, hint=True):
    """The masked result line of a probe case. `stdout` is there when the
    case printed and either output is shown or the case did not pass;
    `exec_time` when times are measured and the case ran."""
    members, stdout, rest = PROBE_RESULTS[name]
    if stdout is not None and not hint:
        stdout = stdout.replace(HINT + r"\n", "")
    line = '{ "type": "test", ' + members
    if timed and '"event": "ignored"' not in members:
        line += ', "exec_time": SECONDS'
    if stdout is not None and (show_output or '"event": "ok"' not in members):
        line += ', "stdout": "%s"' % stdout
    return line + rest + " }"


def started(name):
    return '{ "type": "test", "event": "started", "name": "%s" }' % name


def suite_finished(passed, failed, ignored, filtered_out=0):
    return ('{ "type": "suite", "event": "%s", "passed": %d, "failed": %d, "ignored": %d, "measured": 0, '
            '"filtered_out": %d, "exec_time": SECONDS }'
            % ("ok" if failed == 0 else "failed", passed, failed, ignored, filtered_out))


def one_worker_probe_lines(show_output=False, timed=False):
    lines = ['{ "type": "suite", "event": "started", "test_count": 20 }']
    for name in PROBE_NAMES:
        quoted = name.replace('"', r"\"").replace("\t", r"\t")
        lines += [started(quoted), probe_result(name, show_output, timed)]
    return lines + [suite_finished(12, 6, 2)]


class JsonRuns(unittest.TestCase):
    def run_json(self, program, args, expected_status, threads=None, timed=False, **extra):
        """The run's lines with what varies masked (one worker's way: no
        reordering)."""
        result = run(program, JSON + args, threads=threads, **extra)
        self.assertEqual(result.returncode, expected_status, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(b"\n"), result.stdout)
        return normalise(result.stdout, "json", several=False, timed=timed).decode("utf-8").split("\n")[:-1]

    def test_probe_one_worker_every_line(self):
        table = [
            ([], one_worker_probe_lines()),
            (["--show-output"], one_worker_probe_lines(show_output=True)),
            (["--report-time"], one_worker_probe_lines(timed=True)),
            (["--show-output", "--report-time"], one_worker_probe_lines(show_output=True, timed=True)),
        ]
        for args, expected in table:
            with self.subTest(args=args):
                self.assertEqual(self.run_json(PROBE, args, 101, threads=1, timed="--report-time" in args), expected)

    def test_probe_shuffled_on_several_workers(self):
        # With every output shown, exactly one carries the backtrace hint.
        lines = self.run_json(PROBE, ["--show-output", "--shuffle-seed", SEED], 101, threads=4)
        self.assertEqual(sum(line.count(HINT) for line in lines), 1)
        lines = [line.replace(HINT + r"\n", "") for line in lines]
        self.assertEqual(lines[0], '{ "type": "suite", "event": "started", "test_count": 20, "shuffle_seed": %s }' % SEED)
        self.assertEqual(lines[-1], suite_finished(12, 6, 2))
        started_lines = [line for line in lines if line.startswith('{ "type": "test", "event": "started", ')]
        results = [line for line in lines[1:-1] if line not in started_lines]
        self.assertEqual(sorted(results), sorted(probe_result(name, show_output=True, hint=False)
                                                 for name in PROBE_NAMES))
        self.assertEqual(sorted(started_lines), sorted(line for line in one_worker_probe_lines()[1:-1:2]))
        for result in results:
            name = re.match(r'\{ "type": "test", "name": "((?:[^"\\]|\\.)*)"', result).group(1)
            self.assertLess(lines.index(started(name)), lines.index(result), name)

    def test_nothing_selected(self):
        self.assertEqual(self.run_json(PROBE, ["no such case"], 0), [
            '{ "type": "suite", "event": "started", "test_count": 0 }',
            suite_finished(0, 0, 0, filtered_out=20),
        ])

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

    def test_golden_one_worker_every_line(self):
        expected = ['{ "type": "suite", "event": "started", "test_count": 9 }']
        for name in cli_support.GOLDEN_NAMES:
            expected += [started(name), '{ "type": "test", "name": "%s", "event": "ok" }' % name]
        expected.append(suite_finished(9, 0, 0))
        self.assertEqual(self.run_json(GOLDEN_TAVIK, [], 0, threads=1), expected)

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


# The probe's listing, with LINE for the line of the case's name.
PROBE_LISTING = [
    '{ "type": "benchmark", "event": "discovered", "name": "bench_sum", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 13 }',
    '{ "type": "test", "event": "discovered", "name": "crash_when_asked", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 20 }',
    '{ "type": "test", "event": "discovered", "name": "doc - adds two (line 3)", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 27 }',
    '{ "type": "test", "event": "discovered", "name": "fail_assert", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 15 }',
    '{ "type": "test", "event": "discovered", "name": "fail_error_value", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 20 }',
    '{ "type": "test", "event": "discovered", "name": "fail_quiet", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 14 }',
    '{ "type": "test", "event": "discovered", "name": "ignored_plain", "ignore": true, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 17 }',
    '{ "type": "test", "event": "discovered", "name": "ignored_with_reason", "ignore": true, "ignore_message": "needs network", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 23 }',
    '{ "type": "test", "event": "discovered", "name": "kind_unknown", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 16 }',
    '{ "type": "test", "event": "discovered", "name": "pass_invalid_utf8", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 21 }',
    '{ "type": "test", "event": "discovered", "name": "pass_prints", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 15 }',
    '{ "type": "test", "event": "discovered", "name": "pass_quiet", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 14 }',
    '{ "type": "test", "event": "discovered", "name": "should_fail_any", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 19 }',
    '{ "type": "test", "event": "discovered", "name": "should_fail_but_passes", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 26 }',
    '{ "type": "test", "event": "discovered", "name": "should_fail_non_text", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 24 }',
    '{ "type": "test", "event": "discovered", "name": "should_fail_text_match", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 26 }',
    '{ "type": "test", "event": "discovered", "name": "should_fail_text_mismatch", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 29 }',
    '{ "type": "test", "event": "discovered", "name": "slow", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 8 }',
    '{ "type": "test", "event": "discovered", "name": "unit::nested::name", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 22 }',
    r'{ "type": "test", "event": "discovered", "name": "weird \"name\" <&>\tend", "ignore": false, "ignore_message": "", "source_path": "tests/probe/probe.cpp", "start_line": LINE, "start_col": 4, "end_line": LINE, "end_col": 24 }',
]


def listed(lines_with_names):
    return [line.replace("LINE", str(probe_name_line(name))) for line, name in lines_with_names]


class JsonListings(unittest.TestCase):
    def listing(self, program, args=()):
        result = run(program, JSON + ["--list", *args])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.endswith(b"\n"), result.stdout)
        return result.stdout.decode("utf-8").split("\n")[:-1]

    def test_probe_listing_points_at_each_name(self):
        self.assertEqual(self.listing(PROBE), [
            '{ "type": "suite", "event": "discovery" }',
            *listed(zip(PROBE_LISTING, PROBE_NAMES)),
            '{ "type": "suite", "event": "completed", "tests": 19, "benchmarks": 1, "total": 20, "ignored": 2 }',
        ])

    def test_probe_listing_of_ignored_only(self):
        # The flag is cleared for what --ignored selects; the message stays.
        ignored = [(PROBE_LISTING[6].replace('"ignore": true', '"ignore": false'), "ignored_plain"),
                   (PROBE_LISTING[7].replace('"ignore": true', '"ignore": false'), "ignored_with_reason")]
        self.assertEqual(self.listing(PROBE, ["--ignored"]), [
            '{ "type": "suite", "event": "discovery" }',
            *listed(ignored),
            '{ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 0, "total": 2, "ignored": 0 }',
        ])

    def test_golden_listing(self):
        # (name, line) as the suite's table gives them.
        rows = [("golden_cleanup_session_empty", 160), ("golden_deliver", 218), ("golden_deliver_no_target", 264),
                ("golden_list_empty", 88), ("golden_session_resume_empty", 175), ("golden_setup", 194),
                ("golden_stop_all", 295), ("golden_stop_nonexistent", 138), ("golden_unknown_cmd", 112)]
        self.assertEqual(self.listing(GOLDEN_TAVIK), [
            '{ "type": "suite", "event": "discovery" }',
            *('{ "type": "test", "event": "discovered", "name": "%s", "ignore": false, "ignore_message": "", '
              r'"source_path": "tests\\golden_tavik", "start_line": %d, "start_col": 4, "end_line": %d, '
              '"end_col": %d }' % (name, line, line, 4 + len(name)) for name, line in rows),
            '{ "type": "suite", "event": "completed", "tests": 9, "benchmarks": 0, "total": 9, "ignored": 0 }',
        ])


# -------------------------------------------------------------- JUnit documents

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'
DOCUMENT_END = "<system-out/><system-err/></testsuite></testsuites>\n"


def suite_start(failures, tests, skipped):
    return ('<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="%d" tests="%d" '
            'skipped="%d" >' % (failures, tests, skipped))


def cdata_header(name):
    """A failure report's header inside CDATA sections."""
    return ("]]>&#xA;<![CDATA[thread '%s' (TID) failed at tests/probe/probe.cpp:%d:COL:]]>&#xA;<![CDATA["
            % (name, FAILURE_LINES[name]))


# Per probe case that runs, as its testcase element writes it: the class and
# name attributes, the failure element (None: the case passed), and the
# captured output in CDATA sections (None: prints nothing).
PROBE_TESTCASES = {
    "bench_sum": ('classname="unit" name="bench_sum"', None, None),
    "crash_when_asked": ('classname="unit" name="crash_when_asked"', None, "<![CDATA[about to crash]]>"),
    "doc - adds two (line 3)": ('classname="doc" name="adds two (line 3)"', None, None),
    "fail_assert": ('classname="unit" name="fail_assert"', '<failure type="assert"/>',
                    "<![CDATA[before failing]]>&#xA;&#xA;<![CDATA[thread 'fail_assert' (TID) failed at "
                    "tests/probe/probe.cpp:%d:COL:]]>&#xA;<![CDATA[assertion `left == right` failed]]>&#xA;"
                    "<![CDATA[  left: 4]]>&#xA;<![CDATA[ right: 5]]>&#xA;<![CDATA[%s]]>&#xA;<![CDATA[]]>"
                    % (FAILURE_LINES["fail_assert"], HINT)),
    "fail_error_value": ('classname="unit" name="fail_error_value"', '<failure type="assert"/>',
                         "<![CDATA[" + cdata_header("fail_error_value") + "returned error]]>&#xA;<![CDATA[]]>"),
    "fail_quiet": ('classname="unit" name="fail_quiet"', '<failure type="assert"/>',
                   "<![CDATA[" + cdata_header("fail_quiet") + "quiet failure]]>&#xA;<![CDATA[]]>"),
    "kind_unknown": ('classname="unknown" name="kind_unknown"', None, None),
    "pass_invalid_utf8": ('classname="unit" name="pass_invalid_utf8"', None,
                          "<![CDATA[f\N{REPLACEMENT CHARACTER}o]]>&#xA;<![CDATA[]]>"),
    "pass_prints": ('classname="unit" name="pass_prints"', None,
                    "<![CDATA[hello from stdout]]>&#xA;<![CDATA[hello from stderr]]>&#xA;<![CDATA[]]>"),
    "pass_quiet": ('classname="unit" name="pass_quiet"', None, None),
    "should_fail_any": ('classname="unit" name="should_fail_any"', None,
                        "<![CDATA[" + cdata_header("should_fail_any") + "any failure]]>&#xA;<![CDATA[]]>"),
    "should_fail_but_passes": ('classname="unit" name="should_fail_but_passes"',
                               '<failure message="test did not fail as expected at tests/probe/probe.cpp:%d:4" '
                               'type="assert"/>' % DID_NOT_FAIL_LINE, None),
    "should_fail_non_text": ('classname="unit" name="should_fail_non_text"',
                             '<failure message="expected a failure with a text message&#xA; found non-string value: '
                             '`int`&#xA;     expected substring: &quot;x&quot;" type="assert"/>',
                             "<![CDATA[" + cdata_header("should_fail_non_text")
                             + "test failed with a value of type `int`]]>&#xA;<![CDATA[]]>"),
    "should_fail_text_match": ('classname="unit" name="should_fail_text_match"', None,
                               "<![CDATA[" + cdata_header("should_fail_text_match") + "big boom here]]>&#xA;<![CDATA[]]>"),
    "should_fail_text_mismatch": ('classname="unit" name="should_fail_text_mismatch"',
                                  '<failure message="failure message did not contain the expected text&#xA;    '
                                  'failure message: &quot;Boom&quot;&#xA; expected substring: &quot;boom&quot;" '
                                  'type="assert"/>',
                                  "<![CDATA[" + cdata_header("should_fail_text_mismatch") + "Boom]]>&#xA;<![CDATA[]]>"),
    "slow": ('classname="unit" name="slow"', None, None),
    "unit::nested::name": ('classname="unit::nested" name="name"', None, None),
    # Markup characters and the tab as references; "]]>" and "<?" split
    # across sections.
    'weird "name" <&>\tend': ('classname="unit" name="weird &quot;name&quot; &lt;&amp;>&#x9;end"', None,
                              '<![CDATA[quote " backslash \\ ]]]]><![CDATA[> <]]><![CDATA[?x]]>'),
}
RAN = [name for name in PROBE_NAMES if not name.startswith("ignored_")]
assert sorted(PROBE_TESTCASES) == sorted(RAN)


def probe_testcase(name, show_output, time="0", hint=True):
    """A passed case's output only with --show-output; a failed one's always."""
    attributes, failure, output = PROBE_TESTCASES[name]
    if output is not None and not hint:
        output = output.replace("<![CDATA[%s]]>&#xA;" % HINT, "")
    start = '<testcase %s time="%s"' % (attributes, time)
    shown = "<system-out>%s</system-out>" % output if output is not None else ""
    if failure is None:
        return start + ">" + shown + "</testcase>" if show_output and shown else start + "/>"
    return start + ">" + failure + shown + "</testcase>"


_TESTCASE = re.compile(r'<testcase(?: [a-z]+="[^"]*")* ?(?:/>|>.*?</testcase>)')


def testcases(body):
    """The testcase elements of a document body, which must hold nothing else."""
    cases = _TESTCASE.findall(body)
    assert "".join(cases) == body, body
    return cases


def xmllint(document):
    return subprocess.run(["xmllint", "--noout", "--schema", str(SCHEMA), "-"],
                          input=document, capture_output=True, timeout=60)


def xmllint_string(document, xpath):
    """The string value of `xpath` in the document as xmllint reads it."""
    result = subprocess.run(["xmllint", "--xpath", "string(%s)" % xpath, "-"],
                            input=document, capture_output=True, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout.endswith(b"\n"), result.stdout  # xmllint's own line end
    return result.stdout[:-1].decode("utf-8")


class JunitDocuments(unittest.TestCase):
    def run_junit(self, program, args, expected_status, threads=None, timed=False, **extra):
        """The document with what varies masked, after checking that it is
        one line of well-formed XML."""
        result = run(program, JUNIT + args, threads=threads, **extra)
        self.assertEqual(result.returncode, expected_status, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout.count(b"\n"), 1)
        ElementTree.fromstring(result.stdout)
        return normalise(result.stdout, "junit", several=False, timed=timed).decode("utf-8")

    def body(self, document, failures, tests, skipped):
        """The testcase elements between the fixed start and end."""
        start = DECLARATION + suite_start(failures, tests, skipped)
        self.assertTrue(document.startswith(start), document)
        self.assertTrue(document.endswith(DOCUMENT_END), document)
        return document[len(start):-len(DOCUMENT_END)]

    def test_documents_validate_against_the_schema(self):
        if not SCHEMA.is_file():
            self.skipTest("no JUnit schema at %s" % SCHEMA)
        if shutil.which("xmllint") is None:
            self.skipTest("xmllint is not installed")
        # The schema must be able to say no: a testsuite without its counts.
        broken = DECLARATION.encode() + b'<testsuites><testsuite name="test"></testsuite></testsuites>\n'
        self.assertNotEqual(xmllint(broken).returncode, 0)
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
                checked = xmllint(document)
                self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_probe_one_worker(self):
        for show_output in (False, True):
            with self.subTest(show_output=show_output):
                document = self.run_junit(PROBE, ["--show-output"] if show_output else [], 101, threads=1)
                self.assertEqual(document, DECLARATION + suite_start(6, 20, 2)
                                 + "".join(probe_testcase(name, show_output) for name in RAN) + DOCUMENT_END)

    def test_probe_several_workers_with_time(self):
        document = self.run_junit(PROBE, ["--report-time", "--show-output"], 101, threads=4, timed=True)
        self.assertEqual(document.count(HINT), 1)
        cases = testcases(self.body(document, failures=6, tests=20, skipped=2))
        self.assertEqual(sorted(case.replace("<![CDATA[%s]]>&#xA;" % HINT, "") for case in cases),
                         sorted(probe_testcase(name, True, "SECONDS", hint=False) for name in RAN))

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
                    if SCHEMA.is_file():
                        checked = xmllint(document)
                        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_time_limit_exceeded(self):
        result = run(PROBE, JUNIT + ["--ensure-time", "--exact", "slow"], PROBE_SLOW_MS="40",
                     GILD_TEST_TIME_UNIT="5,10")
        self.assertEqual((result.returncode, result.stderr), (101, b""))
        self.assertEqual(normalise(result.stdout, "junit", several=False, timed=True).decode(),
                         DECLARATION + suite_start(1, 1, 0)
                         + '<testcase classname="unit" name="slow" time="SECONDS"><failure type="timeout"/></testcase>'
                         + DOCUMENT_END)
        self.assertGreaterEqual(float(re.search(rb' time="([0-9.]+)"', result.stdout).group(1)), 0.04)

    def test_nothing_selected(self):
        self.assertEqual(self.run_junit(PROBE, ["no such case"], 0), DECLARATION + suite_start(0, 0, 0) + DOCUMENT_END)

    def test_golden(self):
        document = self.run_junit(GOLDEN_TAVIK, [], 0)
        self.assertEqual(sorted(testcases(self.body(document, failures=0, tests=9, skipped=0))),
                         ['<testcase classname="integration" name="%s" time="0"/>' % name
                          for name in cli_support.GOLDEN_NAMES])

    def test_junit_listing_is_the_pretty_listing(self):
        junit = run(PROBE, JUNIT + ["--list"])
        pretty = run(PROBE, ["--list"])
        self.assertEqual((junit.returncode, junit.stdout, junit.stderr),
                         (0, pretty.stdout, pretty.stderr))


if __name__ == "__main__":
    unittest.main()
