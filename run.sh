#!/usr/bin/env bash
# Builds the tool (Release) and starts it in the directory this script is called from,
# where it keeps its settings ("sys.ini") and exports into the folder "data".
set -euo pipefail
work_dir=$(pwd)
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/ensure_packages.sh "${BUILD_PACKAGES[@]}"

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DDC_BUILD_TESTS=OFF -DDC_BUILD_BENCH=OFF >/dev/null
cmake --build build/app -j "$(nproc)"
program="$(pwd)/build/app/src/diameter_control"
cd "$work_dir"
exec "$program"
