"""Checks the plot file of the rlc-circuit example: the currents of R1 and R2 against the
closed forms over the whole run, and the voltage of R1 (-R·I)."""
import sys

import h5py
import numpy as np


def column(d, label):
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    return d[:, labels.index(label)]


with h5py.File(sys.argv[1], "r") as f:
    found = {}
    f.visititems(lambda n, o: found.__setitem__(n.split("/")[-2], o) if isinstance(o, h5py.Dataset) and n.endswith("/data") else None)
    r1, r2 = found["R1"], found["R2"]
    t = r1[:, 0]
    i1, i2 = column(r1, "Current"), column(r2, "Current")
    assert np.max(np.abs(i1 - 2.5 * (1 - np.exp(-20 * t)))) < 1e-8, "R1"
    assert np.max(np.abs(i2 - 10 / 7 * np.exp(-2 * t) * np.sin(14 * t))) < 1e-8, "R2"
    assert np.max(np.abs(column(r1, "Voltage") + 4 * i1)) < 1e-12, "voltage of R1"
    print("plot file checked:", len(t), "rows")
