#!/usr/bin/env bash
# Runs a window test on the display there is, or on a virtual one (Xvfb) when
# there is none, with Mesa's software renderer either way. The virtual server
# keeps running when a program closes its last connection (-noreset): a reset
# then refuses the next program's window for a moment.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$@"
