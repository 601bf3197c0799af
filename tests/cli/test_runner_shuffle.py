"""--shuffle and --shuffle-seed: the seed on the running line and the order
of the cases, checked against an independent computation of the shuffle."""

import json
import os
import re
import subprocess
import sys
import unittest

from cli_support import normalise, probe, unstable

# CPython's bytes hash is SipHash-1-3; PYTHONHASHSEED=0 makes its key zero.
# The child prints the order that the seeded shuffle must give.
REFERENCE_SHUFFLE = r"""
import json, struct, sys
seed, names = json.loads(sys.stdin.read())
mask = 2**64 - 1
def sip(data):
    return hash(data) & mask
blob = struct.pack("<Q", len(names))
for name in names:
    blob += struct.pack("<Q", 2) + name.encode() + b"\xff" + struct.pack("<Q", 0)
names_hash = sip(blob)
state = seed
for i in range(len(names)):
    state = sip(struct.pack("<QQ", state, names_hash))
    j = i + state % (len(names) - i)
    names[i], names[j] = names[j], names[i]
print(json.dumps(names))
"""

SELECTION = ["kind_unknown", "pass_invalid_utf8", "pass_prints", "pass_quiet", "should_fail_any",
             "should_fail_text_match", "slow", "unit::nested::name", "crash_when_asked"]


def reference_order(seed, names):
    env = dict(os.environ, PYTHONHASHSEED="0")
    result = subprocess.run(
        [sys.executable, "-c", REFERENCE_SHUFFLE], input=json.dumps([seed, names]).encode(),
        capture_output=True, env=env, check=True,
    )
    return json.loads(result.stdout)


def case_names(stdout):
    return [m.decode() for m in re.findall(rb"^test (.*?)(?: - should fail)? \.\.\. ", stdout, re.M)]


class Shuffle(unittest.TestCase):
    def shuffled_run(self, args, env=None):
        selection = sorted(SELECTION)
        result = probe(
            ["-Z", "unstable-options", *args, "--exact", *selection],
            env=unstable({"GILD_TEST_THREADS": "1", **(env or {})}),
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_seeded_order_matches_the_reference(self):
        for seed in (0, 42, 18446744073709551615):
            with self.subTest(seed=seed):
                out = self.shuffled_run(["--shuffle-seed", str(seed)])
                self.assertTrue(
                    out.startswith(b"\nrunning 9 tests (shuffle seed: %d)\n" % seed), out
                )
                self.assertEqual(case_names(out), reference_order(seed, sorted(SELECTION)))

    def test_seed_variable_and_seed_over_shuffle(self):
        expected = reference_order(7, sorted(SELECTION))
        table = [
            ([], {"GILD_SHUFFLE_SEED": "7"}),
            (["--shuffle", "--shuffle-seed", "7"], {}),
            (["--shuffle-seed", "7"], {"GILD_SHUFFLE": "1"}),
        ]
        for args, env in table:
            with self.subTest(args=args, env=env):
                out = self.shuffled_run(args, env)
                self.assertIn(b"(shuffle seed: 7)\n", out)
                self.assertEqual(case_names(out), expected)

    def test_shuffle_without_seed_uses_the_clock_and_reports_it(self):
        out = self.shuffled_run(["--shuffle"])
        match = re.match(rb"\nrunning 9 tests \(shuffle seed: (\d+)\)\n", out)
        self.assertIsNotNone(match, out)
        seed = int(match.group(1))
        self.assertGreater(seed, 1_600_000_000 * 10**9)  # nanoseconds since 1970, after 2020
        self.assertEqual(case_names(out), reference_order(seed, sorted(SELECTION)))

    def test_unshuffled_run_has_no_seed(self):
        out = normalise(self.shuffled_run([]))
        self.assertTrue(out.startswith(b"\nrunning 9 tests\n"), out)
        self.assertEqual(case_names(out), sorted(SELECTION))


if __name__ == "__main__":
    unittest.main()
