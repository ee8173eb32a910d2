#!/bin/sh
# Counts how often the icon cache's benchmark opens its icon file for reading: once per file,
# however often and at however many sizes the icon is drawn (each run of the benchmark writes
# its file into a directory of its own).
#   icon_reads.sh <bench_editor_core>
set -e
log=$(mktemp)
trap 'rm -f "$log"' EXIT
strace -f -e trace=openat -o "$log" "$1" --benchmark_filter=BM_QIconCachedHit --benchmark_min_time=0.05 >/dev/null 2>&1
grep -o '"[^"]*dot\.svg", O_RDONLY' "$log" | sort | uniq -c | awk '
  { files++; if ($1 > most) most = $1 }
  END { printf "%d icon file(s), each opened for reading at most %d time(s)\n", files, most; exit !(files > 0 && most == 1) }'
