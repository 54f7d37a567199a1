#!/usr/bin/env bash
# Installs what is missing, builds, and starts OKA2012 from build/installation/.
# Without a display it says so at once, before installing or building
# anything, and names the command that starts it under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran n'est disponible : OKA2012 est un programme à fenêtres." >&2
  echo "Lancez-le sous Xvfb (paquet xvfb) :" >&2
  echo "  xvfb-run -a -s '-screen 0 1366x768x24' scripts/run.sh" >&2
  exit 1
fi
scripts/deps.sh
scripts/build.sh
exec build/installation/OKA2012 "$@"
