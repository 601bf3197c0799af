"""How each report format shows a case that ends by an exception other than
gild::Failure (its type and what(), or a value's type alone) and a case that
ends itself with gild::skip (ignored, with its reason, its output dropped,
its fixture torn down and the stack unwound). The endings suite holds one
case per way out."""

import re
import tempfile
import unittest

from cli_support import ENDINGS, normalise, run

_COLUMN = re.compile(rb"(failed at tests/probe/endings\.cpp:\d+):\d+:")
_SUITE_TIME = re.compile(rb'"exec_time": [0-9.e-]+ }')


def masked(output):
    """Thread ids, run times and the columns of failing calls (which depend
    on the compiler), in every format."""
    return _SUITE_TIME.sub(b'"exec_time": SECONDS }', _COLUMN.sub(rb"\1:COL:", normalise(output)))


HINT = b"note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace\n"

# Each failing case's captured output: the failure report.
REPORTS = {
    b"fails_a_check": b"\nthread 'fails_a_check' (TID) failed at tests/probe/endings.cpp:37:COL:\n"
                      b"the check's own text\n" + HINT,
    b"skips_after_a_failure": b"\nthread 'skips_after_a_failure' (TID) failed at tests/probe/endings.cpp:48:COL:\n"
                              b"recorded before the skip\n",
    b"throws_a_derived_exception":
        b"\nthread 'throws_a_derived_exception' (TID) failed at tests/probe/endings.cpp:59:COL:\n"
        b"test failed with an exception of type `endings::BadConfig`: no key \"port\"\nin settings.ini\n",
    b"throws_a_runtime_error": b"\nthread 'throws_a_runtime_error' (TID) failed at tests/probe/endings.cpp:61:COL:\n"
                               b"test failed with an exception of type `std::runtime_error`: disk full\n",
    b"throws_an_int": b"\nthread 'throws_an_int' (TID) failed at tests/probe/endings.cpp:63:COL:\n"
                      b"test failed with a value of type `int`\n",
}
FAILED = sorted(REPORTS)

SKIPS = {
    b"endings::Scratch::skips_in_a_fixture": b"the scratch disk is read-only",
    b"skips": b"no network here",
    b"skips_in_a_section": b"the second section cannot run",
}

# In name order, as one worker runs them.
ORDER = [b"endings::Scratch::skips_in_a_fixture", b"fails_a_check", b"passes", b"skips",
         b"skips_after_a_failure", b"skips_in_a_section", b"throws_a_derived_exception",
         b"throws_a_runtime_error", b"throws_an_int"]

SECTIONS = (b"\nfailures:\n\n"
            + b"".join(b"---- %s stdout ----\n%s\n" % (name, REPORTS[name]) for name in FAILED)
            + b"\nfailures:\n" + b"".join(b"    %s\n" % name for name in FAILED)
            + b"\ntest result: FAILED. 1 passed; 5 failed; 3 ignored; 0 measured; 0 filtered out; "
              b"finished in N.NNs\n\n")


def result_word(name):
    if name in SKIPS:
        return b"ignored, " + SKIPS[name]
    return b"FAILED" if name in REPORTS else b"ok"


def json_escaped(text):
    return text.replace(b"\\", b"\\\\").replace(b'"', b'\\"').replace(b"\n", b"\\n")


def json_finished(name):
    if name in SKIPS:
        return b'{ "type": "test", "name": "%s", "event": "ignored", "message": "%s" }\n' % (name, SKIPS[name])
    if name in REPORTS:
        return b'{ "type": "test", "name": "%s", "event": "failed", "stdout": "%s" }\n' % (
            name, json_escaped(REPORTS[name]))
    return b'{ "type": "test", "name": "%s", "event": "ok" }\n' % name


