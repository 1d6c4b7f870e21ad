#!/usr/bin/env bash
# fuzz_png.sh -- libFuzzer on the PNG reader, with AddressSanitizer and UBSan: builds the target
# from tests/fuzz/png_fuzz.cpp, the shared half of platform/png, its libpng coder and its stb coder
# (stb compiled here with the fuzzer's instrumentation, so its paths guide the search as the shared
# half's do) and the canvas; seeds it with tests/fuzz/seeds and small PNGs of every colour type, and
# runs it for GOBRUN_FUZZ_SECONDS (25 by default; set it higher for a long run). Prints the
# coverage at the start and at the end. The corpus it grows is kept in the build folder, so each
# run starts where the last one ended.
# Usage: fuzz_png.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${GOBRUN_FUZZ_SECONDS:-25}
out=$build/fuzz_png
mkdir -p "$out/corpus" "$out/seeds"
command -v clang++ >/dev/null || { echo "FAIL: clang++ is not installed (./test installs it)" >&2; exit 1; }

# shellcheck disable=SC2046
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION -I"$root")
clang++ "${flags[@]}" -DGOBRUN_PNG_SECOND_CODER -isystem /usr/include/stb -c "$root/platform/png/stb/png_stb.cpp" \
  -o "$out/png_stb.o"
clang++ "${flags[@]}" $(pkg-config --cflags libpng) \
  "$root/tests/fuzz/png_fuzz.cpp" "$root"/platform/png/*.cpp "$root/platform/png/libpng/png_libpng.cpp" \
  "$root"/platform/neutral/canvas_*.cpp "$out/png_stb.o" $(pkg-config --libs libpng) -o "$out/png_fuzz"

# Seeds: the committed corpus, the game's icons, and 8 x 8 pictures in each colour type and depth, plain and interlaced.
cp "$root"/tests/fuzz/seeds/* "$root"/resources/icons/gobrun-16.png "$root"/resources/icons/gobrun-32.png "$out/seeds/"
i=0
for kind in "0 1" "0 2" "0 4" "0 8" "0 16" "2 8" "2 16" "3 8" "4 8" "4 16" "6 8" "6 16"; do
  read -r type depth <<<"$kind"
  for interlace in None PNG; do
    convert -size 8x8 plasma:fractal -seed 1 -define png:color-type="$type" -define png:bit-depth="$depth" \
      -interlace "$interlace" "$out/seeds/seed$i.png" 2>/dev/null || true
    i=$((i + 1))
  done
done
cat >"$out/png.dict" <<'DICT'
"\x89PNG\x0D\x0A\x1A\x0A"
"IHDR"
"PLTE"
"IDAT"
"IEND"
"tRNS"
"gAMA"
"cHRM"
"sRGB"
"iCCP"
"sBIT"
"bKGD"
"hIST"
"pHYs"
"sPLT"
"tIME"
"tEXt"
"zTXt"
"iTXt"
"eXIf"
DICT

echo "fuzzing the PNG reader for ${seconds} s"
status=0
"$out/png_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$out/png.dict" -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" "$out/seeds" \
  >"$out/fuzz.log" 2>&1 || status=$?
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$out/fuzz.log" || true
start=$(grep -m1 -oE 'INITED cov: [0-9]+' "$out/fuzz.log" | grep -oE '[0-9]+$' || echo "?")
end=$(grep -oE '(DONE|pulse|NEW|REDUCE)[[:space:]]+cov: [0-9]+' "$out/fuzz.log" | tail -n 1 | grep -oE '[0-9]+$' || echo "?")
echo "coverage: $start edges after the seeds, $end at the end"

if [ "$status" -ne 0 ]; then
  tail -n 60 "$out/fuzz.log" >&2
  echo "FAIL: the fuzzer found a fault (input saved under $out/)" >&2
  exit 1
fi
echo "PASS fuzz_png: $(find "$out/corpus" -type f | wc -l) inputs in the corpus"
