#!/usr/bin/env bash
# Installs what Brindlex needs, builds it and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${BRINDLEX_BUILD_DIR:-build}"
# The desktop entry names this build's binary; a failure here must not keep the app from starting.
scripts/install-desktop-entry.sh "$build_dir/brindlex" || echo "run: the desktop entry was not installed" >&2
exec "$build_dir/brindlex" "$@"
