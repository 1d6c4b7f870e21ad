# native.sh -- the start of a script that plays the native game of BUILD_DIR (its first argument)
# under Xvfb: strict mode, $build and $game, and the Xvfb and pixel helpers. Sourced after $here
# is set to the script's folder.
set -euo pipefail
build=$1
game=$build/gobrun
. "$here/lib/xvfb.sh"
. "$here/lib/pixels.sh"
