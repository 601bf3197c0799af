"""The files CI tools read beside the report: the JUnit result file
(GILD_JUNIT_FILE, XML_OUTPUT_FILE), the json event stream as a file
(GILD_JSON_FILE) and GitHub annotations on standard error
(GILD_ANNOTATIONS=github), over the `reported` fixture suite and the probe.
Standard output stays as it is without them."""

import json
import re
import tempfile
import unittest
from pathlib import Path
from xml.etree import ElementTree

from cli_support import PROBE, REPORTED, ROOT, check_junit_schema, normalise, run, unstable

SOURCE = "tests/probe/reported.cpp"
SOURCE_LINES = (ROOT / SOURCE).read_text(encoding="utf-8").split("\n")
# The column of a failing call is the compiler's to choose.
COLUMN = re.compile(rb"col=\d+")


def line_of(marker):
    """The line of the fixture that carries the comment `// at: marker`."""
    hits = [n + 1 for n, text in enumerate(SOURCE_LINES) if text.endswith("// at: " + marker)]
    assert len(hits) == 1, marker
    return hits[0]


def one_worker(*names):
    return ["--test-threads=1", "--exact", *names]


class JunitResultFile(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="results-"))
        self.addCleanup(lambda: [p.unlink() for p in self.root.iterdir()] and None or self.root.rmdir())

    def written(self, exe, args, variable="GILD_JUNIT_FILE", env=None):
        document = self.root / "test.xml"
        result = run(exe, args, env={variable: str(document), **(env or {})})
        check_junit_schema(self, document)
        return result, ElementTree.parse(document).getroot()

    def test_failures_carry_message_and_text_and_every_case_has_an_element(self):
        result, root = self.written(REPORTED, ["--test-threads=1"])
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertEqual([child.tag for child in root], ["testsuite"])
        suite = root[0]
        self.assertEqual({key: suite.get(key) for key in ("name", "tests", "failures", "skipped", "errors")},
                         {"name": "reported", "tests": "11", "failures": "4", "skipped": "1", "errors": "0"})
        self.assertGreater(float(suite.get("time")), 0)
        cases = {(case.get("classname"), case.get("name")): case for case in suite.iter("testcase")}
        self.assertEqual(sorted(cases), sorted([
            ("Grid<2, 3>", "fails_in_group"), ("Pair<int, Map<a::b, c>>", "nested"), ("Typed<std::string>", "keeps_its_class"),
            ("reported", "fails_once"), ("reported", "fails_twice"), ("reported", "fails_with_marks"),
            ("reported", "flaky"), ("reported", "passes"), ("reported", "skips_at_run_time"),
            ("reads_as", "int"), ("reads_as", "std::string")]))
        for case in cases.values():
            with self.subTest(case=case.get("name")):
                self.assertGreater(float(case.get("time")), 0)

        rows = [
            ("fails_once", "assertion `left == right` failed",
             ["%s:%d:C: assertion `left == right` failed" % (SOURCE, line_of("fails_once")),
              "  left: 4", " right: 5"]),
            ("fails_twice", "assertion `left == right` failed: first",
             ["%s:%d:C: assertion `left == right` failed: first" % (SOURCE, line_of("fails_twice first")),
              "  left: 1", " right: 2", "%s:%d:C: second" % (SOURCE, line_of("fails_twice second"))]),
            ("fails_with_marks", "100% sure: a, b",
             ["%s:%d:C: 100%% sure: a, b\r" % (SOURCE, line_of("fails_with_marks")), "then: c"]),
        ]
        for name, message, text in rows:
            with self.subTest(case=name):
                failure = cases[("reported", name)].find("failure")
                self.assertEqual((failure.get("type"), failure.get("message")), ("assert", message))
                body = re.sub(r"(\.cpp:\d+):\d+: ", r"\1:C: ", failure.text)
                self.assertEqual(body.split("\n"), text)
                self.assertIn("thread '%s'" % name, cases[("reported", name)].find("system-out").text)

        skipped = cases[("reported", "skips_at_run_time")].find("skipped")
        self.assertEqual(skipped.attrib, {"message": "no device here"})
        passed = cases[("reported", "passes")]
        self.assertEqual(list(passed), [])

    def test_an_ignored_entry_is_a_skipped_case_with_its_reason(self):
        for variable in ("GILD_JUNIT_FILE", "XML_OUTPUT_FILE"):
            with self.subTest(variable=variable):
                _, root = self.written(PROBE, one_worker("ignored_plain", "ignored_with_reason", "pass_quiet",
                                                         "unit::nested::name"), variable)
                cases = {case.get("name"): case for case in root.iter("testcase")}
                self.assertEqual(cases["ignored_with_reason"].find("skipped").attrib,
                                 {"message": "needs network"})
                self.assertEqual(cases["ignored_plain"].find("skipped").attrib, {"message": "ignored"})
                self.assertIsNone(cases["pass_quiet"].find("skipped"))
                self.assertEqual(cases["name"].get("classname"), "unit::nested")
                self.assertEqual(root[0].get("name"), "probe")

    def test_a_benchmark_is_a_case_of_its_own_class_with_its_real_time(self):
        result, root = self.written(PROBE, ["--bench", "--exact", "bench_sum"])
        self.assertEqual(result.returncode, 0, result.stderr)
        (case,) = root.iter("testcase")
        self.assertEqual((case.get("classname"), case.get("name"), list(case)), ("benchmark::probe", "bench_sum", []))
        self.assertGreater(float(case.get("time")), 0)

    def test_format_junit_on_standard_output_keeps_its_bytes(self):
        args = ["-Zunstable-options", "--format=junit", *one_worker("fail_quiet", "ignored_plain", "pass_quiet")]
        plain = run(PROBE, args, env=unstable())
        result, root = self.written(PROBE, args, env=unstable())
        self.assertEqual(normalise(result.stdout), normalise(plain.stdout))
        self.assertIn(b'<testsuite name="test" package="test" id="0" errors="0" failures="1" tests="3" '
                      b'skipped="1" ><testcase classname="unit" name="fail_quiet" time="0">'
                      b'<failure type="assert"/>', result.stdout)
        self.assertNotIn(b"ignored_plain", result.stdout)
        self.assertEqual(root[0].get("name"), "probe")


