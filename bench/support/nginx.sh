# Helpers of the HTTP benchmark scripts (sourced): a free loopback port, and nginx run as a CDN
# from a configuration under a work folder (daemon off; stopped by its PID when the script exits).

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# nginx_start WORK WORKERS HTTP-BLOCK: writes WORK/nginx.conf with HTTP-BLOCK (server blocks and
# settings of its own) inside the http block, and starts nginx.
nginx_start() {
    local work=$1 workers=$2 block=$3
    mkdir -p "$work/logs" "$work/tmp"
    cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes $workers;
pid $work/nginx.pid;
error_log $work/logs/error.log warn;
events { worker_connections 256; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
$block
}
CONF
    nginx -c "$work/nginx.conf" -p "$work" &
    nginx_pid=$!
    trap 'kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null || true' EXIT
}
