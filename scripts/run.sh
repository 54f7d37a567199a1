#!/usr/bin/env bash
# Installs what is missing, builds, and starts OKA2012 from build/installation/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran n'est disponible. Lancez le programme sous Xvfb :"
  echo "  xvfb-run -s '-screen 0 1366x768x24' build/installation/OKA2012"
  exit 1
fi
exec build/installation/OKA2012 "$@"
