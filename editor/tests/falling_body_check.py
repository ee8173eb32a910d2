"""Checks the plot file of a full run of the falling body: 101 rows up to t = 1, the height
y(1) = 1 - 4.905 and the velocity 1 - 9.81 at the end.
Usage: falling_body_check.py <plot file>"""
import sys

import h5py

f = h5py.File(sys.argv[1], "r")
d = f["/objects/Body0/data"]
labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
column = lambda label: d[:, labels.index(label)]
t, y, v = column("time"), column("generalized position (0)"), column("generalized velocity (0)")
assert d.shape[0] == 101, d.shape
assert abs(t[-1] - 1) < 1e-12, t[-1]
assert abs(y[-1] - (1 - 4.905)) < 1e-9, y[-1]
assert abs(v[-1] - (1 - 9.81)) < 1e-9, v[-1]
print("falling body: %d rows, y(1) = %.12g, v(1) = %.12g" % (d.shape[0], y[-1], v[-1]))
