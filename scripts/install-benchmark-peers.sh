#!/usr/bin/env bash
# Installs the free LV2 plug-ins that the host benchmark measures Nimbra against: the x42 dpl
# limiter and four Calf effects. Only the benchmark uses them, and it skips any that is absent,
# so neither the build nor CI needs this script.
set -euo pipefail

PACKAGES=(x42-plugins calf-plugins)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All benchmark peers are installed."
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "Missing packages: ${missing[*]}" >&2
        echo "Run this script as root, or install sudo." >&2
        exit 1
    fi
fi

echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
