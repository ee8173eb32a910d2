"""Runs a shipped example model (or project) and checks that its visualisation file draws every
moving body: the body's group in the .glmrx holds at least one shape, and the file holds at
least one shape at all.

Usage: check_shapes.py <runner> <model file> <run directory> [<preprocessor>]

The moving bodies are the rigid bodies of the model with a translation or rotation, its
flexible bodies, and every object that carries generalized positions in the runner's state
table (bodies that module groups build themselves). A project (parameters, embedded files) is
flattened by the preprocessor first, to read its bodies.
"""
import glob
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

# Drawings that mark a point or a frame without showing the body's extent.
NOT_SHAPES = {"Group", "Frame", "InvisibleBody", "PointSet", "DynamicPointSet"}
MOTIONS = {"stateDependentTranslation", "stateDependentRotation", "timeDependentTranslation",
           "timeDependentRotation", "generalTranslation", "generalRotation"}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(element, name):
    return next((c for c in element if local(c.tag) == name), None)


def model_bodies(container, path, found):
    """Collects the paths of the moving bodies of a system or group element."""
    objects = child(container, "objects")
    for o in (objects if objects is not None else []):
        kind, name = local(o.tag), o.get("name")
        flexible = "FlexibleBody" in kind or kind.endswith("FfrBody")
        if name and (flexible or (kind == "RigidBody" and any(local(c.tag) in MOTIONS for c in o))):
            found.add(f"{path}/Object[{name}]")
    groups = child(container, "groups")
    for g in (groups if groups is not None else []):
        if local(g.tag) == "Group" and g.get("name"):
            model_bodies(g, f"{path}/Group[{g.get('name')}]", found)


def state_bodies(table):
    """The objects with generalized positions in a state table ("<path> q <index>" lines)."""
    found = set()
    with open(table) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[1] == "q" and parts[0].rsplit("/", 1)[-1].startswith("Object["):
                found.add(parts[0])
    return found


def body_group(root, path):
    """The group of the element at path ("/Group[a]/Object[b]") in the visualisation tree."""
    node = root
    for step in path.strip("/").split("/"):
        kind, name = step[:-1].split("[", 1)
        container = "groups" if kind == "Group" else "objects"
        node = next((c for c in node if local(c.tag) == "Group" and c.get("name") == container), None)
        if node is None:
            return None
        node = next((c for c in node if local(c.tag) == "Group" and c.get("name") == name), None)
        if node is None:
            return None
    return node


def shapes(element):
    return [e for e in element.iter() if local(e.tag) not in NOT_SHAPES and e.get("name") is not None
            and e.get("enable") != "false"]


def main(runner, model, run_dir, preprocessor=None):
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    run = subprocess.run([runner, "--savestatetable", model], cwd=run_dir, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        print(run.stdout)
        return f"{runner} {model} failed with exit status {run.returncode}"
    flat = model
    if preprocessor:
        flat = os.path.join(run_dir, "flat.xml")
        pp = subprocess.run([preprocessor, model, flat], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if pp.returncode != 0:
            print(pp.stdout)
            return f"{preprocessor} {model} failed with exit status {pp.returncode}"
    system = next((e for e in ET.parse(flat).iter() if local(e.tag) == "DynamicSystemSolver"), None)
    if system is None:
        return f"{flat}: no DynamicSystemSolver element"
    bodies = set()
    model_bodies(system, "", bodies)
    bodies |= state_bodies(os.path.join(run_dir, "statetable.asc"))

    files = glob.glob(os.path.join(run_dir, "*.glmrx"))
    if len(files) != 1:
        return f"{model}: expected one visualisation file in {run_dir}, found {files}"
    root = ET.parse(files[0]).getroot()
    name = os.path.basename(files[0])
    errors = []
    if not shapes(root):
        errors.append(f"{name} holds no shape at all")
    for path in sorted(bodies):
        group = body_group(root, path)
        drawn = shapes(group) if group is not None else []
        if group is None:
            errors.append(f"{name}: the moving body {path} has no group")
        elif not drawn:
            errors.append(f"{name}: no shape draws the moving body {path}")
        else:
            print(f"{path}: " + ", ".join(f"{local(e.tag)} '{e.get('name')}'" for e in drawn))
    return "\n".join(errors) or None


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    error = main(*sys.argv[1:])
    if error:
        sys.exit(error)
    print("every moving body is drawn")
