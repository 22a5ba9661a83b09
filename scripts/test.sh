#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the whole test suite.
# TAVRIK_SANITIZE=address,undefined runs it in a sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
extra=()
if [ -n "${TAVRIK_SANITIZE:-}" ]; then
    export TAVRIK_BUILD_DIR="${TAVRIK_BUILD_DIR:-build-${TAVRIK_SANITIZE//,/-}}"
    extra+=("-DTAVRIK_SANITIZE=$TAVRIK_SANITIZE" "-DTAVRIK_BENCH=OFF")
fi
scripts/build.sh "${extra[@]}"
BUILD_DIR="${TAVRIK_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${TAVRIK_JOBS:-$(nproc)}"
