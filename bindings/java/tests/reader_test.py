"""The Java binding from a copy of the build tree: a Java program on <copy>/lib/glimra.jar
reads the visualisation example's file; names, classes, the cube's and the spring's rows as h5py
reads them. Run again on the same file, closing the group or leaving it to the JVM's end, it
prints its own lines only, and no reader stays registered with the file.
Usage: reader_test.py <build dir> <example output dir> <javac> <java> <chronak-shm>"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import h5py

BUILD, OUTPUT, JAVAC, JAVA, SHM_TOOL = sys.argv[1:6]
del sys.argv[1:6]
HERE = os.path.dirname(os.path.abspath(__file__))


class Reader(unittest.TestCase):
    def test_java_reads_the_example_from_a_copied_tree(self):
        with tempfile.TemporaryDirectory() as d:
            copy = os.path.join(d, "tree")
            for sub in ("lib", "share"):
                shutil.copytree(os.path.join(BUILD, sub), os.path.join(copy, sub), symlinks=True)
            # The files in a directory of the test's own, which is HOME as well: the series
            # library keeps per-file shared memory and settings there.
            work = os.path.join(d, "files")
            os.makedirs(work)
            for name in ("circle.glmrx", "circle.glmrh5"):
                shutil.copy(os.path.join(OUTPUT, name), work)
            env = dict(os.environ, HOME=work)
            jar = os.path.join(copy, "lib", "glimra.jar")
            subprocess.run([JAVAC, "-d", d, "-cp", jar, os.path.join(HERE, "GlimraRead.java")], check=True)
            runs = []
            for extra in ([], [], ["close"], []):
                runs.append(subprocess.run([JAVA, "-cp", jar + os.pathsep + d, "GlimraRead", os.path.join(work, "circle.glmrx")]
                                           + extra, capture_output=True, text=True, env=env))
            dump = subprocess.run([SHM_TOOL, os.path.join(work, "circle.glmrh5")], capture_output=True, text=True, env=env)
        with h5py.File(os.path.join(OUTPUT, "circle.glmrh5"), "r") as f:
            data = f["/cube/data"][()]
            spring = f["/vectors/spring/data"][()]
        expected = ["cube Cube", "vectors Group", "  velocity Arrow", "  spring CoilSpring", "rows %d" % len(data)]
        for i, r in enumerate(runs):
            with self.subTest(run=i):
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                lines = r.stdout.splitlines()
                self.assertEqual(lines[:5], expected)
                self.assertEqual([float(v) for v in lines[5].split()[1:]], list(data[5]))
                self.assertEqual(lines[6], "not a cube true")
                # Shapes beyond the cube: the spring's settings of the example and its rows, the arrow.
                self.assertEqual(lines[7], "spring 0.2 8.0 rows %d" % len(spring))
                self.assertEqual([float(v) for v in lines[8].split()[1:]], list(spring[5]))
                self.assertEqual(lines[9], "arrow fromPoint not a spring true")
                self.assertEqual(lines[10], "past the end: getRow: there is no row %d, the data has %d rows (0 to %d)"
                                 % (len(data), len(data), len(data) - 1))
                self.assertEqual(lines[11:], ["closed rows 0"] if i == 2 else [])
        self.assertNotIn("processes:", dump.stdout)
        self.assertNotRegex(dump.stdout, r"activeReaders: [1-9]")


if __name__ == "__main__":
    unittest.main()
