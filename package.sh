#!/usr/bin/env bash
# Builds the Debian package of the tool (Release build, cpack -G DEB) and prints its path.
# Install it with: sudo apt install ./build/package/diameter-control_VERSION_ARCH.deb
# DC_PACKAGE_MAINTAINER ("Name <address>") and DC_PACKAGE_HOMEPAGE in the environment set
# the package's fields (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/ensure_packages.sh "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

build=build/package
fields=()
[ -n "${DC_PACKAGE_MAINTAINER:-}" ] && fields+=("-DDC_PACKAGE_MAINTAINER=$DC_PACKAGE_MAINTAINER")
[ -n "${DC_PACKAGE_HOMEPAGE:-}" ] && fields+=("-DDC_PACKAGE_HOMEPAGE=$DC_PACKAGE_HOMEPAGE")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DDC_BUILD_TESTS=OFF -DDC_BUILD_BENCH=OFF "${fields[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build" >"$build/cpack.log" 2>&1 ||
    { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/*.deb)
realpath "$deb"
