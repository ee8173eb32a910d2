#!/usr/bin/env bash
# Installs what is missing, configures and builds one preset (default: "default").
# Usage: scripts/build.sh [preset [cmake cache options...]], e.g.
#   scripts/build.sh default -DJORVAK_WERROR=ON
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/install-deps.sh
cmake --preset "$preset" "${@:2}" >/dev/null
cmake --build --preset "$preset"
