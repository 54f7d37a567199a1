#!/usr/bin/env bash
# Installs the Debian packages OKA6 needs to build, run and test, when any is
# missing. Idempotent. Uses sudo when not root; without it, names the missing
# packages and stops.
#   scripts/deps.sh          what the build, the program and the tests need
#   scripts/deps.sh --fuzz   Clang and libFuzzer, for scripts/fuzz.sh
#   scripts/deps.sh --partage  Samba, smbnetfs, FUSE 3, rclone, the VDE switch
#                            and its wire filter (a delayed link),
#                            iproute2 and strace, for the test share of
#                            scripts/partage_smb.sh (about ten seconds, without
#                            the recommended extras). Asked for on purpose: on
#                            a machine with an init system, the samba package
#                            enables a system file server.
set -euo pipefail

paquets=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n libgl1-mesa-dev
  libzip-dev libcurl4-openssl-dev libsodium-dev
  libgtest-dev
  qt6-speech-dev qt6-declarative-dev qt6-speech-speechd-plugin
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  fonts-liberation2
  qpdf poppler-utils python3-pyftpdlib python3-openssl locales
  xvfb xauth
  openbox xdotool x11-utils
)
# Reading aloud: the module LectureVoix builds on Qt's text to speech, whose
# CMake package also asks for qt6-declarative-dev; the voice tests run the
# speech service (speech-dispatcher) with its French espeak-ng voice.
# scripts/fuzz.sh alone needs Clang and its libFuzzer runtime: the normal
# build needs only GCC.
if [ "${1:-}" = --fuzz ]; then
  paquets=(clang libclang-rt-dev)
fi
options_apt=()
if [ "${1:-}" = --partage ]; then
  paquets=(samba smbnetfs fuse3 rclone vde2 vde-switch iproute2 strace)
  options_apt=(--no-install-recommends)
fi

manquants=()
for p in "${paquets[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    manquants+=("$p")
  fi
done

[ ${#manquants[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo_=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_=(sudo)
else
  echo "Paquets manquants : ${manquants[*]}" >&2
  echo "Installez-les (apt-get install ${manquants[*]}) puis relancez." >&2
  exit 1
fi

echo "Installation des paquets : ${manquants[*]}"
"${sudo_[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_[@]}" apt-get install -y -qq "${options_apt[@]}" "${manquants[@]}"
