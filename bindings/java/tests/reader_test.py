"""The Java binding from a copy of the build tree: a Java program on <copy>/lib/glimra.jar
reads the visualisation example's file; names, classes, the cube's and the spring's rows as h5py
reads them.
Usage: reader_test.py <build dir> <example output dir> <javac> <java>"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import h5py

BUILD, OUTPUT, JAVAC, JAVA = sys.argv[1:5]
del sys.argv[1:5]
HERE = os.path.dirname(os.path.abspath(__file__))


class Reader(unittest.TestCase):
    def test_java_reads_the_example_from_a_copied_tree(self):
        with tempfile.TemporaryDirectory() as d:
            copy = os.path.join(d, "tree")
            for sub in ("lib", "share"):
                shutil.copytree(os.path.join(BUILD, sub), os.path.join(copy, sub), symlinks=True)
            jar = os.path.join(copy, "lib", "glimra.jar")
            subprocess.run([JAVAC, "-d", d, "-cp", jar, os.path.join(HERE, "GlimraRead.java")], check=True)
            r = subprocess.run([JAVA, "-cp", jar + os.pathsep + d, "GlimraRead", os.path.join(OUTPUT, "circle.glmrx")],
                               capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual(lines[:4], ["cube Cube", "vectors Group", "  velocity Arrow", "  spring CoilSpring"])
        with h5py.File(os.path.join(OUTPUT, "circle.glmrh5"), "r") as f:
            data = f["/cube/data"][()]
        self.assertEqual(lines[4], "rows %d" % len(data))
        self.assertEqual([float(v) for v in lines[5].split()[1:]], list(data[5]))
        self.assertEqual(lines[6], "not a cube true")
        # Shapes beyond the cube: the spring's settings of the example and its rows, the arrow.
        with h5py.File(os.path.join(OUTPUT, "circle.glmrh5"), "r") as f:
            spring = f["/vectors/spring/data"][()]
        self.assertEqual(lines[7], "spring 0.2 8.0 rows %d" % len(spring))
        self.assertEqual([float(v) for v in lines[8].split()[1:]], list(spring[5]))
        self.assertEqual(lines[9], "arrow fromPoint not a spring true")


if __name__ == "__main__":
    unittest.main()
