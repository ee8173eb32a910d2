#!/usr/bin/env bash
# Runs variants of the pendulum chain at once, one process and one folder each, as the README's
# passage on parameter studies shows, and checks that every folder ends with its own run's
# files: the plot file of a chain of n rods holds n rods.
# Usage: run_variants.sh <jorvakxml> <project folder> <work folder> <n> [<n> ...]
set -euo pipefail
jorvakxml=$1 project=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
for n in "$@"; do
  mkdir "n$n"
  cp "$project"/link.jvkmx "n$n"/
  sed "s|<pv:scalarParameter name=\"n\">[0-9]*<|<pv:scalarParameter name=\"n\">$n<|" \
    "$project"/pendulum_chain.jvkx >"n$n"/pendulum_chain.jvkx
done
# The README's command, with the runner named by its path.
parallel --will-cite --halt now,fail=1 "cd n{} && '$jorvakxml' pendulum_chain.jvkx >run.log 2>&1" ::: "$@"
for n in "$@"; do
  /usr/bin/python3 - "n$n/PendulumChain.jvkh5" "$n" <<'PY'
import sys
import h5py

path, n = sys.argv[1], int(sys.argv[2])
with h5py.File(path, "r") as f:
    rods = sorted(f["/objects"].keys())
    if rods != [f"Link{i}" for i in range(n)]:
        sys.exit(f"{path}: expected the {n} rods of its own variant, found {rods}")
print(f"{path}: {n} rods")
PY
done
