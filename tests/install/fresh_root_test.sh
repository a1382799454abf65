#!/usr/bin/env bash
# The package on a fresh Debian 12 system: a minimal root made by debootstrap, the package
# installed with dpkg -i and its dependencies completed by apt-get without recommended
# packages, so that the package's own Depends must suffice. A user of that system starts
# the desktop entry's command in "/" under Xvfb; the window must appear with its icon and
# keep its settings in the tool's data folder of that user; bash completes the study's
# subcommands. Then the package is upgraded to the next version (the same build packaged
# with a bumped version) and purged: the user's folder stays byte for byte as it was, and
# every path the package had installed is gone.
# Skipped (exit 77), saying why, where no such root can be made: not root, a tool missing,
# or Debian's mirror out of reach (debootstrap, apt-get update or a download failing).
# The root made by debootstrap and the packages apt-get fetched are kept in the cache
# folder, $DC_DEBIAN_ROOT_CACHE or else $XDG_CACHE_HOME/diameter-control/debian-root
# (~/.cache/diameter-control/debian-root), so that later runs of any clone only copy
# them; remove it to start afresh. http_proxy and https_proxy are passed on.
# Usage: fresh_root_test.sh PACKAGE_DIR BUILD_DIR VERSION
set -euo pipefail
package_dir=$(realpath -e "$1")
build=$(realpath -e "$2")
version=$3
mirror=${DC_DEBIAN_MIRROR:-http://deb.debian.org/debian}
source "$(dirname "$0")/../support/shell_helpers.sh"
fail_logs="apt program xvfb"

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "making a Debian root and changing into it needs root"
for tool in debootstrap chroot Xvfb xdotool xprop cpack; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

shopt -s nullglob
debs=("$package_dir"/*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: expected one package in $package_dir"; exit 1; }
deb=${debs[0]}

# A relative or empty XDG_CACHE_HOME does not count (XDG base directory rules).
case "${XDG_CACHE_HOME:-}" in
    /*) cache_home=$XDG_CACHE_HOME ;;
    *) cache_home=${HOME:?}/.cache ;;
esac
cache=${DC_DEBIAN_ROOT_CACHE:-$cache_home/diameter-control/debian-root}
mkdir -p "$cache/archives"
cache=$(realpath -e "$cache")

# The proxies reach debootstrap through the environment, and the root's programs through
# in_root.
proxies=()
for name in http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY; do
    if [ -n "${!name:-}" ]; then
        proxies+=("$name=${!name}")
    fi
done

base=$cache/bookworm-minbase
# Clones share the cache: one makes the root while the others wait for it.
exec 9>"$cache/lock"
flock 9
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
flock -u 9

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
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "${proxies[@]}" "$@"; }
keep_archives() { cp -n "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true; }

# apt-get update exits 0 when an index cannot be fetched unless told otherwise.
if ! in_root apt-get update --error-on=any >"$work/apt.log" 2>&1; then
    tail -n 20 "$work/apt.log"
    skip "apt-get in the Debian root cannot reach its mirror $mirror (log above)"
fi
# Fetches what "apt-get install $@" needs; a download that fails is the mirror's, not the
# package's: the test is skipped. The install itself then runs on what was fetched.
fetch_or_skip() {
    if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get install --download-only --yes \
        --no-install-recommends "$@" >>"$work/apt.log" 2>&1; then
        if grep -qE '^(E|W): (Failed to fetch|Unable to fetch)' "$work/apt.log"; then
            tail -n 20 "$work/apt.log"
            skip "apt-get could not download from $mirror (log above)"
        fi
        fail "apt-get cannot resolve: apt-get install $*"
    fi
    keep_archives
}
# dpkg -i leaves the package unconfigured while its dependencies are missing; apt-get
# then brings exactly those and finishes the installation.
in_root dpkg -i "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 || true
fetch_or_skip --fix-broken
in_root env DEBIAN_FRONTEND=noninteractive apt-get install --fix-broken --yes --no-install-recommends \
    >>"$work/apt.log" 2>&1 || fail "the package's dependencies could not be installed"
[ "$(in_root dpkg-query -W -f='${Status} ${Version}' diameter-control)" = "install ok installed $version" ] ||
    fail "diameter-control $version is not installed: $(in_root dpkg-query -W -f='${Status} ${Version}' diameter-control)"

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
as_user() {
    chroot --userspec=4242:4242 "$root" env -i HOME=/home/engineer PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
entry=$root/usr/share/applications/diameter-control.desktop
[ -f "$entry" ] || fail "no desktop entry installed"
command=$(sed -n 's/^Exec=//p' "$entry")
as_user DISPLAY="$DISPLAY" sh -c "cd / && exec $command" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Version_Software: V_170723\.01$' | head -n1) ||
    fail "the window did not appear"
folder=$root/home/engineer/.local/share/diameter-control
wait_for 60 test -s "$folder/sys.ini" || fail "no sys.ini in ~/.local/share/diameter-control"
[ "$(wc -l <"$folder/sys.ini")" -eq 17 ] || fail "sys.ini does not hold 17 values"
[ -d "$folder/data" ] || fail "no data folder in ~/.local/share/diameter-control"
[ "$(stat -c %u "$folder/sys.ini")" = 4242 ] || fail "sys.ini does not belong to the user"
# Docks match the window to its desktop entry through its class, and show its icon.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$window" WM_CLASS | grep -qF "\"$wm_class\"" ||
    fail "WM_CLASS $(xprop -id "$window" WM_CLASS) does not match StartupWMClass=$wm_class"
icon_sizes() { xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' '; }
has_its_icon() { icon_sizes | grep -qF 'Icon (48 x 48)'; }
wait_for 30 has_its_icon || fail "the window lacks its icon's 48 x 48 size: $(icon_sizes)"
kill -0 "$app_pid" 2>/dev/null || fail "the window ended"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The study runs without a display on what the package brought, and bash completes it
# once bash-completion is installed, as on most systems.
as_user QT_QPA_PLATFORM=offscreen sh -c 'cd && diameter_study --help' >"$work/program.log" 2>&1 ||
    fail "diameter_study --help failed in the root"
grep -q Usage "$work/program.log" || fail "diameter_study --help shows no usage in the root"
fetch_or_skip bash-completion
in_root env DEBIAN_FRONTEND=noninteractive apt-get install --yes --no-install-recommends bash-completion \
    >>"$work/apt.log" 2>&1 || fail "bash-completion could not be installed"
# An interactive shell of the user, as a terminal starts it: bash-completion loads the
# study's completion on first use of the command.
completed=$(as_user bash -i -c '
    _completion_loader diameter_study
    complete -p diameter_study >&2 || exit 1
    COMP_WORDS=(diameter_study ma) COMP_CWORD=1 COMP_LINE="diameter_study ma" COMP_POINT=17
    function=$(complete -p diameter_study | sed -E "s/.* -F ([^ ]+) .*/\1/")
    "$function" diameter_study ma diameter_study
    echo "${COMPREPLY[*]}"' 2>"$work/program.log") || fail "bash has no completion for diameter_study"
[ "$completed" = map ] || fail "bash completes 'diameter_study ma' as '$completed', not 'map'"

# The user's folder, every file's path, type, mode, owner and content.
user_files() {
    (cd "$root/home/engineer" && find . -printf '%p %y %m %u\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}
user_files >"$work/user-before"

# The next version: the same build, packaged with the version's last number one higher.
next_version=$(awk -F. -v OFS=. '{ $NF = $NF + 1; print }' <<<"$version")
mkdir "$work/next"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/next" -D CPACK_PACKAGE_VERSION="$next_version" \
    >"$work/next/cpack.log" 2>&1 || { cat "$work/next/cpack.log"; fail "cpack of $next_version failed"; }
next_debs=("$work"/next/*_"$next_version"_*.deb)
[ "${#next_debs[@]}" -eq 1 ] || fail "no package of $next_version in $work/next"
cp "${next_debs[0]}" "$root/tmp/"
in_root dpkg -i "/tmp/$(basename "${next_debs[0]}")" >>"$work/apt.log" 2>&1 || fail "the upgrade to $next_version failed"
[ "$(in_root dpkg-query -W -f='${Version}' diameter-control)" = "$next_version" ] ||
    fail "after the upgrade: $(in_root dpkg-query -W -f='${Version}' diameter-control)"
user_files >"$work/user-after-upgrade"
diff "$work/user-before" "$work/user-after-upgrade" || fail "the upgrade changed the user's folder (above)"

in_root dpkg -L diameter-control >"$work/installed" || fail "dpkg -L diameter-control failed"
in_root dpkg --purge diameter-control >>"$work/apt.log" 2>&1 || fail "dpkg --purge failed"
# Every file is gone; a folder stays only where another package owns it too.
while read -r path; do
    [ -n "$path" ] && [ "$path" != /. ] || continue
    if [ -d "$root$path" ] && [ ! -L "$root$path" ]; then
        in_root dpkg-query -S "$path" >/dev/null 2>&1 || fail "the folder $path stayed after purge"
    elif [ -e "$root$path" ] || [ -L "$root$path" ]; then
        fail "$path stayed after purge"
    fi
done <"$work/installed"
user_files >"$work/user-after-purge"
diff "$work/user-before" "$work/user-after-purge" || fail "the purge changed the user's folder (above)"
echo "PASS"
