#!/bin/sh
# Opens each FILE in the JSON editor and in a bare QPlainTextEdit, alternated (ours, bare,
# ours, bare, ...) ROUNDS times (3 unless $ROUNDS says), one process a run, and prints each
# run's figures as a JSON line. Needs a display (Xvfb, or QT_QPA_PLATFORM=offscreen).
#   open-beside.sh BUILD_DIR FILE...
set -eu
build=$1
shift
run="$build/bench/Modules/Data/JSON/json_editor_open_run"
rounds=${ROUNDS:-3}
for file in "$@"; do
    i=0
    while [ "$i" -lt "$rounds" ]; do
        for side in ours bare; do
            figures=$(timeout 900 "$run" "$side" "$file" ${KEYS:-} 2>/dev/null) || figures='{"failed": true}'
            printf '{"file": "%s", "run": %s, "figures": %s}\n' "$(basename "$file")" "$i" "$figures"
        done
        i=$((i + 1))
    done
done
