#!/usr/bin/env bash
# Installs what is missing, builds and runs the shipped example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
build/default/bin/solve-linear-system examples/linear-system/system.txt
