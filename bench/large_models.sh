#!/usr/bin/env bash
# The growth of reading and initialising large models, pinned to one core: jorvakflatxml
# --donotintegrate (not plotted and positions plotted) and plexarypp (bodies listed, one
# Embed), each on 10^3, 10^4 and 10^5 free bodies with a spring each (testsupport's
# generator, through bench_runner_large_models and bench_preprocessor_large_models). Prints
# per case the wall time and peak resident set per body at each size and the ratios
# time(10^4)/time(10^3) and time(10^5)/time(10^4) (linear growth: 10).
# Usage: bench/large_models.sh [build directory (build/bench)] [core (0)] [benchmark filter (.)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
core=${2:-0}
filter=${3:-.}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for b in runner_large_models preprocessor_large_models; do
  taskset -c "$core" "$build/bin/bench_$b" --benchmark_filter="$filter" --benchmark_format=json \
    --benchmark_out="$out/$b.json" --benchmark_out_format=json >/dev/null
done
/usr/bin/python3 - "$out"/*.json <<'EOF'
import json, re, sys
cases = {}
for f in sys.argv[1:]:
    for b in json.load(open(f))["benchmarks"]:
        name = b["name"]
        m = re.search(r"bodies:(\d+)", name) or re.search(r"/(\d+)/", name)
        bodies = int(m.group(1))
        case = re.sub(r"/bodies:\d+|/\d+(?=/)|/iterations:\d+|/real_time", "", name)
        if "error_occurred" in b:
            cases.setdefault(case, {})[bodies] = (None, None, b.get("error_message", ""))
            continue
        scale = {"s": 1, "ms": 1e-3, "us": 1e-6, "ns": 1e-9}[b["time_unit"]]
        cases.setdefault(case, {})[bodies] = (b["real_time"] * scale, b.get("kB_per_body"), "")
print(f"{'case':44s} {'bodies':>7s} {'time s':>9s} {'kB/body':>8s} {'ratio':>6s}")
for case, sizes in sorted(cases.items()):
    previous = None
    for n in sorted(sizes):
        t, kb, err = sizes[n]
        if t is None:
            print(f"{case:44s} {n:7d} failed: {err[:60]}")
            previous = None
            continue
        ratio = f"{t / previous:6.1f}" if previous else ""
        print(f"{case:44s} {n:7d} {t:9.2f} {kb:8.1f} {ratio:>6s}")
        previous = t
EOF
