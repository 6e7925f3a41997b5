#!/usr/bin/env bash
# setup.sh: installs every Debian package the build, the tests, the benchmarks and the bundled game need.
# Does nothing when all of them are already there; runs apt-get update first only when one is missing.
set -euo pipefail

packages=(
    build-essential g++ clang cmake pkg-config
    liblua5.2-dev lua-socket-dev lua-filesystem-dev
    libsqlite3-dev sqlite3
    liblodepng-dev
    libsdl2-dev libsdl2-mixer-dev
    libgtest-dev libgmock-dev
    libegl-mesa0 libgl1-mesa-dri
    xvfb xauth xfonts-base x11-utils
    unifont
    libclang-rt-14-dev
    xvfb xdotool
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
