"""The values that a model file refuses, set from Python: each row of the table the runner's
refusal test reads too (testsupport/refused_settings.txt) is refused by its setter with the
reader's message, so that the two paths cannot drift apart."""
import os
import unittest

import numpy as np

import jorvak

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testsupport",
                     "refused_settings.txt")


def rows():
    """(what, message, class name, setter name, value text) of each row of the table."""
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            field = line.split(" | ")
            assert len(field) == 7, line
            cls, setter = field[5].split(".")
            yield field[0], field[4], cls, setter, field[6]


def value_of(text):
    """A number ("-1" an int, "nan" a float) or a matrix in the text format "[a,b;c,d]" (a
    column "[a;b;c]" as a vector)."""
    if not text.startswith("["):
        try:
            return int(text)
        except ValueError:
            return float(text)
    m = np.array([[float(x) for x in row.split(",")] for row in text.strip("[]").split(";")])
    return m[:, 0].copy() if m.shape[1] == 1 else m


class RefusedSettings(unittest.TestCase):
    def test_each_setter_refuses_what_the_reader_refuses(self):
        table = list(rows())
        self.assertTrue(table, TABLE)
        for what, message, cls, setter, text in table:
            with self.subTest(what):
                obj = getattr(jorvak, cls)()
                with self.assertRaises(Exception) as cm:
                    getattr(obj, setter)(value_of(text))
                self.assertIn(message, str(cm.exception))

    def test_a_flush_interval_of_zero_flushes_every_row(self):
        # 0 is the series files' own "at every row", read from a model file as well.
        solver = jorvak.DynamicSystemSolver()
        solver.setFlushInterval(0)


if __name__ == "__main__":
    unittest.main()
