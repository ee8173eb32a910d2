#!/bin/sh
# Runs a GUI test program under its own virtual X server with Mesa's software renderer:
#   run_gui_test.sh <xvfb-run> <program> [arguments]
xvfb=$1
shift
export LP_NUM_THREADS=2 GLIMRA_NO_MULTISAMPLING=1 LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM
# Parallel tests start their servers at numbers spread by process id; -a moves on from a
# number in use (and retries when two servers race for one).
exec "$xvfb" -n $((100 + $$ % 500)) -a -s "-screen 0 1280x1024x24" "$@"
