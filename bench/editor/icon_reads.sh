#!/bin/sh
# Counts how often a benchmark opens an icon file for reading: once per file, however often
# and at however many sizes the icon is drawn and however many items show it. By default the
# icon cache's benchmark and its file dot.svg (each run writes it into a directory of its own);
# BM_ContourItemsAndRows with contour.svg checks the contours' rows.
#   icon_reads.sh <bench_editor_core> [benchmark filter] [icon file name]
set -e
filter=${2:-BM_QIconCachedHit}
name=${3:-dot.svg}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
strace -f -e trace=openat -o "$log" "$1" --benchmark_filter="$filter" --benchmark_min_time=0.05 >/dev/null 2>&1
grep -o "\"[^\"]*$name\", O_RDONLY" "$log" | sort | uniq -c | awk '
  { files++; if ($1 > most) most = $1 }
  END { printf "%d icon file(s), each opened for reading at most %d time(s)\n", files, most; exit !(files > 0 && most == 1) }'
