#!/usr/bin/env bash
# Every program answers --help and -h with its usage on standard output and status 0, before
# it opens a window, loads a module or writes a file: each runs in an empty directory with an
# empty HOME and no display (a program that made its window first would fail), and the
# directory must stay empty.
# Usage: program_help_test.sh <program path>=<start of its usage> ...
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for entry in "$@"; do
  program=${entry%%=*}
  expected=${entry#*=}
  for option in --help -h; do
    dir="$work/run"
    rm -rf "$dir" && mkdir -p "$dir/home"
    status=0
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$dir/home" \
      "$program" "$option" > "$work/out" 2> "$work/err") || status=$?
    name=$(basename "$program")
    if [[ $status != 0 ]]; then
      echo "FAILED: $name $option exited with $status"; cat "$work/err"; failed=1
    fi
    if [[ $(head -c ${#expected} "$work/out") != "$expected" ]]; then
      echo "FAILED: $name $option: standard output does not start with '$expected':"; head -3 "$work/out"; failed=1
    fi
    if [[ -s "$work/err" ]]; then
      echo "FAILED: $name $option wrote on standard error:"; cat "$work/err"; failed=1
    fi
    left=$(cd "$dir" && find . -mindepth 1 ! -path ./home)
    if [[ -n "$left" ]]; then
      echo "FAILED: $name $option left files: $left"; failed=1
    fi
  done
done
exit $failed
