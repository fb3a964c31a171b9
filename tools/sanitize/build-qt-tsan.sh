#!/usr/bin/env bash
# Builds QtCore with ThreadSanitizer from Debian's own source of
# the installed Qt, once, into a cache folder outside the repository, and
# prints the folder that holds the libraries (for LD_LIBRARY_PATH).
#
# Why: Debian's QtCore is not instrumented. Its QMutex takes the fast path in
# inline atomics, and its internal calls (postEvent's locking, the futex slow
# path) are bound inside the library, so neither TSan's interceptors nor an
# LD_PRELOAD shim ever see the hand-over of a queued signal or an event.
# Every queued slot then looks like a race. Built with -sanitize thread, the
# same code shows TSan the real ordering, and any race that remains is real.
#
# The library is configured as Debian configures it (same prefix and
# folders, glib dispatcher, ICU, system PCRE2/zlib/double-conversion, no
# relocation), so Debian's QtGui, QtWidgets, QtNetwork, QtTest and
# QtSerialPort load against it and find the system's plugins.
#
# Cost: the first run takes about 40-60 minutes on two idle cores (nice,
# -j2; 85 minutes on a busy shared pair) and about 3 GB; later runs reuse the
# result. It needs network access to
# deb.debian.org once, and the packages that tools/install-deps.sh --sanitize
# installs. It touches nothing outside its cache folder: apt runs with a
# private source list and state.
#
#   TARVELLE_TSAN_QT_CACHE   cache folder (default ~/.cache/tarvelle-tsan-qt)
#   TARVELLE_TSAN_QT_JOBS    parallel jobs (default 2)
set -euo pipefail

cache=${TARVELLE_TSAN_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvelle-tsan-qt}
jobs=${TARVELLE_TSAN_QT_JOBS:-2}
version=$(dpkg-query -W -f='${source:Version}' libqt5core5a)
build=$cache/build-$version
stamp=$build/.done

if [[ -f $stamp ]]; then
    echo "$build/lib"
    exit 0
fi

log() { echo "build-qt-tsan: $*" >&2; }
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [[ -f $stamp ]]; then
    echo "$build/lib"
    exit 0
fi

# Debian's source of exactly the installed version, through apt with a private
# configuration: deb-src lines need not be in the system's sources.
src=$cache/src-$version
if [[ ! -d $src ]]; then
    log "fetching qtbase-opensource-src $version"
    apt=$cache/apt
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/dl"
    key=/usr/share/keyrings/debian-archive-keyring.gpg
    {
        echo "deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main"
        echo "deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main"
        echo "deb-src [signed-by=$key] http://deb.debian.org/debian-security bookworm-security main"
    } >"$apt/sources.list"
    opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1
        -o APT::Sandbox::User="$(id -un)")
    apt-get -q "${opts[@]}" update >&2
    (cd "$cache/dl" && apt-get -q "${opts[@]}" source --download-only \
        "qtbase-opensource-src=$version" >&2)
    rm -rf "$src.tmp"
    dpkg-source --no-check -x "$cache/dl/qtbase-opensource-src_${version#*:}.dsc" "$src.tmp" >&2
    mv "$src.tmp" "$src"
fi

mkdir -p "$build"
cd "$build"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
start=$SECONDS
# An interrupted build goes on where it stopped.
[[ -f Makefile ]] || nice -n 10 "$src/configure" -confirm-license -opensource \
    -prefix /usr \
    -bindir /usr/lib/qt5/bin \
    -libdir "/usr/lib/$multiarch" \
    -docdir /usr/share/qt5/doc \
    -headerdir "/usr/include/$multiarch/qt5" \
    -datadir /usr/share/qt5 \
    -archdatadir "/usr/lib/$multiarch/qt5" \
    -plugindir "/usr/lib/$multiarch/qt5/plugins" \
    -importdir "/usr/lib/$multiarch/qt5/imports" \
    -translationdir /usr/share/qt5/translations \
    -hostdatadir "/usr/lib/$multiarch/qt5" \
    -sysconfdir /etc/xdg \
    -examplesdir "/usr/lib/$multiarch/qt5/examples" \
    -platform linux-g++ \
    -release -force-debug-info -sanitize thread \
    -system-zlib -system-doubleconversion -system-pcre \
    -icu -glib -openssl -dbus-runtime \
    -no-rpath -no-strip -no-separate-debug-info -no-use-gold-linker \
    -no-mimetype-database -no-feature-relocatable \
    -nomake examples -nomake tests \
    QMAKE_CXXFLAGS+=-fno-omit-frame-pointer >&2 || { rm -f Makefile; exit 1; }

# Only QtCore (and the tools it is built with): it holds the event queue,
# QThread and QMutex, where every hand-over between our threads happens.
log "building in $build"
nice -n 10 make -j"$jobs" sub-src-qmake_all >&2
nice -n 10 make -C src -j"$jobs" sub-corelib >&2
log "built in $(((SECONDS - start) / 60)) minutes"
touch "$stamp"
echo "$build/lib"
