#!/usr/bin/env bash
# Installs what Brindlex needs, builds it and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${BRINDLEX_BUILD_DIR:-build}/brindlex" "$@"
