"""The reference of the analysis benchmarks: h5py reads the datasets the result views read and
numpy takes the amplitudes and phases, back to back, timed over a few runs.

usage: analysis_reference.py RUN_DIRECTORY
"""
import sys
import time

import h5py
import numpy as np

h5py.get_config().complex_names = ("real", "imag")
path = sys.argv[1] + "/linear_system_analysis.h5"
best = float("inf")
for _ in range(5):
    t = time.perf_counter()
    with h5py.File(path, "r") as h:
        for name in ("frequency response analysis/state response", "frequency response analysis/output response",
                     "modal analysis/state modes", "modal analysis/output modes"):
            z = h[name][...]
            np.abs(z)
            np.arctan2(z.real, -z.imag) * 180 / np.pi
        h["frequency response analysis/excitation frequencies"][...]
        h["modal analysis/eigenvalues"][...]
    best = min(best, time.perf_counter() - t)
print(f"h5py read + numpy abs/arctan2: {best * 1e3:.1f} ms")
