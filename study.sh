#!/usr/bin/env bash
# Builds the study program (Release) and runs it in the directory this script is called
# from, with the arguments given: ./study.sh map --x P_Factor=0:200:41 --csv map.csv
set -euo pipefail
work_dir=$(pwd)
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/ensure_packages.sh "${BUILD_PACKAGES[@]}" >&2

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DDC_BUILD_TESTS=OFF -DDC_BUILD_BENCH=OFF >/dev/null
cmake --build build/app -j "$(nproc)" --target diameter_study >&2
program="$(pwd)/build/app/src/study/cli/diameter_study"
cd "$work_dir"
exec "$program" "$@"
