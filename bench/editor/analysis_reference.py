"""The reference of the analysis benchmarks: h5py reads the datasets the result views read and
numpy takes the amplitudes and phases, back to back, timed over a few runs.

usage: analysis_reference.py RUN_DIRECTORY [--write]
  --write  first writes the benchmark's file there (1000 states and frequencies, 10 outputs,
           500 modes), since the benchmark's own run directory goes with its window
"""
import sys
import time

import h5py
import numpy as np

h5py.get_config().complex_names = ("real", "imag")
path = sys.argv[1] + "/linear_system_analysis.h5"
if "--write" in sys.argv:
    rng = np.random.default_rng(0)

    def c(*shape):
        return rng.standard_normal(shape) + 1j * rng.standard_normal(shape)

    with h5py.File(path, "w", libver="latest") as h:
        g = h.create_group("frequency response analysis")
        g["excitation frequencies"] = np.linspace(0.01, 10, 1000)
        g["state response"] = c(1000, 1000)
        g["output response"] = c(10, 1000)
        g = h.create_group("modal analysis")
        g["eigenvalues"] = c(500)
        g["state modes"] = c(1000, 500)
        g["output modes"] = c(10, 500)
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
