#!/usr/bin/env bash
# The package lists of scripts/install-deps.sh by purpose: the main job (scripts/run-example.sh)
# installs no benchmark peer and no test-only package; the test and bench purposes bring them.
set -euo pipefail
cd "$(dirname "$0")/../.."
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Is package $2 in the list given for the purposes $1 (words)?
listed() {
  local list
  list=$(bash scripts/install-deps.sh --list $1)
  grep -qx -- "$2" <<< "$list"
}

peers=(libmujoco-dev libsimbody-dev libsiconos-kernel-dev libsiconos-numerics-dev libbenchmark-dev libeigen3-dev)
test_only=(libgtest-dev libgmock-dev libsundials-dev python3-h5py python3-scipy hdf5-tools libxml2-utils)
for p in "${peers[@]}" "${test_only[@]}"; do
  ! listed "" "$p" || fail "the main job's list holds $p"
done
for p in "${peers[@]}"; do
  listed bench "$p" || fail "the bench list lacks $p"
  ! listed test "$p" || fail "the test list holds the benchmark package $p"
done
for p in "${test_only[@]}"; do
  listed test "$p" || fail "the test list lacks $p"
done
for p in cmake libhdf5-dev libxerces-c-dev libopenblas-serial-dev python3-dev python3-numpy python3-sympy; do
  for purposes in "" test bench; do
    listed "$purposes" "$p" || fail "the list for '${purposes:-build}' lacks $p"
  done
done
# The fuzz compiler and runtimes only with the fuzz purpose.
for p in clang libclang-rt-14-dev; do
  listed fuzz "$p" || fail "the fuzz list lacks $p"
  for purposes in "" test bench; do
    ! listed "$purposes" "$p" || fail "the list for '${purposes:-build}' holds the fuzz package $p"
  done
done
# No package twice in a list.
dups=$(bash scripts/install-deps.sh --list test bench | sort | uniq -d)
[[ -z "$dups" ]] || fail "packages listed twice: $dups"

# The main job asks for the build purpose only.
calls=$(grep -E 'install-deps\.sh' scripts/run-example.sh)
[[ -n "$calls" ]] || fail "scripts/run-example.sh has no install step"
while read -r line; do
  [[ "$line" =~ install-deps\.sh[[:space:]]*(build)?[[:space:]]*$ ]] ||
    fail "scripts/run-example.sh installs more than the build packages: $line"
done <<< "$calls"

# An unknown purpose is refused and installs nothing.
if out=$(bash scripts/install-deps.sh --list tests 2>&1); then
  fail "an unknown purpose was accepted"
else
  [[ "$out" == *"unknown purpose 'tests'"* ]] || fail "unexpected message for an unknown purpose: $out"
fi
exit $failed
