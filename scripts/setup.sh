#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build, the program and the tests need, when it is missing.
set -euo pipefail

PACKAGES=(
    cmake g++ make                # the build (make for CMake's default generator)
    lld                           # links the window with its start-up code laid out together
    libgtest-dev libbenchmark-dev # the tests and the benchmarks
    qt6-base-dev libgl-dev        # Widgets, PrintSupport, Test; Qt's CMake files want OpenGL
    fonts-wqy-microhei            # Chinese texts on screen and in the printed PDF
    qt6-translations-l10n         # Qt's own dialogs and buttons in Chinese
    poppler-utils                 # the print test reads its PDF back (pdfinfo, pdftotext)
    tzdata                        # backup times across the clock changes of several zones
    xvfb                          # the start-up benchmark's figures under X
    desktop-file-utils appstream shared-mime-info libglib2.0-bin  # checks of the installed copy
    dpkg-dev lintian              # the Debian package is built and checked as a distribution would
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
