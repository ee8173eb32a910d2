#!/usr/bin/env bash
# What a run maps: the runner started on a flat model that needs neither Python nor a sparse
# solver loads no Python (libpython, libophidra), no SPOOLES or ARPACK (nor the MPI they
# bring) and no BLAS or LAPACK but OpenBLAS's: LD_DEBUG=files lists every object the dynamic
# linker opens, at start-up and later.
# Usage: mapped_libraries_test.sh <exit status> <program> <args...>
set -euo pipefail
expected=$1
shift
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
cd "$log"
status=0
LD_DEBUG=files LD_DEBUG_OUTPUT="$log/ld" "$@" > run.txt 2>&1 || status=$?
[[ $status == "$expected" ]] || { cat run.txt; echo "FAILED: $* exited with $status, not $expected"; exit 1; }
opened=$(cat "$log"/ld.* | sed -n 's/.*file=\([^ ]*\) \[0\];  *generating link map.*/\1/p' | sort -u)
[[ -n "$opened" ]] || { echo "FAILED: no objects seen (LD_DEBUG=files gave nothing)"; exit 1; }
failed=0
for unwanted in 'libpython' 'libophidra' 'libjorvakxml-python' 'libspooles' 'libarpack' 'libmpi' 'libtalvix-sparse'; do
  if grep -q -- "$unwanted" <<< "$opened"; then
    echo "FAILED: $unwanted was loaded:"; grep -- "$unwanted" <<< "$opened"; failed=1
  fi
done
# One BLAS/LAPACK: OpenBLAS's own library, no libblas.so.3 or liblapack.so.3 of any kind.
if grep -E -q '(^|/)lib(blas|lapack)\.so' <<< "$opened"; then
  echo "FAILED: a second BLAS/LAPACK was loaded:"; grep -E '(^|/)lib(blas|lapack)\.so' <<< "$opened"; failed=1
fi
grep -q 'libopenblas' <<< "$opened" || { echo "FAILED: OpenBLAS was not loaded"; failed=1; }
exit $failed
