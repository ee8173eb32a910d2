#!/usr/bin/env bash
# Builds the benchmarks and runs them all (or those matching the filter given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh bench
for b in build/bench/bin/bench_*; do
  "$b" --benchmark_filter="${1:-.}"
done
