"""The probe's table: twenty rows in byte order of their names, each pointing
at the true position of its name in probe.cpp, with the kinds, ignore flags
and messages the runner's tests rely on."""

import json
import unittest

from cli_support import PROBE_SOURCE, probe, unstable

EXPECTED_ROWS = [
    # name, kind word, ignore, ignore message
    ("bench_sum", "benchmark", False, ""),
    ("crash_when_asked", "test", False, ""),
    ("doc - adds two (line 3)", "test", False, ""),
    ("fail_assert", "test", False, ""),
    ("fail_error_value", "test", False, ""),
    ("fail_quiet", "test", False, ""),
    ("ignored_plain", "test", True, ""),
    ("ignored_with_reason", "test", True, "needs network"),
    ("kind_unknown", "test", False, ""),
    ("pass_invalid_utf8", "test", False, ""),
    ("pass_prints", "test", False, ""),
    ("pass_quiet", "test", False, ""),
    ("should_fail_any", "test", False, ""),
    ("should_fail_but_passes", "test", False, ""),
    ("should_fail_non_text", "test", False, ""),
    ("should_fail_text_match", "test", False, ""),
    ("should_fail_text_mismatch", "test", False, ""),
    ("slow", "test", False, ""),
    ("unit::nested::name", "test", False, ""),
    ('weird "name" <&>\tend', "test", False, ""),
]


def listed_rows():
    result = probe(["-Z", "unstable-options", "--format", "json", "--list"], env=unstable())
    if result.returncode != 0:
        raise AssertionError(result.stderr.decode("utf-8", "replace"))
    events = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
    return [event for event in events if event.get("event") == "discovered"]


class ProbeTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = listed_rows()
        cls.source_lines = PROBE_SOURCE.read_bytes().split(b"\n")

    def test_rows_in_byte_order_with_their_flags(self):
        self.assertEqual(
            [(r["name"], r["type"], r["ignore"], r["ignore_message"]) for r in self.rows],
            EXPECTED_ROWS,
        )
        names = [r["name"].encode("utf-8") for r in self.rows]
        self.assertEqual(names, sorted(names))

    def test_every_position_points_at_the_name_in_the_source(self):
        for row in self.rows:
            with self.subTest(name=row["name"]):
                self.assertEqual(row["source_path"], "tests/probe/probe.cpp")
                self.assertEqual(row["end_line"], row["start_line"])
                name = row["name"].encode("utf-8")
                line = self.source_lines[row["start_line"] - 1]
                start, end = row["start_col"] - 1, row["end_col"] - 1
                self.assertEqual(line[start:end], name)
                self.assertEqual(end - start, len(name))
                # The name is the whole comment line that introduces its body.
                self.assertEqual(line, b"// " + name)


if __name__ == "__main__":
    unittest.main()
