#!/usr/bin/env bash
# Installs the Debian packages that building and running Nimbra need (run.sh); with --tests, also
# those that its tests, benchmarks, fuzzers and sanitizer runs need (test.sh).
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # JUCE from Debian, and the system libraries it links
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libgl-dev libgtk-3-dev libwebkit2gtk-4.0-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    # Faust architecture headers (engine control interface)
    faust-common
    # fonts compiled into the plug-in, and pyftsubset to cut the CRT font to what it can show
    fonts-inter fonts-dotgothic16 fonttools
)

TEST_PACKAGES=(
    # tests and benchmarks; strace to see the connections a program opens
    libgtest-dev googletest libbenchmark-dev strace
    # LV2 validation: lv2_validate with the LV2 schema data (lv2-dev) and the sord_validate it
    # runs (sordi); lv2info to read the bundle as hosts do (lilv-utils)
    lv2-dev sordi lilv-utils
    # fuzzers: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-dev
    # a virtual display for editor tests and headless runs
    xvfb xauth
)

case "${1:-}" in
    "") ;;
    --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

exec "$(dirname "$0")/install-packages.sh" "${PACKAGES[@]}"
