#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvex need.
# Does nothing when they are all installed already.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql
    libdcmtk-dev                           # writes the DICOM export
    fonts-liberation2 poppler-utils
    dcmtk dicom3tools biosig-tools         # independent readers of the exported files (tests)
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
