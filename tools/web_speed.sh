#!/usr/bin/env bash
# web_speed.sh -- builds the browser target and prints its speed figures and sizes (not a test).
# Usage: tools/web_speed.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
build_web 6 >/dev/null
ls -l build-web | awk 'NR > 1 { printf "%-12s %8d bytes\n", $9, $5 }'
printf "gzip -9: gobrun.wasm %d bytes, gobrun.js %d bytes\n" "$(gzip -9c build-web/gobrun.wasm | wc -c)" \
  "$(gzip -9c build-web/gobrun.js | wc -c)"
mkdir -p build-web-test
[ -f build-web-test/node_modules/puppeteer-core/package.json ] ||
  (cd build-web-test && npm install --no-audit --no-fund --loglevel=error puppeteer-core@23 >/dev/null)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web >/dev/null 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
sleep 0.5
node tools/web_speed.js "http://127.0.0.1:$port/" "$PWD/build-web-test/node_modules" "${1:-5}"
