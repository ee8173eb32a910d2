#!/bin/sh
# Counts how often the icon cache's benchmark opens its icon file: once, however often and at
# however many sizes the icon is drawn.
#   icon_reads.sh <bench_editor_core>
set -e
log=$(mktemp)
trap 'rm -f "$log"' EXIT
strace -f -e trace=openat -o "$log" "$1" --benchmark_filter=BM_QIconCachedHit --benchmark_min_time=0.05 >/dev/null
opens=$(grep -c 'dot.svg"' "$log" || true)
echo "dot.svg opened $opens time(s)"
[ "$opens" -eq 1 ]
