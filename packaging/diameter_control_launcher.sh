#!/bin/sh
# Starts the window from the desktop's menu. The window keeps "sys.ini" and its exports
# (folder "data") in the folder it is started in, which from a menu would be the home
# folder or "/": so it starts in a folder of its own, the tool's XDG data folder
# ($XDG_DATA_HOME/diameter-control, by default ~/.local/share/diameter-control), made on
# first use together with its "data" folder. Started from a terminal, diameter_control
# itself keeps using the folder it is started in.
set -eu

# A relative or empty XDG_DATA_HOME does not count (XDG base directory rules).
case "${XDG_DATA_HOME:-}" in
    /*) data_home=$XDG_DATA_HOME ;;
    *) data_home=$HOME/.local/share ;;
esac
work_dir=$data_home/diameter-control

mkdir -p "$work_dir/data"
cd "$work_dir"
# The window lies beside this script, wherever both were installed.
exec "$(dirname "$(readlink -f "$0")")/diameter_control"
