#!/usr/bin/env bash
# The build writes the runners' grammar cache again whenever a schema or module file
# changes: every schema of share/plexary/schema and every module file of share/jorvakmodules
# in the build tree is an input of the cache's rule (as Ninja knows it).
# Usage: grammar_cache_dependencies_test.sh <ninja> <build directory> <cache, relative to it>
set -euo pipefail
ninja=$1
build=$2
cache=$3
cd "$build"
inputs=$("$ninja" -t query "$cache" | sed -n '/^  input:/,/^  outputs:/s/^    //p')
[[ -n "$inputs" ]] || { echo "FAILED: $ninja -t query $cache lists no inputs"; exit 1; }
failed=0
while IFS= read -r file; do
  if ! grep -qxF -- "$file" <<< "$inputs"; then
    echo "FAILED: $file is no input of $cache: editing it would leave the cache stale"
    failed=1
  fi
done < <(find share/plexary/schema -name '*.xsd' | sort; ls share/jorvakmodules/*.jorvakmodule.xml)
exit $failed
