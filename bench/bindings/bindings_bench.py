#!/usr/bin/env python3
"""Benchmarks of the Python binding (run by scripts/bench.sh; never by ctest).

  1. Summing and scaling a kernel vector of 10^6 entries through its numpy view, against the
     same numpy operations on a plain array (a view costs no per-element call).
  2. The per-call cost of a wrapped evalzd (the falling body: one call, a copied result).
  3. How initialisation grows with the number of Python-derived elements: every director call
     of initializeUsingXML parses the whole document again, so n elements cost O(n^2).
  4. The per-call cost of evaluating a kernel function from Python (a scalar in and out, and a
     vector in, a copied vector out), against the same closed form written in Python.
  5. The import of the package in a fresh interpreter that writes no bytecode (as one that may
     not write beside an installation), against the import of numpy alone, which it includes.
  6. Building a model of n free bodies with a spring each (n = 10^3, 10^4, 10^5), every proxy
     kept in a list as a script that names its elements does, against the same build with the
     proxies dropped: the time, its growth exponent and the ratio of the two, which stay linear
     and near 1 (the setters that take a function look at the recorded proxies only where a
     combinator may give a part back).
  7. Building n combinators of two parts (n = 1000, 4000, 16000) through the setters that may
     give a part back, proxies kept against dropped: those setters find the combinator's parts
     by their parent, so the build stays linear however many proxies a script holds.

Usage: PYTHONPATH=<build>/bin:<build>/bindings/python/tests/probe bindings_bench.py
"""
import os
import subprocess
import sys
import tempfile
import time
import timeit

import numpy as np

import jorvak

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bindings", "python", "tests"))
from binding_test_support import falling_body  # noqa: E402


def best(stmt, number, repeat=7):
    return min(timeit.repeat(stmt, number=number, repeat=repeat)) / number


def view_against_numpy():
    n = 1_000_000 // 3 + 1
    frame = jorvak.Frame("F")
    frame.setJacobianOfTranslation(np.ones((3, n)))
    view = frame.getJacobianOfTranslation()  # the kernel's Mat3xV, 3 x n, row-major
    # numpy asks for huge pages for its own large blocks, the kernel's allocator does not:
    # the plain array gets the kernel's kind of memory so that the loops are compared.
    np.core.multiarray._set_madvise_hugepage(False)
    plain = np.ones((3, n))
    for name, op in (("sum", lambda a: a.sum()), ("scale", lambda a: a.__imul__(1.0000001))):
        # Interleaved, best of many: the machine's other load dominates single runs.
        tv = min(best(lambda: op(view), 50, 3) for _ in range(3))
        tp = min(best(lambda: op(plain), 50, 3) for _ in range(3))
        print(f"{name} of {view.size} entries: view {tv * 1e3:.3f} ms, plain {tp * 1e3:.3f} ms, ratio {tv / tp:.3f}")


def evalzd_cost():
    with tempfile.TemporaryDirectory() as d:
        old = os.getcwd()
        os.chdir(d)
        s, _ = falling_body(jorvak)
        s.initialize()

        def call():
            s.resetUpToDate()
            s.evalzd()

        t = best(call, 20000)
        print(f"evalzd (with resetUpToDate) per call: {t * 1e6:.2f} us")
        del s
        os.chdir(old)


def initialisation_growth():
    try:
        import xml_probe
    except ImportError:
        print("initialisation growth: skipped (the probe modules are built with the tests)")
        return

    class PyFrame(jorvak.Frame):
        def initializeUsingXML(self, e):
            super().initializeUsingXML(e)

    with tempfile.TemporaryDirectory() as d:
        for n in (10, 100, 400):
            path = os.path.join(d, f"model{n}.xml")
            with open(path, "w") as f:
                f.write('<Model xmlns="urn:bench">' + "".join(f'<L name="e{i}"/>' for i in range(n)) + "</Model>")
            frames = [PyFrame("f") for _ in range(n)]

            def init_all():
                for i, fr in enumerate(frames):
                    xml_probe.initializeUsingFile(fr, path, str(i))

            t = best(init_all, 1, repeat=1)
            print(f"initialising {n} Python elements from one document: {t * 1e3:.1f} ms ({t / n * 1e6:.0f} us each)")


