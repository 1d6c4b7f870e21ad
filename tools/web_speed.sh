#!/usr/bin/env bash
# web_speed.sh -- the page's speed in headless Chromium beside the native benchmarks of the same
# passes, all in one run (not a test): the site's sizes, page load to the first frame, and at
# 1024 x 768, 1920 x 1080 and 3840 x 2160 the frame rate and Chromium's share of a core (the
# shipped page), each pass's median per frame (the page built with its passes timed,
# -DGOBRUN_WEB_TIMING=ON, into build-web-timing/; never shipped) and the native passes' benchmarks.
# Usage: tools/web_speed.sh [SECONDS]   (steadier pinned: taskset -c 10-13 tools/web_speed.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
build_web 6 >/dev/null
cmake --preset web-timing >/dev/null
cmake --build --preset web-timing -j6 >/dev/null
[ -f build/CMakeCache.txt ] || cmake --preset plain >/dev/null
cmake --build build -j6 --target gobrun_bench >/dev/null
ls -l build-web | awk 'NR > 1 { printf "%-12s %8d bytes\n", $9, $5 }'
printf "gzip -9: gobrun.wasm %d bytes, gobrun.js %d bytes\n" "$(gzip -9c build-web/gobrun.wasm | wc -c)" \
  "$(gzip -9c build-web/gobrun.js | wc -c)"
mkdir -p build-web-test
[ -f build-web-test/node_modules/puppeteer-core/package.json ] ||
  (cd build-web-test && npm install --no-audit --no-fund --loglevel=error puppeteer-core@23 >/dev/null)

scratch=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web >/dev/null 2>&1 &
pids+=($!)
shipped="http://127.0.0.1:$port/"
# The timed page is served cross-origin isolated, so that its clock counts microseconds.
port=$(free_port)
python3 tools/web/serve_isolated.py "$port" build-web-timing >/dev/null 2>&1 &
pids+=($!)
timed="http://127.0.0.1:$port/"
sleep 0.5
# The same passes natively: the simulation of a playing frame, a game screen's RenderFrame, the
# present's bars and stretch, and the conversion into RGBA as the build runs it; and a whole title
# frame's passes back to back, and with the frame loop's sleep between them.
build/gobrun_bench --benchmark_filter='^BM_(UpdateGame_Playing|RenderFrame_Playing|PresentFrame/(1024/768|1920/1080)|ConvertBgr24ToRgba/.*|FrameLoop|FrameLoopSleep)$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json >"$scratch/bench.json" 2>/dev/null
node tools/web_speed.js "$shipped" "$timed" "$PWD/build-web-test/node_modules" "$scratch/bench.json" "${1:-5}"
