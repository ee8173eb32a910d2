#!/usr/bin/env bash
# Installs what is missing for building and for the tests (scripts/install-deps.sh test),
# builds and runs every test through ctest.
# Usage: scripts/test.sh [default|sanitize [cmake cache options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/build.sh "$preset" "${@:2}"
# As many tests at once as the machine has cores (a test preset cannot say "all cores").
ctest --preset "$preset" --parallel "$(nproc)"
