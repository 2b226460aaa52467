#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the run command need, when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang clang-format-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libx11-dev libxext-dev libsdl2-dev libfluidsynth-dev libfreetype-dev libfontconfig-dev
  fonts-liberation2 timgm6mb-soundfont
  libsecret-1-dev libsodium-dev gnome-keyring dbus-daemon dbus-bin dbus-x11 libsecret-tools
  xvfb xauth imagemagick netpbm
  cups printer-driver-cups-pdf poppler-utils libreoffice-writer-nogui xdotool
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
