#!/usr/bin/env bash
# Every window under a real window manager (openbox) on Xvfb screens of
# 1024x600, 1366x768 and 1920x1080: each must lie wholly on the screen, frame
# included; windows without minimise and maximise boxes must say so to the
# window manager, and a window without a minimise box must come back at once
# when the window manager minimises it anyway; the about box at start-up is
# centred on the screen.
#
#   scripts/fenetres.sh [build folder]      (default: build)
#
# The program itself (OKA2012, in a temporary home) shows the about box and
# the sign-in window; tests/fenetres/montre_fenetres shows every other window
# in turn. With OKA_CAPTURES=folder, a PNG of the screen is saved there for
# each window and size. Exits non-zero when a check fails.
set -uo pipefail
cd "$(dirname "$0")/.."
construction=${1:-build}
programme=$construction/installation/OKA2012
pilote=$construction/tests/fenetres/montre_fenetres
for outil in Xvfb openbox xdotool xprop xwininfo; do
  command -v "$outil" >/dev/null || { echo "fenetres.sh : $outil manque (scripts/deps.sh l'installe)" >&2; exit 2; }
done
[ -x "$programme" ] && [ -x "$pilote" ] || { echo "fenetres.sh : construisez d'abord ($programme, $pilote)" >&2; exit 2; }
captures=${OKA_CAPTURES:-}

