#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Idempotent: prints nothing and changes nothing when all packages are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenblas-serial-dev liblapack-dev
  libarpack2-dev libspooles-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-thread-dev
  libboost-chrono-dev libboost-regex-dev libboost-program-options-dev libboost-date-time-dev
  libxerces-c-dev libxml2-utils
  libhdf5-dev zlib1g-dev hdf5-tools python3 python3-h5py python3-numpy python3-scipy
  libsuitesparse-dev
  libsundials-dev
  libeigen3-dev python3-sympy
  python3-dev liboctave-dev
  libsimbody-dev libsiconos-numerics-dev libsiconos-kernel-dev libmujoco-dev
  qtbase5-dev libqt5svg5-dev libqt5opengl5-dev libcoin-dev libsoqt520-dev libqwt-qt5-dev libglu1-mesa-dev
  xvfb xauth libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
