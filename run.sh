#!/usr/bin/env bash
# Builds the tool (Release) and starts it in the current folder's checkout.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/ensure_packages.sh "${BUILD_PACKAGES[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -x build/release/src/diameter_control ]; then
    exec build/release/src/diameter_control "$@"
fi
# Until the window exists, show what the computation does and how fast.
exec build/release/bench/model_bench
