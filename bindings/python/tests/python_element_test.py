"""A model element written in Python, loaded by the runner through a module file: the
package python_spring registers its spring-damper, a flat model using it runs under
jorvakflatxml and matches the kernel's SpringDamper."""
import os
import pathlib
import shutil
import subprocess
import unittest

import h5py
import numpy as np

from binding_test_support import TempDirTestCase

ELEMENT_DIR = pathlib.Path(os.environ["JORVAK_PYTHON_ELEMENT_DIR"])
RUNNER = pathlib.Path(os.environ["JORVAK_BUILD_DIR"]) / "bin" / "jorvakflatxml"
MODULES = ELEMENT_DIR / "modules"


def run(model, *options):
    """Runs a copy of the model in its own directory; returns the process and that directory."""
    rundir = pathlib.Path(model.stem)
    rundir.mkdir()
    shutil.copy(model, rundir / model.name)
    p = subprocess.run([str(RUNNER), *options, model.name], cwd=rundir, capture_output=True, text=True)
    return p, rundir


def series(rundir):
    with h5py.File(rundir / "Oscillator.jvkh5", "r") as f:
        return {name: f[path][()] for name, path in
                (("body", "/objects/Mass/data"), ("link", "/links/Spring/data"))}


class PythonElementFromModuleFile(TempDirTestCase):
    def test_python_spring_runs_as_the_kernel_spring_damper(self):
        kernel, kdir = run(ELEMENT_DIR / "spring_damper.jorvak.xml")
        self.assertEqual(kernel.returncode, 0, kernel.stderr)
        python, pdir = run(ELEMENT_DIR / "python_spring.jorvak.xml", "--modulePath", str(MODULES))
        self.assertEqual(python.returncode, 0, python.stderr)
        k, p = series(kdir), series(pdir)
        for name in ("body", "link"):
            self.assertEqual(k[name].shape, p[name].shape, name)
            np.testing.assert_allclose(p[name], k[name], rtol=0, atol=1e-12, err_msg=name)
        # The spring did work: the mass left its start and the force changed sign on the way.
        self.assertEqual(len(k["body"]), 101)
        self.assertGreater(np.ptp(k["body"][:, 1]), 0.1)
        self.assertLess(k["link"][:, 1].min() * k["link"][:, 1].max(), 0)

    def test_without_its_module_file_the_element_is_unknown(self):
        p, _ = run(ELEMENT_DIR / "python_spring.jorvak.xml")
        self.assertEqual(p.returncode, 1)
        self.assertIn("python_spring.jorvak.xml", p.stderr)
        self.assertIn("PythonSpring", p.stderr)

    def test_the_vocabulary_refuses_a_model_missing_a_coefficient(self):
        text = (ELEMENT_DIR / "python_spring.jorvak.xml").read_text()
        bad = pathlib.Path("missing_damping.jorvak.xml")
        bad.write_text(text.replace("<py:dampingCoefficient>4</py:dampingCoefficient>", ""))
        p, _ = run(bad.resolve(), "--modulePath", str(MODULES))
        self.assertEqual(p.returncode, 1)
        self.assertIn("missing_damping.jorvak.xml", p.stderr)
        self.assertIn("unloadedLength", p.stderr)


if __name__ == "__main__":
    unittest.main()
