# shellcheck shell=bash
# Sourced by the service scripts whose servers cannot be told which address to listen on.
#
# quorvex_loopback_preload DIR: builds loopback-bind.c into DIR and prints the library's path, to
# be preloaded (LD_PRELOAD) into such a server so that it listens on the loopback alone.
quorvex_loopback_preload() {
    local dir=$1 here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    if ! cc -shared -fPIC -O2 -o "$dir/loopback-bind.so" "$here/loopback-bind.c" -ldl >"$dir/loopback-bind.log" 2>&1; then
        cat "$dir/loopback-bind.log" >&2
        return 1
    fi
    echo "$dir/loopback-bind.so"
}

# quorvex_loopback_only PORT: succeeds when something listens on TCP port PORT and every listening
# socket on it is bound to the loopback (127.0.0.1 or ::1), as the kernel's tables show.
quorvex_loopback_only() {
    local hex tables=() table
    hex=$(printf '%04X' "$1")
    for table in /proc/net/tcp /proc/net/tcp6; do
        [ -r "$table" ] && tables+=("$table")
    done
    # Columns: sl local_address rem_address st ...; st 0A is LISTEN; addresses in hex, as stored.
    awk -v port="$hex" '
        FNR > 1 && $4 == "0A" {
            split($2, addr, ":")
            if (addr[2] != port) next
            found = 1
            if (addr[1] != "0100007F" && addr[1] != "00000000000000000000000001000000") wide = 1
        }
        END { exit !(found && !wide) }' "${tables[@]}"
}
