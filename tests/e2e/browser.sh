#!/usr/bin/env bash
# browser.sh -- the page in real headless Chromium: serves the built site on a free localhost port,
# makes the native snapshots it is compared with, and runs browser.js, then browser_touch.js (touch,
# game pads, the installed page offline; puppeteer-core).
# Usage: browser.sh SITE_DIR NATIVE_BUILD_DIR TEST_DIR
#   SITE_DIR: the page, gobrun.js, gobrun.wasm and the page's files; NATIVE_BUILD_DIR: holds
#   gobrun_snapshot; TEST_DIR: a build folder for puppeteer-core (installed there by npm when
#   missing), where the phone-sized page in play is left as phone-play.png.
set -euo pipefail
site=$(realpath "$1")
native=$(realpath "$2")
testdir=$(mkdir -p "$3" && realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The page, its module, and the files of touch and of installing the page.
files=(index.html gobrun.js gobrun.wasm input.js input.css install.js sw.js manifest.json gobrun-128.png gobrun-256.png)
for f in "${files[@]}"; do [ -f "$site/$f" ] || fail "$site has no $f"; done
extra=$(find "$site" -mindepth 1 $(printf -- '-not -name %s ' "${files[@]}"))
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

# Served as ./run web serves it, from a free port on: the address it prints answers at once.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# A copy is served: the install checks put a new build in it.
cp -r "$site" "$scratch/site"
python3 "$here/../../scripts/serve_web.py" "$scratch/site" "$port" >"$scratch/server.out" 2>"$scratch/server.log" &
server_pid=$!
url=""
for _ in $(seq 100); do
  url=$(grep -o 'http://[^ ]*' "$scratch/server.out" || true)
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the web server did not start: $(cat "$scratch/server.log")"
  sleep 0.1
done
[ -n "$url" ] || fail "the web server printed no address"

node "$here/browser.js" "$url" "$scratch" "$testdir/node_modules"
node "$here/browser_touch.js" "$url" "$scratch/site" "$testdir/node_modules" "$testdir/phone-play.png"
