#!/usr/bin/env bash
# Builds the Debian package (scripts/paquet.sh), unpacks it with dpkg-deb into
# a scratch folder and checks its files, owners and permissions, its control
# data and maintainer scripts, the desktop entry (desktop-file-validate), the
# icon sizes and the AppStream metadata (appstreamcli validate).
#
#   scripts/verifie_paquet.sh              the checks on the unpacked package
#   scripts/verifie_paquet.sh --installe   then, as root on a computer where
#        the package may be installed and removed: apt install ./…deb; the
#        program started under Xvfb by two ordinary users made for the check
#        (useradd), who share the same establishment; the depot settings
#        saved from F6; the updater of a package built without the
#        publisher's key, which fetches and installs nothing and says so; an
#        upgrade to a higher version built with a key made by signe_maj, that
#        keeps the school's data and the teacher's questionnaires, whose
#        updater installs an archive of the signed catalogue; links planted
#        in the shared folders left alone; remove that keeps the data, purge
#        that erases it. The users made are deleted at the end.
#
# Exits non-zero at the first failed check, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."

installe=0
[ "${1:-}" = --installe ] && installe=1

outils=(desktop-file-utils appstream imagemagick zip)
[ $installe = 1 ] && outils+=(xvfb xauth x11-utils xdotool openbox python3-pyftpdlib)
manquants=()
for p in "${outils[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo_=(); elif command -v sudo >/dev/null; then sudo_=(sudo); else
    echo "Paquets manquants : ${manquants[*]}" >&2; exit 1; fi
  "${sudo_[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_[@]}" apt-get install -y -qq "${manquants[@]}"
fi

# The package checked first is built without the key of the updates.
env -u OKA_CLE_PUBLIQUE_MAJ -u OKA_CLE_PUBLIQUE_MAJ_FICHIER scripts/paquet.sh
deb=$(ls -t build/oka6_*.deb | head -n 1)

echecs=0
ok()    { echo "  ok     $1"; }
echec() { echo "  ÉCHEC  $1" >&2; echecs=$((echecs + 1)); }
verifie() { local quoi=$1; shift; if "$@"; then ok "$quoi"; else echec "$quoi"; fi; }

x=$(mktemp -d)
trap 'rm -rf "$x"' EXIT
dpkg-deb -x "$deb" "$x/racine"
dpkg-deb -e "$deb" "$x/DEBIAN"
r=$x/racine

echo "Fichiers"
for f in usr/lib/oka6/OKA2012 usr/lib/oka6/Actualiseur usr/lib/oka6/libTransfertsFTP.so usr/lib/oka6/libArchivesZIP.so usr/lib/oka6/libImpression.so \
         usr/lib/oka6/libLectureVoix.so \
         usr/lib/oka6/oka6_documentation.pdf \
         usr/lib/oka6/ressources/configuration.txt usr/lib/oka6/ressources/Fonts/Helvetica.afm \
         usr/lib/oka6/exemples/index.txt usr/bin/oka6 etc/oka6/chemins.txt \
         usr/share/applications/fr.norvelia.oka6.desktop usr/share/metainfo/fr.norvelia.oka6.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/oka6.svg usr/share/man/man1/oka6.1.gz \
         usr/share/doc/oka6/copyright usr/share/doc/oka6/changelog.gz; do
  verifie "$f" test -e "$r/$f"
done
n=$(ls "$r"/usr/lib/oka6/exemples/oka6_*.zip | wc -l)
verifie "les $n romans d'exemple, chacun dans l'index" \
  bash -c "for a in $r/usr/lib/oka6/exemples/oka6_*.zip; do grep -qaF \"\$(basename \$a)\" $r/usr/lib/oka6/exemples/index.txt || exit 1; done; [ $n -ge 1 ]"
verifie "chemins.txt est un lien vers /etc/oka6/chemins.txt" test "$(readlink "$r/usr/lib/oka6/chemins.txt")" = /etc/oka6/chemins.txt
verifie "chemins.txt nomme /var/lib/oka6/etablissement/ (CR LF)" \
  test "$(cat "$r/etc/oka6/chemins.txt")" = $'[etablissement]/var/lib/oka6/etablissement/\r'
for l in exercices:/var/lib/oka6/exercices MAJ:/var/lib/oka6/MAJ ressources/FTP:/var/lib/oka6/FTP; do
  verifie "usr/lib/oka6/${l%%:*} est un lien vers ${l#*:}" test "$(readlink "$r/usr/lib/oka6/${l%%:*}")" = "${l#*:}"
done
verifie "rien dans /var : les dossiers de l'école sont faits par postinst" test ! -e "$r/var"
verifie "le lanceur garde le umask de la session" bash -c "! grep -q '^ *umask' $r/usr/bin/oka6"
verifie "la page de manuel ne nomme pas /opt" bash -c "! zcat $r/usr/share/man/man1/oka6.1.gz | grep -q /opt"
verifie "etc/oka6/comptes.conf : toutes les sessions par défaut" grep -q '^TOUTES_LES_SESSIONS=oui' "$r/etc/oka6/comptes.conf"
# Debian's hardening flags (dpkg-buildflags, hardening=+all).
for b in OKA2012 Actualiseur libTransfertsFTP.so libArchivesZIP.so libImpression.so libLectureVoix.so; do
  verifie "$b : relocations en lecture seule liées au démarrage (relro, bindnow)" \
    bash -c "readelf -lW $r/usr/lib/oka6/$b | grep -q GNU_RELRO && readelf -dW $r/usr/lib/oka6/$b | grep -qE 'BIND_NOW|FLAGS_1.*NOW'"
  verifie "$b : protection de la pile" bash -c "readelf -sW --dyn-syms $r/usr/lib/oka6/$b | grep -q __stack_chk_fail"
