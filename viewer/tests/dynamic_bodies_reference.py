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


{"spring": spring, "spine": spine, "flexible": flexible}[sys.argv[1]]()
