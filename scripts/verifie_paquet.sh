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
#        (useradd), who share the same establishment; an upgrade that keeps the
#        school's data and the teacher's questionnaires; remove that keeps the
#        data, purge that erases it. The users made are deleted at the end.
#
# Exits non-zero at the first failed check, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."

installe=0
[ "${1:-}" = --installe ] && installe=1

outils=(desktop-file-utils appstream imagemagick)
[ $installe = 1 ] && outils+=(xvfb xauth imagemagick)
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

scripts/paquet.sh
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
verifie "aucun dossier exercices/, MAJ/ ni etablissement/ dans le paquet (faits par postinst)" \
  bash -c "! ls -d $r/usr/lib/oka6/exercices $r/usr/lib/oka6/MAJ $r/var 2>/dev/null | grep -q ."
verifie "oka6 lance /usr/lib/oka6/OKA2012" grep -q '^exec /usr/lib/oka6/OKA2012' "$r/usr/bin/oka6"
verifie "programmes sans informations de débogage" bash -c "! file $r/usr/lib/oka6/OKA2012 $r/usr/lib/oka6/Actualiseur $r/usr/lib/oka6/libTransfertsFTP.so $r/usr/lib/oka6/libArchivesZIP.so $r/usr/lib/oka6/libImpression.so | grep -q 'with debug_info'"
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

echo "Propriétaires et permissions"
verifie "tout appartient à root/root" bash -c "! dpkg-deb -c $deb | awk '{print \$2}' | grep -v '^root/root$' | grep -q ."
verifie "rien n'est modifiable par le groupe ni par les autres" bash -c "! find $r ! -type l -perm /022 | grep -q ."
verifie "programmes 0755" bash -c "[ \$(stat -c %a $r/usr/lib/oka6/OKA2012) = 755 ] && [ \$(stat -c %a $r/usr/lib/oka6/Actualiseur) = 755 ] && [ \$(stat -c %a $r/usr/bin/oka6) = 755 ]"
verifie "module FTP 0644" test "$(stat -c %a $r/usr/lib/oka6/libTransfertsFTP.so)" = 644
verifie "module ZIP 0644" test "$(stat -c %a $r/usr/lib/oka6/libArchivesZIP.so)" = 644
verifie "module d'impression 0644" test "$(stat -c %a $r/usr/lib/oka6/libImpression.so)" = 644
verifie "fichiers de données 0644" bash -c "! find $r/usr/lib/oka6/ressources $r/usr/lib/oka6/exemples $r/usr/share -type f ! -perm 0644 | grep -q ."
verifie "dossiers 0755" bash -c "! find $r -type d ! -perm 0755 | grep -q ."

echo "Données de contrôle"
depends=$(sed -n 's/^Depends: //p' "$x/DEBIAN/control")
for p in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libzip4 libcurl4 libsodium23 qt6-translations-l10n fonts-liberation2 fonts-dejavu-core adduser; do
  verifie "dépend de $p" bash -c "echo '$depends' | tr ',' '\n' | grep -q '^ *$p\\b'"