done
for b in OKA2012 Actualiseur; do
  verifie "$b : exécutable indépendant de la position (PIE)" bash -c "readelf -hW $r/usr/lib/oka6/$b | grep -q 'DYN' && readelf -dW $r/usr/lib/oka6/$b | grep -q 'FLAGS_1.*PIE'"
done
verifie "construit avec les drapeaux de dpkg-buildflags (fortify, stack protector)" \
  bash -c "grep '^CMAKE_CXX_FLAGS:' build-paquet/CMakeCache.txt | grep -q -- '-D_FORTIFY_SOURCE=' && grep '^CMAKE_CXX_FLAGS:' build-paquet/CMakeCache.txt | grep -q -- '-fstack-protector-strong'"
verifie "oka6 lance /usr/lib/oka6/OKA2012" grep -q '^exec /usr/lib/oka6/OKA2012' "$r/usr/bin/oka6"
verifie "programmes sans informations de débogage" bash -c "! file $r/usr/lib/oka6/OKA2012 $r/usr/lib/oka6/Actualiseur $r/usr/lib/oka6/libTransfertsFTP.so $r/usr/lib/oka6/libArchivesZIP.so $r/usr/lib/oka6/libImpression.so $r/usr/lib/oka6/libLectureVoix.so | grep -q 'with debug_info'"
# libcurl is loaded with the FTP module when a transfer begins, never at a
# program's start; the module names it itself.
verifie "le module FTP dépend de libcurl" bash -c "readelf -d $r/usr/lib/oka6/libTransfertsFTP.so | grep -q 'NEEDED.*libcurl'"
verifie "les programmes ne chargent pas libcurl au démarrage" bash -c "! readelf -d $r/usr/lib/oka6/OKA2012 $r/usr/lib/oka6/Actualiseur | grep -q 'NEEDED.*libcurl'"
verifie "le module FTP est un module Qt des programmes" bash -c "strings $r/usr/lib/oka6/libTransfertsFTP.so | grep -q fr.oka6.FabriqueTransportFTP"
# Likewise libzip (and the libcrypto and libbz2 it brings) with the ZIP
# module, at the first ZIP operation.
verifie "le module ZIP dépend de libzip" bash -c "readelf -d $r/usr/lib/oka6/libArchivesZIP.so | grep -q 'NEEDED.*libzip'"
verifie "les programmes ne chargent pas libzip au démarrage" bash -c "! readelf -d $r/usr/lib/oka6/OKA2012 $r/usr/lib/oka6/Actualiseur | grep -q 'NEEDED.*libzip'"
verifie "le module ZIP est un module Qt des programmes" bash -c "strings $r/usr/lib/oka6/libArchivesZIP.so | grep -q fr.oka6.FabriqueArchivesZIP"
# And Qt's printing support with the printing module, at the first print.
verifie "le module d'impression dépend de QtPrintSupport" bash -c "readelf -d $r/usr/lib/oka6/libImpression.so | grep -q 'NEEDED.*libQt6PrintSupport'"
verifie "les programmes ne chargent pas QtPrintSupport au démarrage" bash -c "! readelf -d $r/usr/lib/oka6/OKA2012 $r/usr/lib/oka6/Actualiseur | grep -q 'NEEDED.*libQt6PrintSupport'"
verifie "le module d'impression est un module Qt des programmes" bash -c "strings $r/usr/lib/oka6/libImpression.so | grep -q fr.oka6.ImpressionLignes"
# And Qt's text to speech with the reading-aloud module, at the first quiz
# that reads aloud.
verifie "le module de lecture à voix haute dépend de QtTextToSpeech" bash -c "readelf -d $r/usr/lib/oka6/libLectureVoix.so | grep -q 'NEEDED.*libQt6TextToSpeech'"
verifie "les programmes ne chargent pas QtTextToSpeech au démarrage" bash -c "! readelf -d $r/usr/lib/oka6/OKA2012 $r/usr/lib/oka6/Actualiseur | grep -q 'NEEDED.*libQt6TextToSpeech'"
verifie "le module de lecture à voix haute est un module Qt des programmes" bash -c "strings $r/usr/lib/oka6/libLectureVoix.so | grep -q fr.oka6.MoteurVoix"
# Only what the installed programs use: no test data, no build leftovers.
verifie "rien des essais ni de la construction dans le paquet" \
  bash -c "! find $r \( -iname '*test*' -o -iname '*essai*' -o -iname '*.o' -o -iname '*.a' -o -iname 'CMake*' -o -iname '*.cmake' -o -iname '*~' \) | grep ."
verifie "dans /usr/lib/oka6, seulement les programmes, leurs modules et leurs données" \
  bash -c "[ \"\$(ls -A $r/usr/lib/oka6 | sort | tr '\n' ' ')\" = 'Actualiseur MAJ OKA2012 chemins.txt exemples exercices libArchivesZIP.so libImpression.so libLectureVoix.so libTransfertsFTP.so oka6_documentation.pdf ressources ' ]"

