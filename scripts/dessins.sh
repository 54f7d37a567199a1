#!/usr/bin/env bash
# Regenerates the interface pictures of data/ressources/ from their drawings
# in data/dessins/ (one SVG per picture, same name, .gif instead of .svg).
#
# The SVG is rendered by rsvg-convert (Debian package librsvg2-bin, installed
# here when missing), then ImageMagick turns it into a GIF. A GIF has only
# one transparent colour and no partial transparency, so the soft edges and
# shadows are first laid over a light matte close to the windows' own
# backgrounds ((247,247,231), (250,250,250) and the white of the quiz), and
# only the almost transparent pixels stay transparent: edges then look smooth
# on every light window.
#
# Usage: scripts/dessins.sh [name ...]   (no name: every drawing)
#        DESSINS_APERCU=dir scripts/dessins.sh   also writes enlarged PNG
#        previews on the three window backgrounds into dir.
set -euo pipefail
cd "$(dirname "$0")/.."

sources=data/dessins
cible=data/ressources
matte='#F9F9F1'     # between (247,247,231), (250,250,250) and white
seuil=12%          # opacity below which a pixel stays transparent

for outil in rsvg-convert convert; do
  if ! command -v "$outil" >/dev/null 2>&1; then
    paquet=librsvg2-bin
    [ "$outil" = convert ] && paquet=imagemagick
    if [ "$(id -u)" -eq 0 ]; then
      apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$paquet"
    elif command -v sudo >/dev/null 2>&1; then
      sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$paquet"
    else
      echo "Outil manquant : $outil (paquet $paquet)." >&2
      exit 1
    fi
  fi
done

if [ $# -gt 0 ]; then
  noms=("$@")
else
  noms=()
  for f in "$sources"/*.svg; do
    n=$(basename "$f" .svg)
    noms+=("$n")
  done
fi

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

mkdir -p "$cible"
for n in "${noms[@]}"; do
  svg="$sources/$n.svg"
  [ -f "$svg" ] || { echo "Dessin introuvable : $svg" >&2; exit 1; }
  png="$travail/$n.png"
  rsvg-convert -b none -o "$png" "$svg"
  # colours: the drawing laid over the matte; opacity: the drawing's own,
  # cut to all or nothing at the threshold.
  convert "$png" \
    \( -clone 0 -alpha extract -threshold "$seuil" \) \
    \( -clone 0 -background "$matte" -alpha remove -alpha off \) \
    -delete 0 +swap -compose CopyOpacity -composite \
    -dither None -colors 255 "$cible/$n.gif"
  if [ -n "${DESSINS_APERCU:-}" ]; then
    mkdir -p "$DESSINS_APERCU"
    convert "$cible/$n.gif" -coalesce \
      \( -clone 0 -background 'rgb(247,247,231)' -alpha remove \) \
      \( -clone 0 -background 'rgb(250,250,250)' -alpha remove \) \
      \( -clone 0 -background 'rgb(255,255,255)' -alpha remove \) \
      -delete 0 +append -filter point -resize 300% "$DESSINS_APERCU/$n.png"
  fi
  echo "$cible/$n.gif"
done
