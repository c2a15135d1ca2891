# shellcheck shell=bash
# Sourced by the service scripts: quorvex_free_port prints a TCP port on which nothing on this
# machine listens, chosen at random among 20000..59999 so that several engineers' test runs on one
# machine seldom meet. A server that then fails to bind it is started again on another.
quorvex_free_port() {
    local port tries
    for tries in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        # A port that accepts a connection on the loopback is taken.
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

# quorvex_wait_port PORT SECONDS PID: waits until PORT accepts connections on the loopback; fails
# when the process PID ends first or the time runs out.
quorvex_wait_port() {
    local port=$1 seconds=$2 pid=$3 i
    for i in $(seq 1 $((seconds * 10))); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
