"""Runs flexiblebodytool-batch on the settings fixtures in a fresh directory and checks the
input data files it writes with h5py and h5dump.

usage: batch_check.py <driver> <fixture dir> <case>   (case: beam, fe_tet, external_modes,
external_cms, bad_input, repeat)"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy

driver, fixtures, case = sys.argv[1:4]
work = tempfile.mkdtemp(prefix="fbt-batch-")
os.environ["HOME"] = work
for name in os.listdir(fixtures):
    shutil.copy(os.path.join(fixtures, name), work)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(settings):
    return subprocess.run([driver, os.path.join(work, settings)], capture_output=True, text=True)


SYMMETRIC = ("position position integral", "stiffness matrix", "damping matrix")
INTEGER = ("glimra indices", "node numbers")


def layout(path, expected):
    """Root datasets only, no attributes, <i4 for the index sets, <f8 else; symmetric
    matrices; h5dump lists exactly the expected datasets."""
    with h5py.File(path, "r") as f:
        check(len(f.attrs) == 0, "attributes on the root")
        for name, obj in f.items():
            check(isinstance(obj, h5py.Dataset), name + " is not a dataset")
            check(len(obj.attrs) == 0, name + " has attributes")
            check(obj.dtype.str == ("<i4" if name in INTEGER else "<f8"), name + " has dtype " + obj.dtype.str)
            if name in SYMMETRIC:
                a = obj[()]
                check(numpy.array_equal(a, a.T), name + " is not symmetric")
    listing = subprocess.run(["h5dump", "-H", path], capture_output=True, text=True, check=True).stdout
    names = sorted(re.findall(r'DATASET "([^"]*)"', listing))
    check(names == sorted(expected), "h5dump lists " + repr(names))
    check("GROUP \"/\" {" in listing and listing.count("GROUP") == 1, "groups besides the root")


ALWAYS = ["mass", "position integral", "position position integral", "shape function integral", "stiffness matrix",
          "position shape function integral", "shape function shape function integral", "nodal relative position",
          "nodal shape matrix of translation", "node numbers"]


def frequencies(f):
    K = f["stiffness matrix"][()]
    n = K.shape[0]
    Q = f["shape function shape function integral"][()]
    M = Q[0:n] + Q[3 * n:4 * n] + Q[5 * n:6 * n]
    return [math.sqrt(K[i, i] / M[i, i]) / (2 * math.pi) for i in range(n)]


if case == "beam":
    r = run("beam.xml")
    check(r.returncode == 0, "exit " + str(r.returncode) + ": " + r.stderr)
    out = os.path.join(work, "beam.h5")
    check(r.stdout.strip() == out, "printed " + r.stdout)
    check(r.stderr.count("Rigid body mode") == 2, "removed modes reported: " + r.stderr)
    layout(out, ALWAYS + ["nodal shape matrix of rotation", "nodal stress matrix", "glimra indices"])
    with h5py.File(out, "r") as f:
        got = frequencies(f)[:4]
        for g, e in zip(got, [17.95070036, 49.49093332, 97.08330215, 160.7134354]):
            check(abs(g - e) <= 1e-8 * e, "frequency %r, expected %r" % (g, e))
        check(list(f["node numbers"][()]) == list(range(1, 12)), "node numbers")
elif case == "fe_tet":
    r = run("fe_tet.xml")
    check(r.returncode == 0, "exit " + str(r.returncode) + ": " + r.stderr)
    out = os.path.join(work, "tet.h5")
    layout(out, ALWAYS + ["nodal stress matrix", "glimra indices"])
    with h5py.File(out, "r") as f:
        check(f["stiffness matrix"].shape == (6, 6), "modes kept: %r" % (f["stiffness matrix"].shape,))
        check(abs(f["mass"][()] - 7870 / 6) < 1e-9, "mass")
        check(f["nodal stress matrix"].shape == (60, 6), "stress rows")
        check(len(f["glimra indices"]) == 16, "faces")
elif case == "external_modes":
    r = run("external_modes.xml")
    check(r.returncode == 0, "exit " + str(r.returncode) + ": " + r.stderr)
    out = os.path.join(work, "two.h5")
    layout(out, ALWAYS + ["glimra indices"])
    with h5py.File(out, "r") as f:
        check(f["mass"][()] == 2, "mass")
        check(numpy.allclose(f["position integral"][()], [0, 0.4, 0.2], atol=1e-15), "position integral")
        check(numpy.allclose(f["position position integral"][()], [[0.5, 0, 0], [0, 0.08, 0.04], [0, 0.04, 0.02]], atol=1e-15),
              "position position integral")
        psfi = f["position shape function integral"][()].ravel()
        check(abs(psfi[0] - 0.70710678118654757) < 1e-15 and not numpy.any(psfi[1:]), "position shape function integral")
        check(numpy.allclose(f["stiffness matrix"][()], [[200]], rtol=1e-14), "stiffness")
        check(list(f["glimra indices"][()]) == [0, 1, -1], "indices")
elif case == "external_cms":
    r = run("external_cms.xml")
    check(r.returncode == 0, "exit " + str(r.returncode) + ": " + r.stderr)
    out = os.path.join(work, "chains.h5")
    layout(out, ALWAYS + ["damping matrix"])
    with h5py.File(out, "r") as f:
        K = f["stiffness matrix"][()]
        n = K.shape[0]
        Q = f["shape function shape function integral"][()]
        M = Q[0:n] + Q[3 * n:4 * n] + Q[5 * n:6 * n]
        lam = [K[i, i] / M[i, i] for i in range(n)]
        check(numpy.allclose(lam, [100, 200, 300, 400], rtol=1e-9), "eigenvalues %r" % lam)
        D = f["damping matrix"][()]
        check(numpy.allclose(D, numpy.diag([0.4, 0.5656854249492381, 0.692820323027551, 0.8]), atol=1e-9), "damping %r" % D)
elif case == "bad_input":
    beam = open(os.path.join(work, "beam.xml")).read()
    ext = open(os.path.join(work, "external_modes.xml")).read()
    cases = [
        ("doctype", beam.replace("<InputData", "<!DOCTYPE InputData>\n<InputData", 1), "bad.xml:2:"),
        ("expression", beam.replace('<length unit="m">1</length>', '<length unit="m">2*l</length>'), "bad.xml:6"),
        ("other unit", beam.replace('<length unit="m">1</length>', '<length unit="mm">1000</length>'), "unit 'mm'"),
        ("file form", beam.replace("<momentOfInertia><pv:xmlVector>", '<momentOfInertia><pv:fromFile href="I.asc"/><pv:xmlVector>'),
         "'File' form"),
        ("one node", beam.replace("<numberOfNodes>11<", "<numberOfNodes>1<"), "numberOfNodes"),
        ("mode 0", beam.replace("<pv:ele>1</pv:ele><pv:ele>2</pv:ele>", "<pv:ele>0</pv:ele><pv:ele>2</pv:ele>"), "mode number 0"),
        ("all modes removed", beam.replace("<numberOfRigidBodyModes>2<", "<numberOfRigidBodyModes>6<")
         .replace("<frequencyThreshold>1<", "<frequencyThreshold>1e6<"), "All modes"),
        ("square mass", ext.replace('"two_masses.asc"', '"square.asc"'), "lumped mass approach not available"),
        ("triplet index 0", ext.replace('"two_stiffness.asc"', '"zero.asc"'), "zero.asc:2:"),
    ]
    open(os.path.join(work, "square.asc"), "w").write("1 0\n0 1\n")
    open(os.path.join(work, "zero.asc"), "w").write("1 1 100\n0 4 -100\n")
    for name, text, message in cases:
        for target in ("beam.h5", "two.h5"):
            open(os.path.join(work, target), "w").write("old")
        open(os.path.join(work, "bad.xml"), "w").write(text)
        r = run("bad.xml")
        check(r.returncode != 0, name + ": exit 0")
        check(message in r.stderr, name + ": message " + repr(r.stderr))
        for target in ("beam.h5", "two.h5"):
            check(open(os.path.join(work, target)).read() == "old", name + ": " + target + " replaced")
        check(not [x for x in os.listdir(work) if ".writing-" in x], name + ": temporary file left")
elif case == "runner":
    # The files the tool writes, read by the FFR body of the flexible-body module in a run.
    runner = sys.argv[4]
    for settings in ("external_modes.xml", "beam.xml"):
        r = run(settings)
        check(r.returncode == 0, settings + ": " + r.stderr)
    with h5py.File(os.path.join(work, "beam.h5"), "r") as f:
        omega = [2 * math.pi * x for x in frequencies(f)]
    for model, omegas in (("tool_two.jorvak.xml", [math.sqrt(200)]), ("tool_beam.jorvak.xml", omega)):
        r = subprocess.run([runner, model], cwd=work, capture_output=True, text=True)
        check(r.returncode == 0, model + ": " + r.stderr[-2000:])
        if r.returncode:
            continue
        with h5py.File(os.path.join(work, "Tool.jvkh5"), "r") as f:
            d = f["objects/B/data"]
            labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
            data = d[()]
        t = data[:, 0]
        for i, w in enumerate(omegas):
            q = data[:, labels.index("generalized position (%d)" % i)]
            err = numpy.max(numpy.abs(q - 0.01 * numpy.cos(w * t)))
            check(err < 1e-7, "%s q%d deviates from 0.01 cos(%g t) by %g" % (model, i, w, err))
elif case == "repeat":
    r1 = run("external_modes.xml")
    first = open(os.path.join(work, "two.h5"), "rb").read()
    r2 = run("external_modes.xml")
    check(r1.returncode == 0 and r2.returncode == 0, "runs failed")
    check(open(os.path.join(work, "two.h5"), "rb").read() == first, "a second run differs")
else:
    failures.append("unknown case " + case)

shutil.rmtree(work, ignore_errors=True)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
