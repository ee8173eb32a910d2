# Lists an HDF5 file as h5py sees it: one line per group and dataset, in name order:
#   group <path>
#   dataset <path> <rows>x<cols> labels=<l1>|<l2>|... rows=<v00>,<v01>;<v10>,...
# Values are written with repr (shortest exact form).
import sys
import h5py

def visit(name, obj):
    if isinstance(obj, h5py.Group):
        print("group /" + name)
    else:
        labels = obj.attrs.get("Column Label")
        labels = "|".join(l.decode() if isinstance(l, bytes) else str(l) for l in labels) if labels is not None else ""
        rows = ";".join(",".join(repr(float(v)) for v in row) for row in obj[()])
        print("dataset /%s %dx%d labels=%s rows=%s" % (name, obj.shape[0], obj.shape[1], labels, rows))

with h5py.File(sys.argv[1], "r") as f:
    f.visititems(visit)
