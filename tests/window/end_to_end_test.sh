#!/usr/bin/env bash
# The built program under a real X server with a window manager. First under a file size
# limit of 0: the window comes up and closes. Then used as an operator would: wait for the
# first computation, export, confirm the message, close the window. Then the export block
# and the rewritten "sys.ini" are checked.
# Usage: end_to_end_test.sh path/to/diameter_control path/to/screen_pixel
set -euo pipefail

# Absolute, since the program runs in a working folder of its own.
program=$(realpath -e "$1")
screen_pixel=$(realpath -e "$2")
source "$(dirname "$0")/../support/shell_helpers.sh"
fail_logs="program xvfb openbox"
for tool in Xvfb openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

# How long each step may take. Alone the whole test takes seconds; on a loaded machine (a
# parallel ctest, other builds) the X server, the window manager and the program can each
# take far longer. Only a fault runs these waits out, so they are generous.
patience=300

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

# A free display, chosen by the server itself.
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
xvfb_up() { test -s "$work/display" || { kill -0 "$xvfb_pid" 2>/dev/null && return 1; fail "Xvfb ended"; }; }
wait_for "$patience" xvfb_up || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_up() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended"
    return 1
}
wait_for "$patience" wm_up || fail "openbox did not start"
# A key sent before the window manager has framed a window, or before the window has the
# focus, can go elsewhere: every key below waits for both.
managed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q " = "; }
send_keys() {
    local target=$1
    shift
    wait_for "$patience" managed "$target" || fail "the window manager did not frame window $target"
    timeout "$patience" xdotool windowactivate --sync "$target" || fail "window $target did not get the focus"
    xdotool key --clearmodifiers "$@"
}

# Under a file size limit of 0 and without "sys.ini" no file can take a byte, yet the
# window comes up and closes normally: the program's writes fail instead of ending it.
# Its output goes through a pipe, which the limit does not cover.
mkdir "$work/limited"
(cd "$work/limited" && ulimit -f 0 && QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} exec "$program") \
    > >(cat >"$work/program.log") 2>&1 &
app_pid=$!
title='^Version_Software: V_170723\.01$'
shown_or_ended() { xdotool search --onlyvisible --name "$title" >/dev/null || ! kill -0 "$app_pid" 2>/dev/null; }
wait_for "$patience" shown_or_ended || fail "under a file size limit of 0 the window did not appear"
status=0
if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid" || status=$?
    app_pid=""
    fail "under a file size limit of 0 the program ended with $status before its window appeared"
fi
window=$(xdotool search --onlyvisible --name "$title" | head -n1)
send_keys "$window" alt+F4
timeout "$patience" tail --pid="$app_pid" -f /dev/null || fail "under a file size limit of 0 the program did not end"
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "under a file size limit of 0 the program ended with $status"
[ -z "$(ls -A "$work/limited")" ] || fail "under a file size limit of 0 files were left: $(ls -A "$work/limited")"

mkdir "$work/run" "$work/run/data"
cd "$work/run"
# All curves shown; the last diameter of 1.5 mm differs from what the computation ends with.
printf '15\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n1.5\n' >sys.ini
cp sys.ini sys.ini.before
# The file of the day, named by the local clock: the day the program starts, or the next
# one should the test run over midnight.
day_at_start=$(date +%d%m%g)

QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$program" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^Version_Software: V_170723\.01$' | head -n1) ||
    fail "the window did not appear"
