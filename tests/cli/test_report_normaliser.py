"""The normaliser of approved reports: it masks exactly what varies between
runs, in the shapes the runner writes, keeps every deterministic byte, and
makes two completion orders of the same several-worker run read the same."""

import unittest

from report_normaliser import normalise

HINT = b"note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace"


class Masks(unittest.TestCase):
    def test_what_varies_is_masked_in_each_format(self):
        # (format, timed, output, normalised); one worker throughout.
        table = [
            ("pretty", False,
             b"\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
             b"20 filtered out; finished in 12.05s\n\n",
             b"\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
             b"20 filtered out; finished in N.NNs\n\n"),
            ("pretty", False,
             b"\nthread 'fail_quiet' (48213) failed at tests/probe/probe.cpp:63:31:\nquiet failure\n",
             b"\nthread 'fail_quiet' (TID) failed at tests/probe/probe.cpp:63:COL:\nquiet failure\n"),
            ("pretty", True, b"test slow ... ok <0.126s>\n", b"test slow ... ok <N.NNNs>\n"),
            ("terse", False,
             b"test bench_sum ... bench:       1,234.50 ns/iter (+/- 17.25)\n",
             b"test bench_sum ... bench:         MEDIAN ns/iter (+/- SPREAD)\n"),
            ("pretty", False,
             b"test b ... bench: 12,345,678,901.00 ns/iter (+/- 1,000,005.25)\n",
             b"test b ... bench:         MEDIAN ns/iter (+/- SPREAD)\n"),
            ("json", True,
             b'{ "type": "test", "name": "a", "event": "ok", "exec_time": 0.00000414 }\n'
             b'{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, "measured": 0, '
             b'"filtered_out": 0, "exec_time": 1.5 }\n',
             b'{ "type": "test", "name": "a", "event": "ok", "exec_time": SECONDS }\n'
             b'{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 0, "measured": 0, '
             b'"filtered_out": 0, "exec_time": SECONDS }\n'),
            ("json", False,
             b'{ "type": "bench", "name": "b", "median": 99.76083835773758, "deviation": 1070 }\n',
             b'{ "type": "bench", "name": "b", "median": NANOSECONDS, "deviation": NANOSECONDS }\n'),
            ("json", False,
             b'{ "type": "test", "name": "f", "event": "failed", "stdout": "\\nthread \'f\' (77) failed at '
             b'tests/probe/probe.cpp:56:17:\\nboom\\n" }\n',
             b'{ "type": "test", "name": "f", "event": "failed", "stdout": "\\nthread \'f\' (TID) failed at '
             b'tests/probe/probe.cpp:56:COL:\\nboom\\n" }\n'),
            ("junit", True,
             b'<testcase classname="unit" name="a" time="0.000012"/><testcase classname="unit" name="b" time="0"/>',
             b'<testcase classname="unit" name="a" time="SECONDS"/><testcase classname="unit" name="b" time="SECONDS"/>'),
            ("junit", False,
             b'<testcase classname="benchmark::unit" name="bench_sum" time="10359.421599999998" />',
             b'<testcase classname="benchmark::unit" name="bench_sum" time="NANOSECONDS" />'),
            ("junit", False,
             b"<system-out><![CDATA[thread 'f' (9) failed at t.cpp:5:3:]]>&#xA;<![CDATA[]]></system-out>",
             b"<system-out><![CDATA[thread 'f' (TID) failed at t.cpp:5:COL:]]>&#xA;<![CDATA[]]></system-out>"),
        ]
        for fmt, timed, output, expected in table:
            with self.subTest(fmt=fmt, output=output):
                self.assertEqual(normalise(output, fmt, several=False, timed=timed), expected)

    def test_deterministic_text_and_other_shapes_stay(self):
        # (format, timed, output): each passes through unchanged.
        table = [
            # The entry's own position is not a failure report's.
            ("pretty", False, b"note: test did not fail as expected at tests/probe/probe.cpp:89:4\n"),
            # One worker: the order and the first report's hint are fixed.
            ("pretty", False, b"test b ... ok\ntest a ... ok\n\nthread 'b' (TID) failed at t.cpp:1:COL:\nx\n"
                              + HINT + b"\n"),
            # Case times are a fixed 0 unless times are reported.
            ("junit", False, b'<testcase classname="unit" name="a" time="0"/>'),
            # Numbers of any other shape than the runner's.
            ("json", True, b'{ "type": "test", "name": "a", "event": "ok", "exec_time": 1.5e-05 }\n'),
            ("json", True, b'{ "type": "test", "name": "a", "event": "ok", "exec_time": 0.50 }\n'),
            ("pretty", False, b"test result: ok. finished in 0.5s\n\n"),
            ("pretty", True, b"test slow ... ok <0.12s>\n"),
            ("junit", True, b'<testcase classname="unit" name="a" time="-1"/>'),
            # A median that is not right-aligned in 14 columns.
            ("pretty", False, b"test b ... bench:  105.10 ns/iter (+/- 603.39)\n"),
            ("pretty", False, b"test b ... bench: 1234.50 ns/iter (+/- 3.00)\n"),
            # A thread id that is not a number.
            ("pretty", False, b"\nthread 'a' (main) failed at t.cpp:1:2:\n"),
        ]
        for fmt, timed, output in table:
            with self.subTest(fmt=fmt, output=output):
                self.assertEqual(normalise(output, fmt, several=False, timed=timed), output)

    def test_unknown_format_is_refused(self):
        with self.assertRaises(ValueError):
            normalise(b"", "xml", several=False, timed=False)


# ------------------------------------------------------ several workers

def pretty_run(case_lines, blocks):
    return (b"\nrunning 3 tests\n" + b"".join(case_lines) + b"\nfailures:\n\n" + b"".join(blocks)
            + b"\nfailures:\n    b\n    c\n"
            b"\ntest result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out; finished in 0.01s\n\n")


def block(name, thread_id, hint):
    return (b"---- %s stdout ----\n\nthread '%s' (%d) failed at t.cpp:5:9:\nboom %s\n" % (name, name, thread_id, name)
            + (HINT + b"\n" if hint else b"") + b"\n")


PRETTY_A = pretty_run([b"test c ... FAILED\n", b"test a ... ok\n", b"test b ... FAILED\n"],
                      [block(b"c", 11, True), block(b"b", 12, False)])
PRETTY_B = pretty_run([b"test a ... ok\n", b"test b ... FAILED\n", b"test c ... FAILED\n"],
                      [block(b"b", 31, True), block(b"c", 30, False)])
PRETTY_SORTED = (
    b"\nrunning 3 tests\ntest a ... ok\ntest b ... FAILED\ntest c ... FAILED\n"
    b"\nfailures:\n\n"
    b"---- b stdout ----\n\nthread 'b' (TID) failed at t.cpp:5:COL:\nboom b\n\n"
    b"---- c stdout ----\n\nthread 'c' (TID) failed at t.cpp:5:COL:\nboom c\n\n"
    b"\nfailures:\n    b\n    c\n"
    b"\ntest result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out; finished in N.NNs\n\n")

TERSE_TAIL = b"\nfailures:\n\nfailures:\n    b\n"
# A pass, then b fails mid-line; or b fails first, at the start of the line.
TERSE_A = b"\nrunning 4 tests\n. 1/4\nb --- FAILED\ni." + TERSE_TAIL
TERSE_B = b"\nrunning 4 tests\nb --- FAILED\n.i." + TERSE_TAIL
TERSE_SORTED = b"\nrunning 4 tests\nb --- FAILED\n..i" + TERSE_TAIL

JSON_HEAD = b'{ "type": "suite", "event": "started", "test_count": 2 }\n'
JSON_TAIL = (b'{ "type": "suite", "event": "failed", "passed": 1, "failed": 1, "ignored": 0, "measured": 0, '
             b'"filtered_out": 0, "exec_time": 0.002 }\n')
STARTED_B = b'{ "type": "test", "event": "started", "name": "b" }\n'
STARTED_A = b'{ "type": "test", "event": "started", "name": "a" }\n'
RESULT_A = b'{ "type": "test", "name": "a", "event": "ok" }\n'
RESULT_B = (b'{ "type": "test", "name": "b", "event": "failed", "stdout": "\\nthread \'b\' (5) failed at t.cpp:2:3:'
            b'\\nboom\\n' + HINT + b'\\n" }\n')
JSON_A = JSON_HEAD + STARTED_B + STARTED_A + RESULT_B + RESULT_A + JSON_TAIL
JSON_B = JSON_HEAD + STARTED_B + STARTED_A + RESULT_A + RESULT_B + JSON_TAIL
JSON_SORTED = (
    JSON_HEAD + STARTED_B + STARTED_A + RESULT_A
    + b'{ "type": "test", "name": "b", "event": "failed", "stdout": "\\nthread \'b\' (TID) failed at t.cpp:2:COL:'
      b'\\nboom\\n" }\n'
    + JSON_TAIL.replace(b"0.002", b"SECONDS"))

