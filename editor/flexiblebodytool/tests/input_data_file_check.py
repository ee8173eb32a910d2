"""Prints what an input data file holds, for the tests: per root object its name, kind,
dtype and shape, one line each; then the values asked for on the command line."""
import sys

import h5py
import numpy

path = sys.argv[1]
with h5py.File(path, "r") as f:
    print("attributes", len(f.attrs))
    for name in f:
        obj = f[name]
        if isinstance(obj, h5py.Dataset):
            print("dataset", name.replace(" ", "_"), obj.dtype.str, "x".join(str(s) for s in obj.shape) or "scalar")
        else:
            print("group", name.replace(" ", "_"))
    for name in sys.argv[2:]:
        data = numpy.asarray(f[name.replace("_", " ")][()], dtype=float).ravel()
        print("values", name, " ".join(repr(float(x)) for x in data))
        if data.size and f[name.replace("_", " ")].ndim == 2 and f[name.replace("_", " ")].shape[0] == f[name.replace("_", " ")].shape[1]:
            a = f[name.replace("_", " ")][()]
            print("symmetric", name, int(numpy.array_equal(a, a.T)))
