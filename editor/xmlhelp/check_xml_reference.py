"""Checks the XML reference page against the schemas and the plot features the sources define.

Usage: check_xml_reference.py <jorvakxml.html> <source directory>

- Elements and types list their attributes with types, value elements their units.
- Every element held that a schema's notes give a default or a list of values shows them
  beside it, in the entry of the global declaration that holds it.
- Every plot feature that the kernel and the modules with a vocabulary register is in the
  page's index under its namespace, and the index names no other.
"""

import html
import os
import re
import sys
import xml.etree.ElementTree as ET

BASE = "http://www.jorvak.org/"
# A module folder and the namespace of its vocabulary; the electronics have none.
MODULE_NAMESPACES = {"control": "JorvakControl", "flexiblebody": "JorvakFlexibleBody",
                     "hydraulics": "JorvakHydraulics", "physics": "JorvakPhysics", "interface": "JorvakInterface"}


def registered_features(source):
    """(namespace, name) of the plot features registered in the sources."""
    found = set()
    kernel = re.compile(r"^JORVAK_DEFINE_PLOTFEATURE\(\s*\w+\s*,\s*(\w+)\s*,", re.M)
    module = re.compile(r"EnumFactory<Jorvak::PlotFeatureEnum>\s+\w+\s*\([^;]*?%\s*\"(\w+)\"\s*\)", re.S)
    for top in ("kernel", "modules"):
        for root, _, files in os.walk(os.path.join(source, top)):
            if "/tests" in root:
                continue
            parts = os.path.relpath(root, source).split(os.sep)
            for name in files:
                if not name.endswith(".cc"):
                    continue
                text = open(os.path.join(root, name), encoding="utf-8").read()
                if top == "kernel":
                    found |= {(BASE + "Jorvak", n) for n in kernel.findall(text)}
                elif len(parts) > 1 and parts[1] in MODULE_NAMESPACES:
                    found |= {(BASE + MODULE_NAMESPACES[parts[1]], n) for n in module.findall(text)}
    return found


XS = "{http://www.w3.org/2001/XMLSchema}"
DOC = "{http://www.jorvak.org/SchemaNotes}"
# The schema folders and the namespace of their vocabulary.
SCHEMA_FOLDERS = [("kernel/schema", "Jorvak"), ("visualisation/schema", "Glimra")] + [
    ("modules/" + folder, ns) for folder, ns in MODULE_NAMESPACES.items()]


