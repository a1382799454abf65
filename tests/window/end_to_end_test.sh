#!/usr/bin/env bash
# The built program under a real X server with a window manager, used as an operator
# would: wait for the first computation, export, confirm the message, close the window.
# Then the export block and the rewritten "sys.ini" are checked.
# Usage: end_to_end_test.sh path/to/diameter_control path/to/screen_pixel
set -euo pipefail

program=$1
screen_pixel=$2
for tool in Xvfb openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Polls `$@` every 0.1 s until it succeeds, for at most $timeout seconds.
wait_for() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# A free display, chosen by the server itself.
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

mkdir "$work/run" "$work/run/data"
cd "$work/run"
# All curves shown; the last diameter of 1.5 mm differs from what the computation ends with.
printf '15\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n1.5\n' >sys.ini
cp sys.ini sys.ini.before

QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$program" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Version_Software: V_170723\.01$' | head -n1) ||
    fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y: the client area on the screen

pixel() { QT_QPA_PLATFORM=xcb "$screen_pixel" $((X + $1)) $((Y + $2)); }
is_red() { [ "$(pixel "$@")" = "255 0 0" ]; }
# Painted: the parameter strip shows the light control colour, not the black screen.
painted() { [ "$(pixel 5 5)" != "0 0 0" ]; }
wait_for 30 painted || fail "the window was not painted"
# The busy bar is lit until the first computation has been drawn.
wait_for 120 sh -c "! { [ \"\$(QT_QPA_PLATFORM=xcb '$screen_pixel' $((X + 340)) $((Y + 60)))\" = '255 0 0' ]; }" ||
    fail "the busy bar stayed lit"
is_red 340 60 && fail "busy bar"

# Export: the message box without a title appears and is confirmed with Enter.
xdotool mousemove $((X + 253)) $((Y + 37)) click 1
message=$(timeout 30 xdotool search --sync --onlyvisible --name '^ $' | head -n1) || fail "no message box"
xdotool windowactivate --sync "$message" key Return
wait_for 30 sh -c '! xdotool search --onlyvisible --name "^ \$" >/dev/null' || fail "the message box stayed open"

# Close the window as a user would.
xdotool windowactivate --sync "$window" key alt+F4
status=0
timeout 30 tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status"

exports=(data/data_*.txt)
[ "${#exports[@]}" -eq 1 ] || fail "expected one export file, found ${exports[*]}"
block=${exports[0]}
[[ "$block" =~ ^data/data_[0-9]{6}\.txt$ ]] || fail "export file name $block"
[ "$(sed -n 1p "$block")" = "#" ] || fail "block does not begin with #"
sed -n 2p "$block" | grep -Eq '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$' || fail "time stamp"
[ "$(sed -n 3p "$block")" = "$(printf 'N:\tError1:\t\tV:\t\tOut:\t\tError2:\t\t-P/~V:')" ] || fail "header"
[ "$(wc -l <"$block")" -eq $((3 + 4096 + 1)) ] || fail "expected 4096 rows"
[ -z "$(tail -n1 "$block")" ] || fail "block does not end with an empty line"
# Computed results, not the zero-filled arrays of the start: the actuator code of the
# full-scale set index is far from 0.
last_row=$(sed -n "$((3 + 4096))p" "$block")
[ "$(cut -f1 <<<"$last_row")" = "4095" ] || fail "last row is not index 4095"
[ "$(cut -f3 <<<"$last_row")" != "0.0000e+00" ] || fail "the export holds no computed results"

# The computation set a new last diameter, so the exit step rewrote the file.
[ "$(wc -l <sys.ini)" -eq 17 ] || fail "sys.ini does not hold 17 lines"
cmp -s sys.ini sys.ini.before && fail "sys.ini was not rewritten"
[ "$(head -n 16 sys.ini)" = "$(head -n 16 sys.ini.before)" ] || fail "sys.ini changed more than the last diameter"
echo "PASS"
