"""A case that forks: the copy of the runner in the child never acts as the
runner. A child that leaves the case's function -- by returning, throwing or
failing a check -- ends at once with a failing status and one error line,
without reports, clean-ups or static destructors, so a case that waits for
its child's success cannot pass falsely."""

import unittest

from cli_support import HOSTILE, SANITIZER, normalise, run

CHILD_LEFT = b"error: a process forked by test %s left the test's function; the child ends with a failing status\n"


def hostile(args):
    return run(HOSTILE, args)


class ForkedChild(unittest.TestCase):
    def test_a_child_that_leaves_the_case_fails_it(self):
        for name in ("fork_child_returns", "fork_child_throws", "fork_child_fails_check"):
            with self.subTest(case=name):
                result = hostile(["--exact", name])
                self.assertEqual(result.returncode, 101, result.stdout + result.stderr)
                self.assertEqual(result.stderr, CHILD_LEFT % name.encode())
                stdout = normalise(result.stdout)
                self.assertIn(b"test %s ... FAILED\n" % name.encode(), stdout)
                self.assertIn(b"assertion `left == right` failed: the child's exit status\n"
                              b"  left: 101\n right: 0\n", stdout)
                # One report: the parent's.
                self.assertEqual(stdout.count(b"\nrunning 1 test\n"), 1, stdout)
                self.assertEqual(stdout.count(b"test result:"), 1, stdout)

    def test_a_child_that_exits_by_itself_ends_as_it_asked(self):
        result = hostile(["--exact", "fork_child_exits_zero"])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertIn(b"test fork_child_exits_zero ... ok\n", result.stdout)

    # The sanitizers' allocators here take no lock of theirs around fork(): a
    # child forked while another worker allocates may wait for ever on one
    # (seen under ThreadSanitizer too: the child stuck in the allocator's
    # size-class lock, a few runs in a hundred under load). glibc's allocator,
    # in every other build, is safe.
    @unittest.skipIf(SANITIZER in ("address", "thread"), "the sanitizer's allocator is not safe to fork with threads")
    def test_the_child_runs_no_clean_up_and_no_static_destructor_with_several_workers(self):
        result = hostile(["--test-threads=4", "fork_child_"])
        self.assertEqual(result.returncode, 101)
        self.assertNotIn(b"clean-up ran", result.stderr)
        self.assertNotIn(b"static destructors", result.stderr)
        for name in ("fork_child_returns", "fork_child_throws", "fork_child_fails_check"):
            self.assertIn(CHILD_LEFT % name.encode(), result.stderr)
        self.assertIn(b"test result: FAILED. 1 passed; 3 failed;", result.stdout)


if __name__ == "__main__":
    unittest.main()
