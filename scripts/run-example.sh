#!/usr/bin/env bash
# Installs what is missing, builds and runs the shipped examples: a linear system read
# from bracketed text, and a visualisation file pair with a plot-style time series.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target solve-linear-system visualisation-example
build/default/bin/solve-linear-system examples/linear-system/system.txt
echo
mkdir -p build/default/examples/visualisation-output
build/default/bin/visualisation-example build/default/examples/visualisation-output
