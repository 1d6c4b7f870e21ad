#!/usr/bin/env bash
# serve.sh -- the server of ./run web (scripts/serve_web.py): with its port taken it moves on to
# the next free one; a server on [::1] at its port does not catch the printed address; the address
# answers as soon as it is printed, with the folder's files and the type browsers want for wasm.
# Usage: serve.sh [BUILD_DIR]   (not used: the server needs no build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$scratch/site"
echo "the page of serve.sh" >"$scratch/site/index.html"
printf '\0asm\1\0\0\0' >"$scratch/site/gobrun.wasm"

# hold HOST: listens on a free port of HOST until killed, answering every connection with "blocker";
# sets $held to the port.
hold() {
  python3 -u - "$1" >"$scratch/hold.out" 2>&1 <<'EOF' &
import socket, sys
host = sys.argv[1]
s = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET)
if ":" in host:
    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
s.bind((host, 0))
s.listen()
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    c.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nblocker")
    c.close()
EOF
  pids+=($!)
  local i
  for i in $(seq 100); do
    held=$(head -n 1 "$scratch/hold.out")
    [ -n "$held" ] && return 0
    sleep 0.05
  done
  fail "could not hold a port on $1: $(cat "$scratch/hold.out")"
}

# serve FIRST_PORT: starts the server and sets $url to the address it prints.
serve() {
  python3 "$root/scripts/serve_web.py" "$scratch/site" "$1" >"$scratch/serve.out" 2>"$scratch/serve.err" &
  pids+=($!)
  local i
  for i in $(seq 200); do
    url=$(grep -o 'http://[^ ]*' "$scratch/serve.out" || true)
    [ -n "$url" ] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || fail "the server ended: $(cat "$scratch/serve.err")"
    sleep 0.05
  done
  fail "the server printed no address: $(cat "$scratch/serve.out" "$scratch/serve.err")"
}

# fetch URL: the body, from the first try (the address must answer once printed).
fetch() { curl -sS --max-time 10 "$1"; }

# The port taken on 127.0.0.1: the next free one, printed as the numeric address it is bound on.
hold 127.0.0.1
port=$held
serve "$port"
case "$url" in
  "http://127.0.0.1:$port/") fail "printed the taken port $port" ;;
  http://127.0.0.1:*/) ;;
  *) fail "printed $url, not an address on 127.0.0.1" ;;
esac
[ "$(fetch "$url")" = "the page of serve.sh" ] || fail "$url does not serve the folder"
type=$(curl -sS --max-time 10 -o /dev/null -w '%{content_type}' "${url}gobrun.wasm")
[ "$type" = application/wasm ] || fail "gobrun.wasm comes as '$type'"
! grep -q Traceback "$scratch/serve.err" || fail "the server printed a traceback: $(cat "$scratch/serve.err")"
echo "port $port taken: served on $url, wasm as $type"
kill "${pids[-1]}"

# Another server on [::1] at the same port: the printed address is ours, not that one.
if python3 -c 'import socket; socket.socket(socket.AF_INET6).bind(("::1", 0))' 2>/dev/null; then
  hold ::1
  port=$held
  serve "$port"
  body=$(fetch "$url")
  [ "$body" = "the page of serve.sh" ] || fail "$url answered '$body' with another server on [::1]:$port"
  echo "[::1]:$port taken: served on $url"
else
  echo "no IPv6 loopback here: the [::1] case is not checked"
fi
echo "PASS serve"
