#!/usr/bin/env bash
# Installs what Brindlex needs, builds it and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd "${BRINDLEX_BUILD_DIR:-build}"
exec ctest --output-on-failure --parallel "$(nproc)" "$@"
