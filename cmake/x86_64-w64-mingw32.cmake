# x86_64-w64-mingw32.cmake - cross build for 64-bit Windows.
#
# Debian's mingw-w64 compilers (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, for std::thread) with the libraries scripts/build-windows.sh
# builds (ORVANTH_WINDOWS_LIBS, see windows/libraries.cmake) and Debian's
# mingw zlib. The build's own programs (the asset writer during the build,
# the tests and the renderer under ctest) run under Wine, in a prefix of the
# build's own (cmake/wine-run.sh):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#         -DORVANTH_WINDOWS_LIBS=DIR
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