echo "Propriétaires et permissions"
verifie "tout appartient à root/root" bash -c "! dpkg-deb -c $deb | awk '{print \$2}' | grep -v '^root/root$' | grep -q ."
verifie "rien n'est modifiable par le groupe ni par les autres" bash -c "! find $r ! -type l -perm /022 | grep -q ."
verifie "programmes 0755" bash -c "[ \$(stat -c %a $r/usr/lib/oka6/OKA2012) = 755 ] && [ \$(stat -c %a $r/usr/lib/oka6/Actualiseur) = 755 ] && [ \$(stat -c %a $r/usr/bin/oka6) = 755 ]"
verifie "module FTP 0644" test "$(stat -c %a $r/usr/lib/oka6/libTransfertsFTP.so)" = 644
verifie "module ZIP 0644" test "$(stat -c %a $r/usr/lib/oka6/libArchivesZIP.so)" = 644
verifie "module d'impression 0644" test "$(stat -c %a $r/usr/lib/oka6/libImpression.so)" = 644
verifie "module de lecture à voix haute 0644" test "$(stat -c %a $r/usr/lib/oka6/libLectureVoix.so)" = 644
verifie "fichiers de données 0644" bash -c "! find $r/usr/lib/oka6/ressources $r/usr/lib/oka6/exemples $r/usr/share -type f ! -perm 0644 | grep -q ."
verifie "dossiers 0755" bash -c "! find $r -type d ! -perm 0755 | grep -q ."

echo "Données de contrôle"
depends=$(sed -n 's/^Depends: //p' "$x/DEBIAN/control")
for p in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libqt6texttospeech6 libzip4 libcurl4 libsodium23 fonts-liberation2 fonts-dejavu-core adduser; do
  verifie "dépend de $p" bash -c "echo '$depends' | tr ',' '\n' | grep -q '^ *$p\\b'"
done
# The speech service and its French voice, and the toolkit's French texts:
# recommended, since the programs do without them (no "Écouter", Qt's
# English texts); a PDF viewer for the guide.
recommends=$(sed -n 's/^Recommends: //p' "$x/DEBIAN/control")
for p in qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng qt6-translations-l10n xdg-utils evince; do
  verifie "recommande $p" bash -c "echo '$recommends' | tr ',|' '\n\n' | grep -q '^ *$p *$'"
done
verifie "ne dépend ni du service de parole ni des textes de Qt" \
  bash -c "! echo '$depends' | tr ',|' '\n\n' | grep -qE '^ *(qt6-speech-speechd-plugin|speech-dispatcher|qt6-translations-l10n)\\b'"
verifie "sans clé donnée, aucune clé des mises à jour dans configuration.txt" \
  bash -c "! iconv -f WINDOWS-1252 -t UTF-8 $r/usr/lib/oka6/ressources/configuration.txt | grep -qE '^\\[CLE_PUBLIQUE_MAJ\\][0-9A-Fa-f]'"
verifie "conffiles : /etc/oka6/chemins.txt et comptes.conf" test "$(cat "$x/DEBIAN/conffiles")" = $'/etc/oka6/chemins.txt\n/etc/oka6/comptes.conf'
verifie "preinst, postinst et postrm exécutables, en sh correct" \
  bash -c "for s in preinst postinst postrm; do [ -x $x/DEBIAN/\$s ] && sh -n $x/DEBIAN/\$s || exit 1; done"
verifie "md5sums de chaque fichier" bash -c "cd $r && md5sum --quiet -c $x/DEBIAN/md5sums"

echo "Entrée de menu, icône, métadonnées"
bureau=$r/usr/share/applications/fr.norvelia.oka6.desktop
verifie "desktop-file-validate" desktop-file-validate "$bureau"
for cle in 'Name=OKA6 - Parcours des Romans' 'Name\[fr\]=' 'Comment\[fr\]=' 'Categories=Education;' 'Keywords\[fr\]=' 'Exec=oka6' 'Icon=oka6'; do
  verifie "entrée : $cle" grep -q "^$cle" "$bureau"
done
for t in 16 22 24 32 48 64 128 256; do
  verifie "icône ${t}x${t}" test "$(identify -format '%wx%h' "$r/usr/share/icons/hicolor/${t}x${t}/apps/oka6.png")" = "${t}x${t}"
done
verifie "icône SVG lisible" bash -c "identify $r/usr/share/icons/hicolor/scalable/apps/oka6.svg >/dev/null 2>&1"
verifie "appstreamcli validate" appstreamcli validate --no-net "$r/usr/share/metainfo/fr.norvelia.oka6.metainfo.xml"
verifie "métadonnées sans marque à remplacer" bash -c "! grep -q '@[A-Z_]*@' $r/usr/share/metainfo/fr.norvelia.oka6.metainfo.xml"
verifie "man oka6 se lit" bash -c "zcat $r/usr/share/man/man1/oka6.1.gz | man -l - >/dev/null 2>&1"

if [ $installe = 0 ]; then
  [ $echecs = 0 ] && echo "Paquet $deb : toutes les vérifications sont passées." && exit 0
  echo "$echecs vérification(s) en échec" >&2; exit 1
fi

