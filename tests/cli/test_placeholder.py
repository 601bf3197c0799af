import unittest


class Placeholder(unittest.TestCase):
    def test_nothing_yet(self):
        self.assertTrue(True)
