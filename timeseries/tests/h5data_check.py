"""Checks an HDF5 file against a JSON list of expectations, as h5py (and numpy) see it.

Usage: h5data_check.py FILE EXPECTATIONS.json

Each expectation names a dataset ("/g/d") or an attribute ("/g/d@name") and gives:
  kind     numpy dtype kind: i, u, f, for strings "string", for complex numbers "complex"
  size     the item size in bytes (the component size for complex numbers)
  shape    the current shape
  maxshape (datasets) the maximal shape, null for unlimited
  chunks   (datasets) the chunk shape or null
  deflate  (datasets) the deflate level or null
  values   the elements in storage order, as texts (complex: [real, imag])
  attrs    (datasets) attribute name -> string value, for the text attributes
Prints one line per failed check and exits with status 1 if there was any.
"""
import json
import sys

import h5py
import numpy as np

failures = []


def fail(what, expected, got):
    failures.append("%s: expected %r, got %r" % (what, expected, got))


def as_text(value):
    if isinstance(value, bytes):
        return value.decode("utf-8")
    return value


def check_values(where, expect, data, dtype):
    flat = np.asarray(data).reshape(-1)
    expected = expect["values"]
    if len(flat) != len(expected):
        fail(where + " element count", len(expected), len(flat))
        return
    kind = expect["kind"]
    for i, (e, g) in enumerate(zip(expected, flat)):
        if kind == "string":
            ok = as_text(g) == e
        elif kind == "complex":
            ok = (g["real"] == np.array(e[0], dtype=dtype["real"]) and g["imag"] == np.array(e[1], dtype=dtype["imag"]))
        elif kind == "f":
            ok = g == np.array(e, dtype=dtype)
        else:
            ok = int(g) == int(e)
        if not ok:
            fail("%s element %d" % (where, i), e, g)


def check_type(where, expect, dtype):
    kind = expect["kind"]
    if kind == "string":
        info = h5py.check_string_dtype(dtype)
        if info is None or info.length is not None:
            fail(where + " type", "variable-length string", dtype)
    elif kind == "complex":
        if dtype.names != ("real", "imag"):
            fail(where + " compound members", ("real", "imag"), dtype.names)
        elif dtype["real"].kind != "f" or dtype["real"].itemsize != expect["size"] or dtype.itemsize != 2 * expect["size"]:
            fail(where + " compound member type", expect["size"], dtype)
    elif dtype.kind != kind or dtype.itemsize != expect["size"]:
        fail(where + " type", "%s%d" % (kind, expect["size"]), dtype.str)


def main():
    path, expectations = sys.argv[1], sys.argv[2]
    with open(expectations, encoding="utf-8") as f:
        expectations_ = json.load(f)
    with h5py.File(path, "r") as f:
        for name, expect in expectations_.items():
            if "@" in name:
                holder, attr = name.split("@", 1)
                if attr not in f[holder].attrs:
                    fail(name, "present", "missing")
                    continue
                obj = f[holder].attrs.get_id(attr)
                dtype, shape = obj.dtype, obj.shape
                data = f[holder].attrs[attr]
            else:
                if name not in f:
                    fail(name, "present", "missing")
                    continue
                ds = f[name]
                dtype, shape = ds.dtype, ds.shape
                data = ds[()]
                if tuple(ds.maxshape) != tuple(expect["maxshape"]):
                    fail(name + " maxshape", expect["maxshape"], ds.maxshape)
                chunks = list(ds.chunks) if ds.chunks else None
                if chunks != expect["chunks"]:
                    fail(name + " chunks", expect["chunks"], chunks)
                deflate = ds.compression_opts if ds.compression == "gzip" else None
                if deflate != expect["deflate"]:
                    fail(name + " deflate", expect["deflate"], deflate)
                for key, value in expect["attrs"].items():
                    got = as_text(ds.attrs.get(key))
                    if isinstance(got, np.ndarray):
                        got = [as_text(v) for v in got]
                    if got != value:
                        fail(name + "@" + key, value, got)
            if tuple(shape) != tuple(expect["shape"]):
                fail(name + " shape", expect["shape"], shape)
            check_type(name, expect, dtype)
            check_values(name, expect, data, dtype)
    for line in failures:
        print(line)
    print("checked %d objects, %d failures" % (len(expectations_), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
