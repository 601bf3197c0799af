"""The json event stream and the JUnit document seen from outside: every json
line of probe and golden_tavik runs, member by member in order and byte for
byte, and the JUnit document checked against the JUnit schema and read back
with an XML parser."""

import json
import pathlib
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

import cli_support
from cli_support import GOLDEN_NAMES, GOLDEN_TAVIK, HINT, PROBE, PROBE_NAMES, ROOT, TAVIK_BUILT, probe_name_line

SCHEMA = ROOT.parent / "shared" / "junit" / "junit-10.xsd"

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

class Raw(str):
    """A json number exactly as written."""


ESCAPES = {0x22: '\\"', 0x5C: "\\\\", 0x08: "\\b", 0x09: "\\t", 0x0A: "\\n",
           0x0C: "\\f", 0x0D: "\\r", 0x7F: "\\u007f"}


def escape(text):
    return "".join(ESCAPES.get(ord(c), "\\u%04x" % ord(c) if ord(c) < 0x20 else c)
                   for c in text)


def encode_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, Raw):
        return str(value)
    if isinstance(value, str):
        return '"' + escape(value) + '"'
    raise AssertionError("unexpected json value %r" % (value,))


def encode_line(pairs):
    """The line as the reporter must have written it."""
    members = ('"%s": %s' % (escape(key), encode_value(value)) for key, value in pairs)
    return "{ " + ", ".join(members) + " }\n"


def json_lines(testcase, stdout):
    """Every line parsed into (key, value) pairs in order. Each line must be
    exactly what its members give, escaping and spacing included."""
    text = stdout.decode("utf-8")
    testcase.assertTrue(text.endswith("\n"), text)
    lines = []
    for raw in text.splitlines(keepends=True):
        pairs = json.loads(raw, object_pairs_hook=list, parse_int=Raw, parse_float=Raw)
        testcase.assertIsInstance(pairs, list, raw)
        testcase.assertEqual(encode_line(pairs), raw)
        lines.append(pairs)
    return lines


class Match:
    """A string value that varies only where the runner may: thread ids,
    failure positions, the name of a thrown type."""

    def __init__(self, pattern):
        self.pattern = pattern

    def __repr__(self):
        return "Match(%r)" % self.pattern


class Seconds:
    """A duration: a non-negative number with no exponent."""

    def __repr__(self):
        return "Seconds()"


SECONDS = Seconds()


def check_value(testcase, key, actual, expected, context):
    where = "%s: member %r" % (context, key)
    if isinstance(expected, Seconds):
        testcase.assertIsInstance(actual, Raw, where)
        testcase.assertRegex(actual, r"\A(0|[1-9][0-9]*)(\.[0-9]*[1-9])?\Z", where)
    elif isinstance(expected, Match):
        testcase.assertIsInstance(actual, str, where)
        testcase.assertNotIsInstance(actual, Raw, where)
        testcase.assertRegex(actual, r"\A(?:" + expected.pattern + r")\Z", where)
    elif isinstance(expected, bool):
        testcase.assertIs(actual, expected, where)
    elif isinstance(expected, int):
        testcase.assertIsInstance(actual, Raw, where)
        testcase.assertRegex(actual, r"\A(0|[1-9][0-9]*)\Z", where)
        testcase.assertEqual(int(actual), expected, where)
    else:
        testcase.assertNotIsInstance(actual, Raw, where)
        testcase.assertEqual(actual, expected, where)


def check_line(testcase, actual, expected, context=""):
    context = "%s %s" % (context, actual)
    testcase.assertEqual([key for key, _ in actual], [key for key, _ in expected], context)
    for (key, value), (_, wanted) in zip(actual, expected):
        check_value(testcase, key, value, wanted, context)


def check_lines(testcase, actual, expected):
    for index, (got, wanted) in enumerate(zip(actual, expected)):
        check_line(testcase, got, wanted, "line %d" % (index + 1))
    testcase.assertEqual(len(actual), len(expected))


# ------------------------------------------------------------ the probe suite

WEIRD = PROBE_NAMES[-1]
NOTE = HINT.decode()


def failure_report(name, message_pattern):
    return (re.escape("\nthread '%s' (" % name) + r"[0-9]+\) failed at tests/probe/probe\.cpp:[0-9]+:[0-9]+:\n"
            + message_pattern + r"\n")


DID_NOT_FAIL = object()  # the did-not-fail sentence with the entry's position


