#!/usr/bin/env bash
# Installs the dependencies, builds Nimbra in Release, installs the VST3 into ~/.vst3 and the LV2
# bundle into ~/.lv2, then starts the Standalone application.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh

BUILD_DIR=build-release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBRA_BUILD_TESTS=OFF
# NIMBRA_BUILD_JOBS parallel jobs, or one per core.
cmake --build "$BUILD_DIR" -j "${NIMBRA_BUILD_JOBS:-$(nproc)}" --target Nimbra_VST3 Nimbra_LV2 Nimbra_Standalone

ARTEFACTS="$BUILD_DIR/Nimbra_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/QBNimbra.vst3" "$HOME/.lv2/QBNimbra.lv2"
cp -R "$ARTEFACTS/VST3/QBNimbra.vst3" "$HOME/.vst3/"
cp -R "$ARTEFACTS/LV2/QBNimbra.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/QBNimbra.vst3"
echo "Installed: $HOME/.lv2/QBNimbra.lv2"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the Standalone application was not started."
    echo "With a display, start it with: \"$ARTEFACTS/Standalone/QBNimbra\""
    exit 0
fi

exec "$ARTEFACTS/Standalone/QBNimbra"
