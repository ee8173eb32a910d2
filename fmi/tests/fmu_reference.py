"""References of the FMU tests (Debian's /usr/bin/python3: NumPy, SciPy, h5py).

  fmu_reference.py euler ROWS     the rows of the C host's model-exchange run of the
                                  mass-spring-damper (m 2, c 200, d 4, l0 1) under u = sin 3t:
                                  "residual R" (largest difference of the FMU's derivatives
                                  from m^-1 (-c (x - l0) - d v + u) and v) and "error E"
                                  (|x(T) - solve_ivp's x(T)|, rtol 1e-10) at the last row
  fmu_reference.py times FILE DATASET   the time column of a data set of a plot file
  fmu_reference.py rows FILE DATASET    its rows, "t value" (the first two columns)
"""
import sys

import numpy as np


def euler(rows_file):
    rows = []
    with open(rows_file) as f:
        for line in f:
            if line.startswith("row "):
                rows.append([float(w) for w in line.split()[1:]])
    r = np.array(rows)
    t, x, v, xd, vd, u = r[:, 0], r[:, 1], r[:, 2], r[:, 3], r[:, 4], r[:, 5]
    m, c, d, l0 = 2.0, 200.0, 4.0, 1.0
    residual = max(np.max(np.abs(xd - v)), np.max(np.abs(vd - (-c * (x - l0) - d * v + u) / m) / (1 + np.abs(vd))))
    from scipy.integrate import solve_ivp
    sol = solve_ivp(lambda s, z: [z[1], (-c * (z[0] - l0) - d * z[1] + np.sin(3 * s)) / m], (0, t[-1]), [1.1, 0.0],
                    rtol=1e-10, atol=1e-12, method="DOP853")
    print("residual %.17g" % residual)
    print("error %.17g" % abs(x[-1] - sol.y[0, -1]))


def times(file, dataset):
    import h5py
    with h5py.File(file, "r") as f:
        for value in f[dataset][:, 0]:
            print("%.17g" % value)


def rows(file, dataset):
    import h5py
    with h5py.File(file, "r") as f:
        for row in f[dataset][:]:
            print("%.17g %.17g" % (row[0], row[1]))


if __name__ == "__main__":
    if sys.argv[1] == "euler":
        euler(sys.argv[2])
    elif sys.argv[1] == "times":
        times(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "rows":
        rows(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])
