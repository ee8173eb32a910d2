#!/bin/sh
# A stand-in video encoder for the tests: records its arguments (one a line) and the files
# of its working directory, and exits with the status in FAKE_ENCODER_STATUS (default 0).
log=${FAKE_ENCODER_LOG:?}
: > "$log.args"
for a in "$@"; do printf '%s\n' "$a" >> "$log.args"; done
ls > "$log.files"
exit "${FAKE_ENCODER_STATUS:-0}"