def function_call_cost():
    q = jorvak.QuadraticFunction_double_double(1.0, 2.0, 3.0)
    p = jorvak.PolynomFunction_VecV_VecV(np.array([1.0, 2.0, 3.0]))
    p.initialize()
    x = np.array([0.5])
    tq = best(lambda: q(0.5), 200000)
    tp = best(lambda: p(x), 100000)
    def closed_form(t):
        return (3.0 * t + 2.0) * t + 1.0

    tpy = best(lambda: closed_form(0.5), 200000)
    print(f"QuadraticFunction_double_double call: {tq * 1e9:.0f} ns; PolynomFunction_VecV_VecV call: "
          f"{tp * 1e9:.0f} ns; the closed form as a Python function: {tpy * 1e9:.0f} ns")


def import_against_numpy(repeat=7):
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")

    def fresh_import(module):
        times = []
        for _ in range(repeat):
            start = time.perf_counter()
            subprocess.run([sys.executable, "-c", f"import {module}"], env=env, check=True)
            times.append(time.perf_counter() - start)
        return min(times)

    bare, numpy_only, package = fresh_import("sys"), fresh_import("numpy"), fresh_import("jorvak")
    print(f"import in a fresh interpreter: numpy {(numpy_only - bare) * 1e3:.1f} ms, jorvak "
          f"{(package - bare) * 1e3:.1f} ms (its own part {(package - numpy_only) / (numpy_only - bare):.2f} x numpy's)")


def build_bodies(n, keep):
    """Builds n free bodies with a spring each into a new system; the seconds it took. keep:
    every proxy made is held until the system is deleted."""
    held = []
    start = time.perf_counter()
    s = jorvak.DynamicSystemSolver("Bodies")
    world = s.getFrameI()
    for i in range(n):
        body = jorvak.RigidBody(f"Body{i}")
        body.setFrameOfReference(world)
        frame = body.getFrameC()
        body.setFrameForKinematics(frame)
        body.setMass(1.0)
        translation = jorvak.TranslationAlongYAxis_VecV()
        body.setTranslation(translation)
        s.addObject(body)
        spring = jorvak.SpringDamper(f"Spring{i}")
        law = jorvak.LinearSpringDamperForce(100.0, 1.0)
        spring.setForceFunction(law)
        spring.setUnloadedLength(1.0)
        spring.connect(world, frame)
        s.addLink(spring)
        if keep:
            held.append((body, frame, translation, spring, law))
    took = time.perf_counter() - start
    del held, s
    return took


def growth_with_proxies_kept(build, what, sizes):
    """Times build(n, keep) for each size with the proxies kept and dropped; prints both, their
    ratio and the growth exponent of the kept ones."""
    import math

    times = {}
    for n in sizes:
        # Interleaved, best of three: the machine's other load dominates single runs.
        kept = min(build(n, True) for _ in range(3))
        dropped = min(build(n, False) for _ in range(3))
        times[n] = kept
        print(f"building {n} {what}: proxies kept {kept:.3f} s, dropped {dropped:.3f} s, ratio {kept / dropped:.2f}")
    first, last = sizes[0], sizes[-1]
    exponent = math.log(times[last] / times[first]) / math.log(last / first)
    print(f"growth exponent with the proxies kept, {first} to {last}: {exponent:.2f}")


def build_growth(sizes=(1_000, 10_000, 100_000)):
    growth_with_proxies_kept(build_bodies, "bodies with a spring each", sizes)


def build_combinators(n, keep):
    """Builds n combinators of two parts and replaces both through the setters that give a
    part back; the seconds it took. keep: every proxy made is held to the end."""
    held = []
    start = time.perf_counter()
    for i in range(n):
        first = (jorvak.ConstantFunction_double_double(-1.0), jorvak.ConstantFunction_double_double(1.0))
        both = jorvak.BidirectionalFunction_double_double(*first)
        # Each setter gives the part it replaces back to its giver.
        positive, negative = jorvak.ConstantFunction_double_double(2.0), jorvak.ConstantFunction_double_double(-2.0)
        both.setPositiveDirectionalFunction(positive)
        both.setNegativeDirectionalFunction(negative)
        if keep:
            held.append((both, positive, negative) + first)
    took = time.perf_counter() - start
    del held
    return took


def combinator_growth(sizes=(1_000, 4_000, 16_000)):
    growth_with_proxies_kept(build_combinators, "combinators of two parts", sizes)


if __name__ == "__main__":
    import_against_numpy()
    view_against_numpy()
    evalzd_cost()
    initialisation_growth()
    function_call_cost()
    build_growth()
    combinator_growth()
