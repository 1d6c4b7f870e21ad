#!/usr/bin/env bash
# browser.sh -- the page in real headless Chromium: serves the built site on a free localhost port
# under the strict policy a careful host sets (lib/serve.py), makes the native snapshots it is
# compared with, and runs browser.js (puppeteer-core).
# Usage: browser.sh SITE_DIR NATIVE_BUILD_DIR TEST_DIR
#   SITE_DIR: the built site (the page and its files); NATIVE_BUILD_DIR: holds gobrun_snapshot;
#   TEST_DIR: a build folder for puppeteer-core (installed there by npm when missing).
set -euo pipefail
site=$(realpath "$1")
native=$(realpath "$2")
testdir=$(mkdir -p "$3" && realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
files=(index.html page.css page.js gobrun.js gobrun.wasm wave-out.js)
for f in "${files[@]}"; do [ -f "$site/$f" ] || fail "$site has no $f"; done
extra=$(cd "$site" && find . -mindepth 1 | sed 's|^\./||' | grep -vxF -f <(printf '%s\n' "${files[@]}") || true)
[ -z "$extra" ] || fail "the site holds more than the page and its files: $extra"
[ -x /usr/bin/chromium ] || fail "no /usr/bin/chromium (./test installs it)"
if [ ! -f "$testdir/node_modules/puppeteer-core/package.json" ]; then
  command -v npm >/dev/null || fail "no npm to install puppeteer-core with"
  (cd "$testdir" && npm install --no-audit --no-fund --loglevel=error puppeteer-core@23 >/dev/null)
fi

scratch=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

for situation in intro title; do
  "$native/gobrun_snapshot" "$situation" "$scratch/$situation.png" || fail "no native $situation snapshot"
done

# The server prints its port once it listens.
python3 "$here/lib/serve.py" "$site" >"$scratch/port" 2>"$scratch/server.log" &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/port" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the web server did not start: $(cat "$scratch/server.log")"
  sleep 0.1
done
port=$(cat "$scratch/port")
[ -n "$port" ] || fail "the web server did not say its port"

node "$here/browser.js" "http://127.0.0.1:$port/" "$scratch" "$testdir/node_modules"
