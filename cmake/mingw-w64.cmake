# Cross-building the Windows program with Debian's mingw-w64 (64-bit, POSIX threads variant of
# GCC, whose thread library links statically): `make windows`.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BLOXEN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BLOXEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BLOXEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BLOXEN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BLOXEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
