#!/usr/bin/env bash
# The package on a fresh Debian 12 system: a minimal root made by debootstrap, the package
# installed with dpkg -i and its dependencies completed by apt-get without recommended
# packages, so that the package's own Depends must suffice. A user of that system starts
# the desktop entry's command in "/" under Xvfb; the window must appear and keep its
# settings in the tool's data folder of that user. Then the package is purged.
# Skipped (exit 77), saying why, where no such root can be made: not root, no debootstrap,
# no Xvfb, or no Debian mirror to reach.
# The root made by debootstrap and the packages apt-get fetched are kept in CACHE_DIR,
# so that later runs only copy them; remove CACHE_DIR to start afresh.
# Usage: fresh_root_test.sh PACKAGE_DIR CACHE_DIR
set -euo pipefail
package_dir=$(realpath -e "$1")
cache=$2
mirror=${DC_DEBIAN_MIRROR:-http://deb.debian.org/debian}
source "$(dirname "$0")/../support/shell_helpers.sh"
fail_logs="apt program xvfb"

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "making a Debian root and changing into it needs root"
for tool in debootstrap chroot Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

shopt -s nullglob
debs=("$package_dir"/*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: expected one package in $package_dir"; exit 1; }
deb=${debs[0]}

mkdir -p "$cache/archives"
cache=$(realpath -e "$cache")
base=$cache/bookworm-minbase
if [ ! -x "$base/usr/bin/apt-get" ]; then
    echo "Making a minimal Debian 12 root with debootstrap (kept in $base)"
    rm -rf "$base.new"
    if ! debootstrap --variant=minbase bookworm "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1; then
        tail -n 20 "$cache/debootstrap.log"
        rm -rf "$base.new"
        skip "debootstrap could not make a Debian 12 root from $mirror (log above)"
    fi
    rm -rf "$base"
    mv "$base.new" "$base"
fi

# A copy of the root for this run, beside the cache so that the copy stays on one disk.
work=$(mktemp -d -p "$cache" run.XXXXXX)
root=$work/root
xvfb_pid=""
app_pid=""
cleanup() {
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cp -a "$base" "$root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

if ! in_root apt-get update >"$work/apt.log" 2>&1; then
    tail -n 20 "$work/apt.log"
    skip "apt-get in the Debian root cannot reach its mirror (log above)"
fi
# dpkg -i leaves the package unconfigured while its dependencies are missing; apt-get
# then brings exactly those and finishes the installation.
in_root dpkg -i "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 || true
in_root env DEBIAN_FRONTEND=noninteractive apt-get install --fix-broken --yes --no-install-recommends \
    >>"$work/apt.log" 2>&1 || fail "the package's dependencies could not be installed"
cp -n "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true
[ "$(in_root dpkg-query -W -f='${Status}' diameter-control)" = "install ok installed" ] ||
    fail "diameter-control is not installed: $(in_root dpkg-query -W -f='${Status}' diameter-control)"

# The faces the window asks for came with the package's dependencies.
for face in "Liberation Sans" "Liberation Sans Narrow" "Liberation Mono" "WenQuanYi Micro Hei"; do
    in_root fc-list : family | tr ',' '\n' | grep -qx "$face" || fail "the face $face is not installed"
done

# The X server runs outside the root; the programs inside reach it through its abstract
# socket, which a changed root does not hide.
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 60 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

in_root useradd --create-home --uid 4242 --user-group --shell /bin/sh engineer
entry=$root/usr/share/applications/diameter-control.desktop
[ -f "$entry" ] || fail "no desktop entry installed"
command=$(sed -n 's/^Exec=//p' "$entry")
chroot --userspec=4242:4242 "$root" env -i HOME=/home/engineer PATH=/usr/bin:/bin \
    LANG=C.UTF-8 DISPLAY="$DISPLAY" sh -c "cd / && exec $command" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Version_Software: V_170723\.01$' | head -n1) ||
    fail "the window did not appear"
folder=$root/home/engineer/.local/share/diameter-control
wait_for 60 test -s "$folder/sys.ini" || fail "no sys.ini in ~/.local/share/diameter-control"
[ "$(wc -l <"$folder/sys.ini")" -eq 17 ] || fail "sys.ini does not hold 17 values"
[ -d "$folder/data" ] || fail "no data folder in ~/.local/share/diameter-control"
[ "$(stat -c %u "$folder/sys.ini")" = 4242 ] || fail "sys.ini does not belong to the user"
# Docks match the window to its desktop entry through its class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$window" WM_CLASS | grep -qF "\"$wm_class\"" ||
    fail "WM_CLASS $(xprop -id "$window" WM_CLASS) does not match StartupWMClass=$wm_class"
kill -0 "$app_pid" 2>/dev/null || fail "the window ended"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The study, when the package has it, runs without a display on what the package brought.
if [ -e "$root/usr/bin/diameter_study" ]; then
    chroot --userspec=4242:4242 "$root" env -i HOME=/home/engineer PATH=/usr/bin:/bin LANG=C.UTF-8 \
        QT_QPA_PLATFORM=offscreen sh -c 'cd && diameter_study --help' >"$work/program.log" 2>&1 ||
        fail "diameter_study --help failed in the root"
    grep -q Usage "$work/program.log" || fail "diameter_study --help shows no usage in the root"
fi

in_root dpkg --purge diameter-control >>"$work/apt.log" 2>&1 || fail "dpkg --purge failed"
[ ! -e "$root/usr/bin/diameter_control" ] || fail "the program stayed after purge"
[ ! -e "$entry" ] || fail "the desktop entry stayed after purge"
echo "PASS"
