"""A case whose thread ends without returning (pthread_exit, an exception
thrown by the destructor of the object being handled) fails with a clear
message and keeps its output, and the run goes on to the next case, with one
worker or several."""

import unittest

from cli_support import HINT, misbehave, misbehave_row_line, normalise, summary_line

NOTE = b"note: the test thread ended without reporting a result\n"
# Registered: 14 rows; each run here selects 2.
FILTERED_OUT = 12


def failure_sections(name, output):
    return (
        b"\nfailures:\n\n---- %s stdout ----\n" % name.encode()
        + output
        + NOTE
        + b"\nfailures:\n    %s\n" % name.encode()
    )


def destructor_case_output():
    return (
        b"throw_throwing_destructor prints\n"
        b"\nthread 'throw_throwing_destructor' (TID) failed at tests/probe/misbehave.cpp:%d:COL:\n"
        % misbehave_row_line("throw_throwing_destructor")
        + b"test failed with a value of type `(anonymous namespace)::ThrowsWhenDestroyed`\n"
        + HINT
    )


# name, what it captured, what reaches standard error (a pattern)
CASES = [
    ("thread_exit", b"thread_exit prints\n", rb"\A\Z"),
    (
        "throw_throwing_destructor",
        None,
        # The destructor's exception leaves the case body after capture ended.
        rb"\A\nthread 'throw_throwing_destructor' \(TID\) failed at runner/process/worker_thread\.cpp:\d+:COL:\n"
        rb"test failed with an exception of type `std::runtime_error`: thrown by a destructor\n\Z",
    ),
]


class ThreadEndsWithoutResult(unittest.TestCase):
    def run_with_next(self, name, threads):
        return misbehave(
            ["--exact", name, "z_passes"], env={"GILD_TEST_THREADS": threads}, timeout=60
        )

    def test_one_worker_fails_the_case_and_runs_the_next(self):
        for name, captured, error_pattern in CASES:
            captured = captured if captured is not None else destructor_case_output()
            with self.subTest(name=name):
                result = self.run_with_next(name, "1")
                self.assertEqual(result.returncode, 101, result.stderr)
                self.assertEqual(
                    normalise(result.stdout),
                    b"\nrunning 2 tests\n"
                    b"test %s ... FAILED\n" % name.encode()
                    + b"test z_passes ... ok\n"
                    + failure_sections(name, captured)
                    + summary_line(1, 1, 0, FILTERED_OUT),
                )
                self.assertRegex(normalise(result.stderr), error_pattern)

    def test_several_workers_deliver_one_record_each(self):
        for name, captured, error_pattern in CASES:
            captured = captured if captured is not None else destructor_case_output()
            with self.subTest(name=name):
                result = self.run_with_next(name, "2")
                self.assertEqual(result.returncode, 101, result.stderr)
                stdout = normalise(result.stdout)
                # Completion order decides which of the two lines comes first.
                lines = sorted(
                    [b"test %s ... FAILED\n" % name.encode(), b"test z_passes ... ok\n"]
                )
                head = b"\nrunning 2 tests\n"
                self.assertTrue(stdout.startswith(head), stdout)
                rest = stdout[len(head):]
                first, _, rest = rest.partition(b"\n")
                second, _, rest = rest.partition(b"\n")
                self.assertEqual(sorted([first + b"\n", second + b"\n"]), lines, stdout)
                self.assertEqual(
                    rest, failure_sections(name, captured) + summary_line(1, 1, 0, FILTERED_OUT)
                )
                self.assertRegex(normalise(result.stderr), error_pattern)


if __name__ == "__main__":
    unittest.main()
