#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, as the package does, and checks
# the installed tree and the user guide; then starts the installed window offscreen as from
# a terminal and as from the menu (through the launcher) and checks which folder it keeps
# its settings in; and, when it is built, checks the installed study: help and version,
# a manual page that documents every option of every subcommand, the bash completion, and
# a picture made without a runtime folder that leaves standard error quiet.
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
check_installed_tree "$root" "$study" "$version"

# The user guide speaks of the installed commands, never of the source tree's scripts.
doc=$root/usr/share/doc/diameter-control
cmp -s "$source_dir/docs/user-guide.md" "$doc/user-guide.md" || fail "user-guide.md differs from docs/"
for guide in "$doc/user-guide.md" "$doc/user-guide.html"; do
    if grep -nE '\./(study|run|package|test)\.sh|build/release' "$guide"; then
        fail "${guide#"$root"} names the source tree's scripts (lines above)"
    fi
    for command in 'diameter_study run' 'diameter_study map' 'diameter_study tune' 'diameter_control'; do
        grep -qF "$command" "$guide" || fail "${guide#"$root"} has no example of $command"
    done
done
# Every picture the guide shows is installed beside it.
grep -o '<img src="[^"]*"' "$doc/user-guide.html" | sed 's/<img src="//; s/"$//' | while read -r picture; do
    [ -f "$doc/$picture" ] || fail "the guide shows $picture, which is not installed"
done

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
    program=$root/usr/bin/diameter_study
    (cd "$work/terminal" && "$program" --help) >"$work/help.txt" 2>&1 ||
        { cat "$work/help.txt"; fail "diameter_study --help failed"; }
    grep -q 'Usage' "$work/help.txt" || { cat "$work/help.txt"; fail "diameter_study --help shows no usage"; }
    (cd "$work/terminal" && "$program" --version) >"$work/version.txt" 2>&1 ||
        { cat "$work/version.txt"; fail "diameter_study --version failed"; }
    grep -qF "$version" "$work/version.txt" || fail "diameter_study --version does not show $version"

    # The manual page: under each subcommand's heading, every option its --help lists.
    MANWIDTH=200 man -l "$root/usr/share/man/man1/diameter_study.1.gz" >"$work/man.txt" 2>/dev/null ||
        fail "man cannot show diameter_study.1.gz"
    subcommands=$(sed -n '/^Subcommands:/,/^$/p' "$work/help.txt" | awk '/^  [a-z]+( |$)/ { print $1 }')
    [ "$(wc -w <<<"$subcommands")" -ge 6 ] || fail "diameter_study --help lists the subcommands: $subcommands"
    for subcommand in $subcommands; do
        section=$(awk -v name="   $subcommand" '$0 == name { on = 1; next }
                  on && (/^   [a-z]+$/ || /^[A-Z]/) { exit } on' "$work/man.txt")
        [ -n "$section" ] || fail "the manual page has no section for $subcommand"
        # (--help itself is documented once, among the program's own options.)
        "$program" "$subcommand" --help 2>&1 | grep -oE '^  (-[a-z],)?--[a-z][a-z-]*' | sed 's/.*--/--/' |
            grep -vx -- --help |
            while read -r option; do
                grep -qE -- "(^|[ ,])$option( |,|$)" <<<"$section" ||
                    fail "the manual page does not document $subcommand $option"
            done
    done
    for metric in stable_width noise_at_mark settling_step; do
        grep -qE "^       $metric \[" "$work/man.txt" || fail "the manual page's METRICS lack $metric"
    done
    if grep -n 'study.sh\|help2man' "$work/man.txt"; then
        fail "the manual page names the source tree's script or its generator (lines above)"
    fi

    # The completion, as bash-completion loads it for the command.
    completion_cases=(
        "diameter_study ma"                      "map"
        "diameter_study "                        "run compare map merge robust tune report fit"
        "diameter_study map --me"                "--metric"
        "diameter_study map --metric noise"      "noise_at_mark"
        "diameter_study run --set P_"            "P_Factor="
        "diameter_study map --y Mark"            "Marker="
        "diameter_study robust --margin "        "D_Int_Err= Speed_Max_Err= Power_Q_Max_Err="
        "diameter_study tune --free P_Factor,D"  "P_Factor,D_Factor"
        "diameter_study tune --time"             "--time-limit"
        "diameter_study fit --rec"               "--record"
        "diameter_study run --json --pl"         "--plot --plot-window"
        "diameter_study run --ini $work/menu/"   ""
        "diameter_study run --ini $work/termi"   "$work/terminal"
        "diameter_study compare $work/termi"     "$work/terminal"
        "diameter_study run --size "             ""
    )
    for ((i = 0; i < ${#completion_cases[@]}; i += 2)); do
        got=$(complete_in_bash "$root/usr/share/bash-completion/completions/diameter_study" \
            "${completion_cases[i]}")
        [ "$got" = "${completion_cases[i + 1]}" ] ||
            fail "completing '${completion_cases[i]}' gave '$got', expected '${completion_cases[i + 1]}'"
    done

    # A picture without a runtime folder, as from cron: standard error stays empty.
    printf '%s\n' 256 3.6 2 250 1 2 -3 4 20 100 10 0.5 100 1.25 0 0 3.6 >"$work/line.ini"
    (cd "$work" && env -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM "$program" run --ini line.ini \
        --plot quiet.png) >/dev/null 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; fail "run --plot failed"; }
    [ -s "$work/quiet.png" ] || fail "run --plot wrote no picture"
    [ ! -s "$work/stderr.txt" ] || fail "run --plot without XDG_RUNTIME_DIR wrote to standard error: $(cat "$work/stderr.txt")"
fi
echo "PASS"
