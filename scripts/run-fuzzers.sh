#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs the four of them, three side by
# side, for a bounded time each: the seconds given as the first argument, or NIMBRA_FUZZ_SECONDS, or 60.
# They start from the committed seeds (tests/fuzz/corpus/) and the factory presets. The script
# fails when a target finds an input that crashes it, hangs (see TIMEOUT_SECONDS), or breaks one
# of the properties the targets check; the input is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET="${1:-${NIMBRA_FUZZ_SECONDS:-60}}"
BUILD_DIR=build-fuzz

# An input that runs longer than this counts as a hang. Every reader is linear in its input and an
# input takes well under a millisecond, yet on a loaded machine the sanitizers' allocator has held
# one for over a second; a hang (an endless loop) outlasts any bound. An input that times out is
# run once more alone, and only a second timeout fails the run.
TIMEOUT_SECONDS=10

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The fuzz build compiles the readers of those documents alone: it makes no update check, so it
# has no update host to point at a closed port (test.sh and scripts/run-sanitizers.sh do).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBRA_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" > /dev/null
# NIMBRA_BUILD_JOBS parallel build jobs, or one per core.
cmake --build "$BUILD_DIR" -j "${NIMBRA_BUILD_JOBS:-$(nproc)}"

mkdir -p "$BUILD_DIR/artifacts"

# fuzz NAME DICTIONARY SEED_FOLDER...: new inputs go to a working corpus in the build folder.
fuzz() {
    local name=$1 dictionary=$2
    shift 2
    local corpus="$BUILD_DIR/corpus/$name"
    mkdir -p "$corpus"
    "$BUILD_DIR/tests/fuzz/nimbra_fuzz_$name" "$corpus" "$@" \
        -dict="$dictionary" -max_total_time="$SECONDS_PER_TARGET" -timeout="$TIMEOUT_SECONDS" -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$name-" \
        > "$BUILD_DIR/$name.log" 2>&1
}

# confirmed_hang NAME: whether the input that timed out times out again when run alone.
confirmed_hang() {
    local name=$1 input
    input=$(ls -t "$BUILD_DIR/artifacts/$name-timeout-"* 2>/dev/null | head -n 1)
    [ -n "$input" ] || return 0
    ! "$BUILD_DIR/tests/fuzz/nimbra_fuzz_$name" -timeout="$TIMEOUT_SECONDS" -rss_limit_mb=2048 "$input" \
        > "$BUILD_DIR/$name.rerun.log" 2>&1
}

# At most three targets at a time: the machine is shared.
parallel=3
targets=(state_blob preset_file favourites_file settings_file)
for name in "${targets[@]}"; do
    if [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; then
        wait -n || true
    fi

    case "$name" in
        state_blob)      fuzz state_blob tests/fuzz/xml.dict tests/fuzz/corpus/state-blob & ;;
        preset_file)     fuzz preset_file tests/fuzz/xml.dict tests/fuzz/corpus/preset-file resources/presets & ;;
        favourites_file) fuzz favourites_file tests/fuzz/json.dict tests/fuzz/corpus/favourites-file & ;;
        settings_file)   fuzz settings_file tests/fuzz/xml.dict tests/fuzz/corpus/settings-file & ;;
    esac
done
wait

# Each target's log tells how it ended.
failed=0
for name in "${targets[@]}"; do
    log="$BUILD_DIR/$name.log"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)

    if grep -q "^Done [0-9]* runs" "$log"; then
        echo "fuzz $name: ${runs:-?} executions in ${SECONDS_PER_TARGET} s, nothing found"
    elif grep -q "ERROR: libFuzzer: timeout" "$log" && ! confirmed_hang "$name"; then
        echo "fuzz $name: stopped after ${runs:-?} executions on an input that took over ${TIMEOUT_SECONDS} s once" \
             "and returned when run again alone (a loaded machine, not a hang)"
    else
        failed=1
        echo "fuzz $name: FAILED after ${runs:-?} executions (input kept in $BUILD_DIR/artifacts/):"
        tail -n 40 "$log"
    fi
done

exit "$failed"
