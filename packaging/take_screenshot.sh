#!/usr/bin/env bash
# Takes the screenshot of the window that the metainfo and the user guide show: the window
# of the build BUILD_DIR, on the benchmark setting of the V-actuated mode with every curve
# shown (Select_Graph 256 + 15), under Xvfb.
# Usage: packaging/take_screenshot.sh BUILD_DIR OUTPUT.png
# (the packages: SCREENSHOT_PACKAGES in scripts/packages.sh)
set -euo pipefail
program=$(realpath -e "$1/src/diameter_control")
output=$2

work=$(mktemp -d)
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

Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"

printf '%s\n' 271 3.6 2 250 1 2 -3 4 20 100 10 0.5 100 1.25 0 0 3.6 >"$work/sys.ini"
(cd "$work" && exec env -u QT_QPA_PLATFORM "$program") >"$work/program.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Version_Software: ' | head -n1)
# The computation of the start and its redraw take well under this.
sleep 5
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$output.new"
mv "$output.new" "$output"
echo "$output"