# --- Installation on this computer ----------------------------------------------
#
# Two ordinary sessions made for the check: oka6prof (the teacher's) and
# oka6eleve (a pupil's). Each runs the installed programs under its own Xvfb
# and openbox, driven with xdotool as a person would.
[ "$(id -u)" -eq 0 ] || { echo "--installe demande root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' oka6 2>/dev/null | grep -q "install ok installed"; then
  echo "oka6 est déjà installé ici : rien n'est essayé" >&2; exit 1
fi
getent group oka6 >/dev/null && { echo "le groupe oka6 existe déjà ici : rien n'est essayé" >&2; exit 1; }
prof=oka6prof
eleve=oka6eleve
sessions=("$prof" "$eleve")
for u in "${sessions[@]}"; do
  id "$u" >/dev/null 2>&1 && { echo "la session $u existe déjà ici : rien n'est essayé" >&2; exit 1; }
done
# Ends what the check's sessions left running, each process by its id.
termine_session() {
  local pids
  pids=$(ps -u "$1" -o pid= 2>/dev/null || true)
  [ -n "$pids" ] && kill $pids 2>/dev/null || true
  sleep 1
  pids=$(ps -u "$1" -o pid= 2>/dev/null || true)
  [ -n "$pids" ] && kill -9 $pids 2>/dev/null || true
}
ftp_pid=
nettoie() {
  [ -n "$ftp_pid" ] && kill "$ftp_pid" 2>/dev/null
  for u in "${sessions[@]}"; do
    if id "$u" >/dev/null 2>&1; then termine_session "$u"; userdel -r "$u" >/dev/null 2>&1 || true; fi
  done
  if dpkg-query -W -f='${Status}' oka6 2>/dev/null | grep -q "install ok"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq oka6 >/dev/null 2>&1 || true
  fi
  # The older version's folders made for the check, when no install took them.
  if ! dpkg -L oka6 >/dev/null 2>&1; then
    rm -rf /usr/lib/oka6/exercices /usr/lib/oka6/MAJ
    rmdir /usr/lib/oka6 2>/dev/null || true
  fi
  rm -rf "$x"
}
trap nettoie EXIT
chmod 0755 "$x"
for u in "${sessions[@]}"; do useradd -m -s /bin/sh -K UMASK=022 "$u"; chmod 0755 "/home/$u"; done

# A free display for each session's Xvfb.
ecran=${OKA_ECRAN:-122}
while [ -e "/tmp/.X$ecran-lock" ] || [ -e "/tmp/.X11-unix/X$ecran" ]; do ecran=$((ecran + 1)); done

# seance.sh runs as a session: its own Xvfb and openbox on $ecran, one
# action, a picture of the screen, then everything it started is ended.
cat > "$x/seance.sh" <<'SEANCE'
#!/bin/bash
ecran=$1; action=$2; shift 2
cd
Xvfb ":$ecran" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 & xv=$!
export DISPLAY=":$ecran"
for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm=$!
sleep 1
attend_fenetre() {   # a visible window whose title holds $1, given focus
  local w
  for i in $(seq 1 40); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
    [ -n "$w" ] && { xdotool windowactivate --sync "$w" >/dev/null 2>&1 || xdotool windowfocus "$w"; sleep 0.5; return 0; }
    sleep 0.5
  done
  return 1
}
r=0
case "$action" in
demarre)
  oka6 >/dev/null 2>&1 & p=$!; sleep 7
  kill -0 $p 2>/dev/null || r=1 ;;
depot)   # host, user, password, depot folder, update folder; the code
  oka6 >/dev/null 2>&1 & p=$!
  attend_fenetre "OKA6" || r=2
  sleep 4; attend_fenetre "OKA6"
  xdotool key F6; sleep 1.5
  xdotool type --delay 60 "$6"; xdotool key Return; sleep 1.5
  if attend_fenetre "serveur de dépôt"; then
    for v in "Ecole" "Depot de l'ecole" "$1" "$2" "$3" "$4" "$5"; do
      xdotool key ctrl+a; xdotool type --delay 30 "$v"; xdotool key Tab
    done
    xdotool key Return; sleep 2
  else
    r=3
  fi
  kill -0 $p 2>/dev/null || r=1 ;;
dossiers)   # the teacher's menu, "Installation du programme", "Sur clé USB", "Appliquer"
  oka6 >/dev/null 2>&1 & p=$!
  attend_fenetre "OKA6" || r=2
  sleep 4; attend_fenetre "OKA6"
  w=$(xdotool getactivewindow)
  eval "$(xdotool getwindowgeometry --shell "$w")"
  # The teacher's button: bottom right, left of the red cross.
  xdotool mousemove --window "$w" $((WIDTH * 770 / 1058)) $((HEIGHT * 649 / 732)) click 1; sleep 2
  # The tip of the day shows first when tips are on: closed with its Ok.
  for i in $(seq 1 10); do
    t=$(xdotool search --onlyvisible --name "Astuce du jour" 2>/dev/null | tail -n 1)
    [ -n "$t" ] && { xdotool windowactivate --sync "$t" >/dev/null 2>&1; sleep 0.5; xdotool key Return; sleep 1; break; }
    sleep 0.5
  done
  attend_fenetre "Accès Professeur" || r=3
  xdotool key alt+i; sleep 2
  if attend_fenetre "Paramètres d'installation"; then
    xdotool key alt+c; sleep 0.5; xdotool key alt+a; sleep 2
    # The box that says why: never the network's "try again" question.
    [ "$(xdotool search --onlyvisible --name "Paramètres d'installation" | wc -l)" -ge 2 ] || r=4
    xdotool search --onlyvisible --name "Problème temporaire" >/dev/null 2>&1 && r=5
  else
    r=3
  fi ;;
actualiseur)
  OKA6_ACTUALISEUR_AUTO=1 /usr/lib/oka6/Actualiseur >/dev/null 2>&1 & p=$!
  for i in $(seq 1 45); do sleep 1; kill -0 $p 2>/dev/null || break; xdotool key Return 2>/dev/null; done ;;
esac
import -window root "/tmp/oka6_ecran_$(id -un)_$action.png" 2>/dev/null
kill $p 2>/dev/null; sleep 0.5; kill -9 $p 2>/dev/null
kill $wm $xv 2>/dev/null; wait 2>/dev/null
exit $r
SEANCE
chmod 0755 "$x/seance.sh"
# seance <session> <action> [arguments]: the picture lands in $x (and in
# $OKA_CAPTURES when that names a folder).
seance() {
  local u=$1 a=$2; shift 2
  local r=0
  su -s /bin/bash "$u" -c "$(printf '%q ' "$x/seance.sh" "$ecran" "$a" "$@")" || r=$?
  termine_session "$u"
  if [ -f "/tmp/oka6_ecran_${u}_$a.png" ]; then
    mv "/tmp/oka6_ecran_${u}_$a.png" "$x/ecran_${u}_$a.png"
    [ -n "${OKA_CAPTURES:-}" ] && cp "$x/ecran_${u}_$a.png" "$OKA_CAPTURES/"
  fi
  return $r
}
# What nothing may write: the program folder, before and after each run.
etat_usr() { find /usr/lib/oka6 /usr/bin/oka6 /etc/oka6 -printf '%p %y %m %s %T@ %l\n' | sort; }