JUNIT_HEAD = (b'<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test" id="0" '
              b'errors="0" failures="1" tests="3" skipped="0" >')
JUNIT_TAIL = b"<system-out/><system-err/></testsuite></testsuites>\n"
CASE_A = b'<testcase classname="unit" name="a" time="0"/>'
CASE_WEIRD = b'<testcase classname="unit" name="w &lt;&amp;>" time="0"/>'
CASE_B = (b'<testcase classname="unit" name="b" time="0"><failure type="assert"/><system-out><![CDATA[boom]]>&#xA;'
          b'<![CDATA[' + HINT + b']]>&#xA;<![CDATA[]]></system-out></testcase>')
JUNIT_A = JUNIT_HEAD + CASE_WEIRD + CASE_B + CASE_A + JUNIT_TAIL
JUNIT_B = JUNIT_HEAD + CASE_A + CASE_WEIRD + CASE_B.replace(b"<![CDATA[" + HINT + b"]]>&#xA;", b"") + JUNIT_TAIL
JUNIT_SORTED = (JUNIT_HEAD + CASE_A + CASE_B.replace(b"<![CDATA[" + HINT + b"]]>&#xA;", b"") + CASE_WEIRD
                + JUNIT_TAIL)


class SeveralWorkers(unittest.TestCase):
    def test_two_completion_orders_read_the_same(self):
        table = [
            ("pretty", PRETTY_A, PRETTY_B, PRETTY_SORTED),
            ("terse", TERSE_A, TERSE_B, TERSE_SORTED),
            ("json", JSON_A, JSON_B, JSON_SORTED),
            ("junit", JUNIT_A, JUNIT_B, JUNIT_SORTED),
        ]
        for fmt, first, second, expected in table:
            with self.subTest(fmt=fmt):
                self.assertNotEqual(first, second)
                self.assertEqual(normalise(first, fmt, several=True, timed=False), expected)
                self.assertEqual(normalise(second, fmt, several=True, timed=False), expected)

    def test_one_worker_keeps_the_order_and_the_hint(self):
        # (format, output, text the normalised output must still hold)
        table = [
            ("pretty", PRETTY_A, b"test c ... FAILED\ntest a ... ok\ntest b ... FAILED\n"),
            ("pretty", PRETTY_A, b"boom c\n" + HINT + b"\n\n---- b stdout"),
            ("terse", TERSE_A, b". 1/4\nb --- FAILED\ni.\n"),
            ("json", JSON_A, RESULT_B.replace(b"(5)", b"(TID)").replace(b":3:", b":COL:") + RESULT_A),
            ("junit", JUNIT_A, CASE_WEIRD + CASE_B + CASE_A),
        ]
        for fmt, output, kept in table:
            with self.subTest(fmt=fmt, kept=kept):
                self.assertIn(kept, normalise(output, fmt, several=False, timed=False))

    def test_faults_that_sorting_would_hide_stay_visible(self):
        twice = PRETTY_A.replace(b"boom b\n", b"boom b\n" + HINT + b"\n")
        # (format, output, text the normalised output must still hold)
        table = [
            ("pretty", twice, b"boom b\n" + HINT + b"\n\n---- c stdout"),
            # A progress count that does not count the results before it.
            ("terse", TERSE_A.replace(b" 1/4\n", b" 2/4\n"), b". 2/4\nb --- FAILED\ni."),
            ("terse", TERSE_A.replace(b" 1/4\n", b" 1/5\n"), b". 1/5\nb --- FAILED\ni."),
            # A failure line that does not start its own line keeps what
            # went before it.
            ("terse", TERSE_B.replace(b"b --- FAILED\n.i.", b".b --- FAILED\ni."), b"\n.b --- FAILED\n"),
            # Something between the testcase elements.
            ("junit", JUNIT_A.replace(CASE_B, CASE_B + b"x"), b'skipped="0" >' + CASE_WEIRD),
            ("junit", JUNIT_A.replace(CASE_B, CASE_B + b"x"), b"</testcase>x" + CASE_A),
        ]
        for fmt, output, kept in table:
            with self.subTest(fmt=fmt, kept=kept):
                normalised = normalise(output, fmt, several=True, timed=False)
                self.assertIn(kept, normalised)


if __name__ == "__main__":
    unittest.main()
