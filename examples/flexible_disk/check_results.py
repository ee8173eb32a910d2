"""Checks the results of the flexible-disk example: the NURBS disk's visualisation rows (time
first, 7 + 3·(nj + pU)·(nr + 1) + 6·nj·drawDegree = 250 values for 8 × 2 elements of degree 3)
and the disk's coordinates in the plot file."""
import sys

import h5py
import numpy as np

stem = sys.argv[1]
with h5py.File(stem + ".glmrh5", "r") as f:
    series = []
    f.visititems(lambda n, o: series.append(o) if isinstance(o, h5py.Dataset) and n.endswith("data") else None)
    assert len(series) == 1, [s.name for s in series]
    d = series[0][()]
    assert d.shape[1] == 250, d.shape
    t = d[:, 0]
    assert np.all(np.diff(t) > 0) and abs(t[-1] - 0.1) < 1e-9, t
    # Inner rim points (columns 106 …, three per sector): the clamped hub nodes (every third)
    # stay on the circle of radius 0.05, the points between them close to it.
    rim = d[:, 106:106 + 3 * 24].reshape(len(t), 24, 3)
    radius = np.hypot(rim[:, :, 0], rim[:, :, 1])
    assert np.max(np.abs(radius[:, ::3] - 0.05)) < 1e-12, radius[:, ::3]
    assert np.max(np.abs(radius - 0.05)) < 0.05 * 0.05, radius
    print("visualisation checked:", d.shape[0], "rows of", d.shape[1])
with h5py.File(stem + ".jvkh5", "r") as f:
    found = {}
    f.visititems(lambda n, o: found.__setitem__(n.split("/")[-2], o) if isinstance(o, h5py.Dataset) and n.endswith("/data") else None)
    disk = found["Disk"]
    assert disk.shape[0] == len(t), disk.shape
    print("plot file checked:", disk.shape[0], "rows")
