# shellcheck shell=bash
# Sourced by scripts/test: starts DCMTK's worklist server (wlmscpfs, Debian's dcmtk) on a free
# port of the loopback alone (wlmscpfs binds every interface, so lib/loopback-bind.c is preloaded
# into it) for the network tests, with worklist files made by dump2dcm in a temporary folder:
#   called AE title QUORVEX_WL     the items of tests/data/worklist (plain, accented, hostile);
#   called AE title QUORVEX_WL100  100 generated ECG orders for the benchmark.
# Exports QUORVEX_TEST_WORKLIST_HOST, _PORT, _AET and _AET100; stops the server and removes the
# folder when the sourcing script exits. Source it by hand before running bench_dicomnetwork.

quorvex_worklist_start() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    # shellcheck source=scripts/services/lib/freeport.sh
    source "$here/lib/freeport.sh"
    # shellcheck source=scripts/services/lib/loopback.sh
    source "$here/lib/loopback.sh"
    if ! command -v wlmscpfs >/dev/null || ! command -v dump2dcm >/dev/null; then
        echo "worklist.sh: wlmscpfs or dump2dcm (Debian dcmtk) not found; worklist tests will be skipped" >&2
        return 0
    fi
    QUORVEX_WL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-worklist.XXXXXX")
    chmod 700 "$QUORVEX_WL_DIR"
    trap 'quorvex_worklist_stop' EXIT
    local preload
    preload=$(quorvex_loopback_preload "$QUORVEX_WL_DIR") || {
        echo "worklist.sh: the loopback binding could not be built; wlmscpfs not started" >&2
        return 1
    }

    local db="$QUORVEX_WL_DIR/db" items="$here/../../tests/data/worklist" dump name
    mkdir -p "$db/QUORVEX_WL" "$db/QUORVEX_WL100"
    : >"$db/QUORVEX_WL/lockfile"
    : >"$db/QUORVEX_WL100/lockfile"
    for dump in "$items"/*.dump; do
        name=$(basename "$dump" .dump)
        if [[ $name == *.latin1 ]]; then
            iconv -f UTF-8 -t ISO-8859-1 "$dump" >"$QUORVEX_WL_DIR/$name.dump"
        else
            cp "$dump" "$QUORVEX_WL_DIR/$name.dump"
        fi
        sed -i -e 's/<ESC>/\x1b/g' -e 's/<BEL>/\x07/g' -e 's/<DEL>/\x7f/g' -e 's/<CSI>/\x9b/g' \
            -e 's/<FF>/\xff/g' -e 's/<RLO>/\xe2\x80\xae/g' "$QUORVEX_WL_DIR/$name.dump"
        if ! dump2dcm -q "$QUORVEX_WL_DIR/$name.dump" "$db/QUORVEX_WL/$name.wl"; then
            echo "worklist.sh: dump2dcm refused $dump" >&2
            return 1
        fi
    done
    local i
    for i in $(seq -w 1 100); do
        cat >"$QUORVEX_WL_DIR/bench.dump" <<DUMP
(0008,0005) CS [ISO_IR 192]
(0008,0050) SH [B$i]
(0008,0090) PN [MÉDICO^SOLICITANTE^$i]
(0010,0010) PN [PACIENTE^NÚMERO $i]
(0010,0020) LO [P$i]
(0010,0030) DA [19700101]
(0010,0040) CS [F]
(0020,000d) UI [1.2.826.0.1.3680043.10.1234.100.$((10#$i))]
(0032,1060) LO [ECG de repouso]
(0040,1001) SH [RP$i]
(0040,0100) SQ
(fffe,e000) -
(0008,0060) CS [ECG]
(0040,0001) AE [QUORVEX]
(0040,0002) DA [20250304]
(0040,0003) TM [0800]
(0040,0007) LO [Eletrocardiograma]
(0040,0009) SH [S$i]
(fffe,e00d) -
(fffe,e0dd) -
DUMP
        dump2dcm -q "$QUORVEX_WL_DIR/bench.dump" "$db/QUORVEX_WL100/bench$i.wl" || return 1
    done

    local port attempt
    for attempt in 1 2 3 4 5; do
        port=$(quorvex_free_port) || break
        # -csk: every file's own character set is returned; -dfr: incomplete (hostile) files too.
        LD_PRELOAD="$preload" wlmscpfs -csk -dfr -dhl -ll error -dfp "$db" "$port" >"$QUORVEX_WL_DIR/server.log" 2>&1 &
        QUORVEX_WL_PID=$!
        if quorvex_wait_port "$port" 10 "$QUORVEX_WL_PID"; then
            if ! quorvex_loopback_only "$port"; then
                echo "worklist.sh: wlmscpfs listens beyond the loopback; stopped" >&2
                break
            fi
            export QUORVEX_TEST_WORKLIST_HOST=127.0.0.1
            export QUORVEX_TEST_WORKLIST_PORT="$port"
            export QUORVEX_TEST_WORKLIST_AET=QUORVEX_WL
            export QUORVEX_TEST_WORKLIST_AET100=QUORVEX_WL100
            echo "worklist.sh: wlmscpfs running on 127.0.0.1:$port (AE titles QUORVEX_WL, QUORVEX_WL100)"
            return 0
        fi
        kill "$QUORVEX_WL_PID" 2>/dev/null || true
        wait "$QUORVEX_WL_PID" 2>/dev/null || true
    done
    echo "worklist.sh: wlmscpfs did not start:" >&2
    cat "$QUORVEX_WL_DIR/server.log" >&2
    return 1
}

quorvex_worklist_stop() {
    local status=$?
    if [ -n "${QUORVEX_WL_PID:-}" ]; then
        kill "$QUORVEX_WL_PID" 2>/dev/null || true
        wait "$QUORVEX_WL_PID" 2>/dev/null || true
    fi
    if [ -n "${QUORVEX_WL_DIR:-}" ] && [ -d "$QUORVEX_WL_DIR" ]; then
        rm -rf "$QUORVEX_WL_DIR"
    fi
    if [ -n "${QUORVEX_WL_PREVIOUS_TRAP:-}" ]; then
        eval "$QUORVEX_WL_PREVIOUS_TRAP"
    fi
    return $status
}

# Keep a trap that another service set before this one.
QUORVEX_WL_PREVIOUS_TRAP=$(trap -p EXIT | sed -e "s/^trap -- '\(.*\)' EXIT$/\1/")
quorvex_worklist_start
