# mingw-i686.cmake -- cross-compiles the 32-bit Windows game with Debian's mingw-w64 (posix threads).
#   cmake --preset windows && cmake --build --preset windows    (into build-win32/)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GOBRUN_MINGW_PREFIX i686-w64-mingw32)
# The -posix compilers carry the winpthreads-backed std::thread and std::mutex the core uses.
set(CMAKE_C_COMPILER ${GOBRUN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GOBRUN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GOBRUN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GOBRUN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 doubles instead of the x87 stack: every rounding then happens in 64 bits, as on the other
# targets, so halves round alike everywhere. Windows calls our callbacks with a 4-byte aligned
# stack, so functions that keep SSE values on the stack realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
