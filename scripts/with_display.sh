#!/usr/bin/env bash
# Runs a window test on the display there is, or on a virtual one (Xvfb) when
# there is none, with Mesa's software renderer either way.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
