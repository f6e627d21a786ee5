# 32-bit Windows with Debian's mingw-w64: the posix thread model (std::thread,
# std::mutex) and the whole runtime linked in, so VELDAR.dll and the test
# programs need no DLL beside them but the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VELDAR_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VELDAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELDAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELDAR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELDAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without the static runtime LoadLibrary fails (error 126: libstdc++, libgcc
# and libwinpthread DLLs missing).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# CMake ends the list of libraries with -Bdynamic, which would bring the
# compiler's own libraries back as DLLs: they follow a -Bstatic instead. Every
# system library a target needs is named by that target.
set(CMAKE_C_STANDARD_LIBRARIES "-Wl,-Bstatic")
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,-Bstatic")

# Windows programs of the build run under wine (tests, test discovery).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
