"""Lists an HDF5 file as h5py sees it: groups, datasets (shape, maximal shape, type, rows)
and attributes, one line each. Usage: h5py_listing.py FILE [swmr]"""
import sys

import h5py


def main():
    path = sys.argv[1]
    swmr = len(sys.argv) > 2 and sys.argv[2] == "swmr"
    with h5py.File(path, "r", swmr=swmr) as f:
        root = h5py.h5g.open(f.id, b"/")
        print("root link_creation_order=%d" % root.get_create_plist().get_link_creation_order())

        def visit(name, obj):
            if isinstance(obj, h5py.Group):
                names = []
                obj.id.links.iterate(lambda n: names.append(n.decode()), idx_type=h5py.h5.INDEX_CRT_ORDER)
                print("group /%s link_creation_order=%d children=%s"
                      % (name, obj.id.get_create_plist().get_link_creation_order(), ",".join(names)))
            else:
                print("dataset /%s shape=%s maxshape=%s dtype=%s" % (name, obj.shape, obj.maxshape, obj.dtype))
            for key, value in obj.attrs.items():
                if isinstance(value, bytes):
                    value = value.decode()
                print("attr /%s@%s=%s" % (name, key, value))
        f.visititems(visit)
        print("end")


if __name__ == "__main__":
    main()
