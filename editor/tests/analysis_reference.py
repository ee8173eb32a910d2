"""What the analysis views must show for the results in a run directory, by numpy on the file:
one line per mode (natural frequency, decay, angular frequency, damping ratio), then one line
per state response row and per output response row (the amplitudes, then the phases in
degrees), then per mode the amplitudes of the state label q.

usage: analysis_reference.py RUN_DIRECTORY
"""
import sys

import h5py
import numpy as np

h5py.get_config().complex_names = ("real", "imag")
with h5py.File(sys.argv[1] + "/linear_system_analysis.h5", "r") as h:
    ev = h["modal analysis/eigenvalues"][...]
    modes = h["modal analysis/state modes"][...]
    rows = np.vstack([h["frequency response analysis/state response"][...],
                      h["frequency response analysis/output response"][...]])
labels = [line.split()[-2] for line in open(sys.argv[1] + "/statetable.asc")]
q = [i for i, l in enumerate(labels[: modes.shape[0]]) if l == "q"]
out = []
for a in ev:
    out.append([a.imag / (2 * np.pi), -a.real, a.imag, -a.real / abs(a)])
for r in rows:
    out.append(list(np.abs(r)) + list(np.degrees(np.arctan2(r.real, -r.imag))))
for m in range(len(ev)):
    out.append(list(np.abs(modes[q, m])))
print(len(ev), rows.shape[0], rows.shape[1])
for line in out:
    print(" ".join("%.17g" % v for v in line))
