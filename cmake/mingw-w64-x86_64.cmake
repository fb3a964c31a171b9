# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads, which
# Qt's threads need) against a Qt for Windows unpacked on this machine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTARVELLE_WINDOWS_QT=/path/to/qt
# TARVELLE_WINDOWS_QT (a cache value or an environment variable) is the
# unpacked qt/ folder; tools/windows/build.sh sets it up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT TARVELLE_WINDOWS_QT AND DEFINED ENV{TARVELLE_WINDOWS_QT})
    set(TARVELLE_WINDOWS_QT "$ENV{TARVELLE_WINDOWS_QT}")
endif()
if(NOT TARVELLE_WINDOWS_QT OR NOT EXISTS "${TARVELLE_WINDOWS_QT}/lib/cmake/Qt5")
    message(FATAL_ERROR "TARVELLE_WINDOWS_QT must name an unpacked Qt for Windows (qt/), "
                        "got '${TARVELLE_WINDOWS_QT}'")
endif()
set(TARVELLE_WINDOWS_QT "${TARVELLE_WINDOWS_QT}" CACHE PATH "Unpacked Qt for Windows (qt/)")
# try_compile projects read this file again and need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVELLE_WINDOWS_QT)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${TARVELLE_WINDOWS_QT}")
set(CMAKE_PREFIX_PATH "${TARVELLE_WINDOWS_QT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
