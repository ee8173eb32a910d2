"""Reference values of the dynamic-body tests, computed with NumPy and colorsys.

Usage: dynamic_bodies_reference.py CASE; prints lines "name value ..."."""
import colorsys
import sys

import numpy as np


def out(name, *values):
    print(name, *("%.17g" % v for v in values))


def hue_of(c, lo, hi):
    t = np.zeros_like(c) if hi == lo else (c - lo) / (hi - lo)
    return np.where(t < 0, 2 / 3, np.where(t > 1, 0, (1 - t) * 2 / 3))


def spring():
    r = 0.2 / 7
    out("r", r)
    out("L0", 4 * 8 * r)
    out("points", int(120 * 8) + 1)
    out("lastZ", np.hypot(2, 0))
    out("angle", np.arccos(np.dot([0, 0, 1], [1, 0, 0])))
    out("blue", *colorsys.hsv_to_rgb(colorsys.rgb_to_hsv(0, 0, 1)[0], 1, 1))
    # frame 50 of 100 steps over one turn: colour value t / 2 pi = 0.5
    out("green", *colorsys.hsv_to_rgb(hue_of(np.array([0.5]), 0, 1)[0], 1, 1))
    for coils in (3, 2.004):
        m = int(120 * coils)
        out("points%g" % coils, m + 1)
        out("reach%g" % coils, m / (120 * coils))


def spine():
    for name, (a, b) in (("twistA", (0.5, 0)), ("twistAB", (0.5, 0.5))):
        out(name, np.arccos(np.cos(a) * np.cos(b)))


def flexible():
    values = np.array([-0.2, 0, 0.5, 1, 1.7])
    hues = hue_of(values, 0, 1)
    out("hues", *hues)
    s, v = 0.8, 0.9
    for k, h in enumerate(hues):
        out("diffuse%d" % k, *colorsys.hsv_to_rgb(h, s, v))
        out("specular%d" % k, *colorsys.hsv_to_rgb(h, 0.7 * s, v))


def nurbs():
    # colour values of the control points in their row groups, range 0 to 1
    values = np.array([-0.2, 0.5, 1.7, 0.25, 1, 0])
    s, v = 0.8, 0.9
    for k, h in enumerate(hue_of(values, 0, 1)):
        out("diffuse%d" % k, *colorsys.hsv_to_rgb(h, s, v))
        out("specular%d" % k, *colorsys.hsv_to_rgb(h, 0.7 * s, v))


def rot(axis, a):
    c, s = np.cos(a), np.sin(a)
    m = {"x": [[1, 0, 0], [0, c, -s], [0, s, c]], "y": [[c, 0, s], [0, 1, 0], [-s, 0, c]],
         "z": [[c, -s, 0], [s, c, 0], [0, 0, 1]]}[axis]
    return np.array(m)


def disk():
    Na, Nr, pa, pr, d = 4, 2, 3, 3, 5
    M = Na + pa
    n = (Nr + 1) * M
    g = Na * d
    out("columns", 7 + 3 * n + 6 * g)
    out("points", n + 4 * g)
    out("indices", 15 * g)
    pos = np.array([0.5, -0.25, 0.1])
    R = rot("x", 0.3) @ rot("y", -0.2) @ rot("z", 0.7)
    for name, r in (("inner", 0.5), ("outer", 1.5)):
        for m in (0, 3):
            phi = 2 * np.pi * m / g
            out("%s%d" % (name, m), *(R @ np.array([r * np.cos(phi), r * np.sin(phi), 0]) + pos))


{"spring": spring, "spine": spine, "flexible": flexible, "nurbs": nurbs, "disk": disk}[sys.argv[1]]()
