#!/usr/bin/env bash
# Installs the dependencies, builds Nimbra with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh --tests

# Parallel jobs for every build and test run, here and in the scripts this one calls: the number in
# NIMBRA_BUILD_JOBS, or every core.
export NIMBRA_BUILD_JOBS="${NIMBRA_BUILD_JOBS:-$(nproc)}"

BUILD_DIR=build
# The update host is a closed port of this machine: no test reaches the network.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBRA_BUILD_TESTS=ON \
    -DNIMBRA_UPDATE_HOST=https://127.0.0.1:9
cmake --build "$BUILD_DIR" -j "$NIMBRA_BUILD_JOBS"

# The documents taken from outside (state blob, preset file, favourites file, settings file),
# fuzzed for a bounded time each (NIMBRA_FUZZ_SECONDS, 60 by default) in a clang build of their own.
scripts/run-fuzzers.sh

# Editor tests draw into a virtual display.
(cd "$BUILD_DIR" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$NIMBRA_BUILD_JOBS")

# The same tests again with the sanitizers, each set in a build folder of its own: the processor
# stress test under ThreadSanitizer (build-tsan), and the engine, processor and host tests under
# AddressSanitizer + UndefinedBehaviorSanitizer (build-asan). The address build compiles JUCE twice
# more (the plug-in's copy and the hosting copy), which a 2-core machine cannot fit into CI's time
# after everything above, so by default it runs only where there are 4 cores or more.
# NIMBRA_SANITIZERS chooses them explicitly ("thread address"; empty skips both).
default_sanitizers="thread"
if [ "$(nproc)" -ge 4 ]; then
    default_sanitizers="thread address"
fi
read -r -a sanitizer_runs <<< "${NIMBRA_SANITIZERS-$default_sanitizers}"
if [ ${#sanitizer_runs[@]} -gt 0 ]; then
    scripts/run-sanitizers.sh "${sanitizer_runs[@]}"
fi
