#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need.
# Only what is missing is installed; works as root and through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-multimedia-dev
  libgl-dev libxkbcommon-dev
  libsqlite3-dev
  libjpeg62-turbo-dev libgif-dev libexif-dev
  libmagick++-6.q16-dev imagemagick libpng-dev libtiff-dev
  libgtest-dev libgmock-dev googletest
  shared-mime-info hicolor-icon-theme adwaita-icon-theme
  xdg-utils
  libzimg-dev
  locales
)
if [[ "${1:-}" == "--bench" ]]; then
  # Real photographs of several sizes (some progressive) for the benchmarks.
  PACKAGES+=(libvips-tools libjpeg-turbo-progs mate-backgrounds plasma-workspace-wallpapers ukui-wallpapers
            lomiri-wallpapers-16.04 lomiri-wallpapers-20.04)
fi

if [[ "${1:-}" == "--fuzz" ]]; then
  # clang with its libFuzzer runtime, for the decode guard's fuzzer.
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests hold under any locale; this one (a comma as the decimal mark, the system's messages
# in German) is there so that they can be run under it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  if ! grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi
