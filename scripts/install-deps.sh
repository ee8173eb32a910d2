#!/usr/bin/env bash
# Installs the Debian packages of one or more purposes:
#   scripts/install-deps.sh [--list] [build] [test] [bench] [fuzz]
# "build" (always included) is what building the libraries and programs and running the
# shipped models needs: the main job (scripts/run-example.sh) installs only that. "test" adds
# what the test suite needs (GoogleTest, the SUNDIALS references, h5py, SciPy, the XML and
# HDF5 command-line tools); "bench" adds the benchmarks' library and their peers; "fuzz" the
# compiler of the fuzz preset and its fuzzer and sanitizer runtimes (scripts/fuzz.sh).
# --list prints the packages of the purposes given, one per line, and installs nothing.
# Idempotent: prints nothing and changes nothing when all packages are present.
# While another package manager holds its locks (another apt or dpkg, or the system's own
# update service after a first boot) the script waits, saying so, at most
# JORVAK_APT_LOCK_WAIT seconds (default 600), and then goes on; JORVAK_APT_LOCKS lists the
# lock files (default: those of dpkg and apt).
set -euo pipefail

# Building and running.
build_packages=(
  build-essential cmake ninja-build ccache pkg-config
  libopenblas-serial-dev
  libarpack2-dev libspooles-dev libsuitesparse-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-thread-dev
  libboost-chrono-dev libboost-regex-dev libboost-program-options-dev libboost-date-time-dev
  libxerces-c-dev
  libhdf5-dev libdeflate-dev zlib1g-dev
  # The FMU creator writes the .fmu archive.
  libzip-dev
  python3 python3-dev python3-numpy python3-sympy
  liboctave-dev
  # The language bindings: wrappers generated at build time, the Java binding's compiler.
  swig default-jdk-headless
  # The viewer.
  qtbase5-dev libqt5svg5-dev libqt5opengl5-dev libcoin-dev libsoqt520-dev libqwt-qt5-dev libglu1-mesa-dev
)

# The tests: GoogleTest, the reference solutions (SUNDIALS; its sparse solver KLU comes with
# SuiteSparse, whose CSparse the kernel links), the checks
# of written files (h5py, h5dump, xmllint) and the reference scripts (SciPy).
test_packages=(
  libgtest-dev libgmock-dev
  libsundials-dev
  libxml2-utils hdf5-tools python3-h5py python3-scipy
  # Faults injected into a run's system calls (a refused rename, a kill at one).
  strace
  # A file system without hard links for the writers' tests: a FUSE pass-through.
  libfuse3-dev fuse3
  # Variants of a project run at once, as the README shows.
  parallel
  # The viewer's tests: a real window on a virtual X server with Mesa's software renderer.
  xvfb xauth libgl1-mesa-dri
)

# The benchmarks: Google Benchmark and the peers they are measured against.
bench_peers=(libeigen3-dev libsimbody-dev libsiconos-numerics-dev libsiconos-kernel-dev libmujoco-dev)
bench_packages=(libbenchmark-dev libsundials-dev "${bench_peers[@]}")

# The fuzz preset: clang 14; libFuzzer and the sanitizer runtimes come with its compiler-rt.
fuzz_packages=(clang libclang-rt-14-dev)

list_only=false
packages=("${build_packages[@]}")
for arg in "$@"; do
  case "$arg" in
    --list) list_only=true ;;
    build) ;;
    test) packages+=("${test_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "install-deps.sh: unknown purpose '$arg' (build, test, bench, fuzz or --list)" >&2; exit 2 ;;
  esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')

if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

read -r -a apt_locks <<< "${JORVAK_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
lock_wait=${JORVAK_APT_LOCK_WAIT:-600}
[[ "$lock_wait" =~ ^[0-9]+$ ]] || { echo "install-deps.sh: JORVAK_APT_LOCK_WAIT='$lock_wait' is no number of seconds" >&2; exit 2; }

# "<lock file> <pid>" of the first lock file on which a process holds a lock (pid -1 where the
# kernel does not say), nothing when none is held. From /proc/locks: no tool beyond coreutils
# is needed on a fresh machine.
held_lock() {
  local path id holder dev
  for path in "${apt_locks[@]}"; do
    [[ -e "$path" ]] || continue
    # /proc/locks names the device by its major and minor number in hex (Linux's encoding of
    # the number that stat gives).
    dev=$(stat -L -c %d "$path")
    id=$(printf '%02x:%02x:%s' $(( ((dev >> 8) & 0xfff) | ((dev >> 32) & 0xfffff000) )) \
      $(( (dev & 0xff) | ((dev >> 12) & 0xffffff00) )) "$(stat -L -c %i "$path")")
    holder=$(awk -v id="$id" '{ for (i = 2; i < NF; ++i) if ($i == id) { print $(i - 1); exit } }' /proc/locks)
    if [[ -n "$holder" ]]; then
      echo "$path $holder"
      return
    fi
  done
}

waited=0
while held=$(held_lock) && [[ -n "$held" ]]; do
  if (( waited >= lock_wait )); then
    echo "The package manager's lock ${held% *} is still held after ${lock_wait} s; going on."
    break
  fi
  if (( waited == 0 )); then
    holder=${held#* }
    [[ "$holder" =~ ^[0-9]+$ ]] && holder="process $holder ($(cat /proc/"$holder"/comm 2>/dev/null || echo ended))" || holder="another process"
    echo "Waiting for the package manager's lock ${held% *}, held by $holder (at most ${lock_wait} s) ..."
  fi
  sleep 1
  waited=$((waited + 1))
done

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
# apt waits on its own for a lock taken in the moment since.
remaining=$(( lock_wait > waited ? lock_wait - waited : 0 ))
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$remaining" update -qq
# A peer of the benchmarks that the archive does not have is left out, said here: the build
# then leaves out the benchmarks measured against it (bench/CMakeLists.txt). Any other
# package the archive lacks fails the installation, as apt-get says.
available=()
for p in "${missing[@]}"; do
  if [[ " ${bench_peers[*]} " == *" $p "* ]] &&
     [[ "$(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ { print $2 }')" =~ ^(\(none\))?$ ]]; then
    echo "Not in the package archive: $p (a benchmark peer); the benchmarks measured against it are left out."
    continue
  fi
  available+=("$p")
done
missing=("${available[@]}")
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$remaining" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
