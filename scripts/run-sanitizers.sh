#!/usr/bin/env bash
# Builds the tests with sanitizers, each set in a build folder of its own, and runs them:
#   address   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer: the engine, processor and
#                          host tests (the host tests load the VST3 and LV2 built with them)
#   thread    build-tsan/  ThreadSanitizer: the processor stress test (audio, host and message
#                          threads at once)
# Arguments choose what runs: address, thread, or both (the default). Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(address thread)

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Optimised as the product is (JUCE's recommended flags hold -O3 for every optimised build), so
# that the tests run at a usable speed under the sanitizers. The update host is a closed port, as
# in test.sh. NIMBRA_BUILD_JOBS is the number of parallel jobs of the builds and the test runs
# (one per core by default).
jobs="${NIMBRA_BUILD_JOBS:-$(nproc)}"

configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBRA_BUILD_TESTS=ON \
          -DNIMBRA_SANITIZE="$2" -DNIMBRA_UPDATE_HOST=https://127.0.0.1:9 "${launcher[@]}" > /dev/null
}

build() {
    local folder=$1
    shift
    cmake --build "$folder" -j "$jobs" --target "$@"
}

# Every report is an error, and reports name the sources they come from.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/leak.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/thread.supp:print_suppressions=0"

for run in "${runs[@]}"; do
    case "$run" in
        address)
            configure build-asan address,undefined
            build build-asan nimbra_engine_tests nimbra_tests nimbra_host_tests
            # The AVX2 object test reads what an optimised build's object files define; the
            # sanitizer's instrumentation adds globals of its own there, so it is left out here.
            (cd build-asan && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -L "engine|processor|host" \
                 -E "Avx2ObjectsDefineNothingButTheirKernels" -j "$jobs")
            ;;
        thread)
            configure build-tsan thread
            build build-tsan nimbra_stress_tests
            (cd build-tsan && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -L stress -j "$jobs")
            ;;
        *)
            echo "run-sanitizers.sh: unknown run '$run' (address or thread)" >&2
            exit 2
            ;;
    esac
done
