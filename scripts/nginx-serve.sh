#!/usr/bin/env bash
# Serves a folder over plain HTTP with nginx on 127.0.0.1, in the foreground:
#
#   nginx-serve.sh RUN_FOLDER ROOT PORT [PREFIX BYTES_PER_SECOND]...
#
# Writes RUN_FOLDER/nginx.conf and becomes nginx (exec, so the caller's
# process id is nginx's). No daemon and no worker processes: one process that
# never changes its user, so it runs alike as root and as a normal user and
# reads what its user reads. Its pid file (written once the port is bound),
# error log, access log and temporary folders are all in RUN_FOLDER. A
# request whose path starts with PREFIX is sent at BYTES_PER_SECOND.
# RUN_FOLDER/access.log gets one line per finished request: the status, a
# blank, and the request target as the client sent it ($request_uri, not
# decoded). SIGTERM stops it at once, SIGQUIT after the transfers under way.
#
# Used by the e2e tests (Nginx_Server in tests/e2e/E2e_Support.cpp) and by
# scripts/serve-demo-catalogue.sh; nothing else starts nginx.
set -euo pipefail

usage() {
  echo "usage: $(basename "$0") RUN_FOLDER ROOT PORT [PREFIX BYTES_PER_SECOND]..." >&2
  exit 2
}
[ $# -ge 3 ] && [ $(($# % 2)) -eq 1 ] || usage
run=$1 root=$2 port=$3
shift 3

# Text that goes into the configuration between double quotes: nginx would
# read '"', '\' and '$' there as syntax, and a ';' or a line break ends it.
plain() {
  case "$1" in
    *[\"\\\$\;\{\}]* | *[[:cntrl:]]*) echo "nginx-serve: cannot serve $2 \"$1\": it holds a quote, backslash, \$, ;, { }, or a control character" >&2; exit 2 ;;
  esac
}
case "$port" in '' | *[!0-9]*) echo "nginx-serve: PORT must be a number, not \"$port\"" >&2; exit 2 ;; esac
[ -d "$root" ] || { echo "nginx-serve: ROOT \"$root\" is no folder" >&2; exit 2; }
mkdir -p "$run"
run=$(cd "$run" && pwd)
root=$(cd "$root" && pwd)
plain "$run" "from the folder"
plain "$root" "the folder"

slow=""
while [ $# -gt 0 ]; do
  prefix=$1 rate=$2
  shift 2
  case "$prefix" in /*) ;; *) echo "nginx-serve: PREFIX \"$prefix\" must start with /" >&2; exit 2 ;; esac
  case "$rate" in '' | *[!0-9]* | 0) echo "nginx-serve: BYTES_PER_SECOND must be a positive number, not \"$rate\"" >&2; exit 2 ;; esac
  plain "$prefix" "the path prefix"
  case "$prefix" in *[[:space:]]*) echo "nginx-serve: PREFIX \"$prefix\" holds a blank" >&2; exit 2 ;; esac
  slow+="    location ^~ \"$prefix\" { limit_rate $rate; }"$'\n'
done

nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx-serve: nginx is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
# Every module that keeps temporary files gets a folder in RUN_FOLDER: the
# built-in defaults under /var/lib/nginx are root's. A module left out of
# the build does not know its directive, so only built modules get one.
temp_paths="    client_body_temp_path \"$run/client-body-temp\";"$'\n'
built=$("$nginx" -V 2>&1)
for module in proxy fastcgi uwsgi scgi; do
  case "$built" in
    *"--without-http_${module}_module"*) ;;
    *) temp_paths+="    ${module}_temp_path \"$run/$module-temp\";"$'\n' ;;
  esac
done

rm -f "$run/nginx.pid"
cat > "$run/nginx.conf" <<EOF
daemon off;
master_process off;
pid "$run/nginx.pid";
error_log "$run/error.log" notice;
events {
    worker_connections 256;
}
http {
    log_format requests '\$status \$request_uri';
    access_log "$run/access.log" requests;
$temp_paths
    types {
        text/plain txt;
        text/html html;
        application/xml xml;
        image/jpeg jpg;
        application/x-sh sh;
    }
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$port;
        root "$root";
        location / { }
$slow    }
}
EOF
exec "$nginx" -p "$run/" -e "$run/error.log" -c "$run/nginx.conf"
