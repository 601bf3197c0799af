"""The golden suite's table gives each case the position of its name in
tests/golden_tavik.cpp; reports and listings print those positions, so the
file's layout must never drift from the rows."""

import re
import unittest

from cli_support import GOLDEN_SOURCE

ROW = re.compile(r'^    golden_case\("(\w+)", (\d+), gild::test<&(\w+)>\(\)\),$', re.M)

# name, start line, end column: the positions every report shows.
EXPECTED_ROWS = [
    ("golden_cleanup_session_empty", 160, 32),
    ("golden_deliver", 218, 18),
    ("golden_deliver_no_target", 264, 28),
    ("golden_list_empty", 88, 21),
    ("golden_session_resume_empty", 175, 31),
    ("golden_setup", 194, 16),
    ("golden_stop_all", 295, 19),
    ("golden_stop_nonexistent", 138, 27),
    ("golden_unknown_cmd", 112, 22),
]
START_COL = 4


class TableLayout(unittest.TestCase):
    def setUp(self):
        self.text = GOLDEN_SOURCE.read_text(encoding="utf-8")
        self.lines = self.text.split("\n")
        self.rows = ROW.findall(self.text)

    def test_rows_hold_the_registered_names_and_lines_in_byte_order(self):
        self.assertEqual([(name, int(line)) for name, line, _ in self.rows],
                         [(name, line) for name, line, _ in EXPECTED_ROWS])
        names = [name.encode() for name, _, _ in self.rows]
        self.assertEqual(names, sorted(names))

    def test_each_name_stands_at_its_line_and_column(self):
        for (name, line, end_col), (_, _, body) in zip(EXPECTED_ROWS, self.rows):
            with self.subTest(name):
                self.assertEqual(end_col, START_COL + len(name))
                text = self.lines[line - 1]
                self.assertEqual(text[START_COL - 1:end_col - 1], name, f"line {line}: {text!r}")
                # The name ends there: nothing of an identifier follows it.
                self.assertNotRegex(text[end_col - 1:end_col], r"\w")
                self.assertEqual(body, name.removeprefix("golden_"))
                # The case's body follows, after at most a comment.
                following = self.lines[line:]
                comments = 0
                while following[comments].startswith("// "):
                    comments += 1
                self.assertEqual(following[comments], f"void {body}() {{")

    def test_cases_stand_in_the_order_of_their_lines(self):
        name_lines = [number for number, text in enumerate(self.lines, 1) if re.fullmatch(r"// golden_\w+", text)]
        self.assertEqual(name_lines, sorted(line for _, line, _ in EXPECTED_ROWS))

    def test_shared_values_of_every_row(self):
        for field in (r'\.source_path = "tests\\\\golden_tavik"', r"\.start_col = 4,", r"\.end_line = line,",
                      r"\.end_col = 4 \+ name\.size\(\),", r"\.test_kind = gild::TestKind::Integration,",
                      r"\.should_fail = gild::ShouldFail::No\(\),", r"\.ignore = false,"):
            self.assertRegex(self.text, field)


if __name__ == "__main__":
    unittest.main()
