#!/usr/bin/env bash
# Installs the free LV2 plug-ins that the host benchmark measures Nimbra against: the x42 dpl
# limiter and four Calf effects. Only the benchmark uses them, and it skips any that is absent,
# so neither the build nor CI needs this script.
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" x42-plugins calf-plugins
