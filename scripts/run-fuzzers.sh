#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs the three of them side by side
# for a bounded time each: the seconds given as the first argument, or NIMBRA_FUZZ_SECONDS, or 60.
# They start from the committed seeds (tests/fuzz/corpus/) and the factory presets. The script
# fails when a target finds an input that crashes it, takes more than a second, or breaks one of
# the properties the targets check; the input is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET="${1:-${NIMBRA_FUZZ_SECONDS:-60}}"
BUILD_DIR=build-fuzz

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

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
        -dict="$dictionary" -max_total_time="$SECONDS_PER_TARGET" -timeout=1 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$name-" \
        > "$BUILD_DIR/$name.log" 2>&1
}

targets=(state_blob preset_file favourites_file)
fuzz state_blob tests/fuzz/xml.dict tests/fuzz/corpus/state-blob &
fuzz preset_file tests/fuzz/xml.dict tests/fuzz/corpus/preset-file resources/presets &
fuzz favourites_file tests/fuzz/json.dict tests/fuzz/corpus/favourites-file &

failed=0
for name in "${targets[@]}"; do
    if wait -n; then :; else failed=1; fi
done

for name in "${targets[@]}"; do
    log="$BUILD_DIR/$name.log"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)

    if grep -q "^Done [0-9]* runs" "$log"; then
        echo "fuzz $name: ${runs:-?} executions in ${SECONDS_PER_TARGET} s, nothing found"
    else
        failed=1
        echo "fuzz $name: FAILED after ${runs:-?} executions (input kept in $BUILD_DIR/artifacts/):"
        tail -n 40 "$log"
    fi
done

exit "$failed"
