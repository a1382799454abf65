#!/usr/bin/env bash
# Builds the Debian package of the build BUILD_DIR into OUT_DIR, emptied first, for the
# package tests that follow.
# Usage: build_package.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(realpath -e "$1")
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
shopt -s nullglob
debs=("$out"/*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: expected one package, found: ${debs[*]}"; exit 1; }
echo "built ${debs[0]}"
