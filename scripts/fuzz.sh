#!/usr/bin/env bash
# Fuzzes one reader for a number of minutes: scripts/fuzz.sh TARGET MINUTES [JOBS]
# TARGET is matrix_text, symbolic_text, xml_parser, glmrx, flat_model, preprocessor, fe_readers
# or tyre_property. Builds the fuzz preset (clang, libFuzzer, address + undefined sanitizers)
# and runs bin/fuzz_TARGET on a working copy of the checked-in corpus (new inputs go to
# build/fuzz/corpus/TARGET; the checked-in corpus is not touched). Every path given to the
# fuzzer is absolute: targets change their working directory. A finding is kept in
# build/fuzz/findings/TARGET/ (the script names the folder) and the script exits non-zero;
# add the input to fuzz/corpus/TARGET once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
targets="matrix_text, symbolic_text, xml_parser, glmrx, flat_model, preprocessor, fe_readers, tyre_property"
target=${1:?usage: scripts/fuzz.sh TARGET MINUTES [JOBS]}
minutes=${2:?usage: scripts/fuzz.sh TARGET MINUTES [JOBS]}
jobs=${3:-1}
case "$target" in
  matrix_text | symbolic_text | xml_parser | glmrx | flat_model | preprocessor | fe_readers | tyre_property) ;;
  *) echo "unknown fuzz target '$target' ($targets)" >&2; exit 2 ;;
esac
[[ "$minutes" =~ ^[0-9]+$ && "$jobs" =~ ^[0-9]+$ ]] || { echo "MINUTES and JOBS are whole numbers" >&2; exit 2; }

bash scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target"

work=$root/build/fuzz/corpus/$target
findings=$root/build/fuzz/findings/$target
seeds=$root/fuzz/corpus/$target
mkdir -p "$work" "$findings"
cp -n "$seeds"/* "$work"/ 2>/dev/null || true
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
args=(-max_total_time=$((minutes * 60)) -timeout=30 -rss_limit_mb=4096 -max_len=65536
      -artifact_prefix="$findings/" -print_final_stats=1)
if [[ "$jobs" -gt 1 ]]; then
  # The workers' logs (fuzz-N.log) go to the findings folder too.
  args+=(-jobs="$jobs" -workers="$jobs")
  cd "$findings"
fi
echo "fuzzing $target for $minutes min; findings go to $findings"
status=0
"$root/build/fuzz/bin/fuzz_$target" "${args[@]}" "$work" "$seeds" || status=$?
if [[ $status -ne 0 ]] || compgen -G "$findings/crash-*" >/dev/null || compgen -G "$findings/timeout-*" >/dev/null ||
   compgen -G "$findings/oom-*" >/dev/null || compgen -G "$findings/leak-*" >/dev/null; then
  echo "fuzz_$target: finding(s) in $findings (status $status)" >&2
  exit $(( status == 0 ? 1 : status ))
fi
echo "fuzz_$target: no finding"
