#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvex need ("run": only
# what building and running the program needs).
# Does nothing, silently and without the network, when they are all installed already.
set -euo pipefail

# Real package names only: a name that another package merely provides (a virtual package) never
# shows as installed, and would make every run install again.
# What building and running the program needs (scripts/run) ...
run_packages=(
    cmake ninja-build g++ pkg-config lld     # lld links the programs and tests much faster
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
    qt6-translations-l10n libsodium-dev
    libdcmtk-dev                           # writes the DICOM export
    fonts-liberation2
)
# ... and what the tests and benchmarks add (scripts/test).
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql
    poppler-utils
    dcmtk dicom3tools biosig-tools libxml2-utils # independent readers of the exported files (tests);
                                           # dcmtk's wlmscpfs and dump2dcm are the test worklist server
    orthanc                                # the test PACS (scripts/services/orthanc.sh)
    xvfb xauth
    shared-mime-info                       # checks the installed exam file type (tests)
)

case "${1:-test}" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "Usage: $0 [run|test]" >&2
        exit 2
        ;;
esac

missing_packages() {
    local p
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$p"
        fi
    done
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them as root: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

# Debian's orthanc starts a PACS of its own at installation, listening on every interface and
# storing what anyone sends. The tests start their own on the loopback (scripts/services/orthanc.sh):
# the system's, installed here only for them, is stopped and not started at boot.
if [[ " ${missing[*]} " == *" orthanc "* ]] && command -v systemctl >/dev/null; then
    $sudo systemctl disable --now orthanc.service >/dev/null 2>&1 || true
fi

mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -ne 0 ]; then
    echo "Still not installed after apt-get: ${missing[*]}" >&2
    exit 1
fi
