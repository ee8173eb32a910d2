"""References of the FMU tests (Debian's /usr/bin/python3: NumPy, SciPy, h5py).

  fmu_reference.py euler ROWS     the rows of the C host's model-exchange run of the
                                  mass-spring-damper (m 2, c 200, d 4, l0 1) under u = sin 3t:
                                  "residual R" (largest difference of the FMU's derivatives
                                  from m^-1 (-c (x - l0) - d v + u) and v) and "error E"
                                  (|x(T) - solve_ivp's x(T)|, rtol 1e-10) at the last row
  fmu_reference.py times FILE DATASET   the time column of a data set of a plot file
  fmu_reference.py rows FILE DATASET    its rows, "t value" (the first two columns)
  fmu_reference.py repeated FILE...     "repeated FILE DATASET T" for each time series (a data
                                  set of rows whose first column is "time") that holds a row
                                  of the time T more than once
  fmu_reference.py compare WHOLE STEPPED RTOL ATOL   the data sets of two plot files:
                                  "missing NAME" for one that only WHOLE has, "extra NAME" for
                                  one that only STEPPED has, "shape NAME A B" for sizes that
                                  differ, "differs NAME I" for a text element that differs, per
                                  numeric one "worst NAME R" (the largest |a - b| of a column
                                  relative to the largest |a| of that column) and
                                  "exceeds NAME N" where N elements differ by more than
                                  RTOL |a|max + ATOL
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


def datasets(f):
    import h5py
    found = {}
    f.visititems(lambda name, item: found.__setitem__(name, item) if isinstance(item, h5py.Dataset) else None)
    return found


def is_time_series(dataset):
    labels = dataset.attrs.get("Column Label")
    if labels is None or dataset.ndim != 2 or len(labels) == 0:
        return False
    first = labels[0].decode() if isinstance(labels[0], bytes) else str(labels[0])
    return first == "time"


def repeated(files):
    import h5py
    for file in files:
        with h5py.File(file, "r") as f:
            for name, dataset in sorted(datasets(f).items()):
                if not is_time_series(dataset):
                    continue
                times = dataset[:, 0]
                values, counts = np.unique(times, return_counts=True)
                for t in values[counts > 1]:
                    print("repeated %s %s %.17g" % (file, name, t))


def compare(whole_file, stepped_file, rtol, atol):
    import h5py
    with h5py.File(whole_file, "r") as w, h5py.File(stepped_file, "r") as s:
        whole, stepped = datasets(w), datasets(s)
        for name in sorted(set(whole) - set(stepped)):
            print("missing", name)
        for name in sorted(set(stepped) - set(whole)):
            print("extra", name)
        for name in sorted(set(whole) & set(stepped)):
            a, b = whole[name][()], stepped[name][()]
            if np.shape(a) != np.shape(b):
                print("shape", name, "x".join(map(str, np.shape(a))), "x".join(map(str, np.shape(b))))
                continue
            if not np.issubdtype(np.asarray(a).dtype, np.number):
                for i, (x, y) in enumerate(zip(np.ravel(a), np.ravel(b))):
                    if x != y:
                        print("differs", name, i)
                continue
            a, b = np.atleast_2d(np.asarray(a, dtype=float)), np.atleast_2d(np.asarray(b, dtype=float))
            if a.size == 0:
                continue
            scale = np.max(np.abs(a), axis=0)
            difference = np.abs(a - b)
            relative = np.where(scale > 0, difference / np.where(scale > 0, scale, 1), difference)
            print("worst %s %.17g" % (name, np.max(relative)))
            exceeding = int(np.count_nonzero(difference > rtol * scale + atol))
            if exceeding:
                print("exceeds", name, exceeding)


if __name__ == "__main__":
    if sys.argv[1] == "euler":
        euler(sys.argv[2])
    elif sys.argv[1] == "times":
        times(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "rows":
        rows(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "repeated":
        repeated(sys.argv[2:])
    elif sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
    else:
        sys.exit("unknown command " + sys.argv[1])
