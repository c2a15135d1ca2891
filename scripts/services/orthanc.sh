# shellcheck shell=bash
# Sourced by scripts/test: starts a throwaway Orthanc (Debian's orthanc) as the PACS of the network
# tests, with its storage, index and configuration in a temporary folder readable by its owner
# alone: DICOM on a free port with the AE title QUORVEX_PACS (a wrong called AE title is refused),
# the REST API on another free port, both listening on the loopback alone (Orthanc binds every
# interface, so lib/loopback-bind.c is preloaded into it), behind a user and a password made for
# this run; no plugins; a second copy of an instance replaces the first.
# Exports QUORVEX_TEST_ORTHANC_HOST, _PORT, _AET, _HTTP_PORT, _USER and _PASSWORD; stops the server
# and removes the folder when the sourcing script exits. Source it by hand before running
# bench_dicomnetwork.

quorvex_orthanc_start() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    # shellcheck source=scripts/services/lib/freeport.sh
    source "$here/lib/freeport.sh"
    # shellcheck source=scripts/services/lib/loopback.sh
    source "$here/lib/loopback.sh"
    local orthanc=/usr/sbin/Orthanc
    if [ ! -x "$orthanc" ]; then
        echo "orthanc.sh: $orthanc not found; PACS tests will be skipped" >&2
        return 0
    fi
    QUORVEX_ORTHANC_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-orthanc.XXXXXX")
    chmod 700 "$QUORVEX_ORTHANC_DIR"
    trap 'quorvex_orthanc_stop' EXIT
    local preload
    preload=$(quorvex_loopback_preload "$QUORVEX_ORTHANC_DIR") || {
        echo "orthanc.sh: the loopback binding could not be built; Orthanc not started" >&2
        return 1
    }
    local password
    password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')

    local dicom http attempt
    for attempt in 1 2 3 4 5; do
        dicom=$(quorvex_free_port) && http=$(quorvex_free_port) || break
        [ "$dicom" = "$http" ] && continue
        cat >"$QUORVEX_ORTHANC_DIR/orthanc.json" <<JSON
{
  "Name": "quorvex-test",
  "StorageDirectory": "$QUORVEX_ORTHANC_DIR/storage",
  "IndexDirectory": "$QUORVEX_ORTHANC_DIR/storage",
  "Plugins": [],
  "HttpPort": $http,
  "RemoteAccessAllowed": false,
  "AuthenticationEnabled": true,
  "RegisteredUsers": { "quorvex": "$password" },
  "DicomServerEnabled": true,
  "DicomAet": "QUORVEX_PACS",
  "DicomPort": $dicom,
  "DicomCheckCalledAet": true,
  "DicomAlwaysAllowEcho": true,
  "DicomAlwaysAllowStore": true,
  "DicomCheckModalityHost": false,
  "DicomModalities": {},
  "OverwriteInstances": true,
  "SaveJobs": false,
  "StorageCompression": false
}
JSON
        chmod 600 "$QUORVEX_ORTHANC_DIR/orthanc.json"
        LD_PRELOAD="$preload" "$orthanc" --logdir="$QUORVEX_ORTHANC_DIR" "$QUORVEX_ORTHANC_DIR/orthanc.json" \
            >"$QUORVEX_ORTHANC_DIR/server.out" 2>&1 &
        QUORVEX_ORTHANC_PID=$!
        if quorvex_wait_port "$http" 30 "$QUORVEX_ORTHANC_PID" &&
            quorvex_wait_port "$dicom" 30 "$QUORVEX_ORTHANC_PID"; then
            if ! quorvex_loopback_only "$http" || ! quorvex_loopback_only "$dicom"; then
                echo "orthanc.sh: Orthanc listens beyond the loopback; stopped" >&2
                break
            fi
            export QUORVEX_TEST_ORTHANC_HOST=127.0.0.1
            export QUORVEX_TEST_ORTHANC_PORT="$dicom"
            export QUORVEX_TEST_ORTHANC_AET=QUORVEX_PACS
            export QUORVEX_TEST_ORTHANC_HTTP_PORT="$http"
            export QUORVEX_TEST_ORTHANC_USER=quorvex
            export QUORVEX_TEST_ORTHANC_PASSWORD="$password"
            echo "orthanc.sh: Orthanc running on 127.0.0.1, DICOM port $dicom (QUORVEX_PACS), REST port $http"
            return 0
        fi
        kill "$QUORVEX_ORTHANC_PID" 2>/dev/null || true
        wait "$QUORVEX_ORTHANC_PID" 2>/dev/null || true
        unset QUORVEX_ORTHANC_PID
    done
    echo "orthanc.sh: Orthanc did not start:" >&2
    cat "$QUORVEX_ORTHANC_DIR/server.out" "$QUORVEX_ORTHANC_DIR"/*.log 2>/dev/null | tail -20 >&2
    return 1
}

quorvex_orthanc_stop() {
    local status=$?
    if [ -n "${QUORVEX_ORTHANC_PID:-}" ]; then
        kill "$QUORVEX_ORTHANC_PID" 2>/dev/null || true
        wait "$QUORVEX_ORTHANC_PID" 2>/dev/null || true
    fi
    if [ -n "${QUORVEX_ORTHANC_DIR:-}" ] && [ -d "$QUORVEX_ORTHANC_DIR" ]; then
        rm -rf "$QUORVEX_ORTHANC_DIR"
    fi
    if [ -n "${QUORVEX_ORTHANC_PREVIOUS_TRAP:-}" ]; then
        eval "$QUORVEX_ORTHANC_PREVIOUS_TRAP"
    fi
    return $status
}

# Keep a trap that another service set before this one.
QUORVEX_ORTHANC_PREVIOUS_TRAP=$(trap -p EXIT | sed -e "s/^trap -- '\(.*\)' EXIT$/\1/")
quorvex_orthanc_start
