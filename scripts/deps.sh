# deps.sh -- sourced by ./run and ./test: installs missing Debian packages, quietly and only once.
# Usage: ensure_packages PACKAGE...
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Packages of another architecture (wine32:i386) need it known to dpkg before the update.
  local arch
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
  done
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the game needs.
GOBRUN_BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev
  libx11-dev libpng-dev zlib1g-dev fonts-dejavu-core fontconfig)
# What the tests need on top: the test and benchmark libraries, a virtual X display with key
# injection, keyboard layouts and screenshots, sound tools and a private sound server, clang for the
# fuzzer, stb_image as a second PNG coder, python3 and curl for the scripts' own helpers and the web
# server's check; and for the package check the Debian package tools (the source package's build
# with debhelper), the metadata validators, the manual page renderer and the zip tools.
GOBRUN_TEST_PACKAGES=(libgtest-dev libbenchmark-dev libstb-dev xvfb xauth xdotool x11-utils x11-xkb-utils
  xkb-data imagemagick sox pulseaudio pulseaudio-utils clang libclang-rt-14-dev python3 curl dpkg-dev
  debhelper fakeroot lintian appstream desktop-file-utils groff zip unzip file strace linux-perf)
# The Windows build and its test: the mingw-w64 i686 cross compiler, Wine to run it, and a sound
# server for its wave-out device.
GOBRUN_WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 pulseaudio)
# The browser build: Debian's Emscripten, the stb_image decoder for the splash and Node (which
# emcc runs). Serving it takes only python3.
GOBRUN_WEB_PACKAGES=(emscripten libstb-dev nodejs)
# The browser test on top: Chromium, driven by puppeteer-core (installed by npm into the build tree).
GOBRUN_WEB_TEST_PACKAGES=(chromium)

# The browser build (the preset "web" of CMakePresets.json, which also gives emcc the Node and
# Python it needs): the page, gobrun.js, gobrun.wasm and the page's own files in build-web/,
# nothing else; CMake's own tree in build-web-cmake/. Usage: build_web [JOBS]
build_web() {
  # Two builds of one tree at once would write the same files: the second waits for the first.
  mkdir -p build-web-cmake
  (
    flock 9 || exit 1
    # Chained, not left to set -e: a caller may test this function's status, which turns that off.
    cmake --preset web >/dev/null && cmake --build --preset web -j"${1:-$(nproc)}"
  ) 9>build-web-cmake/.build.lock
}
