#!/usr/bin/env bash
# Installs what building and running need (no test or benchmark packages), builds the model
# runners and runs each shipped flat model and each shipped project in a run directory of
# its own (build/default/example-runs/<model>/), then prints where the results are. The
# earlier examples (a linear system from bracketed text, a visualisation file pair) run
# after them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A new build tree is configured without the tests, whose packages the main job does not
# install (scripts/test.sh switches them on); an existing one keeps its settings.
options=()
[[ -f build/default/CMakeCache.txt ]] || options=(-DJORVAK_BUILD_TESTS=OFF)
cmake --preset default "${options[@]}" >/dev/null
cmake --build --preset default --target jorvakflatxml-program jorvakxml-program solve-linear-system visualisation-example \
  rlc-circuit flexible-disk
root=$PWD/build/default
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
build/default/bin/solve-linear-system examples/linear-system/system.txt
echo
mkdir -p build/default/examples/visualisation-output
build/default/bin/visualisation-example build/default/examples/visualisation-output
