#!/usr/bin/env bash
# Builds the game (Release) and starts it on the designer. Designs are saved
# in "designs" and the settings in "tavrosel-settings.json" of the folder it
# is started from. Any arguments go to the game (--screenshot, --size, ...).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build/play" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVROSEL_TESTS=OFF -DTAVROSEL_BENCH=OFF \
  >/dev/null
cmake --build "$here/build/play" --target tavrosel
exec "$here/build/play/src/client/tavrosel" "$@"
