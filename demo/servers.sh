# The demo's servers over HTTPS on free loopback ports, for ./run demo and
# bench/launch_startup.sh (sourced; bash). Both use the certificate that `demo/make-cdn tls OUT`
# wrote into OUT/tls.
#
#   demo_servers_start TOOLS_DIR OUT   the update-info service (tools/localcdn, which also takes
#                                      the event reports; log OUT/localcdn.log) on a port the
#                                      system picks, and the CDN (nginx serving OUT/cdn, its
#                                      configuration and logs in OUT/nginx) on a random free port,
#                                      tried again when another program takes it first; sets
#                                      DEMO_INFO_ORIGIN and DEMO_CDN_ORIGIN ("https://127.0.0.1:PORT")
#                                      and returns 1 (with the reason on stderr) when one fails
#   demo_servers_stop                  stops them and waits for them
#   nginx_config ...                   the nginx configuration (below; the benchmarks' nginx too)
#
# The callers stop the servers from their EXIT trap and turn signals into exits, so that the
# servers go on every way out.

DEMO_SERVER_PIDS=()

# nginx_config DIR WORKERS ACCESS_LOG HTTP_BLOCK: prints the configuration of an nginx run in
# the foreground (daemon off) with DIR as its folder (pid file, error log, DIR/tmp for its
# temporary files), WORKERS workers, ACCESS_LOG ("off" or a file) and HTTP_BLOCK (server blocks
# and settings of its own) inside the http block. As root, the workers run as root too, so that
# they can read private folders.
nginx_config() {
    local dir=$1 workers=$2 access=$3 block=$4
    cat <<CONF
daemon off;
worker_processes $workers;
$([ "$(id -u)" -eq 0 ] && echo "user root;")
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 256; }
http {
    access_log $access;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path $dir/tmp/body;
    proxy_temp_path $dir/tmp/proxy;
    fastcgi_temp_path $dir/tmp/fastcgi;
    uwsgi_temp_path $dir/tmp/uwsgi;
    scgi_temp_path $dir/tmp/scgi;
$block
}
CONF
}

# demo_port_guess: sets DEMO_PORT_GUESS to a random port from 20000 to 59999 (in this shell, not
# a subshell, so that seeding RANDOM makes the guesses repeatable).
demo_port_guess() { DEMO_PORT_GUESS=$((20000 + RANDOM % 40000)); }

demo_servers_stop() {
    local pid
    for pid in "${DEMO_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${DEMO_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    DEMO_SERVER_PIDS=()
}

demo_servers_start() {
    local tools=$1 out
    out=$(cd "$2" && pwd)
    mkdir -p "$out/cdn"
    local log="$out/localcdn.log"
    : > "$log"
    "$tools/localcdn/localcdn" --root "$out/cdn" --update-info "$out/update_info.json" --port 0 \
        --tls-cert "$out/tls/server.pem" --tls-key "$out/tls/server.key" > >(tee "$log") 2>&1 &
    local info_pid=$!
    DEMO_SERVER_PIDS+=("$info_pid")
    local tries=0 info_port=""
    until info_port=$(sed -n 's|^localcdn: listening on https://127.0.0.1:\([0-9]*\)$|\1|p' "$log") && [ -n "$info_port" ]; do
        if ! kill -0 "$info_pid" 2>/dev/null || [ $((tries += 1)) -gt 200 ]; then
            echo "the update-info service did not start (see above)" >&2
            return 1
        fi
        sleep 0.05
    done

    local nginx_dir="$out/nginx" nginx_bin cdn_port="" port nginx_pid waited
    nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
    rm -rf "$nginx_dir"
    mkdir -p "$nginx_dir/tmp"
    for _ in 1 2 3 4 5 6 7 8; do
        demo_port_guess
        port=$DEMO_PORT_GUESS
        nginx_config "$nginx_dir" 1 "$nginx_dir/access.log" "    types { }
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $out/tls/server.pem;
        ssl_certificate_key $out/tls/server.key;
        root $out/cdn;
    }" > "$nginx_dir/nginx.conf"
        : > "$nginx_dir/error.log"
        rm -f "$nginx_dir/nginx.pid"
        "$nginx_bin" -p "$nginx_dir" -e "$nginx_dir/error.log" -c "$nginx_dir/nginx.conf" &
        nginx_pid=$!
        # nginx writes its pid file only once it listens; a port that answers proves nothing, as
        # another program may hold it while nginx still retries the bind.
        waited=0
        while kill -0 "$nginx_pid" 2>/dev/null && [ ! -s "$nginx_dir/nginx.pid" ]; do
            [ $((waited += 1)) -gt 200 ] && break
            sleep 0.05
        done
        if kill -0 "$nginx_pid" 2>/dev/null && [ -s "$nginx_dir/nginx.pid" ]; then
            DEMO_SERVER_PIDS+=("$nginx_pid")
            cdn_port=$port
            break
        fi
        kill -TERM "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
    done
    if [ -z "$cdn_port" ]; then
        echo "nginx did not start:" >&2
        cat "$nginx_dir/error.log" >&2
        return 1
    fi
    DEMO_INFO_ORIGIN="https://127.0.0.1:$info_port"
    DEMO_CDN_ORIGIN="https://127.0.0.1:$cdn_port"
}
