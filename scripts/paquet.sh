#!/usr/bin/env bash
# Builds the Debian package of OKA6:
#
#   scripts/paquet.sh            -> build/oka6_<version>_<arch>.deb, then lintian
#
# The programs are built apart from the developers' tree, in build-paquet/,
# with Debian's hardening flags (dpkg-buildflags with hardening=+all: stack
# protector, fortified functions, read-only relocations bound at start-up,
# position-independent executables) and without the tests.
#
# The package installs that build's application folder (OKA2012,
# Actualiseur, the modules libTransfertsFTP.so, libArchivesZIP.so,
# libImpression.so and libLectureVoix.so, ressources/, oka6_documentation.pdf)
# as /usr/lib/oka6,
# read-only, with the sample library in /usr/lib/oka6/exemples/; the command
# oka6 in /usr/bin; a French desktop entry, the icon (SVG and PNG at the usual
# sizes), the AppStream metadata, a manual page. Nothing under /usr is
# written at run time: the application folder's exercices/, MAJ/ and
# ressources/FTP/ are links to the school's shared folders in /var/lib/oka6,
# which the postinst makes (data/paquet/postinst says which and why), and its
# chemins.txt a link to the conffile /etc/oka6/chemins.txt.
#
# Dependencies: those of the binaries and of the modules (dpkg-shlibdeps:
# libcurl comes from the FTP module, which the programs load when a transfer
# begins; QtTextToSpeech from the speech module, loaded by the first quiz
# that reads aloud) and the data the program needs at run time: the fonts
# behind Arial, Courier New and Times, and adduser for the group oka6.
# Recommended: the speech service with its French voice (without it the quiz
# shows no "Écouter" and the program goes on), the toolkit's French texts (the
# programs load qtbase_fr from Qt's translations folder when it is there,
# and show the toolkit's English texts otherwise), a PDF viewer.
# The author's name, support address and web address come from
# ressources/configuration.txt.
#
# Settings from the environment:
#   OKA_VERSION=x.y.z          the version built (default: CMakeLists.txt's)
#   OKA_CLE_PUBLIQUE_MAJ=hex   the publisher's public key of the updates
#   OKA_CLE_PUBLIQUE_MAJ_FICHIER=file   the same, read from a file: its first
#                              line, the key alone or the line
#                              "[CLE_PUBLIQUE_MAJ]<key>" that signe_maj cle
#                              prints; either is written as [CLE_PUBLIQUE_MAJ]
#                              into the installed configuration.txt. Without
#                              a key the installed updater installs nothing
#                              (the depot window's key field can give one)
#   OKA_TACHES=n               parallel build jobs (default: every processor)
#
# Installs what it needs to build the package when missing (dpkg-dev,
# lintian, librsvg2-bin); stops with a non-zero code when lintian reports an
# error.
set -euo pipefail
cd "$(dirname "$0")/.."

outils=(dpkg-dev lintian librsvg2-bin)
manquants=()
for p in "${outils[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo_=(); elif command -v sudo >/dev/null; then sudo_=(sudo); else
    echo "Paquets manquants : ${manquants[*]} (apt-get install ${manquants[*]})" >&2; exit 1; fi
  "${sudo_[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_[@]}" apt-get install -y -qq "${manquants[@]}"
fi

scripts/deps.sh

source_=data/paquet
version=${OKA_VERSION:-$(sed -n 's/^set(OKA_VERSION "\([0-9.]*\)".*/\1/p' CMakeLists.txt)}
arch=$(dpkg --print-architecture)
[ -n "$version" ] || { echo "version introuvable dans CMakeLists.txt" >&2; exit 1; }
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "OKA_VERSION doit être de la forme x.y.z : $version" >&2; exit 1; }

# The hardened build of the programs and of the application folder.
construction=build-paquet
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
drapeaux_cxx="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
drapeaux_ld=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=None -DOKA_TESTS=OFF -DOKA_VERSION="$version" \
  -DCMAKE_CXX_FLAGS="$drapeaux_cxx" -DCMAKE_EXE_LINKER_FLAGS="$drapeaux_ld" \
  -DCMAKE_SHARED_LINKER_FLAGS="$drapeaux_ld" -DCMAKE_MODULE_LINKER_FLAGS="$drapeaux_ld" >/dev/null
cmake --build "$construction" -j"${OKA_TACHES:-$(nproc)}" --target OKA2012 Actualiseur TransfertsFTP ArchivesZIP \
  Impression LectureVoix oka_ressources oka_exercices oka_documentation
inst=$construction/installation
mkdir -p build
for f in OKA2012 Actualiseur libTransfertsFTP.so libArchivesZIP.so libImpression.so libLectureVoix.so oka6_documentation.pdf ressources/configuration.txt exercices/index.txt; do
  [ -e "$inst/$f" ] || { echo "$inst/$f manque : la construction est incomplète" >&2; exit 1; }
done