def noted_children(source):
    """(anchor, child, texts the page shows beside it) of every element declaration that the
    schemas' notes give a default or values, with the anchor of the global declaration that
    holds it."""
    out = []
    for folder, ns in SCHEMA_FOLDERS:
        path = os.path.join(source, folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith(".xsd.in"):
                continue
            root = ET.parse(os.path.join(path, name)).getroot()
            groups = {g.get("name"): g for g in root.findall(XS + "group")}
            for decl in root:
                kind = {XS + "element": "element", XS + "complexType": "type"}.get(decl.tag)
                if not kind or not decl.get("name"):
                    continue
                anchor = "%s%s:%s:%s" % (BASE, ns, kind, decl.get("name"))
                # The elements of a model group stand in the entry of each declaration using it.
                used = [groups[r.get("ref").split(":")[-1]] for r in decl.iter(XS + "group")
                        if r.get("ref") and r.get("ref").split(":")[-1] in groups]
                for e in [e for d in [decl] + used for e in d.iter(XS + "element")]:
                    texts = []
                    if e.get(DOC + "default") is not None:
                        texts.append("default <code>%s</code>" % html.escape(e.get(DOC + "default")))
                    if e.get(DOC + "values") is not None:
                        texts.append("one of " + ", ".join(
                            "<code>%s</code>" % html.escape(v.strip()) for v in e.get(DOC + "values").split("|")))
                    if texts:
                        out.append((anchor, e.get("name") or e.get("ref"), texts))
    return out


def held_texts(entry, child):
    """The texts the "Holds:" line of an entry gives beside a child name (the name and what
    follows it in parentheses), one per place the name stands."""
    holds = re.search(r'<p class="children">Holds: (.*?)</p>', entry, re.S)
    if not holds:
        return []
    line, name, out = holds.group(1), "<code>%s</code>" % child, []
    start = line.find(name)
    while start >= 0:
        end = start + len(name)
        if line.startswith(" (", end):
            depth, end = 0, end + 1
            for end in range(end, len(line)):
                depth += {"(": 1, ")": -1}.get(line[end], 0)
                if depth == 0:
                    break
            end += 1
        out.append(line[start:end])
        start = line.find(name, end)
    return out


def block(page, anchor):
    start = page.find('id="%s"' % anchor)
    if start < 0:
        return None
    return page[start:page.find("</div>", start)]


def main(page_file, source):
    page = open(page_file, encoding="utf-8").read()
    faults = []
    # (anchor, texts the block holds)
    cases = [
        ("http://www.jorvak.org/Plexary:element:Embed",
         ["<code>href</code> (<code>pv:filenamePartialEval</code>)", "<code>parameterHref</code>",
          "<code>count</code> (<code>pv:integerFullEval</code>)", "<code>counterName</code>", "<code>onlyif</code>"]),
        ("http://www.jorvak.org/Plexary:type:scalar",
         ["<code>unit</code> (<code>pv:unit</code>) units: ", "<code>convertUnit</code>"]),
        ("http://www.jorvak.org/Plexary:type:unit", ["Values: ", "<code>mm</code>", "<code>kg</code>"]),
        ("http://www.jorvak.org/Jorvak:type:ElementReference",
         ["<code>ref</code> (<code>pv:stringPartialEval</code>, required)"]),
        ("http://www.jorvak.org/Jorvak:type:RigidBody",
         ["<code>mass</code> (<code>pv:massScalar</code> units: <code>kg</code>, <code>t</code>, <code>g</code>"]),
        ("http://www.jorvak.org/Jorvak:element:SpringDamper",
         ["Plot features: ", "<code>deflection</code>", "<code>generalizedRelativePosition</code>",
          "<code>plotRecursive</code>", "<code>unloadedLength</code> (<code>pv:lengthScalar</code> units: <code>m</code>"]),
        ("http://www.jorvak.org/Jorvak:element:RigidBodyObserver", ["<code>energy</code>"]),
        # What a modeller must know and no element name says: descriptions, units, defaults.
        ("http://www.jorvak.org/JorvakControl:element:LinearSystemAnalyzer",
         ["linear_system_analysis.h5", "of the selected modes in rad/s", "Frequencies are in Hz"]),
        ("http://www.jorvak.org/JorvakControl:type:FrequencyAmplitudePhaseArray", ["Rows of frequency (Hz)"]),
        ("http://www.jorvak.org/Jorvak:element:Joint", ["forceDirection and momentDirection are matrices"]),
        ("http://www.jorvak.org/Jorvak:element:JointConstraint", ["Without an initialGuess"]),
        ("http://www.jorvak.org/Jorvak:type:DynamicSystemSolver", ["stopIfNoConvergence (default false)"]),
        # How impacts act, which side of a contour acts and what a gear's play is.
        ("http://www.jorvak.org/Jorvak:element:UnilateralNewtonImpact",
         ["closing speed of 0.01 m/s on and falls smoothly to 0 at 0.001 m/s", "not read from XML"]),
        ("http://www.jorvak.org/Jorvak:element:Contact",
         ["simultaneous impact on every closed contact", "within 1e-8 m of touching", "a hop lower than the gap tolerance",
          "e² h whatever the correction value"]),
        ("http://www.jorvak.org/Jorvak:type:RootFindingIntegrator",
         ["What the ends do not show can pass unseen", "w / (2 v)", "warned of once a run for each link"]),
        ("http://www.jorvak.org/Jorvak:element:PlanarNurbsContour", ["right of the direction of increasing curve parameter"]),
        ("http://www.jorvak.org/Jorvak:element:SpatialNurbsContour", ["eta tangent crossed with the xi tangent"]),
        ("http://www.jorvak.org/Jorvak:element:CylindricalGear", ["2 b / r2 (r2 its pitch radius)"]),
        ("http://www.jorvak.org/Glimra:type:Cylinder", ["drawn along the local y axis"]),
        ("http://www.jorvak.org/Glimra:type:DynamicColoredBody", ["in HSV"]),
        ("http://www.jorvak.org/Jorvak:type:GlimraColoredBody", ["in HSV"]),
        ("http://www.jorvak.org/Plexary:type:scalar", ["convertUnit, used where no unit"]),
        # How the drawings a newcomer got wrong lie in their frames.
        ("http://www.jorvak.org/Glimra:type:Frustum",
         ["about the local z axis", "top circle (topRadius) lies in the plane z = 0",
          "base circle (baseRadius) in the plane z = -height"]),
        ("http://www.jorvak.org/Glimra:type:Rotation", ["turned about the local y axis"]),
        ("http://www.jorvak.org/Glimra:type:Extrusion", ["extruded along +z by height"]),
        ("http://www.jorvak.org/Glimra:type:IvScreenAnnotation",
         ["window coordinates", "x runs from -1 at the left edge"]),
        ("http://www.jorvak.org/Glimra:type:DynamicNurbsCurve", ["nothing places, turns or scales the curve"]),
        ("http://www.jorvak.org/Glimra:type:InvisibleBody", ["each 1 long, whatever scaleFactor"]),
        ("http://www.jorvak.org/JorvakControl:element:StateMachine",
         ["<code>transition</code> (attributes: <code>source</code>", "<code>signal</code> <code>pv:stringPartialEval</code>"]),
    ]
    for anchor, texts in cases:
        b = block(page, anchor)
        if b is None:
            faults.append("no entry " + anchor)
            continue
        for t in texts:
            if t not in b:
                faults.append("%s lacks %s" % (anchor, t))
    # (anchor, child, texts beside it): the defaults and values a newcomer looked for in vain,
    # then those of every element the schemas' notes give them.
    held = [
        ("http://www.jorvak.org/Jorvak:element:LinearRegularizedCoulombFriction", "marginalVelocity",
         ["<code>pv:velocityScalar</code>", "default <code>0.01 m/s</code>"]),
        ("http://www.jorvak.org/Jorvak:element:LinearRegularizedStribeckFriction", "marginalVelocity",
         ["default <code>0.01 m/s</code>"]),
        ("http://www.jorvak.org/Jorvak:type:RootFindingIntegrator", "rootFindingAccuracy", ["default <code>1e-10"]),
        ("http://www.jorvak.org/Jorvak:element:Contact", "normalImpactLaw",
         ["UnilateralNewtonImpact with restitution 0 for a UnilateralConstraint"]),
        ("http://www.jorvak.org/Jorvak:type:RootFindingIntegrator", "toleranceForPositionConstraints",
         ["default <code>-1"]),
        ("http://www.jorvak.org/Jorvak:type:RootFindingIntegrator", "toleranceForVelocityConstraints",
         ["default <code>-1"]),
        ("http://www.jorvak.org/Jorvak:type:RigidBody", "generalizedVelocityOfRotation",
         ["default <code>&quot;derivativeOfGeneralizedPositionOfRotation&quot;</code>; one of ",
          "<code>&quot;coordinatesOfAngularVelocityWrtFrameOfReference&quot;</code>",
          "<code>&quot;coordinatesOfAngularVelocityWrtFrameForKinematics&quot;</code>"]),
    ]
    noted = noted_children(source)
    if not noted:
        faults.append("no default noted in the schemas below " + source)
    for anchor, child, texts in held + noted:
        b = block(page, anchor)
        shown = held_texts(b, child) if b is not None else []
        if not shown:
            faults.append("%s does not show %s among the elements it holds" % (anchor, child))
        elif not any(all(t in s for t in texts) for s in shown):
            faults.append("%s shows %s without %s" % (anchor, child, " and ".join(texts)))
    listed = set(re.findall(r'<li class="feature" id="feature:\[([^\]]*)\](\w+)"', page))
    registered = registered_features(source)
    if not registered:
        faults.append("no plot feature registration found below " + source)
    for ns, name in sorted(registered - listed):
        faults.append("plot feature [%s]%s is registered but not in the reference" % (ns, name))
    for ns, name in sorted(listed - registered):
        faults.append("plot feature [%s]%s is in the reference but registered nowhere" % (ns, name))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