V=/var/lib/oka6
E=$V/etablissement
# What a removed version before 6.0.1 left beside the program: exercices/
# and MAJ/ as real folders, writable by every account.
install -d -m 2777 /usr/lib/oka6/exercices /usr/lib/oka6/MAJ
echo "questionnaire de l'ancienne version" > /usr/lib/oka6/exercices/ancien.zip
chmod 0666 /usr/lib/oka6/exercices/ancien.zip
echo "Installation"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
ok "apt install ./$deb"
verifie "dossiers communs root:oka6 2775 (setgid, fermés aux autres)" \
  bash -c "for d in $E $V/exercices $V/MAJ $V/FTP; do [ \"\$(stat -c '%a %U %G' \$d)\" = '2775 root oka6' ] || exit 1; done"
verifie "les dossiers d'une version antérieure sont déplacés dans /var/lib/oka6, fermés aux autres" \
  bash -c "[ -f $V/exercices/ancien.zip ] && [ \$(stat -c %a $V/exercices/ancien.zip) = 664 ] && [ -L /usr/lib/oka6/exercices ] && [ -L /usr/lib/oka6/MAJ ]"
verifie "liens du dossier du programme vers /var/lib/oka6" \
  bash -c "[ \$(readlink /usr/lib/oka6/exercices) = $V/exercices ] && [ \$(readlink /usr/lib/oka6/MAJ) = $V/MAJ ] && [ \$(readlink /usr/lib/oka6/ressources/FTP) = $V/FTP ]"
verifie "romans d'exemple copiés dans exercices/ avec l'index, 0664" \
  bash -c "[ \$(ls $V/exercices/oka6_*.zip | wc -l) = $n ] && [ \$(grep -ac fichier $V/exercices/index.txt) = $n ] && ! find $V/exercices -type f ! -perm 0664 | grep -q ."
verifie "les deux sessions ajoutées au groupe oka6 (toutes les sessions)" \
  bash -c "id -nG $prof | grep -qw oka6 && id -nG $eleve | grep -qw oka6"
verifie "le message de postinst le dit" grep -q "sessions ajoutées au groupe oka6" "$x/apt.log"
verifie "oka6 dans le chemin" test "$(command -v oka6)" = /usr/bin/oka6
verifie "programmes non modifiables par une session" su -s /bin/sh "$eleve" -c '! test -w /usr/lib/oka6/OKA2012'
usr_avant=$(etat_usr)

echo "Démarrage par deux sessions"
verifie "$prof démarre le programme" seance "$prof" demarre
verifie "l'établissement commun a son groupe 00 et son param.txt" test -f "$E/00___grp.txt" -a -f "$E/param.txt"
verifie "fichiers de l'établissement modifiables par l'autre session du groupe" \
  su -s /bin/sh "$eleve" -c "test -w $E/param.txt && test -w $E/00___grp.txt"
verifie "$eleve démarre le programme sur le même établissement" seance "$eleve" demarre
verifie "$eleve a son propre dossier de travail" test -d "/home/$eleve/Documents/NORVELIA/OKA6/tampon"
verifie "les dossiers personnels gardent le umask de la session (0755)" \
  bash -c "[ \$(stat -c %a /home/$eleve/Documents/NORVELIA/OKA6) = 755 ] && [ \$(stat -c %a /home/$eleve/Documents/NORVELIA/OKA6/tampon) = 755 ]"

echo "Dossiers d'installation dans l'installation par paquet"
verifie "la fenêtre des dossiers dit que /etc/oka6/chemins.txt n'est pas modifiable (pas « Problème temporaire réseau »)" \
  seance "$prof" dossiers
verifie "/etc/oka6/chemins.txt inchangé" test "$(cat /etc/oka6/chemins.txt)" = $'[etablissement]/var/lib/oka6/etablissement/\r'

echo "Paramètres du serveur de dépôt : F6 par $prof"
# The depot server: the tests' FTP server on 127.0.0.1, a free port, one
# user, and the update folder holding an update archive whose script
# installs a questionnaire into exercices/ and would replace OKA2012.
code=$(iconv -f WINDOWS-1252 -t UTF-8 /usr/lib/oka6/ressources/configuration.txt | tr -d '\r' | sed -n 's/^\[CODE_MAINTENANCE\]//p')
mkdir -p "$x/ftp/maj" "$x/ftp/depot" "$x/archive"
cp /usr/lib/oka6/exemples/oka6_1A01.zip "$x/archive/oka6_ZZ01.zip"
printf 'programme' > "$x/archive/OKA2012"
python3 - "$x/archive/Script_Installation.txt" <<'PY'
import sys
s = '\xac'   # the field separator of the scripts
lignes = ['[DATE]01/12/2026' + s + '[NOMBRE]2' + s + '[COMMENTAIRE]Vérification du paquet',
          '[FICHIER]oka6_ZZ01.zip' + s + '[CHEMIN]exercices\\' + s + '[DATE]46357',
          '[FICHIER]OKA2012' + s + '[CHEMIN]' + s + '[DATE]60000']