# One size on its own display. Prints its failures; returns their count.
une_taille() {
  local taille=$1 larg=${1%x*} haut=${1#*x}
  local tmp; tmp=$(mktemp -d)
  local echecs=0
  echec() { echo "ECHEC $taille : $*"; echecs=$((echecs + 1)); }

  Xvfb -displayfd 3 -screen 0 "${taille}x24" -nolisten tcp 3>"$tmp/affichage" 2>/dev/null &
  local xvfb=$!
  for _ in $(seq 50); do [ -s "$tmp/affichage" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$tmp/affichage")
  openbox --sm-disable >/dev/null 2>&1 &
  local wm=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  sleep 0.5   # the window manager ready to frame the first windows

  # The client's rectangle with the frame: "x y w h" on the root window.
  cadre() {
    local id=$1 x y w h g d hh b
    read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}/Width:/{w=$2}/Height:/{h=$2}END{print x, y, w, h}')
    read -r g d hh b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
    echo "$((x - ${g:-0})) $((y - ${hh:-0})) $((w + ${g:-0} + ${d:-0})) $((h + ${hh:-0} + ${b:-0}))"
  }
  sur_ecran() {   # id nom
    local fx fy fw fh
    read -r fx fy fw fh < <(cadre "$1")
    if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt "$larg" ] || [ $((fy + fh)) -gt "$haut" ]; then
      echec "$2 hors de l'écran : cadre ${fw}x${fh} en ($fx, $fy)"
    fi
  }
  capture() { [ -n "$captures" ] && mkdir -p "$captures" && import -window root "$captures/fenetres_${taille}_$1.png" 2>/dev/null; }

  # 1. The program: the about box centred, the sign-in window on the screen.
  # A copy of the application folder, with a class whose name is long and a
  # pupil reading a book, so that the sign-in window is seen full.
  mkdir -p "$tmp/maison/Documents" "$tmp/run" "$tmp/installation/etablissement"
  chmod 700 "$tmp/run"
  cp -r "$(dirname "$programme")"/{OKA2012,Actualiseur,ressources,exercices} "$tmp/installation/"
  printf '[NOM]Classe de CE1 B - Mme Bernadette Lefebvre-Dupontel\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]080\r\n[ABANDON]0\r\n' \
    | iconv -f UTF-8 -t WINDOWS-1252 >"$tmp/installation/etablissement/00___grp.txt"
  local premier
  premier=$(cd "$tmp/installation/exercices" && ls oka6_*.zip 2>/dev/null | head -1)
  printf '[_NOM]Léa\r\n[_AFA]100%s\r\n[_MOP]\r\n' "$premier" \
    | iconv -f UTF-8 -t WINDOWS-1252 >"$tmp/installation/etablissement/0000_elv.txt"
  (cd "$tmp/installation" && HOME=$tmp/maison XDG_RUNTIME_DIR=$tmp/run exec ./OKA2012) >/dev/null 2>&1 &
  local prog=$!
  local apropos
  for _ in $(seq 100); do
    apropos=$(xdotool search --all --onlyvisible --pid "$prog" --name "A propos" 2>/dev/null | head -1)
    [ -n "$apropos" ] && break
    sleep 0.1
  done
  if [ -z "$apropos" ]; then
    echec "la boîte A propos ne s'affiche pas au démarrage"
  else
    for _ in $(seq 30); do xprop -id "$apropos" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break; sleep 0.1; done
    sleep 0.3   # placed again once framed
    local fx fy fw fh
    read -r fx fy fw fh < <(cadre "$apropos")
    local ex=$(( (larg - fw) / 2 - fx )) ey=$(( (haut - fh) / 2 - fy ))
    if [ "${ex#-}" -gt 3 ] || [ "${ey#-}" -gt 3 ]; then
      echec "boîte A propos non centrée : cadre ${fw}x${fh} en ($fx, $fy)"
    fi
    sur_ecran "$apropos" frmSplash_demarrage
    capture 0_demarrage
    # The program's own windows are guarded too: the about box has no
    # minimise box, so minimised it comes back.
    xdotool windowminimize "$apropos" 2>/dev/null
    local revenue=0
    sleep 0.2
    for _ in $(seq 10); do
      xprop -id "$apropos" WM_STATE 2>/dev/null | grep -q "window state: Normal" && { revenue=1; break; }
      sleep 0.1
    done
    [ "$revenue" = 1 ] || echec "la boîte A propos reste réduite"
  fi
  local accueil
  accueil=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$prog" --name "Parcours des Romans" 2>/dev/null | head -1)
  if [ -z "$accueil" ]; then
    echec "la fenêtre d'accueil ne s'affiche pas"
  else
    sleep 2.2   # the about box has closed
    sur_ecran "$accueil" "Choix_Elève"
    capture 1_accueil
    # The pupil selected with the keyboard: the buttons and the picture shown.
    xdotool windowactivate --sync "$accueil" key space 2>/dev/null
    sleep 0.5
    sur_ecran "$accueil" "Choix_Elève (élève choisi)"
    capture 2_accueil_eleve
  fi
  kill "$prog" 2>/dev/null; wait "$prog" 2>/dev/null

  # 2. Every other window, one after the other.
  coproc PILOTE { HOME=$tmp/maison XDG_RUNTIME_DIR=$tmp/run exec "$pilote" 2>/dev/null; }
  local mot nom id sansReduction sansFermeture
  while read -r -t 30 mot nom id sansReduction sansFermeture <&"${PILOTE[0]}"; do
    [ "$mot" = FIN ] && break
    [ "$mot" = FENETRE ] || continue
    sur_ecran "$id" "$nom"
    capture "$nom"
    if [ "$sansReduction" = 1 ]; then
      # _MOTIF_WM_HINTS: flags, functions, decorations. Neither may offer
      # minimise (8 / 32) or maximise (16 / 64); a window that sets neither
      # field gets every box.
      local drapeaux fonctions decorations
      read -r drapeaux fonctions decorations < <(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ',' | awk '{print $1, $2, $3}')
      if [ -z "$drapeaux" ] || [ $((drapeaux & 3)) -eq 0 ]; then
        echec "$nom ne dit pas ses boîtes au gestionnaire de fenêtres"
      else
        if [ $((drapeaux & 1)) -ne 0 ] && { [ $((fonctions & 1)) -ne 0 ] || [ $((fonctions & 24)) -ne 0 ]; }; then
          echec "$nom permet de réduire ou d'agrandir (fonctions $fonctions)"
        fi
        if [ $((drapeaux & 2)) -ne 0 ] && { [ $((decorations & 1)) -ne 0 ] || [ $((decorations & 96)) -ne 0 ]; }; then
          echec "$nom a une boîte de réduction ou d'agrandissement (décorations $decorations)"
        fi
        if [ "$sansFermeture" = 1 ] && { [ $((drapeaux & 1)) -eq 0 ] || [ $((fonctions & 33)) -ne 0 ]; }; then
          echec "$nom permet la fermeture (drapeaux $drapeaux, fonctions $fonctions)"
        fi
      fi
      # Minimised anyway by the window manager: it must come back.
      xdotool windowminimize "$id" 2>/dev/null
      local revenue=0
      sleep 0.2
      for _ in $(seq 30); do
        xprop -id "$id" WM_STATE 2>/dev/null | grep -q "window state: Normal" && { revenue=1; break; }
        sleep 0.1
      done
      if [ "$revenue" = 0 ]; then
        echec "$nom reste réduite : le programme quitte l'écran"
      fi
    fi
    echo >&"${PILOTE[1]}"
  done
  [ "${mot:-}" = FIN ] || echec "le pilote des fenêtres s'est arrêté avant la fin (dernière : ${nom:-aucune})"
  wait "$PILOTE_PID" 2>/dev/null

  kill "$wm" "$xvfb" 2>/dev/null
  wait "$wm" "$xvfb" 2>/dev/null
  rm -rf "$tmp"
  return "$echecs"
}

# The three sizes at once, each on its own display.
resultats=$(mktemp -d)
for taille in ${OKA_TAILLES:-1024x600 1366x768 1920x1080}; do
  ( une_taille "$taille" >"$resultats/$taille" 2>&1; echo $? >"$resultats/$taille.code" ) &
done
wait
total=0
for taille in ${OKA_TAILLES:-1024x600 1366x768 1920x1080}; do
  cat "$resultats/$taille"
  code=$(cat "$resultats/$taille.code" 2>/dev/null || echo 1)
  [ "$code" -eq 0 ] && echo "fenêtres à $taille : correctes" || total=$((total + code))
done
rm -rf "$resultats"
[ "$total" -eq 0 ] || { echo "fenetres.sh : $total échec(s)" >&2; exit 1; }
