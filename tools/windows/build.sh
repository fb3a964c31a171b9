#!/usr/bin/env bash
# Cross-builds Tarvelle Monitor for 64-bit Windows and packs the release zip.
#
#   tools/windows/build.sh [BUILD_DIR]        (default: build-windows)
#
# Needs Debian's g++-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64, cmake
# and zip, and the Qt for Windows tarball (TARVELLE_WINDOWS_QT_TARBALL, by
# default /work/shared/toolchains/qt-5.15.8-mingw64-win.tar.xz). The tarball
# is unpacked once into BUILD_DIR/toolchain and reused.
#
# Leaves in BUILD_DIR:
#   dist/tarvelle-monitor/   the runnable folder: the tray program with its
#                            DLLs, service\ (the service and its own DLLs)
#                            and bin\ (the command line and its own), all
#                            stripped
#   tarvelle-monitor-<version>-windows-x86_64.zip   that folder, zipped
#   tarvelle-monitor-<version>-x64.msi   the installer (tools/windows/package.sh),
#                                        where Debian's wixl is installed
#   wine-tests/              the Windows test programs with their DLLs
# Exits 77 when a tool or the tarball is missing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$repo/build-windows}")
tarball=${TARVELLE_WINDOWS_QT_TARBALL:-/work/shared/toolchains/qt-5.15.8-mingw64-win.tar.xz}
triplet=x86_64-w64-mingw32

missing=()
for tool in $triplet-g++-posix $triplet-gcc-posix $triplet-windres $triplet-windmc $triplet-objdump \
    $triplet-strip cmake zip; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -f "$tarball" ] || missing+=("$tarball")
if [ ${#missing[@]} -gt 0 ]; then
    echo "Windows build skipped, missing: ${missing[*]}" >&2
    echo "(tools/install-deps.sh --windows installs the packages)" >&2
    exit 77
fi

# Unpacking takes a few seconds: do it again only for another tarball.
toolchain=$build/toolchain
qt=$toolchain/qt
stamp="$(basename "$tarball") $(stat -c '%s %Y' "$tarball")"
if [ "$(cat "$toolchain/unpacked" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$toolchain"
    mkdir -p "$toolchain"
    tar -xJf "$tarball" -C "$toolchain"
    [ -d "$qt/lib/cmake/Qt5" ] || { echo "$tarball holds no qt/ folder" >&2; exit 1; }
    echo "$stamp" >"$toolchain/unpacked"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$repo" -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DTARVELLE_WINDOWS_QT="$qt" "${launcher[@]}" >/dev/null
cmake --build "$build/cmake" -j"${TARVELLE_BUILD_JOBS:-6}"

# The compiler's runtime DLLs live in two places.
runtime_dirs=(/usr/lib/gcc/$triplet/*-posix /usr/$triplet/lib)
find_dll() {
    local dir
    for dir in "$qt/bin" "${runtime_dirs[@]}"; do
        if [ -f "$dir/$1" ]; then
            echo "$dir/$1"
            return
        fi
    done
}

# Copies each file into folder and, after it, every DLL it imports that Qt or
# the compiler provides (system DLLs are not found there and stay out).
copy_with_dlls() {
    local folder=$1 file dll name
    shift
    local queue=("$@")
    mkdir -p "$folder"
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        cp "$file" "$folder/"
        for name in $($triplet-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
            [ -f "$folder/$name" ] && continue
            dll=$(find_dll "$name")
            if [ -n "$dll" ]; then
                queue+=("$dll")
                cp "$dll" "$folder/"
            fi
        done
    done
}

assemble() {
    local folder=$1
    shift
    rm -rf "$folder"
    mkdir -p "$folder/platforms" "$folder/styles"
    copy_with_dlls "$folder" "$@"
    copy_with_dlls "$folder" "$qt/plugins/platforms/qwindows.dll"
    copy_with_dlls "$folder" "$qt/plugins/styles/qwindowsvistastyle.dll"
    # Plug-ins go in their folders; their own DLLs stay beside the .exe.
    mv "$folder/qwindows.dll" "$folder/platforms/"
    mv "$folder/qwindowsvistastyle.dll" "$folder/styles/"
}

# Three programs, each with a runtime of its own: the tray program's beside
# it, the service's in service\, the command line's in bin\ (the folder on
# the PATH). A file one of them holds open is then never one another loads:
# an upgrade that stops the service replaces all of its files even while a
# tray program or a long "app exec" runs, and never starts the new service
# on an old Qt.
dist=$build/dist/tarvelle-monitor
assemble "$dist" "$build/cmake/src/tarvelle-monitor.exe"
copy_with_dlls "$dist/service" "$build/cmake/src/service/tarvelle-monitord.exe"
copy_with_dlls "$dist/bin" "$build/cmake/src/ctl/tarvelle-monitorctl.exe"
# The doctor, which tarvelle-monitorctl.exe runs from its own folder for
# "doctor": it goes wherever tarvelle-monitorctl.exe goes.
copy_with_dlls "$dist/bin" "$build/cmake/src/ctl/tarvelle-monitor-doctor.exe"
# The compiler's runtime comes with its debugging symbols (libstdc++ alone
# about 24 MB of them); a release needs none.
find "$build/dist/tarvelle-monitor" -name '*.dll' -o -name '*.exe' |
    xargs $triplet-strip --strip-unneeded
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/cmake/CMakeCache.txt")
zip_file=$build/tarvelle-monitor-$version-windows-x86_64.zip
rm -f "$zip_file"
(cd "$build/dist" && zip -qr "$zip_file" tarvelle-monitor)

# The test programs this configuration registers, not stale ones left over.
mapfile -t tests < <(cd "$build/cmake" && ctest --show-only=json-v1 |
    grep -o '"[^"]*/tst_[^"/]*\.exe"' | tr -d '"' | sort -u)
if [ ${#tests[@]} -gt 0 ]; then
    assemble "$build/wine-tests" "${tests[@]}"
    # The test's hand on the service (user-defined controls, recovery actions).
    cp "$build/cmake/tests/windows/tarvelle-test-servicecontrol.exe" "$build/wine-tests/"
    # --- The doctor under Wine: the command line and its helper, side by side.
    copy_with_dlls "$build/wine-tests" "$build/cmake/src/ctl/tarvelle-monitorctl.exe" \
        "$build/cmake/src/ctl/tarvelle-monitor-doctor.exe"
    # --- end: the doctor under Wine
    # The MSI's helper, run on its own by the upgrade test.
    cp "$build/cmake/src/installer/tarvelle-closetray.exe" "$build/wine-tests/"
fi
# The installer too, where wixl is installed.
msi_rc=0
"$repo/tools/windows/package.sh" "$build" || msi_rc=$?
[ "$msi_rc" -eq 0 ] || [ "$msi_rc" -eq 77 ] || exit "$msi_rc"
echo "Windows build: $build/dist/tarvelle-monitor, $zip_file"