open(sys.argv[1], 'wb').write(('\r\n'.join(lignes) + '\r\n').encode('cp1252'))
PY
(cd "$x/archive" && zip -q "$x/ftp/maj/E-20261201.zip" Script_Installation.txt oka6_ZZ01.zip OKA2012)
# Signed as the publisher signs: a key pair of the project's tool (the secret
# key stays in $x), the signed catalogue written beside the archive in the
# server's update folder. The package installed was built without the
# public key; the next version is built with it.
scripts/signe_maj.sh cle "$x/editeur.cle" > "$x/editeur.pub"
cle=$(sed -n 's/^\[CLE_PUBLIQUE_MAJ\]//p' "$x/editeur.pub")
verifie "clé de l'éditeur faite par signe_maj cle" bash -c "[[ '$cle' =~ ^[0-9a-f]{64}\$ ]]"
scripts/signe_maj.sh signe "$x/editeur.cle" "$x/ftp/maj/E-20261201.zip" >/dev/null
verifie "catalogue signé à côté de l'archive" test -f "$x/ftp/maj/MAJ_Catalogue.txt" -a -f "$x/ftp/maj/MAJ_Catalogue.sig"
verifie "signe_maj verifie accepte le dossier du serveur" scripts/signe_maj.sh verifie "$cle" "$x/ftp/maj"
chmod -R a+rX "$x/ftp"
mkfifo "$x/ftp.entree"
/usr/bin/python3 tests/support/serveur_ftp.py --racine "$x/ftp" --utilisateur ecole --mot-passe depot2026 \
  --journal --duree-max 3600 < "$x/ftp.entree" > "$x/ftp.port" 2> "$x/ftp.log" &
ftp_pid=$!
exec 9> "$x/ftp.entree"
for i in $(seq 1 50); do grep -q '^PORT' "$x/ftp.port" && break; sleep 0.1; done
port=$(sed -n 's/^PORT //p' "$x/ftp.port")
verifie "serveur FTP de la vérification sur 127.0.0.1:$port" test -n "$port"
seance "$prof" depot "127.0.0.1:$port" ecole depot2026 /depot /maj "$code" || true
verifie "F6 : rw_ftp.dat enregistré par $prof dans $V/FTP, 0664, groupe oka6" \
  bash -c "[ \"\$(stat -c '%U %G %a' $V/FTP/rw_ftp.dat 2>/dev/null)\" = '$prof oka6 664' ]"
verifie "F6 : rw_ftp.dat brouillé (ni l'hôte ni le mot de passe en clair)" \
  bash -c "! grep -qaE '127\.0\.0\.1|depot2026' $V/FTP/rw_ftp.dat"

echo "Mise à jour refusée par un paquet construit sans la clé de l'éditeur"
programme_avant=$(md5sum /usr/lib/oka6/OKA2012)
seance "$eleve" actualiseur || true
mv "$x/ecran_${eleve}_actualiseur.png" "$x/ecran_sans_cle.png" 2>/dev/null || true
[ -n "${OKA_CAPTURES:-}" ] && cp "$x/ecran_sans_cle.png" "$OKA_CAPTURES/" 2>/dev/null
journal_sans_cle=$(ls $V/MAJ/LOG_Historique_*.txt 2>/dev/null | head -n 1)
j=$(iconv -f WINDOWS-1252 -t UTF-8 "${journal_sans_cle:-/dev/null}" | tr -d '\r')
echo "$j" > "$x/journal_sans_cle.txt"
[ -n "${OKA_CAPTURES:-}" ] && cp "$x/journal_sans_cle.txt" "$OKA_CAPTURES/"
verifie "sans clé : le journal des téléchargements dit qu'aucune mise à jour n'est téléchargée ni installée" \
  grep -qF "> Cette installation n'a pas de clé de mise à jour : aucune mise à jour n'est téléchargée ni installée." <<< "$j"
verifie "sans clé : Actualiseur ne demande rien au serveur" bash -c "! grep -q 'logged in' $x/ftp.log"
verifie "sans clé : aucune archive dans MAJ/" bash -c "! ls $V/MAJ/ | grep -qi '\\.zip\$'"
verifie "sans clé : le questionnaire de l'archive n'est pas installé" test ! -e "$V/exercices/oka6_ZZ01.zip"
verifie "sans clé : le programme OKA2012 est intact" test "$(md5sum /usr/lib/oka6/OKA2012)" = "$programme_avant"
verifie "rien n'est écrit sous /usr ni dans /etc/oka6 par les programmes" test "$(etat_usr)" = "$usr_avant"

echo "Sessions choisies (le réglage du README)"
# The README's recipe for keeping the program to some sessions.
sed -i 's/^TOUTES_LES_SESSIONS=oui/TOUTES_LES_SESSIONS=non/' /etc/oka6/comptes.conf
deluser --quiet "$eleve" oka6
chmod o-rx /var/lib/oka6
verifie "$eleve, hors du groupe, ne lit ni n'écrit l'établissement" \
  su -s /bin/sh "$eleve" -c "! ls $E >/dev/null 2>&1 && ! touch $E/essai 2>/dev/null && ! test -r $E/00___grp.txt"
verifie "$prof, du groupe, y écrit toujours" su -s /bin/sh "$prof" -c "touch $E/essai && rm $E/essai"
verifie "$prof démarre toujours le programme" seance "$prof" demarre


