#!/usr/bin/env bash
# Fuzzes one reader for a number of minutes: scripts/fuzz.sh TARGET MINUTES [JOBS]
# TARGET is matrix_text, symbolic_text, xml_parser, glmrx, flat_model or preprocessor. Builds the fuzz preset
# (clang, libFuzzer, address + undefined sanitizers) and runs bin/fuzz_TARGET on a
# working copy of the checked-in corpus (new inputs go to build/fuzz/corpus/TARGET; the
# checked-in corpus is not touched). A finding is written to build/fuzz/findings/TARGET/
# and the script exits non-zero; add the input to fuzz/corpus/TARGET once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET MINUTES [JOBS]}
minutes=${2:?usage: scripts/fuzz.sh TARGET MINUTES [JOBS]}
jobs=${3:-1}
case "$target" in
  matrix_text | symbolic_text | xml_parser | glmrx | flat_model | preprocessor) ;;
  *) echo "unknown fuzz target '$target' (matrix_text, symbolic_text, xml_parser, glmrx, flat_model, preprocessor)" >&2; exit 2 ;;
esac
[[ "$minutes" =~ ^[0-9]+$ && "$jobs" =~ ^[0-9]+$ ]] || { echo "MINUTES and JOBS are whole numbers" >&2; exit 2; }

bash scripts/install-deps.sh
# The fuzzer's own packages, only for this script.
fuzz_packages=(clang libfuzzer-14-dev libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target"

work=build/fuzz/corpus/$target
findings=build/fuzz/findings/$target
mkdir -p "$work" "$findings"
cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
args=(-max_total_time=$((minutes * 60)) -timeout=30 -rss_limit_mb=4096 -max_len=65536
      -artifact_prefix="$findings/" -print_final_stats=1)
if [[ "$jobs" -gt 1 ]]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
exec build/fuzz/bin/"fuzz_$target" "${args[@]}" "$work" fuzz/corpus/"$target"
