// Files on disk: Windows-1252 text with CR LF, atomic writes, and file names
// looked up without regard to case.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace oka {

// Windows-1252 <-> QString. A character without a Windows-1252 byte becomes '?'.
QString depuis1252(const QByteArray& octets);
QByteArray vers1252(const QString& texte);

// Reads a whole file. Returns false when it cannot be opened for reading.
bool litOctets(const QString& chemin, QByteArray& octets);

// Writes a whole file atomically (write beside, flush, rename): a crash, a
// full disk or a pulled stick leaves the old file or the new one.
bool ecritOctetsAtomique(const QString& chemin, const QByteArray& octets);

// Creates a file only if no file of that name exists yet (exclusive
// creation), writing `octets` into it. False when it already existed or
// could not be created.
bool creeExclusif(const QString& chemin, const QByteArray& octets);

// `dossier` ends with '/'. Returns the path of `nom` inside it, matched
// without regard to case (exact match first); when nothing matches, the
// dossier followed by `nom` as given.
QString resoutNom(const QString& dossier, const QString& nom);

// Full path resolution: each component after `base` is matched without
// regard to case. `relatif` may hold '/' or '\\'.
QString resoutChemin(const QString& base, const QString& relatif);

// Plain files of `dossier` whose names match the wildcard pattern (`*`, `?`)
// without regard to case, sorted with ordreListe(). Names only.
QStringList listeFichiers(const QString& dossier, const QString& motif);

// Case-insensitive ordering shared by every sorted list and sorted file.
bool ordreListe(const QString& a, const QString& b);
int compareListe(const QString& a, const QString& b);
void trieListe(QStringList& liste);

// '\\' -> '/'.
QString normaliseSeparateurs(QString chemin);
// Adds a final '/' when missing (not to an empty path).
QString avecSeparateurFinal(QString chemin);

} // namespace oka
