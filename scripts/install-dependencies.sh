#!/usr/bin/env bash
# Installs what the builds, the tests and the demo need on Debian 12, as root,
# and any further packages named as arguments. Quick when everything is
# already there.
set -euo pipefail

packages=(
    cmake make g++ git
    g++-mingw-w64-x86-64-posix   # the Windows x64 compiler (posix threads)
    wine xvfb xauth              # running the Windows programs, with a display
    googletest libgtest-dev      # GoogleTest sources, built for both targets
    libbenchmark-dev             # native benchmarks
    clang libclang-rt-14-dev     # sanitizers and fuzzing
    llvm                         # llvm-symbolizer: the sanitizers name functions, and match suppressions by them
    sox                          # spectrograms and an independent WAV reader
    fonts-liberation             # metric-compatible Arial and Consolas for both panels
    pkg-config libcairo2-dev libx11-dev  # the Linux panel and editor
    libxtst-dev libxres-dev      # XTest pointer events and X client resources in the editor tests
    libsndfile1-dev              # WAV files in the Linux host tool
    libxdamage-dev               # the Linux host tool waits for the editor's paint before its picture
    x11-utils                    # xwininfo and xprop for looking at editor windows
    ardour jackd2                # a real Linux host for the .so, headless, on a dummy JACK engine
    qtractor                     # a CLAP host whose scan helper runs without a display
    lv2-dev sordi                # LV2 headers, lv2_validate and the sord_validate it runs
    liblilv-dev lilv-utils       # an LV2 host library for the tests; lv2info, lv2apply and lv2ls
    nsis zip unzip               # the Windows installer (makensis) and archive
    dpkg-dev lintian debootstrap # the Debian package, its checks, and a fresh Debian root to install it in
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