# An installation setting of configuration.txt (Windows-1252, CR LF).
reglage() {
  iconv -f WINDOWS-1252 -t UTF-8 "$inst/ressources/configuration.txt" | tr -d '\r' | sed -n "s/^\[$1\]//p" | head -n 1
}
auteur=$(reglage AUTEUR_NOM)
mel=$(reglage MEL_SUPPORT)
web=$(reglage AUTEUR_WEB)

travail=build/paquet
racine=$travail/racine
rm -rf "$travail"
mkdir -p "$racine/DEBIAN"
app=$racine/usr/lib/oka6

# The application folder. Program files belong to root and are read-only
# for everyone else; the debugging information stays in the build tree.
install -d -m 0755 "$app" "$app/exemples"
install -m 0755 "$inst/OKA2012" "$inst/Actualiseur" "$app/"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$app/OKA2012" "$app/Actualiseur"
# The FTP transport, the ZIP archives, the printing and the reading aloud,
# beside the programs that load them; modules, not shared libraries others
# link to: no soname, no symlink.
modules="libTransfertsFTP.so libArchivesZIP.so libImpression.so libLectureVoix.so"
for m in $modules; do
  install -m 0644 "$inst/$m" "$app/"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$app/$m"
done
cp -r "$inst/ressources" "$app/ressources"
rm -rf "$app/ressources/FTP"
find "$app/ressources" -type f -exec chmod 0644 {} +
# The publisher's public key of the updates, when given.
cle=${OKA_CLE_PUBLIQUE_MAJ:-}
if [ -z "$cle" ] && [ -n "${OKA_CLE_PUBLIQUE_MAJ_FICHIER:-}" ]; then
  [ -r "$OKA_CLE_PUBLIQUE_MAJ_FICHIER" ] || { echo "clé publique des mises à jour : $OKA_CLE_PUBLIQUE_MAJ_FICHIER illisible" >&2; exit 1; }
  cle=$(head -n 1 "$OKA_CLE_PUBLIQUE_MAJ_FICHIER" | tr -d ' \r\n' | sed 's/^\[CLE_PUBLIQUE_MAJ\]//')
fi
if [ -n "$cle" ]; then
  [[ $cle =~ ^[0-9A-Fa-f]{64}$ ]] || { echo "clé publique des mises à jour : 64 chiffres hexadécimaux attendus" >&2; exit 1; }
  conf=$app/ressources/configuration.txt
  { grep -av '^\[CLE_PUBLIQUE_MAJ\]' "$conf" || true; printf '[CLE_PUBLIQUE_MAJ]%s\r\n' "$cle"; } > "$conf.neuf"
  mv "$conf.neuf" "$conf"
  chmod 0644 "$conf"
fi
install -m 0644 "$inst/oka6_documentation.pdf" "$app/"
install -m 0644 "$inst"/exercices/oka6_*.zip "$inst/exercices/index.txt" "$app/exemples/"
# What the programs write lies in /var/lib/oka6 (made by the postinst), and
# the application folder reaches it by the names the programs know.
ln -s /var/lib/oka6/exercices "$app/exercices"
ln -s /var/lib/oka6/MAJ "$app/MAJ"
ln -s /var/lib/oka6/FTP "$app/ressources/FTP"
# chemins.txt of the application folder: the establishment folder of every
# user of the computer, in /etc so that a technician can change it; and the
# sessions that may use the program.
install -d -m 0755 "$racine/etc/oka6"
printf '[etablissement]/var/lib/oka6/etablissement/\r\n' > "$racine/etc/oka6/chemins.txt"
chmod 0644 "$racine/etc/oka6/chemins.txt"
install -m 0644 "$source_/comptes.conf" "$racine/etc/oka6/comptes.conf"
ln -s /etc/oka6/chemins.txt "$app/chemins.txt"
printf '/etc/oka6/chemins.txt\n/etc/oka6/comptes.conf\n' > "$racine/DEBIAN/conffiles"

# The command, the desktop entry, the icon, the metadata, the manual page.
install -D -m 0755 "$source_/oka6" "$racine/usr/bin/oka6"
install -D -m 0644 "$source_/fr.norvelia.oka6.desktop" "$racine/usr/share/applications/fr.norvelia.oka6.desktop"
install -D -m 0644 "$source_/oka6.svg" "$racine/usr/share/icons/hicolor/scalable/apps/oka6.svg"
for t in 16 22 24 32 48 64 128 256; do
  install -d -m 0755 "$racine/usr/share/icons/hicolor/${t}x${t}/apps"
  rsvg-convert -w "$t" -h "$t" "$source_/oka6.svg" -o "$racine/usr/share/icons/hicolor/${t}x${t}/apps/oka6.png"
  chmod 0644 "$racine/usr/share/icons/hicolor/${t}x${t}/apps/oka6.png"
done
install -d -m 0755 "$racine/usr/share/metainfo"
sed -e "s|@VERSION@|$version|" -e "s|@DATE@|$(date -u +%Y-%m-%d)|" \
    -e "s|@AUTEUR_NOM@|$auteur|" -e "s|@AUTEUR_WEB@|$web|" \
    -e '/^<!-- Filled in/,/-->$/d' \
    "$source_/fr.norvelia.oka6.metainfo.xml.in" > "$racine/usr/share/metainfo/fr.norvelia.oka6.metainfo.xml"
