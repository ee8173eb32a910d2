"""Checks the built schemas against what the preprocessor relies on.

Usage: check_schema_types.py <schema build directory> <measurement.xml>

- Every attribute that names another element by its path (ref, ref1, ref2 and the signal of
  a state machine's transition) is of a partially evaluated type, so that parameters and
  Embed counters can be written into it as {...}.
- Every unit attribute is typed by a unit type of the Plexary namespace (no free text), and
  those types hold the units of the measurement list: pv:unit all of them, pv:MUnit exactly
  those of the measure M.
- Values that have no dimension (friction and restitution coefficients, Poisson's ratio, the
  scale factors of the tyre laws) are of a dimensionless type, so that a unit of a length or a
  time is refused on them instead of converting them.
Prints one line per fault and exits with status 1 when there is any.
"""

import os
import re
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


def check_unit_attributes(path, tree, ns, faults):
    for a in tree.iter(XS + "attribute"):
        if a.get("name") != "unit":
            continue
        uri, local = resolve(a.get("type") or "", ns)
        if not (uri.endswith("/Plexary") and (local == "unit" or local.endswith("Unit"))):
            faults.append("%s: attribute unit of type %s is not a unit type" % (path, a.get("type")))


DIMENSIONLESS = re.compile(r"^(frictionCoefficient|restitutionCoefficient|poissonsRatio|scaleFactor(For)?[A-Z]\w*)$")


def check_dimensionless_values(path, tree, ns, faults):
    for e in tree.iter(XS + "element"):
        name, type_ = e.get("name"), e.get("type")
        if name is None or type_ is None or not DIMENSIONLESS.match(name):
            continue
        uri, local = resolve(type_, ns)
        if not (uri.endswith("/Plexary") and local.startswith("dimensionless")):
            faults.append("%s: element %s of type %s has no dimension but takes units of any quantity"
                          % (path, name, type_))


def check_unit_types(path, tree, measurement, faults):
    table = ET.parse(measurement).getroot()
    measures = {m.get("name"): [u.get("name") for u in m] for m in table}
    enums = {}
    for t in tree.iter(XS + "simpleType"):
        if t.get("name") == "unit" or (t.get("name") or "").endswith("Unit"):
            enums[t.get("name")] = [e.get("value") for e in t.iter(XS + "enumeration")]
    expected = {m + "Unit": units for m, units in measures.items()}
    expected["unit"] = [u for units in measures.values() for u in units]
    for name, units in sorted(expected.items()):
        if enums.get(name) != units:
            faults.append("%s: pv:%s holds %s, the measurement list %s" % (path, name, enums.get(name), units))
    for name in sorted(set(enums) - set(expected)):
        faults.append("%s: pv:%s is no measure of the measurement list" % (path, name))


def main(directory, measurement):
    faults = []
    found = 0
    for path in schemas(directory):
        found += 1
        tree, ns = ET.parse(path), prefixes(path)
        check_references(path, tree, ns, faults)
        check_unit_attributes(path, tree, ns, faults)
        check_dimensionless_values(path, tree, ns, faults)
        if tree.getroot().get("targetNamespace", "").endswith("/Plexary"):
            check_unit_types(path, tree, measurement, faults)
    if found == 0:
        faults.append("no schema found below " + directory)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
