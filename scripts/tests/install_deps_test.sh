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

# A package manager that runs (its lock held) is waited for, with a message that names the
# lock and its holder, and the installation goes on once it is free; one that keeps its lock
# past the bound is given up on, and the installation goes on all the same.
work=$(mktemp -d)
holder_pid=""
cleanup() { [[ -z "$holder_pid" ]] || kill "$holder_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/bin"
# Every package missing; apt-get only notes that it was called.
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >> "%s/apt.log"\n' "$work" > "$work/bin/apt-get"
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"
lock="$work/lock-frontend"
: > "$lock"
# Holds an fcntl lock on the file for $2 seconds, as dpkg does.
hold() {
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "w"); fcntl.lockf(f, fcntl.LOCK_EX); open(sys.argv[1] + ".held", "w").close(); time.sleep(float(sys.argv[2]))' "$1" "$2" &
  holder_pid=$!
  for _ in $(seq 100); do [[ -e "$1.held" ]] && return; sleep 0.1; done
  fail "the lock holder did not start"
}
install_with_lock() {
  JORVAK_APT_LOCKS="$work/none $lock" JORVAK_APT_LOCK_WAIT=$1 PATH="$work/bin:$PATH" bash scripts/install-deps.sh 2>&1
}

hold "$lock" 3
out=$(install_with_lock 60) || fail "the installation after a wait failed: $out"
wait "$holder_pid" || true
holder_pid=""
[[ "$out" == *"Waiting for the package manager's lock $lock, held by process "*"(at most 60 s)"* ]] ||
  fail "no message of the wait for the lock: $out"
[[ "$out" == *"Installing: "* && "$out" != *"still held"* ]] || fail "the installation did not go on after the wait: $out"
grep -q "install -y" "$work/apt.log" 2>/dev/null || fail "apt-get install was not called after the wait"

rm -f "$work/apt.log" "$lock.held"
hold "$lock" 60
out=$(install_with_lock 1) || fail "the installation past the bound failed: $out"
kill "$holder_pid" 2>/dev/null || true
holder_pid=""
[[ "$out" == *"The package manager's lock $lock is still held after 1 s; going on."*"Installing: "* ]] ||
  fail "the bound of the wait was not kept: $out"
grep -q "DPkg::Lock::Timeout=0 install" "$work/apt.log" 2>/dev/null || fail "apt-get install was not called past the bound"

# No lock held: no word of waiting.
rm -f "$work/apt.log"
out=$(install_with_lock 60) || fail "the installation without a held lock failed: $out"
[[ "$out" != *"Waiting"* ]] || fail "a wait was announced without a held lock: $out"
exit $failed
