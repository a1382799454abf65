#!/usr/bin/env bash
# Builds the Debian package of the tool (Release build, cpack -G DEB) and prints its path.
# Install it with: sudo apt install ./build/package/diameter-control_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/ensure_packages.sh "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DDC_BUILD_TESTS=OFF -DDC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build" >"$build/cpack.log" 2>&1 ||
    { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/*.deb)
realpath "$deb"
