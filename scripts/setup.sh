#!/usr/bin/env bash
# Installs every Debian package Halvenor needs to build, test and run; with --packaging also what
# scripts/package.sh needs to check the Debian package it makes (dpkg-deb and dpkg-shlibdeps come
# with build-essential). Idempotent: when everything is already present it prints nothing and
# exits 0.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev
  zlib1g-dev libssl-dev
  libspeex-dev libspeexdsp-dev
  libturbojpeg0-dev
  libhunspell-dev hunspell-en-us hunspell-ru hunspell-uk hunspell-it hunspell-de-de
  libminizip-dev
  libx11-dev libxext-dev libxtst-dev libxi-dev libxss-dev libxfixes-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus-daemon
  # What a desktop has: with it the desktop bus library can start a bus through the display, so
  # the tests meet the programs as a user's machine runs them.
  dbus-x11
  pulseaudio
  # The package tests check the menu entry and the AppStream metadata as a software centre would.
  desktop-file-utils appstream
  # The accessibility bus and a real accessibility client (pyatspi for the system's python3), for
  # the test that reads the client as a screen reader does.
  at-spi2-core python3-pyatspi
  # Screen sharing on Wayland: the PipeWire client library the capture reads (loaded on first
  # use), and for the end-to-end test a headless compositor with the desktop portal, its wlroots
  # back end, PipeWire with its session manager, and Qt's Wayland platform for the sharing client.
  libpipewire-0.3-dev pipewire wireplumber
  sway xdg-desktop-portal xdg-desktop-portal-wlr qt6-wayland
)
PACKAGING=(lintian)
if [ "${1:-}" = "--packaging" ]; then
  PACKAGES+=("${PACKAGING[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
