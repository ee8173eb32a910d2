"""Writes what a linear system analysis of a damped oscillator leaves in a run directory.

The oscillator m q'' + d q' + k q = F has the natural angular frequency w0 = 2 pi and the
damping ratio 0.1; its states are q and u = q', its input the force (one entry of the link
"in"), its output q (one entry of the link "out"). Responses are taken at 0.5, 1 and 2 Hz.

usage: analysis_results.py DIR [--omit GROUP] [--no-frequencies] [--scale S] [--internal]
  --omit GROUP       leave that group out of the file
  --no-frequencies   no excitation frequencies (empty responses)
  --scale S          multiply every response and mode by S (a changed result)
  --internal         one internal state after the states in the state table
"""
import argparse
import os

import h5py
import numpy as np

h5py.get_config().complex_names = ("real", "imag")

p = argparse.ArgumentParser()
p.add_argument("dir")
p.add_argument("--omit", default="")
p.add_argument("--no-frequencies", action="store_true")
p.add_argument("--scale", type=float, default=1.0)
p.add_argument("--internal", action="store_true")
a = p.parse_args()

w0, zeta = 2 * np.pi, 0.1
A = np.array([[0.0, 1.0], [-w0 * w0, -2 * zeta * w0]])
B = np.array([[0.0], [1.0]])
C = np.array([[1.0, 0.0]])
f = np.array([] if a.no_frequencies else [0.5, 1.0, 2.0])
# z(w) = (i w - A)^-1 B for a unit force
Z = np.array([np.linalg.solve(1j * 2 * np.pi * fk * np.eye(2) - A, B)[:, 0] for fk in f]).T.reshape(2, len(f))
Y = C @ Z

lam = complex(-zeta * w0, w0 * np.sqrt(1 - zeta * zeta))
v = np.array([1.0, lam])
v = v / np.linalg.norm(v)
v = v * (-abs(v[1]) / v[1])  # the velocity entry negative real
modes = v.reshape(2, 1)

ev, V = np.linalg.eig(A)

s = a.scale
groups = {
    "initial output": {"state (z)": np.array([1.0, 0.5]) * s, "output (y)": np.array([1.0]) * s},
    "frequency response analysis": {
        "excitation frequencies": f,
        "state response": Z * s,
        "output response": Y * s,
    },
    "modal analysis": {
        "eigenvalues": np.array([lam]),
        "state modes": modes * s,
        "output modes": (C @ modes) * s,
    },
    "eigenanalysis": {"eigenvalues": ev.astype(complex), "eigenvectors": V.astype(complex) * s},
}
with h5py.File(os.path.join(a.dir, "linear_system_analysis.h5"), "w", libver="latest") as h:
    for g, sets in groups.items():
        if g == a.omit:
            continue
        grp = h.create_group(g)
        for name, data in sets.items():
            grp.create_dataset(name, data=data)

with open(os.path.join(a.dir, "statetable.asc"), "w") as t:
    t.write("/Object[m] q 0\n/Object[m] u 0\n" + ("/Link[spring] i 0\n" if a.internal else ""))
with open(os.path.join(a.dir, "inputtable.asc"), "w") as t:
    t.write("/Link[in] u 0\n")
with open(os.path.join(a.dir, "outputtable.asc"), "w") as t:
    t.write("/Link[out] y 0\n")
