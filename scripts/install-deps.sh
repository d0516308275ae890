#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run (Debian 12).
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libprotobuf-dev protobuf-compiler
    libopus-dev libflac-dev libwavpack-dev libzita-resampler-dev libboost-dev libsodium-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth openbox xdotool wmctrl
    libjack-jackd2-dev jackd2
    fonts-dseg
    ardour
    imagemagick
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
$sudo_cmd apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
