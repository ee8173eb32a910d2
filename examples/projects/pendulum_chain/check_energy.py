"""Checks a run of the pendulum chain: every rod's data set is there, the run reached its end
time and the mechanical energy stayed that of the start (released at rest, horizontal: 0).
Usage: check_energy.py <plot file> <n> <l> <m>"""
import sys

import h5py
import numpy as np

path, n, l, m = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
g = 9.81
J = m * l**2 / 12
f = h5py.File(path, "r")
names = sorted(f["/objects"].keys())
assert names == ["Link%d" % i for i in range(n)], names


def column(d, label):
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    return d[:, labels.index(label)]


data = [f["/objects/Link%d/data" % i] for i in range(n)]
t = column(data[0], "time")
assert abs(t[-1] - 2) < 1e-12, t[-1]
q = np.array([column(d, "generalized position (0)") for d in data])
u = np.array([column(d, "generalized velocity (0)") for d in data])
phi, w = np.cumsum(q, axis=0), np.cumsum(u, axis=0)  # absolute angles and angular velocities
energy = np.zeros_like(t)
tip_x, tip_y, tip_vx, tip_vy = (np.zeros_like(t) for _ in range(4))
for i in range(n):
    cx, cy = tip_x + l / 2 * np.cos(phi[i]), tip_y + l / 2 * np.sin(phi[i])
    vx, vy = tip_vx - l / 2 * np.sin(phi[i]) * w[i], tip_vy + l / 2 * np.cos(phi[i]) * w[i]
    energy += 0.5 * m * (vx**2 + vy**2) + 0.5 * J * w[i] ** 2 + m * g * cy
    tip_x, tip_y = tip_x + l * np.cos(phi[i]), tip_y + l * np.sin(phi[i])
    tip_vx, tip_vy = tip_vx - l * np.sin(phi[i]) * w[i], tip_vy + l * np.cos(phi[i]) * w[i]
drift = np.max(np.abs(energy)) / (n * m * g * l)
assert drift < 1e-5, drift
# The chain has fallen: its tip went well below the pivot.
assert np.min(tip_y) < -l, np.min(tip_y)
print("pendulum chain: %d links, energy drift %.1e" % (n, drift))
