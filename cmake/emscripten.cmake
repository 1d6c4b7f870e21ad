# emscripten.cmake -- the browser build with Debian's Emscripten (the preset "web"):
#   cmake --preset web && cmake --build --preset web
# emcc needs NODE_PATH=/usr/share/nodejs (its link step runs acorn under the machine's Node) and
# EMSDK_PYTHON=/usr/bin/python3 in the environment; the preset sets both.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
