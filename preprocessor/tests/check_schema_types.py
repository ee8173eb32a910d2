"""Checks the built schemas against what the preprocessor relies on.

Usage: check_schema_types.py <schema build directory>

- Every attribute that names another element by its path (ref, ref1, ref2 and the signal of
  a state machine's transition) is of a partially evaluated type, so that parameters and
  Embed counters can be written into it as {...}.
Prints one line per fault and exits with status 1 when there is any.
"""

import os
import sys
import xml.etree.ElementTree as ET

XS = "{http://www.w3.org/2001/XMLSchema}"
REFERENCE_ATTRIBUTES = {"ref", "ref1", "ref2", "signal"}


def schemas(directory):
    for root, _, files in os.walk(directory):
        for name in sorted(files):
            if name.endswith(".xsd"):
                yield os.path.join(root, name)


def prefixes(path):
    """The namespace prefixes declared in a schema file (ElementTree drops them)."""
    return {prefix: uri for _, (prefix, uri) in ET.iterparse(path, events=["start-ns"])}


def resolve(qname, ns):
    if ":" not in qname:
        return ns.get("", ""), qname
    prefix, local = qname.split(":", 1)
    return ns.get(prefix, "?" + prefix), local


def check_references(path, tree, ns, faults):
    for a in tree.iter(XS + "attribute"):
        name = a.get("name")
        if name not in REFERENCE_ATTRIBUTES or a.get("type") is None:
            continue
        uri, local = resolve(a.get("type"), ns)
        if not (uri.endswith("/Plexary") and local.endswith("PartialEval")):
            faults.append("%s: attribute %s of type %s names an element but is not partially evaluated"
                          % (path, name, a.get("type")))


def main(directory):
    faults = []
    found = 0
    for path in schemas(directory):
        found += 1
        check_references(path, ET.parse(path), prefixes(path), faults)
    if found == 0:
        faults.append("no schema found below " + directory)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
