# Helpers of the HTTP benchmark scripts (sourced): a free loopback port, and nginx run as a CDN
# from a configuration under a work folder (daemon off; stopped by its PID when the script exits).

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# shellcheck source=demo/servers.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../demo/servers.sh"

# nginx_start WORK WORKERS HTTP-BLOCK: writes WORK/nginx.conf with HTTP-BLOCK (server blocks and
# settings of its own) inside the http block, no access log, and starts nginx.
nginx_start() {
    local work=$1 workers=$2 block=$3
    mkdir -p "$work/tmp"
    nginx_config "$work" "$workers" off "$block" >"$work/nginx.conf"
    nginx -c "$work/nginx.conf" -p "$work" -e "$work/error.log" &
    nginx_pid=$!
    trap 'kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null || true' EXIT
}
