# emscripten.cmake -- the browser build with Debian's Emscripten:
#   cmake -S . -B BUILD -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release
# emcc needs NODE_PATH=/usr/share/nodejs (its link step runs acorn under the machine's Node) and
# EMSDK_PYTHON=/usr/bin/python3 in the environment; ./run web and ./test set both.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
