"""Mistakes that gild turns into compile errors, each with a message that
says what is wrong, on every compiler at hand; without the mistake the same
source compiles, and so does every whole example (one with a main) of the
README and of the pages under docs/."""

import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from cli_support import ROOT

HERE = Path(__file__).resolve().parent
SOURCE = HERE / "suite_with_mistakes.cpp"
INCLUDE = ROOT / "runner" / "include"
COMPILERS = [c for c in (os.environ.get("CXX_COMPILER", "c++"), os.environ.get("OTHER_CXX")) if c]

MISTAKES = {
    "BREAK_UNPRINTABLE": "gild::debug_text: this type has no text to show in a failed check",
    "BREAK_THROWS_TEXT": "gild::check_throws with a text needs an exception type with what()",
    "BREAK_THROWS_WITH_TYPE": "gild::check_throws_with needs an exception type with what()",
    "BREAK_DUPLICATE": "two_cases_in_one_table_have_the_same_name",
    "BREAK_TEXT_NAME": "GILD_TEST takes the case's C++ name first, an identifier, not a text",
    "BREAK_EXPRESSION_AND": "an expression check cannot take apart &&, ||, &, |, ^ or <=>: parenthesise it",
    "BREAK_EXPRESSION_OR": "an expression check cannot take apart &&, ||, &, |, ^ or <=>: parenthesise it",
}


def compile_source(compiler, *definitions, source=SOURCE):
    return subprocess.run(
        [compiler, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
         "-I", str(INCLUDE), *definitions, str(source)],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)


class CompileErrors(unittest.TestCase):
    def test_the_suite_compiles_without_mistakes(self):
        for compiler in COMPILERS:
            with self.subTest(compiler=compiler):
                result = compile_source(compiler)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_mistake_stops_the_compiler_with_its_message(self):
        for compiler in COMPILERS:
            for mistake, message in MISTAKES.items():
                with self.subTest(compiler=compiler, mistake=mistake):
                    result = compile_source(compiler, "-D" + mistake)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(message, result.stderr)
                    for other in MISTAKES.values():
                        if other != message:
                            self.assertNotIn(other, result.stderr)


    def test_a_text_for_the_name_gives_gilds_message_first(self):
        # The compiler's own syntax error at the same place follows it; nothing else does.
        for compiler in COMPILERS:
            with self.subTest(compiler=compiler):
                result = compile_source(compiler, "-DBREAK_TEXT_NAME")
                errors = [line for line in result.stderr.splitlines() if re.search(r"\berror\b", line)
                          and "errors generated" not in line and "warnings being treated" not in line]
                self.assertIn(MISTAKES["BREAK_TEXT_NAME"], errors[0])
                self.assertEqual(len(errors), 2, result.stderr)
                self.assertIn("expected unqualified-id", errors[1])
                self.assertNotIn("pasting", result.stderr)


# Pages with examples, and a name that one of each page's whole examples
# uses: a page that loses its examples fails instead of passing unchecked.
EXAMPLE_PAGES = {
    "README.md": "GILD_TEST(",
    "docs/tutorial.md": "GILD_TEST_P(",
    "docs/tools.md": "support::run_captured(",
    "docs/migrating.md": "gild::run_main(",
}


def whole_examples(page):
    """The C++ examples of a Markdown page that are whole programs."""
    text = (ROOT / page).read_text(encoding="utf-8")
    return [example for example in re.findall(r"^```cpp\n(.*?)^```", text, re.S | re.M) if "int main(" in example]


class DocumentationExamples(unittest.TestCase):
    def test_every_page_with_examples_keeps_them(self):
        for page, marker in EXAMPLE_PAGES.items():
            with self.subTest(page=page):
                self.assertTrue(any(marker in example for example in whole_examples(page)), marker)

    def test_every_whole_example_compiles_as_shown(self):
        pages = ["README.md"] + sorted(str(path.relative_to(ROOT)) for path in (ROOT / "docs").glob("*.md"))
        with tempfile.TemporaryDirectory(prefix="gild-docs-") as scratch:
            for page in pages:
                for number, example in enumerate(whole_examples(page), 1):
                    source = Path(scratch) / "example.cpp"
                    source.write_text(example, encoding="utf-8")
                    for compiler in COMPILERS:
                        with self.subTest(page=page, example=number, compiler=compiler):
                            result = compile_source(compiler, source=source)
                            self.assertEqual(result.returncode, 0, result.stderr)


# Each header that held checks before gild/checks.hpp, alone, and what a file
# that included it used from it: for one release it still brings all of it.
KEPT_HEADERS = {
    "gild/fail.hpp": "gild::check(true); gild::check(true, \"m\"); gild::check_eq(1, 1);"
                     " try { gild::fail(\"m\"); } catch (const gild::Failure&) {}",
    "gild/failure.hpp": "gild::check_ok(std::error_code()); (void)gild::unwrap(gild::Expected<int>(1));"
                        " (void)gild::describe_error(std::error_code()); gild::Failure failure(\"m\");",
    "gild/expect.hpp": "gild::expect_ne(1, 2); gild::check_lt(1, 2); gild::in_this_case([] { gild::expect(true); })();",
    "gild/text_checks.hpp": "gild::check_contains(\"ab\", \"a\"); gild::check_lines_eq(\"a\", \"a\");",
    "gild/range_checks.hpp": "const int both[] = {1}; gild::check_range_eq(both, both);",
}


class KeptHeaders(unittest.TestCase):
    def test_each_header_kept_for_one_release_still_brings_what_it_held(self):
        with tempfile.TemporaryDirectory(prefix="gild-kept-") as scratch:
            for header, use in KEPT_HEADERS.items():
                source = Path(scratch) / "use.cpp"
                source.write_text('#include "%s"\n\nvoid use() { %s }\n' % (header, use), encoding="utf-8")
                for compiler in COMPILERS:
                    with self.subTest(header=header, compiler=compiler):
                        result = compile_source(compiler, source=source)
                        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
