#!/bin/sh
# Runs a GUI test program under its own virtual X server with Mesa's software renderer:
#   run_gui_test.sh <xvfb-run> <program> [arguments]
xvfb=$1
shift
export LP_NUM_THREADS=2 GLIMRA_NO_MULTISAMPLING=1 LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM
# Parallel tests start their servers at numbers spread by process id; -a moves on from a
# number in use (and retries when two servers race for one).
run() {
  "$xvfb" -n $((100 + $$ % 500)) -a -s "-screen 0 1280x1024x24" "$@"
}
# A sanitizer build sets one of these for its tests (ctest's preset the first, the tests' own
# properties the second, so that a plain ctest of that tree retries too).
if [ -z "$ASAN_OPTIONS" ] && [ -z "$LSAN_OPTIONS" ]; then
  run "$@"
  exit $?
fi
# Under the sanitizers, LeakSanitizer's own tracer now and then crashes while it stops the
# threads of Mesa and Qt at exit, after the test has passed (more often on a loaded machine,
# where it may do so twice in a row): that run says nothing of the test, which is run again,
# up to four runs in all. Every other failure stands.
log=$(mktemp)
trap 'rm -f "$log" "$log.status"' EXIT
runs=1
while :; do
  { run "$@"; echo $? > "$log.status"; } 2>&1 | tee "$log"
  status=$(cat "$log.status")
  if [ "$status" -ne 0 ] && [ "$runs" -lt 4 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
     grep -q "Tracer caught signal" "$log" && grep -q "^\[  PASSED  \]" "$log"; then
    echo "run_gui_test.sh: LeakSanitizer's tracer crashed after the test passed; running it once more"
    runs=$((runs + 1))
    continue
  fi
  exit "$status"
done