done
verifie "conffiles : /etc/oka6/chemins.txt" test "$(cat "$x/DEBIAN/conffiles")" = /etc/oka6/chemins.txt
verifie "postinst et postrm exécutables, en sh correct" bash -c "[ -x $x/DEBIAN/postinst ] && [ -x $x/DEBIAN/postrm ] && sh -n $x/DEBIAN/postinst && sh -n $x/DEBIAN/postrm"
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
[ "$(id -u)" -eq 0 ] || { echo "--installe demande root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' oka6 2>/dev/null | grep -q "install ok installed"; then
  echo "oka6 est déjà installé ici : rien n'est essayé" >&2; exit 1
fi
eleves=(oka6verif1 oka6verif2)
# Ends what the check's users left running (the updater opens its history
# with the document launcher), each process by its id, then deletes them.
termine_utilisateur() {
  local pids
  pids=$(ps -u "$1" -o pid= 2>/dev/null || true)
  [ -n "$pids" ] && kill $pids 2>/dev/null || true
  sleep 1
  pids=$(ps -u "$1" -o pid= 2>/dev/null || true)
  [ -n "$pids" ] && kill -9 $pids 2>/dev/null || true
}
nettoie() {
  for u in "${eleves[@]}"; do
    if id "$u" >/dev/null 2>&1; then termine_utilisateur "$u"; userdel -r "$u" >/dev/null 2>&1 || true; fi
  done
  if dpkg-query -W -f='${Status}' oka6 2>/dev/null | grep -q "install ok"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq oka6 >/dev/null 2>&1 || true
  fi
  rm -rf "$x"
}
trap nettoie EXIT
for u in "${eleves[@]}"; do useradd -m -s /bin/sh "$u"; done

echo "Installation"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
ok "apt install ./$deb"
E=/var/lib/oka6/etablissement
verifie "dossiers partagés créés, groupe oka6, ouverts à tous" \
  bash -c "for d in $E /usr/lib/oka6/exercices /usr/lib/oka6/MAJ; do [ \"\$(stat -c '%a %G' \$d)\" = '2777 oka6' ] || exit 1; done"
verifie "romans d'exemple copiés dans exercices/ avec l'index" \
  bash -c "[ \$(ls /usr/lib/oka6/exercices/oka6_*.zip | wc -l) = $n ] && [ \$(grep -ac fichier /usr/lib/oka6/exercices/index.txt) = $n ]"
verifie "oka6 dans le chemin" test "$(command -v oka6)" = /usr/bin/oka6
verifie "programmes non modifiables par un utilisateur" su -s /bin/sh "${eleves[0]}" -c '! test -w /usr/lib/oka6/OKA2012'

# The program of a user, under its own Xvfb (display $OKA_ECRAN, default 99),
# for a few seconds; it must still be running when stopped (no crash at
# start-up). The screen is saved as $x/ecran_<user>.png, and copied into
# $OKA_CAPTURES when that names a folder, to be looked at.
ecran=${OKA_ECRAN:-99}
# A display already running there is used as it is; otherwise the user's own
# Xvfb is started, and stopped afterwards.
if [ -e "/tmp/.X$ecran-lock" ]; then
  demarre_xvfb='xv=;'
else
  demarre_xvfb="Xvfb :$ecran -screen 0 1366x768x24 >/dev/null 2>&1 & xv=\$!; sleep 1;"
fi
lance() {
  local u=$1
  su -s /bin/sh "$u" -c "cd; $demarre_xvfb
     DISPLAY=:$ecran oka6 >/dev/null 2>&1 & p=\$!; sleep 6;
     DISPLAY=:$ecran import -window root /tmp/oka6_ecran_$u.png 2>/dev/null;
     if kill -0 \$p 2>/dev/null; then kill \$p; r=0; else r=1; fi; [ -n \"\$xv\" ] && kill \$xv; wait 2>/dev/null; exit \$r"
  local r=$?
  if [ -f "/tmp/oka6_ecran_$u.png" ]; then
    mv "/tmp/oka6_ecran_$u.png" "$x/ecran_$u.png"
    [ -n "${OKA_CAPTURES:-}" ] && cp "$x/ecran_$u.png" "$OKA_CAPTURES/"
  fi
  return $r
}
echo "Démarrage par deux utilisateurs"
verifie "${eleves[0]} démarre le programme" lance "${eleves[0]}"
verifie "l'établissement commun a son groupe 00 et son param.txt" test -f "$E/00___grp.txt" -a -f "$E/param.txt"
verifie "fichiers de l'établissement modifiables par l'autre utilisateur" \
  su -s /bin/sh "${eleves[1]}" -c "test -w $E/param.txt && test -w $E/00___grp.txt"
verifie "${eleves[1]} démarre le programme sur le même établissement" lance "${eleves[1]}"
verifie "${eleves[1]} a son propre dossier de travail" test -d "/home/${eleves[1]}/Documents/NORVELIA/OKA6/tampon"

echo "Mise à jour par Actualiseur dans l'installation par paquet"
# An update archive left in MAJ/ as if downloaded: its script installs a new
# questionnaire into exercices/ and would replace the program OKA2012. Run
# unattended by an ordinary user (OKA6_ACTUALISEUR_AUTO=1); the message boxes
# it shows on the way (no depot server here, the copy refused) are answered
# with the Enter key.
u=${eleves[0]}
maj=/usr/lib/oka6/MAJ
programme_avant=$(md5sum /usr/lib/oka6/OKA2012)
contenu_avant=$(ls -A /usr/lib/oka6)
mkdir -p "$x/archive"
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
(cd "$x/archive" && zip -q "$x/E-20261201.zip" Script_Installation.txt oka6_ZZ01.zip OKA2012)
# Signed as the publisher signs: a key pair of the build tree's tool, its
# public key in the installation's settings for this check (put back after),
# and the catalogue kept in MAJ/ as a download that accepted it keeps it.
signe=build/updater/signe_maj
configuration=/usr/lib/oka6/ressources/configuration.txt
cp -p "$configuration" "$x/configuration.txt"
cle=$("$signe" cle "$x/editeur.cle" | sed -n 's/^\[CLE_PUBLIQUE_MAJ\]//p')
"$signe" signe "$x/editeur.cle" "$x/E-20261201.zip" >/dev/null
sed -i "s/^\[CLE_PUBLIQUE_MAJ\][0-9a-fA-F]*/[CLE_PUBLIQUE_MAJ]$cle/" "$configuration"
cat "$x/MAJ_Catalogue.sig" "$x/MAJ_Catalogue.txt" > "$maj/MAJ_Catalogue_Accepte.dat"
install -m 0666 -o "$u" "$x/E-20261201.zip" "$maj/"
su -s /bin/sh "$u" -c "cd; $demarre_xvfb
   DISPLAY=:$ecran OKA6_ACTUALISEUR_AUTO=1 /usr/lib/oka6/Actualiseur >/dev/null 2>&1 & p=\$!;
   for i in \$(seq 1 40); do sleep 1; kill -0 \$p 2>/dev/null || break;
     DISPLAY=:$ecran xdotool key Return 2>/dev/null; done;
   kill \$p 2>/dev/null; [ -n \"\$xv\" ] && kill \$xv; wait 2>/dev/null; exit 0"
termine_utilisateur "$u"
cp -p "$x/configuration.txt" "$configuration"
historique=$(ls $maj/MAJ_Historique_*.txt 2>/dev/null | head -n 1)
verifie "l'historique de l'année est écrit" test -n "$historique"
h=$(iconv -f WINDOWS-1252 -t UTF-8 "${historique:-/dev/null}" | tr -d '\r')
verifie "le questionnaire de l'archive est installé dans exercices/" test -f /usr/lib/oka6/exercices/oka6_ZZ01.zip
verifie "l'index reconstruit le nomme" grep -qaF oka6_ZZ01.zip /usr/lib/oka6/exercices/index.txt
verifie "historique : copie du questionnaire réussie" grep -qF "> Copie sans remplacement réussie de : /usr/lib/oka6/exercices/oka6_ZZ01.zip" <<< "$h"
verifie "historique : la copie sur OKA2012 est refusée et notée" \
  bash -c "grep -qF '> Tentative de copie de : /usr/lib/oka6/OKA2012' <<< \"\$1\" && grep -qF '> Erreur critique lors de la tentative de copie de :' <<< \"\$1\"" _ "$h"
verifie "le programme OKA2012 est intact" test "$(md5sum /usr/lib/oka6/OKA2012)" = "$programme_avant"
verifie "aucun fichier ajouté au dossier du programme" test "$(ls -A /usr/lib/oka6)" = "$contenu_avant"
echo "$h" > "$x/historique.txt"
[ -n "${OKA_CAPTURES:-}" ] && cp "$x/historique.txt" "$OKA_CAPTURES/"

echo "Mise à niveau"
# The school's data: a pupil with a result; a teacher's questionnaire; a
# sample the teacher changed, one the teacher deleted.
printf '[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n[DT]20261120|[FC]100oka6_1A01.zip|[DET]j0-|[SC]80\r\n' | iconv -f UTF-8 -t WINDOWS-1252 > "$E/0000_elv.txt"
chmod 0666 "$E/0000_elv.txt"
echo "questionnaire de l'école" > /usr/lib/oka6/exercices/oka6_ZZ99.zip
echo "modifié par l'enseignant" > /usr/lib/oka6/exercices/oka6_1A01.zip
rm /usr/lib/oka6/exercices/oka6_1B08.zip
avant=$(md5sum "$E"/* /usr/lib/oka6/exercices/* | sort)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "./$deb" > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
ok "nouvelle installation du paquet par-dessus"
verifie "l'établissement et les questionnaires sont inchangés" test "$(md5sum "$E"/* /usr/lib/oka6/exercices/* | sort)" = "$avant"
verifie "le roman d'exemple supprimé n'est pas remis" test ! -e /usr/lib/oka6/exercices/oka6_1B08.zip

echo "Désinstallation"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq oka6 > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
verifie "remove : programme retiré" test ! -e /usr/lib/oka6/OKA2012 -a ! -e /usr/bin/oka6
verifie "remove : données gardées" test -f "$E/0000_elv.txt" -a -f /usr/lib/oka6/exercices/oka6_ZZ99.zip
verifie "remove : le message dit où sont les données" grep -q "données de l'école sont conservées" "$x/apt.log"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq oka6 > "$x/apt.log" 2>&1 || { cat "$x/apt.log"; exit 1; }
verifie "purge : le message annonce l'effacement" grep -q "effacement des données de l'école" "$x/apt.log"
verifie "purge : données effacées" test ! -e /var/lib/oka6 -a ! -e /usr/lib/oka6 -a ! -e /etc/oka6

[ $echecs = 0 ] && echo "Paquet $deb : toutes les vérifications sont passées, installation comprise." && exit 0
echo "$echecs vérification(s) en échec" >&2
exit 1
