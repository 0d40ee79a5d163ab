#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Asks dpkg first,
# so a second run installs nothing and costs a second or two.
set -euo pipefail
packages=(
  g++ cmake ninja-build ccache pkg-config mold
  libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev
  zlib1g-dev libpng-dev
  libglfw3-dev libimgui-dev libgl-dev libopengl-dev libgl1-mesa-dri fonts-dejavu-core
  xvfb xauth
  musl-tools clang-16 libclang-rt-16-dev
  rapidjson-dev libsimdjson-dev
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
