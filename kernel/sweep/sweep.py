#!/usr/bin/env python3
"""The sweep: small models of each family along its axes, written as flat projects, validated
against the project schema, run by the runner, and every plotted row held to the family's
invariants. Writes the verdict of every case (case, axes, invariant, worst value, bound, status)
to <out>/<family>.tsv and a summary to stdout; exits 1 when a case fails that the list of known
failures does not name, one it names holds, or one it names with the words its run says fails
without its run saying them. A listed case marked "wrong, unsaid" passes while it fails and is
counted apart ("known unsaid"): a wrong result its run does not say, to be mended.

Usage: sweep.py --runner <jorvakflatxml> --schema <jorvakproject.xsd> --out <dir>
                [--family <name>]... [--full | --reduced] [--jobs N] [--known <file>] [--keep]
       sweep.py --families <name>...   (checks that these are all the families)
JORVAK_SWEEP=full in the environment is --full.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import time

import numpy as np

import sweep_families
from sweep_cases import Check, Run


# The cases of a family that fail or are known, shown on stdout (all are in the table).
SHOWN = 40


# The marker of a listed case whose wrong result its run does not say.
UNSAID = "wrong, unsaid:"


class Known:
    """A listed case: the words its run says (a refusal or warning, matched within its output
    or its status), or, marked unsaid, what is wrong in a result the run does not say."""

    def __init__(self, text):
        self.unsaid = text.startswith(UNSAID)
        self.words = text[len(UNSAID):].strip() if self.unsaid else text

    def said_by(self, outputs):
        return any(self.words in o for o in outputs)


def read_known(path):
    """The known failures: one case a line, "<case> | <words its run says>" or
    "<case> | wrong, unsaid: <what is wrong>"; # starts a comment."""
    known = {}
    if not path:
        return known
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            case, bar, text = line.partition(" | ")
            if not bar or not text.strip() or text.strip() == UNSAID:
                raise ValueError(f"{path}:{number}: expected \"<case> | <words its run says>\" or "
                                 f"\"<case> | {UNSAID} <what is wrong>\"")
            known[case.strip()] = Known(text.strip())
    return known


def said(run):
    """What a run says: its output and how it ended."""
    end = f"timed out after {run.seconds:.0f} s" if run.timed_out else f"status {run.status}"
    return run.output + "\n" + end


def verdict(listed, holds, outputs):
    """A case's status from whether its checks hold, its line in the known failures (None: not
    listed) and what its runs said."""
    if listed is None:
        return "holds" if holds else "FAILS"
    if holds:
        return "now holds"
    if listed.unsaid:
        return "known unsaid"
    return "known said" if listed.said_by(outputs) else "FAILS"


def validate(schema, files):
    """The files the schema refuses, with xmllint's message."""
    refused = {}
    for start in range(0, len(files), 200):
        batch = files[start:start + 200]
        r = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", schema] + batch,
                           capture_output=True, text=True)
        if r.returncode:
            for f in batch:
                lines = [l for l in r.stderr.splitlines() if l.startswith(f) and "validates" not in l]
                if lines:
                    refused[f] = lines[0][len(f):].strip()
    return refused


# How long a run interrupted at its time bound may take to close its files.
INTERRUPT_GRACE = 10


