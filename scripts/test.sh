#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
#
#   scripts/test.sh              the normal build (build/)
#   scripts/test.sh --sanitize   the whole suite built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer (build-sanitize/)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = --sanitize ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKA_SANITIZE=ON >/dev/null
  cmake --build build-sanitize -j"$(nproc)"
  # Leaks are not checked: the toolkit keeps caches alive until exit on purpose.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd build-sanitize
else
  scripts/build.sh
  cd build
fi
ctest --output-on-failure -j"$(nproc)" --timeout 600
# The short run on a real Samba share mounted twice, then the school: the
# share behind a delayed link, the program beside `cat`, thirty workstations
# (each skipped, with a message, when the packages, root, /dev/fuse or
# /dev/net/tun are missing; scripts/partage_smb.sh --long for releases).
if [ "${1:-}" != --sanitize ]; then
  (cd .. && scripts/partage_smb.sh && scripts/partage_smb.sh --ecole)
fi
# Every window under a real window manager, when one is installed.
if [ "${1:-}" != --sanitize ] && command -v Xvfb >/dev/null && command -v openbox >/dev/null \
   && command -v xdotool >/dev/null && command -v xprop >/dev/null; then
  cd ..
  env -u QT_QPA_PLATFORM scripts/fenetres.sh build
fi