# The client area on the screen: X, Y, WIDTH, HEIGHT. (xdotool's own geometry adds the
# frame offset once more under a reparenting window manager.)
client_geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}
# The window with the frame of the window manager: left, top, width, height.
outer_geometry() {
    local extents x y w h l r t b
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
    [ -n "$extents" ] || return 1
    read -r l r t b <<<"$extents"
    read -r x y w h <<<"$(client_geometry)"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
# Framed at its smallest outer size, 1280 x 720, and centred on the screen of 1600 x 1000.
centred_at_minimum() { [ "$(outer_geometry)" = "160 140 1280 720" ]; }
wait_for "$patience" centred_at_minimum || fail "window at $(outer_geometry), expected 160 140 1280 720 (left top width height)"
read -r X Y _ _ <<<"$(client_geometry)"

# The colour at a point of the client area as "r g b"; fails when it cannot be read, so
# that no check below passes on a screen it could not see.
pixel() {
    local rgb
    rgb=$(QT_QPA_PLATFORM=xcb "$screen_pixel" $((X + $1)) $((Y + $2))) || return 1
    [[ "$rgb" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || return 1
    echo "$rgb"
}
shows_other_than() {
    local rgb
    rgb=$(pixel "$1" "$2") && [ "$rgb" != "$3" ]
}
# Painted: the parameter strip shows the light control colour, not the black screen.
painted() { shows_other_than 5 5 "0 0 0"; }
# The busy bar is lit until the first computation has been drawn.
busy_bar_out() { shows_other_than 340 60 "255 0 0"; }
wait_for "$patience" painted || fail "the window was not painted"
wait_for "$patience" busy_bar_out || fail "the busy bar stayed lit"

# A wheel turn over the gain box Kp, which does not have the focus, leaves it alone: the
# check of "sys.ini" below finds its value unchanged.
xdotool mousemove $((X + 930)) $((Y + 30)) click 4 click 4 click 4
sleep 0.5

# Export: the message box without a title appears and is confirmed with Enter.
xdotool mousemove $((X + 253)) $((Y + 37)) click 1
message=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^ $' | head -n1) || fail "no message box"
send_keys "$message" Return
wait_for "$patience" sh -c '! xdotool search --onlyvisible --name "^ \$" >/dev/null' || fail "the message box stayed open"

# Close the window as a user would.
send_keys "$window" alt+F4
status=0
timeout "$patience" tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status"
grep -q "runtime error:" "$work/program.log" && fail "undefined behaviour reported"
day_at_end=$(date +%d%m%g)

shopt -s nullglob
exports=(data/*)
[ "${#exports[@]}" -eq 1 ] || fail "expected one export file, found: ${exports[*]}"
block=${exports[0]}
[ "$block" = "data/data_$day_at_start.txt" ] || [ "$block" = "data/data_$day_at_end.txt" ] ||
    fail "export file $block, expected data/data_$day_at_start.txt"
[ "$(sed -n 1p "$block")" = "#" ] || fail "block does not begin with #"
sed -n 2p "$block" | grep -Eq '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$' || fail "time stamp"
[ "$(sed -n 3p "$block")" = "$(printf 'N:\tError1:\t\tV:\t\tOut:\t\tError2:\t\t-P/~V:')" ] || fail "header"
[ "$(wc -l <"$block")" -eq $((3 + 4096 + 1)) ] || fail "expected 4096 rows"
[ -z "$(tail -n1 "$block")" ] || fail "block does not end with an empty line"
# Every row: its index, then five values with four decimals and a signed exponent.
LC_ALL=C awk -F'\t' -v first=4 -v last=$((3 + 4096)) '
    NR < first || NR > last { next }
    NF != 6 || $1 != NR - first { bad = NR; exit }
    { for (i = 2; i <= 6; ++i) if ($i !~ /^-?[0-9]\.[0-9][0-9][0-9][0-9]e[-+][0-9][0-9]+$/) { bad = NR; exit } }
    END { if (bad) { print "row at line " bad; exit 1 } }' "$block" || fail "malformed rows"
# Computed results, not the zero-filled arrays of the start: the actuator code of the
# full-scale set index is far from 0.
last_row=$(sed -n "$((3 + 4096))p" "$block")
[ "$(cut -f1 <<<"$last_row")" = "4095" ] || fail "last row is not index 4095"
[ "$(cut -f3 <<<"$last_row")" != "0.0000e+00" ] || fail "the export holds no computed results"

# The computation set a new last diameter, so the exit step rewrote the file.
[ "$(wc -l <sys.ini)" -eq 17 ] || fail "sys.ini does not hold 17 lines"
cmp -s sys.ini sys.ini.before && fail "sys.ini was not rewritten"
[ "$(head -n 16 sys.ini)" = "$(head -n 16 sys.ini.before)" ] || fail "sys.ini changed more than the last diameter"
# ... to the diameter at the end of the time response, which the export shows in its last row.
last_diameter=$(sed -n 17p sys.ini)
LC_ALL=C awk -v saved="$last_diameter" -v exported="$(cut -f4 <<<"$last_row")" '
    BEGIN { d = saved - exported; if (d < 0) d = -d; m = exported < 0 ? -exported : exported
            exit !(saved ~ /^-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$/ && d <= 1e-4 * m) }' ||
    fail "sys.ini holds the last diameter $last_diameter, the export $(cut -f4 <<<"$last_row")"
echo "PASS"
