#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, as the package does, and checks
# the installed tree; then starts the installed window offscreen as from a terminal and as
# from the menu (through the launcher) and checks which folder it keeps its settings in;
# and, when it is built, has the installed study print its help and version.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION [study]
set -euo pipefail
build=$(realpath -e "$1")
source_dir=$(realpath -e "$2")
version=$3
study=${4:-}
source "$source_dir/tests/install/install_test_support.sh"

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
check_installed_tree "$root" "$study"
cmp -s "$source_dir/README.md" "$root/usr/share/doc/diameter-control/README.md" || fail "README differs"
cmp -s "$source_dir/LICENSE" "$root/usr/share/doc/diameter-control/LICENSE" || fail "LICENSE differs"

export QT_QPA_PLATFORM=offscreen
home=$work/home
mkdir "$home"

# Starts "$@" in the folder $1 (the rest is the command) with HOME=$home, waits for
# $expected/sys.ini, checks that the window is still up two seconds later, and stops it.
start_window_in() {
    local cwd=$1 expected=$2
    shift 2
    (cd "$cwd" && exec env HOME="$home" "$@") >"$work/window.log" 2>&1 &
    app_pid=$!
    wait_for 60 test -s "$expected/sys.ini" ||
        { cat "$work/window.log"; fail "$* in $cwd: no $expected/sys.ini"; }
    sleep 2
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/window.log"; fail "$* in $cwd ended at start"; }
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    [ "$(wc -l <"$expected/sys.ini")" -eq 17 ] || fail "$expected/sys.ini does not hold 17 values"
}

# From a terminal: the folder it is started in, and nothing in the user's data folder.
mkdir "$work/terminal"
start_window_in "$work/terminal" "$work/terminal" env -u XDG_DATA_HOME "$root/usr/bin/diameter_control"
[ ! -e "$home/.local" ] || fail "started from a terminal, the window wrote into $home/.local"

# From the menu: the desktop entry's command, started in a folder that stands for the
# home folder or "/" and must stay empty; the tool's folder is made with its data folder,
# and found again at the next start.
launcher=$root/usr/bin/$(sed -n 's/^Exec=//p' "$root/usr/share/applications/diameter-control.desktop")
mkdir "$work/menu"
xdg_home=$work/xdg
#          XDG_DATA_HOME       the tool's folder
cases=("-"                  "$home/.local/share/diameter-control"
       "relative/share"     "$home/.local/share/diameter-control"
       "$xdg_home"          "$xdg_home/diameter-control")
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    if [ "${cases[i]}" = - ]; then
        start_window_in "$work/menu" "${cases[i + 1]}" env -u XDG_DATA_HOME "$launcher"
    else
        start_window_in "$work/menu" "${cases[i + 1]}" env XDG_DATA_HOME="${cases[i]}" "$launcher"
    fi
    [ -d "${cases[i + 1]}/data" ] || fail "XDG_DATA_HOME=${cases[i]}: no data folder in ${cases[i + 1]}"
    [ -z "$(ls -A "$work/menu")" ] || fail "XDG_DATA_HOME=${cases[i]}: the launcher wrote into its starting folder"
done

if [ "$study" = study ]; then
    (cd "$work/terminal" && "$root/usr/bin/diameter_study" --help) >"$work/help.txt" 2>&1 ||
        { cat "$work/help.txt"; fail "diameter_study --help failed"; }
    grep -q 'Usage' "$work/help.txt" || { cat "$work/help.txt"; fail "diameter_study --help shows no usage"; }
    (cd "$work/terminal" && "$root/usr/bin/diameter_study" --version) >"$work/version.txt" 2>&1 ||
        { cat "$work/version.txt"; fail "diameter_study --version failed"; }
    grep -qF "$version" "$work/version.txt" || fail "diameter_study --version does not show $version"
fi
echo "PASS"