echo "Mise à niveau vers une version plus récente, faite du même arbre, avec la clé de l'éditeur"
version_actuelle=$(dpkg-query -W -f='${Version}' oka6)
IFS=. read -r va vb vc <<< "$version_actuelle"
suivante="$va.$vb.$((vc + 1))"
OKA_VERSION=$suivante OKA_CLE_PUBLIQUE_MAJ= OKA_CLE_PUBLIQUE_MAJ_FICHIER="$x/editeur.pub" scripts/paquet.sh > "$x/paquet2.log" 2>&1 || { tail -n 30 "$x/paquet2.log"; exit 1; }
deb2=build/oka6_${suivante}_$(dpkg --print-architecture).deb
verifie "paquet $suivante construit" test -f "$deb2"
# The school's data: a pupil with a result; a teacher's questionnaire; a
# sample the teacher changed, one the teacher deleted.
printf '[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n[DT]20261120|[FC]100oka6_1A01.zip|[DET]j0-|[SC]80\r\n' | iconv -f UTF-8 -t WINDOWS-1252 > "$E/0000_elv.txt"
chgrp oka6 "$E/0000_elv.txt"; chmod 0664 "$E/0000_elv.txt"
echo "questionnaire de l'école" > $V/exercices/oka6_ZZ99.zip
echo "modifié par l'enseignant" > $V/exercices/oka6_1A01.zip
rm $V/exercices/oka6_1B08.zip
avant=$(md5sum "$E"/* $V/exercices/* | sort)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb2" > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
verifie "mise à niveau $version_actuelle -> $suivante" test "$(dpkg-query -W -f='${Version}' oka6)" = "$suivante"
verifie "l'établissement et les questionnaires sont inchangés" test "$(md5sum "$E"/* $V/exercices/* | sort)" = "$avant"
verifie "le roman d'exemple supprimé n'est pas remis" test ! -e $V/exercices/oka6_1B08.zip
verifie "le réglage des sessions est gardé, $eleve n'est pas remis dans le groupe" \
  bash -c "grep -q '^TOUTES_LES_SESSIONS=non' /etc/oka6/comptes.conf && ! id -nG $eleve | grep -qw oka6 && [ \$(stat -c %a /var/lib/oka6) = 750 ]"
verifie "dossiers communs toujours 2775" \
  bash -c "for d in $E $V/exercices $V/MAJ $V/FTP; do [ \"\$(stat -c '%a %G' \$d)\" = '2775 oka6' ] || exit 1; done"

verifie "la clé publique de l'éditeur est dans le configuration.txt installé" \
  grep -qaxF "[CLE_PUBLIQUE_MAJ]$cle"$'\r' /usr/lib/oka6/ressources/configuration.txt
# Back to every session, as the README says: $eleve in the group again, the
# data open; the school's questionnaire and the changed sample put back.
rm -f $V/exercices/oka6_ZZ99.zip
install -m 0664 -g oka6 /usr/lib/oka6/exemples/oka6_1A01.zip $V/exercices/oka6_1A01.zip
adduser --quiet "$eleve" oka6
chmod o+rx /var/lib/oka6
verifie "$eleve, de nouveau dans le groupe (adduser), écrit dans l'établissement" \
  su -s /bin/sh "$eleve" -c "touch $E/essai && rm $E/essai"
usr_avant=$(etat_usr)

echo "Mise à jour signée : Actualiseur de $eleve, avec les paramètres enregistrés par $prof"
programme_avant=$(md5sum /usr/lib/oka6/OKA2012)
seance "$eleve" actualiseur || true
verifie "Actualiseur de $eleve s'est connecté avec les paramètres enregistrés" grep -q "USER 'ecole' logged in" "$x/ftp.log"
verifie "l'archive téléchargée dans MAJ/ par $eleve, 0664" \
  bash -c "[ \"\$(stat -c '%U %a' $V/MAJ/E-20261201.zip 2>/dev/null)\" = '$eleve 664' ]"
historique=$(ls $V/MAJ/MAJ_Historique_*.txt 2>/dev/null | head -n 1)
verifie "l'historique de l'année est écrit" test -n "$historique"
h=$(iconv -f WINDOWS-1252 -t UTF-8 "${historique:-/dev/null}" | tr -d '\r')
echo "$h" > "$x/historique.txt"
[ -n "${OKA_CAPTURES:-}" ] && cp "$x/historique.txt" "$OKA_CAPTURES/"
verifie "le questionnaire de l'archive est installé dans exercices/ (donc $V/exercices)" test -f "$V/exercices/oka6_ZZ01.zip"
verifie "l'index reconstruit le nomme" grep -qaF oka6_ZZ01.zip "$V/exercices/index.txt"
verifie "historique : copie du questionnaire réussie" grep -qF "> Copie sans remplacement réussie de : /usr/lib/oka6/exercices/oka6_ZZ01.zip" <<< "$h"
verifie "historique : la copie sur OKA2012 est refusée et notée" \
  bash -c "grep -qF '> Tentative de copie de : /usr/lib/oka6/OKA2012' <<< \"\$1\" && grep -qF '> Erreur critique lors de la tentative de copie de :' <<< \"\$1\"" _ "$h"
verifie "le programme OKA2012 est intact" test "$(md5sum /usr/lib/oka6/OKA2012)" = "$programme_avant"
echo "Permissions de ce que font les programmes"
verifie "des fichiers ont bien été faits par les deux sessions" \
  bash -c "find $V \( -user $prof \) -type f | grep -q . && find $V \( -user $eleve \) -type f | grep -q ."
verifie "rien de ce qu'ont fait les programmes n'est modifiable par les autres" \
  bash -c "! find /var/lib/oka6 /home/$prof /home/$eleve /tmp \( -user $prof -o -user $eleve \) \( -type f -o -type d \) -perm -0002 ! \( -type d -perm -1000 \) 2>/dev/null | grep ."
verifie "dans /var/lib/oka6 : fichiers 0664 et dossiers 2775 du groupe oka6" \
  bash -c "! find $V \( -user $prof -o -user $eleve \) \( \( -type f ! -perm 0664 \) -o \( -type d ! -perm 2775 \) -o ! -group oka6 \) | grep ."
verifie "rien n'est écrit sous /usr ni dans /etc/oka6 par les programmes" test "$(etat_usr)" = "$usr_avant"

echo "Liens plantés par une session dans chaque dossier commun"
# $eleve puts, in each shared folder, a link under the name of a file the
# teacher's programs write next, to a file of the teacher's ($cible, which
# exists) or to one the teacher could create ($absente). The teacher's
# programs then run: nothing is written through a link, each link stays.
cible=/home/$prof/notes.txt
absente=/home/$prof/cree_par_un_lien.txt
su -s /bin/sh "$prof" -c "printf 'notes de l enseignant\n' > $cible"
intacts() { [ "$(cat $cible)" = 'notes de l enseignant' ] && [ ! -e $absente ]; }
plante() { su -s /bin/sh "$eleve" -c "ln -s $2 $1"; }
annee=$(date +%Y)
# The establishment: the teacher's start makes param.txt when it is missing.
mv "$E/param.txt" "$x/param.txt"
plante "$E/param.txt" "$absente"
seance "$prof" demarre || true
mv "$x/ecran_${prof}_demarre.png" "$x/ecran_lien_param.png" 2>/dev/null || true
verifie "etablissement/param.txt : le lien est resté tel quel" test "$(readlink "$E/param.txt")" = "$absente"
verifie "etablissement/param.txt : rien n'a été écrit à travers lui" intacts
rm -f "$E/param.txt"; mv "$x/param.txt" "$E/param.txt"
# The depot settings: saved from the F6 window.
mv "$V/FTP/rw_ftp.dat" "$x/rw_ftp.dat"
plante "$V/FTP/rw_ftp.dat" "$cible"
verifie "F6 : la fenêtre du dépôt est ouverte et validée" seance "$prof" depot "127.0.0.1:$port" ecole depot2026 /depot /maj "$code"
mv "$x/ecran_${prof}_depot.png" "$x/ecran_lien_depot.png" 2>/dev/null || true
verifie "FTP/rw_ftp.dat : le lien est resté tel quel" test "$(readlink "$V/FTP/rw_ftp.dat")" = "$cible"
verifie "FTP/rw_ftp.dat : rien n'a été écrit à travers lui" intacts
rm -f "$V/FTP/rw_ftp.dat"; mv "$x/rw_ftp.dat" "$V/FTP/rw_ftp.dat"
# The updater: its history, its download log and the questionnaires' index,
# with another update archive on the server so that the teacher's updater
# downloads, installs and rebuilds the index.
(cd "$x/archive" && LC_ALL=C sed -i 's/ZZ01/ZZ02/' Script_Installation.txt && mv oka6_ZZ01.zip oka6_ZZ02.zip \
  && zip -q "$x/ftp/maj/E-20261202.zip" Script_Installation.txt oka6_ZZ02.zip)
scripts/signe_maj.sh signe "$x/editeur.cle" "$x/ftp/maj/E-20261201.zip" "$x/ftp/maj/E-20261202.zip" >/dev/null
chmod -R a+rX "$x/ftp"
liens=("$V/MAJ/MAJ_Historique_$annee.txt:$cible" "$V/MAJ/LOG_Historique_$annee.txt:$absente" "$V/exercices/index.txt:$cible")
for l in "${liens[@]}"; do mv "${l%%:*}" "$x/$(basename "${l%%:*}")" 2>/dev/null || true; plante "${l%%:*}" "${l#*:}"; done
seance "$prof" actualiseur || true
mv "$x/ecran_${prof}_actualiseur.png" "$x/ecran_lien_actualiseur.png" 2>/dev/null || true
[ -n "${OKA_CAPTURES:-}" ] && cp "$x"/ecran_lien_*.png "$OKA_CAPTURES/" 2>/dev/null
for l in "${liens[@]}"; do
  verifie "${l%%:*} : le lien est resté tel quel" test "$(readlink "${l%%:*}")" = "${l#*:}"
done
verifie "MAJ/ et exercices/ : rien n'a été écrit à travers les liens" intacts
verifie "Actualiseur de $prof a travaillé à côté (archive reçue, questionnaire installé)" \
  test -f "$V/MAJ/E-20261202.zip" -a -f "$V/exercices/oka6_ZZ02.zip"
for l in "${liens[@]}"; do rm -f "${l%%:*}"; mv "$x/$(basename "${l%%:*}")" "${l%%:*}" 2>/dev/null || true; done
verifie "rien n'est écrit sous /usr ni dans /etc/oka6 par les programmes" test "$(etat_usr)" = "$usr_avant"
exec 9>&-
kill "$ftp_pid" 2>/dev/null; ftp_pid=

echo "Désinstallation"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq oka6 > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
verifie "remove : programme retiré" test ! -e /usr/lib/oka6/OKA2012 -a ! -e /usr/bin/oka6
verifie "remove : rien ne reste sous /usr/lib/oka6" test ! -e /usr/lib/oka6
verifie "remove : données et groupe gardés" test -f "$E/0000_elv.txt" -a -f $V/exercices/oka6_ZZ01.zip
verifie "remove : le message dit où sont les données" grep -q "données de l'école sont conservées" "$x/apt.log"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq oka6 > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
verifie "purge : le message annonce l'effacement" grep -q "effacement des données de l'école" "$x/apt.log"
verifie "purge : données effacées" test ! -e /var/lib/oka6 -a ! -e /usr/lib/oka6 -a ! -e /etc/oka6
verifie "purge : le groupe oka6 est supprimé" bash -c "! getent group oka6"
verifie "purge : aucun fichier du paquet ne reste" bash -c "! dpkg -L oka6 >/dev/null 2>&1"

[ $echecs = 0 ] && echo "Paquet $deb : toutes les vérifications sont passées, installation comprise." && exit 0
echo "$echecs vérification(s) en échec" >&2
exit 1