chmod 0644 "$racine/usr/share/metainfo/fr.norvelia.oka6.metainfo.xml"
install -d -m 0755 "$racine/usr/share/man/man1"
gzip -9n < "$source_/oka6.1" > "$racine/usr/share/man/man1/oka6.1.gz"
chmod 0644 "$racine/usr/share/man/man1/oka6.1.gz"

# Documentation of the package.
doc=$racine/usr/share/doc/oka6
install -d -m 0755 "$doc"
cat > "$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: OKA6
Upstream-Contact: $auteur <$mel>

Files: *
Copyright: 2012-$(date -u +%Y) $auteur
License: proprietary
 Tous droits réservés. Ce programme est distribué aux écoles par son auteur.
EOF
chmod 0644 "$doc/copyright"
{
  echo "oka6 ($version) unstable; urgency=medium"
  echo
  echo "  * Version $version de OKA6 - Parcours des Romans."
  echo "  * Les données écrites par le programme sont dans /var/lib/oka6 ;"
  echo "    les dossiers communs appartiennent au groupe oka6."
  echo
  echo " -- $auteur <$mel>  $(date -u -R)"
} | gzip -9n > "$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"

install -D -m 0644 "$source_/lintian-overrides" "$racine/usr/share/lintian/overrides/oka6"
install -m 0755 "$source_/preinst" "$source_/postinst" "$source_/postrm" "$racine/DEBIAN/"

# Dependencies of the two programs and of their modules, found by
# dpkg-shlibdeps (which reads a debian/control of its own folder).
mkdir -p "$travail/shlibs/debian"
printf 'Source: oka6\n\nPackage: oka6\nArchitecture: any\n' > "$travail/shlibs/debian/control"
racine_abs=$(cd "$racine" && pwd)
shlibs=$(cd "$travail/shlibs" && dpkg-shlibdeps -O "$racine_abs/usr/lib/oka6/OKA2012" "$racine_abs/usr/lib/oka6/Actualiseur" \
           "$racine_abs/usr/lib/oka6/libTransfertsFTP.so" "$racine_abs/usr/lib/oka6/libArchivesZIP.so" \
           "$racine_abs/usr/lib/oka6/libImpression.so" "$racine_abs/usr/lib/oka6/libLectureVoix.so" 2>/dev/null \
         | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "dpkg-shlibdeps n'a rien trouvé" >&2; exit 1; }

# What the package needs besides the libraries, and what it recommends: one
# entry a line.
depends_donnees=$(paste -sd, - <<'LISTE' | sed 's/,/, /g'
adduser
fonts-liberation2
fonts-dejavu-core
LISTE
)
recommande=$(paste -sd, - <<'LISTE' | sed 's/,/, /g'
qt6-speech-speechd-plugin
speech-dispatcher
speech-dispatcher-espeak-ng
qt6-translations-l10n
xdg-utils
evince | okular | atril | qpdfview | pdf-viewer
LISTE
)

taille=$(du -sk --exclude=DEBIAN "$racine" | cut -f1)
cat > "$racine/DEBIAN/control" <<EOF
Package: oka6
Version: $version
Architecture: $arch
Maintainer: $auteur <$mel>
Installed-Size: $taille
Depends: $shlibs, $depends_donnees
Recommends: $recommande
Section: education
Priority: optional
Description: lecture suivie des romans pour l'école et le collège
 OKA6 - Parcours des Romans vérifie que les élèves de l'école élémentaire
 et du collège ont vraiment lu les romans proposés : chaque élève choisit
 un livre, le lit chapitre par chapitre et répond à des questions à choix
 multiples après chaque chapitre.
 .
 L'enseignant gère les groupes et les élèves, ouvre les romans à chaque
 groupe, écrit et partage des questionnaires, consulte les résultats et
 les exporte en CSV ou en rapports PDF. Le guide de l'enseignant est
 installé avec le programme.
EOF

(cd "$racine" && find . -path ./DEBIAN -prune -o -type f -print0 | sort -z | xargs -0 md5sum | sed 's|  \./|  |') \
  > "$racine/DEBIAN/md5sums"
chmod 0644 "$racine/DEBIAN/control" "$racine/DEBIAN/md5sums" "$racine/DEBIAN/conffiles"

# Every folder 0755 and every file 0644 but the programs and scripts.
find "$racine" -type d -exec chmod 0755 {} +

deb=build/oka6_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$racine" "$deb" >/dev/null
echo "Paquet : $deb"

# lintian down to the information level: any error stops the script;
# warnings and information are shown.
rapport=$(lintian --display-info --tag-display-limit 0 "$deb" 2>&1 || true)
[ -n "$rapport" ] && echo "$rapport"
if echo "$rapport" | grep -q '^E:'; then
  echo "lintian signale des erreurs" >&2
  exit 1
fi
echo "lintian : aucune erreur"
