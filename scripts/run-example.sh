#!/usr/bin/env bash
# Installs what building and running need (no test or benchmark package), builds the model
# runners and the viewer and runs each shipped flat model and each shipped project in a run
# directory of its own (<build>/example-runs/<model>/), then prints where the results are and
# how to look at them. The earlier examples (a linear system from bracketed text, a
# visualisation file pair) run after them.
# Usage: scripts/run-example.sh [--build-only] [build directory (default: build/default)]
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
[[ "${1:-}" == --build-only ]] && { build_only=true; shift; }
build=${1:-build/default}
bash scripts/install-deps.sh
# A new build tree is configured without the tests, whose packages the main job does not
# install (scripts/test.sh switches them on); an existing one keeps its settings.
options=()
[[ -f $build/CMakeCache.txt ]] || options=(-DJORVAK_BUILD_TESTS=OFF)
cmake --preset default -B "$build" "${options[@]}" >/dev/null
# The main job's targets (CI builds them with the test packages hidden: .ci/main-job-build).
targets=(jorvakflatxml-program jorvakxml-program glimra-program solve-linear-system visualisation-example
         rlc-circuit flexible-disk)
cmake --build "$build" --target "${targets[@]}"
$build_only && exit 0
root=$(realpath "$build")
results=()
# run <name> <program> <file>: runs the program on the file in example-runs/<name>/ and
# collects the results.
run() {
  local run=$root/example-runs/$1
  rm -rf "$run" && mkdir -p "$run"
  (cd "$run" && "$root/bin/$2" "$3" > run.log 2>&1) || { cat "$run/run.log"; exit 1; }
  grep "Integration CPU times" "$run/run.log" || true
  for f in "$run"/*.jvkh5 "$run"/*.glmrx "$run"/*.glmrh5 "$run"/linear_system_analysis.h5; do
    [ -e "$f" ] && results+=("$f")
  done
  return 0
}
for prj in "$root"/share/jorvak/examples/models/*.jorvak.xml; do
  name=$(basename "$prj" .jorvak.xml)
  echo "== $name"
  run "$name" jorvakflatxml "$prj"
done
# Projects with parameters and embedded model files, preprocessed in memory by jorvakxml.
for dir in "$root"/share/jorvak/examples/projects/*/; do
  name=$(basename "$dir")
  echo "== $name (jorvakxml)"
  run "$name" jorvakxml "${dir%/}/$name.jvkx"
done
# A circuit built in code (examples/rlc-circuit): the program writes its plot file itself.
echo "== rlc-circuit"
mkdir -p "$root/example-runs/rlc-circuit"
(cd "$root/example-runs/rlc-circuit" && "$root/bin/rlc-circuit")
results+=("$root/example-runs/rlc-circuit/RLC.jvkh5")
# A spinning disk built in code (examples/flexible_disk): plot file and visualisation pair.
echo "== flexible-disk"
mkdir -p "$root/example-runs/flexible-disk"
(cd "$root/example-runs/flexible-disk" && "$root/bin/flexible-disk" > run.log 2>&1) || { cat "$root/example-runs/flexible-disk/run.log"; exit 1; }
results+=("$root/example-runs/flexible-disk/FlexibleDisk."{jvkh5,glmrx,glmrh5})
echo
echo "Results:"
printf '  %s\n' "${results[@]}"
echo
"$root/bin/solve-linear-system" examples/linear-system/system.txt
echo
mkdir -p "$root/examples/visualisation-output"
"$root/bin/visualisation-example" "$root/examples/visualisation-output"
echo
# How to look at the results: the animation in the viewer, and a column of a plot file (the
# body's generalized positions and velocities; the first column is the time).
pendulum=$root/example-runs/double_pendulum
echo "To look at the results, for instance the double pendulum's:"
echo "  $root/bin/glimra $pendulum/DoublePendulum.glmrx"
echo "  /usr/bin/python3 -c \"import h5py; d = h5py.File('$pendulum/DoublePendulum.jvkh5', 'r', swmr=True)['/objects/Rod1/data']; print(d.attrs['Column Label'][1], d[:, 1])\""
echo "(h5py is one of the packages of the tests, which scripts/test.sh installs)"