# What each probe case prints (as a pattern) and how it ends, when it runs
# without the backtrace hint. None: prints nothing.
PROBE_CASES = {
    "bench_sum": ("ok", None, []),
    "crash_when_asked": ("ok", re.escape("about to crash"), []),
    "doc - adds two (line 3)": ("ok", None, []),
    "fail_assert": ("failed", re.escape("before failing\n") + failure_report(
        "fail_assert", re.escape("assertion `left == right` failed\n  left: 4\n right: 5")), []),
    "fail_error_value": ("failed", failure_report("fail_error_value", "returned error"), []),
    "fail_quiet": ("failed", failure_report("fail_quiet", "quiet failure"), []),
    "ignored_plain": ("ignored", None, []),
    "ignored_with_reason": ("ignored", None, [("message", "needs network")]),
    "kind_unknown": ("ok", None, []),
    "pass_invalid_utf8": ("ok", re.escape("f\ufffdo\n"), []),
    "pass_prints": ("ok", re.escape("hello from stdout\nhello from stderr\n"), []),
    "pass_quiet": ("ok", None, []),
    "should_fail_any": ("ok", failure_report("should_fail_any", "any failure"), []),
    "should_fail_but_passes": ("failed", None, [("message", DID_NOT_FAIL)]),
    "should_fail_non_text": ("failed", failure_report("should_fail_non_text", r"[^\n]+"), [
        ("message", Match(re.escape("expected a failure with a text message\n found non-string value: `")
                          + r"[^`\n]+" + re.escape('`\n     expected substring: "x"')))]),
    "should_fail_text_match": ("ok", failure_report("should_fail_text_match", "big boom here"), []),
    "should_fail_text_mismatch": ("failed", failure_report("should_fail_text_mismatch", "Boom"), [
        ("message", 'failure message did not contain the expected text\n'
                    '    failure message: "Boom"\n expected substring: "boom"')]),
    "slow": ("ok", None, []),
    "unit::nested::name": ("ok", None, []),
    WEIRD: ("ok", re.escape('quote " backslash \\ ]]> <?x'), []),
}
FIRST_FAILURE = "fail_assert"  # in table order, the first case whose failure is reported


def probe_output(name, note):
    """The pattern of a case's captured output, None when it prints nothing."""
    output = PROBE_CASES[name][1]
    if output is not None and note == "always":
        output += re.escape(NOTE)
    elif output is not None and note == "maybe" and output.endswith(r"\n"):
        output += "(?:" + re.escape(NOTE) + ")?"
    return output


_listed_lines = {}


def listed_line(name):
    """The entry's start line as the probe's own listing tells it: the
    did-not-fail message repeats the entry's position, true or not."""
    if not _listed_lines:
        result = run(PROBE, JSON + ["--list"])
        for raw in result.stdout.decode("utf-8").splitlines():
            member = dict(json.loads(raw, object_pairs_hook=list))
            if member.get("event") == "discovered":
                _listed_lines[member["name"]] = member["start_line"]
    return _listed_lines[name]


def with_position(name, extra):
    sentence = "test did not fail as expected at tests/probe/probe.cpp:%d:4"
    return [(key, sentence % listed_line(name) if value is DID_NOT_FAIL else value)
            for key, value in extra]


def probe_result(name, show_output=False, timed=False, note="never"):
    event, output, extra = PROBE_CASES[name]
    extra = with_position(name, extra)
    pairs = [("type", "test"), ("name", name), ("event", event)]
    if timed and event != "ignored":
        pairs.append(("exec_time", SECONDS))
    if output is not None and (show_output or event != "ok"):
        pairs.append(("stdout", Match(probe_output(name, note))))
    return pairs + extra


def started(name):
    return [("type", "test"), ("event", "started"), ("name", name)]


def suite_started(count, seed=None):
    pairs = [("type", "suite"), ("event", "started"), ("test_count", count)]
    return pairs + ([("shuffle_seed", seed)] if seed is not None else [])


def suite_finished(passed, failed, ignored, filtered_out=0, measured=0):
    return [("type", "suite"), ("event", "ok" if failed == 0 else "failed"), ("passed", passed),
            ("failed", failed), ("ignored", ignored), ("measured", measured),
            ("filtered_out", filtered_out), ("exec_time", SECONDS)]


def one_worker_probe_lines(show_output=False, timed=False):
    lines = [suite_started(20)]
    for name in PROBE_NAMES:
        note = "always" if name == FIRST_FAILURE else "never"
        lines += [started(name), probe_result(name, show_output, timed, note)]
    return lines + [suite_finished(12, 6, 2)]


class JsonRuns(unittest.TestCase):
    def run_json(self, program, args, expected_status, threads=None, **extra):
        result = run(program, JSON + args, threads=threads, **extra)
        self.assertEqual(result.returncode, expected_status, result.stderr)
        self.assertEqual(result.stderr, b"")
        return json_lines(self, result.stdout)

    def test_probe_one_worker_every_line(self):
        table = [
            ([], one_worker_probe_lines()),
            (["--show-output"], one_worker_probe_lines(show_output=True)),
            (["--report-time"], one_worker_probe_lines(timed=True)),
            (["--show-output", "--report-time"], one_worker_probe_lines(show_output=True, timed=True)),
        ]
        for args, expected in table:
            with self.subTest(args=args):
                check_lines(self, self.run_json(PROBE, args, 101, threads=1), expected)

    def test_probe_shuffled_on_several_workers(self):
        # With every output shown, exactly one carries the backtrace hint.
        lines = self.run_json(PROBE, ["--show-output", "--shuffle-seed", "18446744073709551615"], 101,
                              threads=4)
        check_line(self, lines[0], suite_started(20, 18446744073709551615))
        check_line(self, lines[-1], suite_finished(12, 6, 2))
        started_at = {}
        for index, line in enumerate(lines[1:-1], start=1):
            name = dict(line)["name"]
            if dict(line)["event"] == "started":
                self.assertNotIn(name, started_at)
                check_line(self, line, started(name))
                started_at[name] = index
            else:
                self.assertLess(started_at.get(name, len(lines)), index, name)
                check_line(self, line, probe_result(name, show_output=True, note="maybe"))
        self.assertEqual(sorted(started_at), sorted(PROBE_NAMES))
        self.assertEqual(len(lines), 2 + 2 * len(PROBE_NAMES))
        notes = [dict(line)["name"] for line in lines if dict(line).get("stdout", "").endswith(NOTE)]
        self.assertEqual(len(notes), 1, notes)

    def test_nothing_selected(self):
        lines = self.run_json(PROBE, ["no such case"], 0)
        check_lines(self, lines, [suite_started(0), suite_finished(0, 0, 0, filtered_out=20)])

    def test_time_limit_exceeded(self):
        lines = self.run_json(PROBE, ["--ensure-time", "--exact", "slow"], 101,
                              PROBE_SLOW_MS="40", GILD_TEST_TIME_UNIT="5,10")
        check_lines(self, lines, [
            suite_started(1),
            started("slow"),
            [("type", "test"), ("name", "slow"), ("event", "failed"), ("exec_time", SECONDS),
             ("reason", "time limit exceeded")],
            suite_finished(0, 1, 0, filtered_out=19),
        ])
        self.assertGreaterEqual(float(dict(lines[2])["exec_time"]), 0.04)

    def test_golden_one_worker_every_line(self):
        expected = [suite_started(9)]
        for name in GOLDEN_NAMES:
            expected += [started(name), [("type", "test"), ("name", name), ("event", "ok")]]
        expected.append(suite_finished(9, 0, 0))
        check_lines(self, self.run_json(GOLDEN_TAVIK, [], 0, threads=1), expected)

    def test_golden_filtered_and_timed(self):
        lines = self.run_json(GOLDEN_TAVIK, ["--report-time", "golden_s"], 0)
        selected = ["golden_session_resume_empty", "golden_setup", "golden_stop_all",
                    "golden_stop_nonexistent"]
        check_line(self, lines[0], suite_started(4))
        check_line(self, lines[-1], suite_finished(4, 0, 0, filtered_out=5))
        results = [line for line in lines[1:-1] if dict(line)["event"] != "started"]
        self.assertEqual(sorted(dict(line)["name"] for line in results), selected)
        for line in results:
            check_line(self, line, [("type", "test"), ("name", dict(line)["name"]), ("event", "ok"),
                                    ("exec_time", SECONDS)])


class JsonListings(unittest.TestCase):
    def listing(self, program):
        result = run(program, JSON + ["--list"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        return json_lines(self, result.stdout)

    def test_probe_listing_points_at_each_name(self):
        expected = [[("type", "suite"), ("event", "discovery")]]
        for name in PROBE_NAMES:
            line = probe_name_line(name)
            length = len(name.encode())
            expected.append([
                ("type", "benchmark" if name == "bench_sum" else "test"), ("event", "discovered"),
                ("name", name), ("ignore", name.startswith("ignored_")),
                ("ignore_message", "needs network" if name == "ignored_with_reason" else ""),
                ("source_path", "tests/probe/probe.cpp"), ("start_line", line), ("start_col", 4),
                ("end_line", line), ("end_col", 4 + length)])
        expected.append([("type", "suite"), ("event", "completed"), ("tests", 19),
                         ("benchmarks", 1), ("total", 20), ("ignored", 2)])
        check_lines(self, self.listing(PROBE), expected)

    def test_probe_listing_of_ignored_only(self):
        result = run(PROBE, JSON + ["--list", "--ignored"])
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = json_lines(self, result.stdout)
        self.assertEqual([dict(line).get("name") for line in lines[1:-1]],
                         ["ignored_plain", "ignored_with_reason"])
        self.assertEqual([dict(line)["ignore"] for line in lines[1:-1]], [False, False])
        check_line(self, lines[-1], [("type", "suite"), ("event", "completed"), ("tests", 2),
                                     ("benchmarks", 0), ("total", 2), ("ignored", 0)])

    def test_golden_listing(self):
        lines = self.listing(GOLDEN_TAVIK)
        self.assertEqual(len(lines), 11)
        check_line(self, lines[0], [("type", "suite"), ("event", "discovery")])
        for line, name in zip(lines[1:-1], GOLDEN_NAMES):
            values = dict(line)
            check_line(self, line, [
                ("type", "test"), ("event", "discovered"), ("name", name), ("ignore", False),
                ("ignore_message", ""), ("source_path", values["source_path"]),
                ("start_line", int(values["start_line"])), ("start_col", int(values["start_col"])),
                ("end_line", int(values["start_line"])),
                ("end_col", int(values["start_col"]) + len(name))])
        check_line(self, lines[-1], [("type", "suite"), ("event", "completed"), ("tests", 9),
                                     ("benchmarks", 0), ("total", 9), ("ignored", 0)])


# -------------------------------------------------------------- JUnit documents

DECLARATION = b'<?xml version="1.0" encoding="UTF-8"?>'
DOCUMENT_END = b"<system-out/><system-err/></testsuite></testsuites>\n"


def junit_names(name):
    if name == "doc - adds two (line 3)":
        return "doc", "adds two (line 3)"
    if name == "kind_unknown":
        return "unknown", name
    if name == "unit::nested::name":
        return "unit::nested", "name"
    return "unit", name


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
    def run_junit(self, program, args, expected_status, threads=None, **extra):
        result = run(program, JUNIT + args, threads=threads, **extra)
        self.assertEqual(result.returncode, expected_status, result.stderr)
        self.assertEqual(result.stderr, b"")
        document = result.stdout
        self.assertTrue(document.startswith(DECLARATION + b"<testsuites><testsuite "), document)
        self.assertTrue(document.endswith(DOCUMENT_END), document)
        self.assertEqual(document.count(b"\n"), 1)
        return document, ElementTree.fromstring(document)

    def test_documents_validate_against_the_schema(self):
        if not SCHEMA.is_file():
            self.skipTest("no JUnit schema at %s" % SCHEMA)
        if shutil.which("xmllint") is None:
            self.skipTest("xmllint is not installed")
        # The schema must be able to say no: a testsuite without its counts.
        broken = DECLARATION + b'<testsuites><testsuite name="test"></testsuite></testsuites>\n'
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
            with self.subTest(program=pathlib.Path(program).name, args=args):
                document = run(program, JUNIT + args, threads=threads, **extra).stdout
                checked = xmllint(document)
                self.assertEqual(checked.returncode, 0, checked.stderr)

    def check_suite(self, root, failures, tests, skipped):
        self.assertEqual(root.tag, "testsuites")
        self.assertEqual([child.tag for child in root], ["testsuite"])
        suite = root[0]
        self.assertEqual(suite.attrib, {
            "name": "test", "package": "test", "id": "0", "errors": "0",
            "failures": str(failures), "tests": str(tests), "skipped": str(skipped)})
        self.assertEqual([child.tag for child in suite][-2:], ["system-out", "system-err"])
        for child in suite[-2:]:
            self.assertEqual((child.text, len(child)), (None, 0))
        return [child for child in suite if child.tag == "testcase"]

    def check_probe_case(self, case, name, show_output, note):
        classname, short_name = junit_names(name)
        self.assertEqual((case.get("classname"), case.get("name")), (classname, short_name))
        event, output, extra = PROBE_CASES[name]
        extra = with_position(name, extra)
        expected_children = []
        if event == "failed":
            message = dict(extra).get("message")
            expected_children.append("failure")
            failure = case[0]
            self.assertEqual(failure.get("type"), "assert", name)
            if message is None:
                self.assertEqual(sorted(failure.attrib), ["type"], name)
            elif isinstance(message, Match):
                self.assertRegex(failure.get("message"), r"\A(?:" + message.pattern + r")\Z")
            else:
                self.assertEqual(failure.get("message"), message, name)
        if output is not None and (show_output or event == "failed"):
            expected_children.append("system-out")
            self.assertRegex(case[-1].text, r"\A(?:" + probe_output(name, note) + r")\Z", name)
        self.assertEqual([child.tag for child in case], expected_children, name)

    def test_probe_one_worker(self):
        for show_output in (False, True):
            with self.subTest(show_output=show_output):
                args = ["--show-output"] if show_output else []
                document, root = self.run_junit(PROBE, args, 101, threads=1)
                cases = self.check_suite(root, failures=6, tests=20, skipped=2)
                ran = [name for name in PROBE_NAMES if not name.startswith("ignored_")]
                self.assertEqual(len(cases), len(ran))
                for case, name in zip(cases, ran):
                    self.assertEqual(case.get("time"), "0")
                    self.check_probe_case(case, name, show_output,
                                          "always" if name == FIRST_FAILURE else "never")
                # The attribute as written: markup characters and the tab as references.
                self.assertIn(b'<testcase classname="unit" name="weird &quot;name&quot; &lt;&amp;>&#x9;end" time="0"',
                              document)

    def test_probe_several_workers_with_time(self):
        document, root = self.run_junit(PROBE, ["--report-time", "--show-output"], 101, threads=4)
        cases = self.check_suite(root, failures=6, tests=20, skipped=2)
        names = {}
        for name in PROBE_NAMES:
            classname, short_name = junit_names(name)
            names[(classname, short_name)] = name
        by_name = {names[(case.get("classname"), case.get("name"))]: case for case in cases}
        self.assertEqual(len(by_name), len(cases))
        self.assertEqual(sorted(by_name), sorted(n for n in PROBE_NAMES if not n.startswith("ignored_")))
        for name, case in by_name.items():
            self.assertRegex(case.get("time"), r"\A(0|[1-9][0-9]*)(\.[0-9]*[1-9])?\Z")
            self.check_probe_case(case, name, True, "maybe")
        notes = [case for case in cases if case.find("system-out") is not None
                 and case.find("system-out").text.endswith(NOTE)]
        self.assertEqual(len(notes), 1)

    def test_parsers_read_names_and_outputs_back_exactly(self):
        # Line ends of every kind, an output's own section start before a line
        # break, and what XML cannot hold (as U+FFFD), through ElementTree and
        # xmllint alike.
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
                document, root = self.run_junit(PROBE, ["--show-output", "--exact", WEIRD], 0,
                                                PROBE_OUTPUT=output)
                cases = self.check_suite(root, failures=0, tests=1, skipped=0)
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
        document, root = self.run_junit(PROBE, ["--ensure-time", "--exact", "slow"], 101,
                                        PROBE_SLOW_MS="40", GILD_TEST_TIME_UNIT="5,10")
        cases = self.check_suite(root, failures=1, tests=1, skipped=0)
        self.assertEqual(len(cases), 1)
        self.assertEqual([(child.tag, child.attrib) for child in cases[0]],
                         [("failure", {"type": "timeout"})])
        self.assertGreaterEqual(float(cases[0].get("time")), 0.04)

    def test_nothing_selected(self):
        document, root = self.run_junit(PROBE, ["no such case"], 0)
        self.assertEqual(self.check_suite(root, failures=0, tests=0, skipped=0), [])

    def test_golden(self):
        document, root = self.run_junit(GOLDEN_TAVIK, [], 0)
        cases = self.check_suite(root, failures=0, tests=9, skipped=0)
        self.assertEqual(sorted(case.get("name") for case in cases), list(GOLDEN_NAMES))
        for case in cases:
            self.assertEqual(case.attrib, {"classname": "integration", "name": case.get("name"), "time": "0"})
            self.assertEqual(len(case), 0)

    def test_junit_listing_is_the_pretty_listing(self):
        junit = run(PROBE, JUNIT + ["--list"])
        pretty = run(PROBE, ["--list"])
        self.assertEqual((junit.returncode, junit.stdout, junit.stderr),
                         (0, pretty.stdout, pretty.stderr))


if __name__ == "__main__":
    unittest.main()
