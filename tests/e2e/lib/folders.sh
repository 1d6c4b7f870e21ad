# folders.sh -- the build folders as CMakePresets.json names them, for the scripts that reach a
# build other than the one they are given: $gobrun_root, $windows_build, $web_site.
gobrun_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
windows_build=$gobrun_root/build-win32
web_site=$gobrun_root/build-web
