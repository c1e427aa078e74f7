#!/bin/sh
# Builds the null-table tool on the engines of an earlier commit, in a folder outside the repo, so
# that renders of that sound can be written for the null table:
#
#   scripts/build-null-baseline.sh <folder> [commit] [extra compiler flags for the engines]
#   <folder>/build/nimbra_null_table write build/null-baseline     # 10 s per case, hundreds of MB
#   build/tests/nimbra_null_table compare build/null-baseline       # this build's null table
#
# The default is the sound the bars in tests/dsp/references hold to: the engines of 66926d7, with
# every control smoother landing on its target: the Notches ones as in 63bb664, the other cards'
# as tests/tools/null-baseline/smoothers-land.patch makes them land on 63bb664 (the limiter's
# sound is the same throughout). Another commit is built as it stands. The engines come from
# <commit>; the tool, its cases (tests/tools, tests/support) and the tempo divisions they use from
# the working tree. With "-mfma -ffp-contract=fast" as flags it builds what the FMA figures were
# measured with.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <folder> [commit] [engine flags]" >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(mkdir -p "$1" && cd "$1" && pwd)
defaultCommit=63bb664
commit=${2:-$defaultCommit}
flags=${3:-}
jobs=${NIMBRA_BUILD_JOBS:-3}

rm -rf "$folder/src"
mkdir -p "$folder/src/tests" "$folder/src/source/parameters"
git -C "$root" archive "$commit" source/dsp | tar -x -C "$folder/src"
if [ "$commit" = "$defaultCommit" ]; then
    patch -s -p1 -d "$folder/src" < "$root/tests/tools/null-baseline/smoothers-land.patch"
fi
cp -r "$root/tests/support" "$root/tests/tools" "$folder/src/tests/"

# Earlier commits keep every engine file in source/dsp itself and the building blocks in one
# EngineHelpers.h; the tool's includes of the engine folders reach those through forwarding headers.
grep -rhoE '#include "source/dsp/[a-z]+/[A-Za-z0-9]+\.h"' "$root/tests/support" "$root/tests/tools" |
    sed 's/^#include "//; s/"$//' | sort -u |
    while read -r header; do
        [ -e "$folder/src/$header" ] && continue
        flat="source/dsp/$(basename "$header")"
        [ -e "$folder/src/$flat" ] || flat=source/dsp/EngineHelpers.h
        mkdir -p "$folder/src/$(dirname "$header")"
        printf '#pragma once\n#include "%s"\n' "$flat" > "$folder/src/$header"
    done
cp "$root/source/parameters/TempoDivisions.h" "$folder/src/source/parameters/"
cp "$root/tests/tools/null-baseline/CMakeLists.txt" "$folder/src/CMakeLists.txt"

cmake -S "$folder/src" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DNIMBRA_ENGINE_FLAGS="$flags" -DNIMBRA_REFERENCE_DIR="$root/tests/dsp/references" >/dev/null
cmake --build "$folder/build" --target nimbra_null_table -j "$jobs"
echo "$folder/build/nimbra_null_table"
