"""The Markdown pages point at what exists: every relative link reaches a file
of the repository and, where it names a heading, a heading of that file; and
every path of the repository that a page names in a code span (`runner/...`,
`tests/...`, `process/...` inside runner/) is still there, so that a page
cannot go on naming a file that was moved or removed."""

import re
import unittest

from cli_support import ROOT

PAGES = sorted(["README.md", "CONTRIBUTING.md", "CHANGELOG.md"]
               + [str(path.relative_to(ROOT)) for path in (ROOT / "docs").glob("*.md")])
# A code span's first folder, and the folder it is relative to.
TOP_FOLDERS = {name: ROOT for name in ("runner", "tests", "cmake", "scripts", "bench", "docs", ".ci", "tavik",
                                       "bazel")}
TOP_FOLDERS.update({name: ROOT / "runner" for name in ("base", "process", "suite", "options", "case", "report",
                                                        "session", "support")})


def prose(text):
    """The page without its fenced code."""
    return re.sub(r"^```.*?^```[^\n]*$", "", text, flags=re.S | re.M)


def anchor(heading):
    """The anchor of a heading as links write it."""
    return re.sub(r"[^a-z0-9 _-]", "", heading.strip().lower()).replace(" ", "-")


def anchors(text):
    return {anchor(match) for match in re.findall(r"^#+ (.*)$", prose(text), re.M)}


def links(text):
    """The targets of the page's links, code spans left out."""
    return re.findall(r"\]\(([^)\s]+)\)", re.sub(r"`[^`\n]*`", "", prose(text)))


def named_paths(text):
    return [span for span in re.findall(r"`([^`\s]+)`", prose(text))
            if "/" in span and span.split("/")[0] in TOP_FOLDERS and not re.search(r"[<>*$]", span)]


class Anchors(unittest.TestCase):
    def test_headings_become_the_anchors_that_links_use(self):
        cases = {
            "Process isolation": "process-isolation",
            "Helpers beside gild/gild.hpp": "helpers-beside-gildgildhpp",
            "CTest, one case per test": "ctest-one-case-per-test",
            "The repository's map": "the-repositorys-map",
            "`GILD_TEST` names": "gild_test-names",
        }
        for heading, expected in cases.items():
            with self.subTest(heading=heading):
                self.assertEqual(anchor(heading), expected)

    def test_headings_inside_code_are_not_headings(self):
        self.assertEqual(anchors("# Page\n\n```cmake\n# 1. Installed\n```\n## Next\n"), {"page", "next"})


class Links(unittest.TestCase):
    def test_every_relative_link_reaches_a_file_and_its_heading(self):
        for page in PAGES:
            text = (ROOT / page).read_text(encoding="utf-8")
            for target in links(text):
                if re.match(r"[a-z]+:", target):
                    continue
                with self.subTest(page=page, link=target):
                    path, _, heading = target.partition("#")
                    file = ((ROOT / page).parent / path).resolve() if path else ROOT / page
                    self.assertTrue(file.is_file(), "no file %s" % file)
                    self.assertTrue(file.is_relative_to(ROOT.resolve()), "outside the repository")
                    if heading:
                        self.assertIn(heading, anchors(file.read_text(encoding="utf-8")))

    def test_the_front_page_links_every_topic_page(self):
        front = set(links((ROOT / "README.md").read_text(encoding="utf-8")))
        for page in PAGES:
            if page.startswith("docs/"):
                with self.subTest(page=page):
                    self.assertIn(page, front)


class NamedPaths(unittest.TestCase):
    def test_every_path_a_page_names_exists(self):
        for page in PAGES:
            for path in named_paths((ROOT / page).read_text(encoding="utf-8")):
                with self.subTest(page=page, path=path):
                    self.assertTrue((TOP_FOLDERS[path.split("/")[0]] / path).exists())


if __name__ == "__main__":
    unittest.main()
