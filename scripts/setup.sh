#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then
# configures and builds in build/: every target, or only those named
# (scripts/setup.sh movra movra_simfw builds the program and the plug-in).
. "$(dirname "${BASH_SOURCE[0]}")/help.sh"
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ pkg-config mold
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-serialport-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  socat mbpoll libmodbus-dev python3-pymodbus python3-serial python3-serial-asyncio
  xvfb xauth imagemagick xdotool fonts-dejavu-core fonts-wqy-microhei libx11-dev x11-xkb-utils xkb-data
  default-jdk-headless
  libfreexl-dev libgsf-1-dev libzip-dev libexpat1-dev libxlsxwriter-dev python3-openpyxl python3-xlwt python3-crcmod libreoffice-calc-nogui libpugixml-dev python3-docx
  libreoffice-writer-nogui
  strace
  nettle-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${MOVRA_BUILD_DIR:-build}
# A compiler cache, when the machine has one, makes rebuilds of other trees
# cheap; a folder configured with one the machine no longer has is
# configured again without it.
. scripts/compiler-launcher.sh
# shellcheck disable=SC2046  # launcher_args prints separate arguments
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(launcher_args)
elif launcher_stale "$BUILD_DIR"; then
  echo "$BUILD_DIR: configured with a compiler launcher this machine does not have; configuring again" >&2
  cmake -S . -B "$BUILD_DIR" $(launcher_args)
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" --parallel "$(nproc)" "${targets[@]}"