class JsonResultFile(unittest.TestCase):
    def events(self, args, env=None):
        with tempfile.TemporaryDirectory(prefix="results-") as root:
            stream = Path(root, "events.json")
            result = run(REPORTED, args, env={"GILD_JSON_FILE": str(stream), **(env or {})})
            data = stream.read_bytes()
        self.assertTrue(data.endswith(b" }\n"), data)
        return result, data, [json.loads(line) for line in data.decode().split("\n") if line]

    def test_the_stream_names_its_version_first_and_places_each_failure(self):
        result, data, events = self.events(one_worker("fails_twice", "fails_with_marks", "passes"))
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertTrue(data.startswith(b'{ "type": "format", "name": "gild-json-events", "version": 1 }\n'
                                        b'{ "type": "suite", "event": "started", "test_count": 3 }\n'), data)
        checks = [(e["name"], e["file"], e["line"], e["message"]) for e in events if e["type"] == "check"]
        self.assertEqual(checks, [
            ("fails_twice", SOURCE, line_of("fails_twice first"),
             "assertion `left == right` failed: first\n  left: 1\n right: 2"),
            ("fails_twice", SOURCE, line_of("fails_twice second"), "second"),
            ("fails_with_marks", SOURCE, line_of("fails_with_marks"), "100% sure: a, b\r\nthen: c"),
        ])
        results = {e["name"]: e for e in events if e["type"] == "test" and "started" != e["event"]}
        self.assertEqual({key: results["fails_twice"][key] for key in ("event", "file", "line", "message")},
                         {"event": "failed", "file": SOURCE, "line": line_of("fails_twice first"),
                          "message": "assertion `left == right` failed: first\n  left: 1\n right: 2"})
        self.assertIsInstance(results["fails_twice"]["column"], int)
        self.assertEqual(results["passes"], {"type": "test", "name": "passes", "event": "ok"})
        self.assertEqual(events[-1]["event"], "failed")

    def test_no_unstable_gate_and_standard_output_keeps_its_stream(self):
        args = one_worker("fails_once", "passes", "skips_at_run_time")
        plain = run(REPORTED, ["-Zunstable-options", "--format=json", *args], env=unstable())
        result, _, events = self.events(["-Zunstable-options", "--format=json", *args], env=unstable())
        mask = lambda out: re.sub(rb'"exec_time": [0-9.]+', b'"exec_time": T', normalise(out))
        self.assertEqual(mask(result.stdout), mask(plain.stdout))
        self.assertNotIn(b'"file"', result.stdout)
        # Without the gate the file is still written; the console is pretty.
        pretty, _, events = self.events(args)
        self.assertIn(b"test result: FAILED.", pretty.stdout)
        self.assertEqual([e["type"] for e in events][:2], ["format", "suite"])


class GithubAnnotations(unittest.TestCase):
    def test_one_escaped_line_per_failed_check_on_standard_error(self):
        result = run(REPORTED, ["--test-threads=1"], env={"GILD_ANNOTATIONS": "github"})
        self.assertEqual(result.returncode, 101)
        self.assertEqual(COLUMN.sub(b"col=C", result.stderr), (
            b"::error file=tests/probe/reported.cpp,line=%d,col=C,title=Grid<2%%2C 3>%%3A%%3Afails_in_group::"
            b"at a corner\n"
            b"::error file=tests/probe/reported.cpp,line=%d,col=C,title=fails_once::"
            b"assertion `left == right` failed%%0A  left: 4%%0A right: 5\n"
            b"::error file=tests/probe/reported.cpp,line=%d,col=C,title=fails_twice::"
            b"assertion `left == right` failed: first%%0A  left: 1%%0A right: 2\n"
            b"::error file=tests/probe/reported.cpp,line=%d,col=C,title=fails_twice::second\n"
            b"::error file=tests/probe/reported.cpp,line=%d,col=C,title=fails_with_marks::"
            b"100%%25 sure: a, b%%0D%%0Athen: c\n"
        ) % (line_of("fails_in_group"), line_of("fails_once"), line_of("fails_twice first"), line_of("fails_twice second"),
             line_of("fails_with_marks")))
        plain = run(REPORTED, ["--test-threads=1"])
        self.assertEqual(normalise(result.stdout), normalise(plain.stdout))

    def test_only_when_asked(self):
        rows = [
            ({}, b""),
            ({"GILD_ANNOTATIONS": ""}, b""),
            ({"GILD_ANNOTATIONS": "gitlab"},
             b"error: GILD_ANNOTATIONS is `gitlab`, should be `github`.\n"),
        ]
        for env, stderr in rows:
            with self.subTest(env=env):
                result = run(REPORTED, one_worker("fails_once"), env=env)
                self.assertEqual(result.stderr, stderr)
                self.assertEqual(result.returncode, 101)


if __name__ == "__main__":
    unittest.main()
