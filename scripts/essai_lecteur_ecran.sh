#!/usr/bin/env bash
# A pupil's chapter by keyboard alone with a screen reader, for a person to
# look at: Xvfb with openbox, a D-Bus session with the accessibility bus,
# the speech service with its French voice (its sound into a file), the
# screen reader orca (what it says read from its debug log), and OKA2012 on a
# copy of the application folder whose group reads the questions aloud.
# Keys are sent with xdotool: the pupil's plate, the work button, then each
# question of the chapter (the first answer, "Vérifier", "Suite"), F2 on a
# question, and "Revenir à l'accueil.".
#
#   scripts/essai_lecteur_ecran.sh [build folder] [WIDTHxHEIGHT]
#
# Prints what orca said (its "SPEECH OUTPUT" lines) and leaves in the scratch
# folder it names: orca.log, the screen pictures ecran_*.png and the sound
# sortie.raw. Needs xvfb openbox xdotool imagemagick dbus at-spi2-core orca
# speech-dispatcher speech-dispatcher-espeak-ng; not part of the tests.
set -uo pipefail
cd "$(dirname "$0")/.."
construction=${1:-build}
taille=${2:-1024x600}
installation=$construction/installation
for outil in Xvfb openbox xdotool import dbus-run-session orca speech-dispatcher; do
  command -v "$outil" >/dev/null || { echo "essai_lecteur_ecran.sh : $outil manque" >&2; exit 2; }
done
[ -x "$installation/OKA2012" ] || { echo "essai_lecteur_ecran.sh : construisez d'abord" >&2; exit 2; }
tmp=$(mktemp -d /tmp/oka6_lecteur_XXXXXX)
echo "dossier de l'essai : $tmp"

# The application folder: a group with a single pass (marks after each
# question) that reads aloud, and Léa reading the first sample novel.
mkdir -p "$tmp/maison/Documents" "$tmp/run" "$tmp/app/etablissement" "$tmp/app/tampon" "$tmp/app/documents" "$tmp/spd/conf/modules" "$tmp/spd/log"
chmod 700 "$tmp/run"
cp -r "$installation"/{OKA2012,ressources,exercices} "$installation"/lib*.so "$tmp/app/"
printf '[NOM]CP - Les hiboux\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n[LECTURE_VOIX]1\r\n' \
  | iconv -f UTF-8 -t WINDOWS-1252 >"$tmp/app/etablissement/00___grp.txt"
livre=$(cd "$tmp/app/exercices" && ls oka6_*.zip | head -1)
printf '[_NOM]Léa\r\n[_AFA]100%s\r\n[_MOP]\r\n' "$livre" | iconv -f UTF-8 -t WINDOWS-1252 >"$tmp/app/etablissement/0000_elv.txt"
printf '[etablissement]{app}/etablissement/\r\n[tampon]{app}/tampon/\r\n[documents]{app}/documents/\r\n' >"$tmp/app/chemins.txt"

# The speech service: espeak-ng in French, its sound into sortie.raw.
cat >"$tmp/spd/conf/speechd.conf" <<EOF
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "fr"
EOF
: >"$tmp/spd/conf/modules/espeak-ng.conf"
echo "pcm.!default { type file slave.pcm \"null\" file \"$tmp/sortie.raw\" format \"raw\" }" >"$tmp/maison/.asoundrc"

cat >"$tmp/essai.sh" <<'EOF'
set -u
tmp=$1 taille=$2
export HOME=$tmp/maison XDG_RUNTIME_DIR=$tmp/run
Xvfb -displayfd 3 -screen 0 "${taille}x24" -nolisten tcp 3>"$tmp/affichage" 2>/dev/null &
pids=$!
for _ in $(seq 50); do [ -s "$tmp/affichage" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/affichage")
openbox --sm-disable >/dev/null 2>&1 &
pids="$pids $!"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids="$pids $!"
speech-dispatcher -s -l 1 -c unix_socket -S "$tmp/spd/prise" -C "$tmp/spd/conf" -L "$tmp/spd/log" -t 0 &
pids="$pids $!"
for _ in $(seq 50); do [ -S "$tmp/spd/prise" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS=unix_socket:$tmp/spd/prise
gsettings set org.gnome.desktop.interface toolkit-accessibility true 2>/dev/null
sleep 1
orca --replace --debug-file="$tmp/orca.log" >/dev/null 2>&1 &
pids="$pids $!"
sleep 4
(cd "$tmp/app" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec ./OKA2012 >"$tmp/programme.log" 2>&1) &
prog=$!
sleep 5   # the about box has gone
n=0
photo() { n=$((n + 1)); import -window root "$tmp/ecran_$(printf %02d $n)_$1.png" 2>/dev/null; }
touche() { xdotool key --delay 150 "$@"; sleep 1.2; }
photo accueil
touche space                 # Léa's plate, where the focus is at start
photo eleve
touche Tab; touche Tab; touche Tab   # the logo, "Abandonner", "Travailler"
touche space                 # the quiz
sleep 2
photo question
touche F2                    # read aloud
sleep 4
for q in $(seq 12); do
  touche Tab; touche Tab     # "Écouter", the first answer
  touche space               # selected
  touche Tab; touche Tab; touche Tab   # the other answers, "Vérifier"
  photo "q${q}_choisie"
  touche space               # verified: the marks
  sleep 3
  photo "q${q}_verifiee"
  touche space               # "Suite": the next question, or the end
  sleep 1
  if grep -aq "revenir à l'accueil" "$tmp/orca.log" 2>/dev/null; then break; fi
done
photo fin
touche F2
sleep 4
touche space                 # "Revenir à l'accueil."
photo retour
kill $prog 2>/dev/null
sleep 1
# Everything this trial started (the speech service stops its voice).
kill $pids 2>/dev/null
wait 2>/dev/null
EOF
dbus-run-session -- bash "$tmp/essai.sh" "$tmp" "$taille" 2>/dev/null
echo "--- ce que le lecteur d'écran a dit"
grep -a "SPEECH OUTPUT" "$tmp/orca.log" | sed "s/^.*SPEECH OUTPUT: //" | grep -v "^''$" | uniq
echo "--- son écrit par la voix : $(stat -c %s "$tmp/sortie.raw" 2>/dev/null || echo 0) octets"
