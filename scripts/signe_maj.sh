#!/usr/bin/env bash
# Signs the OKA6 updates for the updater Actualiseur.
#
# An installation installs nothing without the publisher's public key
# ([CLE_PUBLIQUE_MAJ] of ressources/configuration.txt, or the "Clé des mises
# à jour" field of the depot-server window), and then only the archives
# listed in the signed catalogue of the server's update folder:
# MAJ_Catalogue.txt (for each archive its name, sequence number, size,
# SHA-256 and unpacked size; the catalogue's version and last day of
# validity) and its signature MAJ_Catalogue.sig (Ed25519).
#
# Once, make the publisher's key pair (keep the secret key file private and
# safe; never put it on the server or in an installation):
#   scripts/signe_maj.sh cle ~/oka6-maj.cle
#       prints the line "[CLE_PUBLIQUE_MAJ]<64 hex digits>" for the
#       installations (configuration.txt of a package build, or the field of
#       the depot-server window).
# For each publication, in a copy of the server's update folder:
#   scripts/signe_maj.sh signe ~/oka6-maj.cle maj/E-0011.zip maj/E-0012.zip
#       writes maj/MAJ_Catalogue.txt and maj/MAJ_Catalogue.sig listing
#       exactly these archives; upload the folder as it is. Name every
#       archive still on offer: one left out is withdrawn (installations never
#       install it again). Archives of the previous catalogue keep their
#       sequence numbers, new ones follow in the order given; the version
#       goes up by one. Options: --jours N (valid for N days, 180 unless
#       told; sign again before it runs out), --expire yyyymmdd, --version N.
# To check the folder before the upload:
#   scripts/signe_maj.sh verifie <64 hex digits> maj/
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
