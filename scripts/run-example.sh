#!/usr/bin/env bash
# Installs what is missing, builds the model runner and runs each shipped model in a run
# directory of its own (build/default/example-runs/<model>/), then prints where the
# results are. The earlier examples (a linear system from bracketed text, a visualisation
# file pair) run after them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target jorvakflatxml-program solve-linear-system visualisation-example
root=$PWD/build/default
results=()
for prj in "$root"/share/jorvak/examples/models/*.jorvak.xml; do
  name=$(basename "$prj" .jorvak.xml)
  run=$root/example-runs/$name
  rm -rf "$run" && mkdir -p "$run"
  echo "== $name"
  (cd "$run" && "$root/bin/jorvakflatxml" "$prj" > run.log 2>&1) || { cat "$run/run.log"; exit 1; }
  grep "Integration CPU times" "$run/run.log" || true
  for f in "$run"/*.jvkh5 "$run"/*.glmrx "$run"/*.glmrh5; do
    [ -e "$f" ] && results+=("$f")
  done
done
echo
echo "Results:"
printf '  %s\n' "${results[@]}"
echo
build/default/bin/solve-linear-system examples/linear-system/system.txt
echo
mkdir -p build/default/examples/visualisation-output
build/default/bin/visualisation-example build/default/examples/visualisation-output
