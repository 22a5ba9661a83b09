#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the program on a new document.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
BUILD_DIR="${TAVRIK_BUILD_DIR:-build}"
if [ -x "$BUILD_DIR/bin/tavrik" ]; then
    exec "$BUILD_DIR/bin/tavrik" "$@"
fi
# Before the window existed the command-line front end stood in for it.
"$BUILD_DIR/bin/tavrik-cli" new -o "$BUILD_DIR/new.8Q"
exec "$BUILD_DIR/bin/tavrik-cli" show "$BUILD_DIR/new.8Q"
