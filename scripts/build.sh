#!/usr/bin/env bash
# Installs what the preset needs, configures and builds one preset (default: "default").
# Usage: scripts/build.sh [preset [cmake cache options...]], e.g.
#   scripts/build.sh default -DJORVAK_WERROR=ON
# The default and sanitize presets build the tests (their packages are installed, and the
# tests are switched on even where the main job configured the tree without them); the bench
# preset builds the benchmarks and installs their peers.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
options=()
case "$preset" in
  default | sanitize) bash scripts/install-deps.sh test; options=(-DJORVAK_BUILD_TESTS=ON) ;;
  bench) bash scripts/install-deps.sh test bench ;;
  *) bash scripts/install-deps.sh ;;
esac
cmake --preset "$preset" "${options[@]}" "${@:2}" >/dev/null
cmake --build --preset "$preset"