def junit_case(name):
    classname, _, short = name.rpartition(b"::")
    start = b'<testcase classname="%s" name="%s" time="0"' % (classname or b"unit", short)
    if name in SKIPS:
        return start + b'><skipped message="%s"/></testcase>' % SKIPS[name]
    if name in REPORTS:
        lines = REPORTS[name].split(b"\n")
        cdata = b"&#xA;".join(b"<![CDATA[%s]]>" % line for line in lines)
        return start + b'><failure type="assert"/><system-out>%s</system-out></testcase>' % cdata
    return start + b"/>"


EXPECTED = {
    "pretty": b"\nrunning 9 tests\n"
              + b"".join(b"test %s ... %s\n" % (name, result_word(name)) for name in ORDER) + SECTIONS,
    "terse": b"\nrunning 9 tests\ni 1/9\nfails_a_check --- FAILED\n.i 4/9\nskips_after_a_failure --- FAILED\n"
             b"i 6/9\nthrows_a_derived_exception --- FAILED\nthrows_a_runtime_error --- FAILED\n"
             b"throws_an_int --- FAILED\n" + SECTIONS,
    "json": b'{ "type": "suite", "event": "started", "test_count": 9 }\n'
            + b"".join(b'{ "type": "test", "event": "started", "name": "%s" }\n' % name + json_finished(name)
                       for name in ORDER)
            + b'{ "type": "suite", "event": "failed", "passed": 1, "failed": 5, "ignored": 3, "measured": 0, '
              b'"filtered_out": 0, "exec_time": SECONDS }\n',
    "junit": b'<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test" id="0" '
             b'errors="0" failures="5" tests="9" skipped="3" >'
             + b"".join(junit_case(name) for name in ORDER)
             + b"<system-out/><system-err/></testsuite></testsuites>\n",
}

UNSTABLE = {"GILD_ALLOW_UNSTABLE": "1"}


class EveryFormat(unittest.TestCase):
    def test_each_format_shows_exceptions_by_type_and_skips_as_ignored_with_their_reason(self):
        for isolation in ("thread", "process"):
            for report_format, expected in EXPECTED.items():
                with self.subTest(format=report_format, isolation=isolation):
                    result = run(ENDINGS, ["--test-threads", "1", "-Z", "unstable-options", "--format",
                                           report_format], {**UNSTABLE, "GILD_ISOLATION": isolation})
                    self.assertEqual(result.returncode, 101)
                    self.assertEqual(masked(result.stdout), expected)
                    self.assertEqual(result.stderr, b"")


class Skip(unittest.TestCase):
    def test_a_skip_unwinds_through_the_fixture_and_the_stack(self):
        cases = [
            ("endings::Scratch::skips_in_a_fixture", b"scratch set up\nscratch torn down\n"),
            ("skips", b"before the skip\nguard released\n"),
            ("skips_in_a_section", b"first section\n"),
        ]
        for name, printed in cases:
            with self.subTest(name=name):
                result = run(ENDINGS, ["--exact", name, "--no-capture", "--test-threads", "2"])
                self.assertEqual(result.returncode, 0)
                # Several workers: the case's line comes once it has finished.
                self.assertEqual(
                    normalise(result.stdout),
                    b"\nrunning 1 test\n%stest %s ... ignored, %s\n"
                    b"\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 8 filtered out; "
                    b"finished in N.NNs\n\n" % (printed, name.encode(), SKIPS[name.encode()]))

    def test_the_terse_report_of_one_skipped_case_names_its_reason(self):
        result = run(ENDINGS, ["--exact", "skips", "-q"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(
            normalise(result.stdout),
            b"\nrunning 1 test\ni\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 8 filtered out; "
            b"finished in N.NNs\n\ntest: skips, ignore_message: no network here\n\n")

    def test_the_log_file_names_the_reason(self):
        with tempfile.TemporaryDirectory() as directory:
            log = directory + "/run.log"
            result = run(ENDINGS, ["--exact", "skips", "--logfile", log, "-Z", "unstable-options"], UNSTABLE)
            self.assertEqual(result.returncode, 0)
            with open(log, "rb") as file:
                self.assertEqual(file.read(), b"ignored: no network here skips\n")


if __name__ == "__main__":
    unittest.main()
