#!/usr/bin/env bash
# A Wayland desktop without a screen or GPU, for the screen-sharing test: the sway compositor on
# wlroots' headless back end with software rendering, a session bus of its own, PipeWire with its
# session manager, and the desktop portal with its wlroots screen-cast back end, configured to
# cast the headless output without asking. Runs as the user it is started as (the compositor
# refuses root); everything lives under <folder>, which that user owns.
#
#   headless-desktop.sh <folder> <width>x<height>
#
# When all is up it writes <folder>/portal-wlr.pid (the screen-cast back end's process) and
# <folder>/environment (WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
# DBUS_SESSION_BUS_ADDRESS, XDG_CURRENT_DESKTOP lines) and prints "ready"; it stays until it is
# ended (TERM), and then ends what it started. A piece that does not come up within its deadline
# is named on the standard error and the script ends with 1.
set -u
base=$1
size=${2:-1280x720}
here=$(cd "$(dirname "$0")" && pwd)
run=$base/run
mkdir -p "$run" "$base/config/sway" "$base/config/xdg-desktop-portal-wlr" "$base/home"
chmod 700 "$run"
export XDG_RUNTIME_DIR=$run XDG_CONFIG_HOME=$base/config HOME=$base/home
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

pids=()
finish() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  exit "${1:-0}"
}
trap 'finish 0' TERM INT HUP

# Waits up to 10 s for a condition; names the piece and ends everything when it does not hold.
await() {
  local what=$1; shift
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "headless desktop: $what did not come up" >&2
  finish 1
}

dbus-daemon --session --nofork --nopidfile --address="unix:path=$run/bus" >"$base/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus
await "the session bus" test -S "$run/bus"

cat >"$base/config/sway/config" <<CONFIG
output HEADLESS-1 resolution $size position 0 0 bg #000000 solid_color
default_border none
focus_follows_mouse no
CONFIG
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
  sway -c "$base/config/sway/config" >"$base/sway.log" 2>&1 &
pids+=($!)
await "the compositor" bash -c "ls '$run' | grep -q '^wayland-[0-9]*$'"
compositor=$(ls "$run" | grep '^wayland-[0-9]*$' | head -n1)

pipewire >"$base/pipewire.log" 2>&1 &
pids+=($!)
await "PipeWire" test -S "$run/pipewire-0"
wireplumber >"$base/wireplumber.log" 2>&1 &
pids+=($!)

# The portal's back end meets the compositor through the proxy that names a GPU buffer format.
python3 "$here/screencopy-format-proxy.py" "$run/wayland-cast" "$run/$compositor" >"$base/proxy.log" 2>&1 &
pids+=($!)
await "the screen-copy proxy" test -S "$run/wayland-cast"

cat >"$base/config/xdg-desktop-portal-wlr/config" <<CONFIG
[screencast]
output_name=HEADLESS-1
chooser_type=none
max_fps=30
CONFIG
WAYLAND_DISPLAY=wayland-cast /usr/libexec/xdg-desktop-portal-wlr -l DEBUG >"$base/portal-wlr.log" 2>&1 &
pids+=($!)
# Its process, for a test that takes the cast away as a vanishing monitor would.
echo $! >"$base/portal-wlr.pid"
await "the wlroots portal back end" bash -c "dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.freedesktop.impl.portal.desktop.wlr | grep -q 'boolean true'"
WAYLAND_DISPLAY=$compositor /usr/libexec/xdg-desktop-portal -v >"$base/portal.log" 2>&1 &
pids+=($!)
await "the desktop portal" bash -c "dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Desktop | grep -q 'boolean true'"

{
  echo "WAYLAND_DISPLAY=$compositor"
  echo "XDG_RUNTIME_DIR=$run"
  echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  echo "XDG_CURRENT_DESKTOP=sway"
  echo "XDG_SESSION_TYPE=wayland"
} >"$base/environment.part"
mv "$base/environment.part" "$base/environment"
echo ready
while true; do
  sleep 1 &
  wait $!
done
