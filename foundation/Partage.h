// Folders that several accounts of one computer share, and the links another
// account may plant in them.
//
// A folder with the set-group-ID bit is shared: the package's folders under
// /var/lib/oka6 belong to the group oka6, setgid, open to the group and closed
// to the others. What this program creates there is open to the group and
// closed to the others whatever the account's umask: files 0664, folders
// 02775. Elsewhere (the user's own folders, a USB stick, the build tree) the
// account's umask decides, as for any program.
//
// Any member of the group can put a symbolic link in a shared folder, under
// the name of a file the program writes, pointing at a file of another
// account. So no file is created, appended to or replaced through a symbolic
// link that ends its path: the write is refused, the link is left as it is,
// and it is reported through the reporter the program installed (a message
// box in OKA2012, a line of the history in the updater).
#pragma once

#include <QString>

#include <functional>

namespace oka {

// Modes of what is created in a shared folder.
inline constexpr unsigned MODE_FICHIER_PARTAGE = 0664;
inline constexpr unsigned MODE_DOSSIER_PARTAGE = 02775;

// True when `dossier` (with or without its final '/') is a folder with the
// set-group-ID bit.
bool estDossierPartage(const QString& dossier);

// True when `chemin` itself is a symbolic link (the link is not followed).
bool estLienSymbolique(const QString& chemin);

// The mode a file written by this program at `chemin` is given: `ancien` is
// the mode of the file it replaces (-1: a new file). In a shared folder a new
// file gets 0664 and a replaced one keeps its mode, opened to the group and
// closed to the others; elsewhere -1 (the umask, or the old mode, decides).
int modeFichierPourPartage(const QString& chemin, int ancien);

// For a file made by other means (a download, an archive packed by the ZIP
// library, a copy): in a shared folder, gives it its mode when this account
// owns it and it is not a link. Does nothing elsewhere.
void ajusteModePartage(const QString& chemin);

// For a folder just made: in a shared folder, gives it 02775 when this
// account owns it. Does nothing elsewhere.
void ajusteDossierPartage(const QString& dossier);

// A link the installation itself made (the package links the application
// folder's exercices/, MAJ/ and ressources/FTP/ to /var/lib/oka6): a symbolic
// link owned by root or by the owner of its folder, in a folder that neither
// its group nor the others can write, so that no other account could have put
// it there. False for anything else, a link in a shared folder included.
bool lienDeConfiance(const QString& chemin);

// Whether a write of `chemin` that just failed may succeed when tried again
// (a share that refused for a moment): false when the path is a link that is
// not the installation's own, or when this account may not write into its
// folder (a folder of another account, a read-only medium).
bool ecritureEssayable(const QString& chemin);

// The report of a refused link. The program installs its own; without one
// the refusal is only written to the program's warnings.
using SignalementLien = std::function<void(const QString& chemin)>;
void fixeSignalementLien(SignalementLien signalement);
void signaleLien(const QString& chemin);

// The program's reporter: a "Problème !" message box with that text, shown
// on the window thread whatever thread found the link.
void afficheLienRefuse(const QString& chemin);

// The French text that says it.
QString texteLienRefuse(const QString& chemin);

// Appends `octets` to the file `chemin` without following a final link; the
// file is created when missing (0664 in a shared folder). False when the
// path is a link (reported) or the bytes could not all be written.
bool ajouteOctets(const QString& chemin, const QByteArray& octets);

} // namespace oka