def run_case(runner, case, directory, slower):
    case.timeout *= slower
    os.makedirs(directory, exist_ok=True)
    start = time.monotonic()
    with subprocess.Popen([runner, "model.jorvak.xml"], cwd=directory, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace") as p:
        try:
            out, err = p.communicate(timeout=case.timeout)
            case.run = Run(directory, case.system, p.returncode, out + err, scale=case.scale)
        except subprocess.TimeoutExpired:
            # Interrupted as a user would, so that the run closes its files and takes its shared
            # memory with it; killed only if it does not end by itself soon after.
            p.terminate()
            try:
                out, err = p.communicate(timeout=INTERRUPT_GRACE)
            except subprocess.TimeoutExpired:
                p.kill()
                out, err = p.communicate()
            case.run = Run(directory, case.system, -1, out + err, timed_out=True, scale=case.scale)
    case.run.seconds = time.monotonic() - start
    # Direct write: kept beside the model of a case that fails, to read what its run said.
    with open(os.path.join(directory, "output.txt"), "w") as f:
        f.write(said(case.run) + "\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runner")
    p.add_argument("--schema")
    p.add_argument("--out")
    p.add_argument("--family", action="append")
    p.add_argument("--full", action="store_true")
    p.add_argument("--reduced", action="store_true", help="every code at one tolerance, no other axis")
    p.add_argument("--families", nargs="*", help="check that these are the sweep's families, all of them")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--known")
    p.add_argument("--slower", type=float, default=1.0, help="the runner's slowness: a factor on every case's time bound")
    p.add_argument("--keep", action="store_true", help="keep the run directories of cases that hold")
    args = p.parse_args()
    if args.families is not None:
        missing = set(sweep_families.FAMILIES) ^ set(args.families)
        if missing:
            print("families not registered as tests or not in the sweep:", " ".join(sorted(missing)))
        return 1 if missing else 0
    if not (args.runner and args.schema and args.out):
        p.error("--runner, --schema and --out are needed to run families")
    scope = "full" if args.full or os.environ.get("JORVAK_SWEEP") == "full" else \
        "reduced" if args.reduced else "default"
    try:
        known = read_known(args.known)
    except ValueError as e:
        print(e)
        return 1
    unknown = [case for case in known if case.split(" ", 1)[0] not in sweep_families.FAMILIES]
    if unknown:
        print("known failures of no family:", *unknown, sep="\n  ")
        return 1
    unexpected = 0
    for family in args.family or list(sweep_families.FAMILIES):
        unexpected += sweep_family(args, family, scope, known)
    return 1 if unexpected else 0


def sweep_family(args, family, scope, known):
    cases, comparisons = sweep_families.FAMILIES[family](scope)
    if scope == "reduced":
        # The reduced run (under the sanitizers) looks for faults of memory in the runs that
        # hold: the known failures, some of which run to their time bound, are left out.
        cases = [c for c in cases if c.id not in known]
        comparisons = [c for c in comparisons if c.id not in known and all(r in cases for r in c.cases)]
    root = os.path.join(args.out, "runs", family)
    shutil.rmtree(root, ignore_errors=True)
    directories = [os.path.join(root, str(i)) for i in range(len(cases))]
    ids = [c.id for c in cases]
    assert len(set(ids)) == len(ids), "two cases of one name in " + family
    for case, directory in zip(cases, directories):
        os.makedirs(directory)
        # Direct write: a model of the run's own fresh directory in the build tree.
        with open(os.path.join(directory, "model.jorvak.xml"), "w") as f:
            f.write(case.xml)
        with open(os.path.join(directory, "case.txt"), "w") as f:
            f.write(case.id + "\n")
    refused = validate(args.schema, [os.path.join(d, "model.jorvak.xml") for d in directories])
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        list(pool.map(lambda cd: run_case(args.runner, *cd, args.slower), zip(cases, directories)))

    rows, summary = [], {"holds": 0, "known said": 0, "known unsaid": 0, "FAILS": 0, "now holds": 0}
    failed_lines, failed_directories = [], set()
    run_seconds = 0.0
    for item, directory in list(zip(cases, directories)) + [(c, None) for c in comparisons]:
        model = os.path.join(directory, "model.jorvak.xml") if directory else None
        if model in refused:
            checks = [Check("model valid by the schema: " + refused[model], float("inf"), 0)]
        else:
            checks = item.verdicts()
        holds = all(c.holds for c in checks)
        status = verdict(known.get(item.id), holds, [said(c.run) for c in getattr(item, "cases", [item])])
        if status == "FAILS" and item.id in known:
            checks.insert(0, Check("its run says the listed words: " + known[item.id].words[:120], np.inf, 0))
        summary[status] += 1
        axes = " ".join(f"{k}={v}" for k, v in item.axes.items())
        seconds = sum(c.run.seconds for c in getattr(item, "cases", [item])) if directory else 0.0
        run_seconds += seconds
        for c in checks:
            rows.append(f"{item.id}\t{axes}\t{c.invariant}\t{c.worst:.6g}\t{c.bound:.3g}\t"
                        f"{status if not c.holds or holds else 'holds'}\t{seconds:.2f}")
        if status != "holds":
            first = next((c for c in checks if not c.holds), None)
            what = f"{first.invariant}: {first.worst:.4g} > {first.bound:.3g}" if first else "every invariant holds"
            failed_lines.append(f"  {status:12s} {item.id}: {what}")
        if not holds:
            failed_directories.update(c.run.directory for c in getattr(item, "cases", [item]))
    if not args.keep:
        for directory in set(directories) - failed_directories:
            shutil.rmtree(directory, ignore_errors=True)
    table = os.path.join(args.out, family + ".tsv")
    # Direct write: the table is the test's output in the build tree, written again each run.
    with open(table, "w") as f:
        f.write("case\taxes\tinvariant\tworst\tbound\tstatus\trun seconds\n" + "\n".join(rows) + "\n")
    print(f"{family}: {len(cases)} runs ({run_seconds:.0f} s), {len(comparisons)} comparisons: " +
          ", ".join(f"{v} {k}" for k, v in summary.items() if v) + f" (table: {table})")
    for line in failed_lines[:SHOWN]:
        print(line)
    if len(failed_lines) > SHOWN:
        print(f"  ... {len(failed_lines) - SHOWN} more in the table")
    sys.stdout.flush()
    return summary["FAILS"] + summary["now holds"]


if __name__ == "__main__":
    sys.exit(main())
