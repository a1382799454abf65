#!/usr/bin/env bash
# Builds and runs every test: once optimised, once with AddressSanitizer and
# UndefinedBehaviorSanitizer; then the model's tests, whose computation runs on several threads,
# once more with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/ensure_packages.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# Installation and the Debian package (tests/install, run with the optimised build).
bash scripts/ensure_packages.sh "${PACKAGE_PACKAGES[@]}" "${PACKAGE_TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# Leak detection stays off: the toolkit's own start-up allocations would drown the report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDC_SANITIZE=ON -DDC_BUILD_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# The model alone (no window): its helper threads must not race, in this or any later change.
export TSAN_OPTIONS=halt_on_error=1
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDC_SANITIZE_THREAD=ON -DDC_BUILD_WINDOW=OFF \
      -DDC_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs"
ctest --test-dir build/tsan --output-on-failure -j "$jobs"
