# Shared by the build, test and demo scripts: where things live and how Wine
# runs here.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NATIVE_BUILD="${NATIVE_BUILD:-$ROOT/build/native}"
WINDOWS_BUILD="${WINDOWS_BUILD:-$ROOT/build/windows}"
JOBS="$(nproc 2>/dev/null || echo 2)"

# A Wine prefix of our own, inside the build tree, and no Wine chatter.
export WINEPREFIX="$ROOT/build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# The product's version, as the project() line of CMakeLists.txt sets it.
project_version() {
    sed -n 's/^project(Tamarok84 VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt"
}

configure_and_build() {
    cmake -S "$ROOT" -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$NATIVE_BUILD" -j "$JOBS"
    cmake -S "$ROOT" -B "$WINDOWS_BUILD" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$WINDOWS_BUILD" -j "$JOBS"
}

# One virtual X display for the whole run, unless one is given: the Linux
# editor's tests and the Windows programs under Wine open windows on it. An X
# server resets itself whenever its last client leaves, and refuses
# connections while it does; with tests coming and going that would fail the
# next one to connect, so this one never resets. The screen has room for the
# editor at 200%.
start_display() {
    if [ -z "${DISPLAY:-}" ]; then
        local display=":$((90 + RANDOM % 100))"
        mkdir -p "$ROOT/build"
        Xvfb "$display" -screen 0 2880x1800x24 -nolisten tcp -noreset >"$ROOT/build/xvfb.log" 2>&1 &
        XVFB_PID=$!
        export DISPLAY="$display"
        sleep 1
    fi
    trap stop_session EXIT
}

# One persistent Wine server for the rest of the run: each Wine start then
# costs a fraction of a second instead of seconds.
start_wine_session() {
    start_display
    mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1 </dev/null &
    wineboot -i >/dev/null 2>&1 || true
    WINE_STARTED=1
}

# Waits until the Wine server and the display are gone: whatever runs next
# (a chroot being unmounted, another session) finds nothing of them holding on.
stop_session() {
    if [ -n "${WINE_STARTED:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
