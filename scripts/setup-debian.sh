#!/usr/bin/env bash
# Installs the Debian 12 packages Lakri needs to build, run and test, skipping
# the ones already present, and makes sure the locales the tests use exist.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    # libraries
    qt6-base-dev libgl-dev libxcb1-dev libsqlite3-dev libsodium-dev libical-dev
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
    # sound: wav/mp3 (base, good), wma (libav, ugly), midi (bad: fluidsynth) + a small GM soundfont
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
    gstreamer1.0-plugins-bad gstreamer1.0-libav timgm6mb-soundfont
    # outputs: the sound server (PulseAudio or PipeWire), else ALSA directly
    gstreamer1.0-pulseaudio gstreamer1.0-alsa
    # tests
    googletest libgtest-dev libgmock-dev python3 clang-format
    xvfb xauth x11-utils x11-xserver-utils xdotool openbox tint2 imagemagick
    # fonts: Liberation Sans stands in for Arial, the clock's font
    fonts-dejavu-core fonts-liberation
    # locales used by the weekday names and the locale checker
    locales
    # the Debian package and its checks
    dpkg-dev fakeroot file lintian desktop-file-utils shellcheck adduser
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

need_locales=()
for l in id_ID en_US; do
    locale -a 2>/dev/null | grep -qi "^${l}\.utf-\?8$" || need_locales+=("$l")
done
if [ ${#need_locales[@]} -gt 0 ]; then
    for l in "${need_locales[@]}"; do
        "${sudo_cmd[@]}" sed -i "s/^# *\(${l}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^${l}\.UTF-8 UTF-8" /etc/locale.gen || echo "${l}.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi
