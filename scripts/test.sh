#!/usr/bin/env bash
# Installs what is missing for building and for the tests (scripts/install-deps.sh test),
# builds and runs every test through ctest.
# Usage: scripts/test.sh [default|sanitize [cmake cache options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/build.sh "$preset" "${@:2}"
ctest --preset "$preset"
