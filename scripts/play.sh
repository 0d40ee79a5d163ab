#!/usr/bin/env bash
# Builds the game (Release) and starts it on the designer. Designs are saved
# in "designs" and the settings in "tavrosel-settings.json" of the folder it
# is started from. Any arguments go to the game (--screenshot, --size, ...).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
# The same build as the test command's Release build, so a game CI built and
# photographed is the game that starts here.
CC=gcc CXX=g++ cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVROSEL_GTESTS=OFF \
  -DTAVROSEL_UNITY=ON >/dev/null
cmake --build "$here/build/release" --target tavrosel
exec "$here/build/release/src/client/tavrosel" "$@"
