#!/usr/bin/env bash
# Signs OKA6 update archives for the updater Actualiseur.
#
# When an installation's ressources/configuration.txt holds a public key in
# [CLE_PUBLIQUE_MAJ], its updater installs an update archive (E-xxxx.zip)
# only when the archive's detached Ed25519 signature lies beside it on the
# update server, under the archive's name followed by ".sig".
#
# Once, make the publisher's key pair (keep the secret key file private and
# safe; never put it on the server or in an installation):
#   scripts/signe_maj.sh cle ~/oka6-maj.cle
#       prints the line "[CLE_PUBLIQUE_MAJ]<64 hex digits>" to put into
#       data/ressources/configuration.txt of the installations to deliver.
# For each update:
#   scripts/signe_maj.sh signe ~/oka6-maj.cle E-0012.zip [E-0013.zip ...]
#       writes E-0012.zip.sig beside each archive; upload both files into
#       the server's update folder.
# To check a signature before the upload:
#   scripts/signe_maj.sh verifie <64 hex digits> E-0012.zip
#
# The tool (signe_maj, built with the project from updater/main_signe_maj.cpp,
# needs libsodium) is built first when missing.
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${OKA6_BUILD:-$racine/build}"
outil="$build/updater/signe_maj"

if [ ! -x "$outil" ]; then
  bash "$racine/scripts/deps.sh"
  cmake -S "$racine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target signe_maj >/dev/null
fi

exec "$outil" "$@"
