"""The Octave module Glimra: reads the visualisation example's file as the Java binding does,
refuses a row past the last, ends octave-cli without an error, and refuses to load beside
talvix_symbolic_octave (both name their value type "swig_ref").
Usage: glimra_test.py <lib dir> <example output dir> <octave-cli>"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import h5py

LIB, OUTPUT, OCTAVE = sys.argv[1:4]
del sys.argv[1:4]

READ = """
g = Glimra.createGroup(); g.setFileName('{file}'); g.read(); o = g.getObjects();
for i = 0:o.size() - 1, x = o(i); printf('%s %s\\n', x.getName(), x.getClassName()); end
c = Glimra.toCube(o(0)); printf('rows %d\\n', c.getRows());
r = c.getRow(5); printf('row5'); printf(' %.17g', r{{:}}); printf('\\n');
v = Glimra.toGroup(o(1)).getObjects(); s = Glimra.toCoilSpring(v(1));
printf('spring %.17g %.17g rows %d\\n', s.getSpringRadius(), s.getNumberOfCoils(), s.getRows());
r = s.getRow(5); printf('row5'); printf(' %.17g', r{{:}}); printf('\\n');
printf('not a spring %d\\n', isempty(Glimra.toCoilSpring(v(0))));
try, c.getRow(c.getRows()); disp('past the end: no error'); catch e, printf('past the end: %s\\n', e.message); end
"""


# The files are read from a copy in a directory of the test's own, which is HOME as well:
# other tests read the example's output at the same time, and the series library keeps
# per-file shared memory and settings in HOME.
WORK = tempfile.mkdtemp(prefix="glimra-octave-")
for name in ("circle.glmrx", "circle.glmrh5"):
    shutil.copy(os.path.join(OUTPUT, name), WORK)


def octave(code):
    # Without a history: octave-cli ends every session with "error: ignoring const
    # execution_exception& while preparing to exit" when it cannot save one (HOME has no
    # .local/share/octave, as here), whatever the session ran.
    r = subprocess.run([OCTAVE, "--no-gui", "--norc", "--no-history", "--eval", f"addpath('{LIB}'); " + code],
                       capture_output=True, text=True, timeout=120, env=dict(os.environ, HOME=WORK))
    return r.stdout + r.stderr


class Glimra(unittest.TestCase):
    def test_reads_the_example(self):
        out = octave("Glimra; " + READ.format(file=os.path.join(WORK, "circle.glmrx"))).splitlines()
        self.assertEqual(out[:2], ["cube Cube", "vectors Group"])
        with h5py.File(os.path.join(WORK, "circle.glmrh5"), "r") as f:
            data = f["/cube/data"][()]
        self.assertEqual(out[2], "rows %d" % len(data))
        self.assertEqual([float(v) for v in out[3].split()[1:]], list(data[5]))
        with h5py.File(os.path.join(WORK, "circle.glmrh5"), "r") as f:
            spring = f["/vectors/spring/data"][()]
        self.assertEqual(out[4], "spring 0.20000000000000001 8 rows %d" % len(spring))
        self.assertEqual([float(v) for v in out[5].split()[1:]], list(spring[5]))
        self.assertEqual(out[6], "not a spring 1")
        self.assertEqual(out[7], "past the end: getRow: there is no row %d, the data has %d rows (0 to %d) (SWIG_RuntimeError)"
                         % (len(data), len(data), len(data) - 1))
        # Nothing after the script's own lines: no error at the interpreter's exit.
        self.assertEqual(out[8:], [])

    def test_refuses_to_load_beside_the_symbolic_module(self):
        out = octave("talvix_symbolic_octave; try, Glimra; disp('loaded'); catch e, disp(e.message); end")
        self.assertIn('Glimra cannot be loaded beside talvix_symbolic_octave: both name their Octave type "swig_ref".', out)
        self.assertNotIn("loaded\n", out)


if __name__ == "__main__":
    try:
        unittest.main()
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
