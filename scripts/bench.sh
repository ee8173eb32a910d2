#!/usr/bin/env bash
# Installs the benchmarks' packages (Google Benchmark and the peers: MuJoCo, Simbody,
# Siconos, Eigen, SUNDIALS), builds the benchmarks and runs them all (or those matching the
# filter given).
# Usage: scripts/bench.sh [filter]
#        scripts/bench.sh --build-only [cmake cache options...]   (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--build-only" ]]; then
  bash scripts/build.sh bench "${@:2}"
  exit 0
fi
bash scripts/build.sh bench
for b in build/bench/bin/bench_*; do
  if [[ "$b" == */bench_editor && -z "${DISPLAY:-}" ]]; then
    # The editor's window draws its 3D view with GL: a virtual X server with Mesa's renderer.
    viewer/tests/run_gui_test.sh "$(command -v xvfb-run)" "$b" --benchmark_filter="${1:-.}"
  else
    "$b" --benchmark_filter="${1:-.}"
  fi
done
# The Python binding's benchmarks (a script: the interpreter is /usr/bin/python3).
if [[ "bindings" =~ ${1:-.} ]]; then
  PYTHONPATH=build/bench/bin:build/bench/bindings/python/tests/probe /usr/bin/python3 bench/bindings/bindings_bench.py
fi
