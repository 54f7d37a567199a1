// Files on disk: Windows-1252 text with CR LF, atomic writes, and file names
// looked up without regard to case.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;

namespace oka {

// Windows-1252 <-> QString. A character without a Windows-1252 byte becomes '?'.
QString depuis1252(const QByteArray& octets);
QByteArray vers1252(const QString& texte);

// Reads a whole file: one open, its size from the open file, the reads.
// Returns false when it cannot be opened for reading or is not a plain file.
bool litOctets(const QString& chemin, QByteArray& octets);
// The same, with the file's modification time (ms since 1970, UTC) taken from
// the same look at the open file.
bool litOctets(const QString& chemin, QByteArray& octets, qint64& modifieMs);

// True when the path names a plain file that can be opened for reading
// (one open, the type from the open file).
bool fichierLisible(const QString& chemin);
// True when the path names a folder (one look at it).
bool estDossier(const QString& chemin);

// ---------------------------------------------------------------- counts
//
// Every request this layer makes of the file system is counted, in the whole
// process and inside one observed folder (the establishment: on a share
// each is a round trip). Always on: an atomic addition beside a system call.
// OKA_COMPTE_FICHIERS set, the programs print their counts at the end.
enum class OperationFichier { Ouverture, Etat, Listage, Renommage, Suppression, CreationDossier, Nombre };
struct CompteFichiers {
    qint64 ouvertures = 0;    // files and folders opened (reading, writing, syncing)
    qint64 etats = 0;         // looks at a path or at an open file (stat, fstat)
    qint64 listages = 0;      // folders listed
    qint64 renommages = 0;
    qint64 suppressions = 0;
    qint64 creations = 0;     // folders created
    qint64 total() const { return ouvertures + etats + listages + renommages + suppressions + creations; }
    CompteFichiers operator-(const CompteFichiers& avant) const;
    QString texte() const;
};
void compteOperation(OperationFichier op, const QByteArray& chemin);
void compteOperation(OperationFichier op, const QString& chemin);
// The folder whose operations are also counted apart (ends with '/').
void observeDossier(const QString& dossier);
// The counts so far: of the whole process, or of the observed folder.
CompteFichiers compteFichiers(bool observe = false);

// The system's error code of the last write of this layer that failed on
// this thread (0 when the last write succeeded), read right after the call
// that failed.
int derniereErreurEcriture();
// A full disk or a quota reached.
bool disquePlein(int erreur);

// ---------------------------------------------------------------- writes
//
// Every write is atomic: the bytes go to a temporary file beside the target,
// named "<target>.~oka.<workstation>.<process>.<random>" (nomTemporaire()),
// which is then renamed over the target. A crash, a full disk or a pulled
// stick leaves the old file or the new one, never half of either.
//
// Files holding the school's data (records, index, settings, archives) are
// also durable: the data are synced to the disk before the rename and the
// folder is synced after it, so that a power cut cannot leave an empty file.
// Scratch files are never synced: every file inside the scratch folder (the
// buffer of unpacked questionnaires, declared once at start-up by
// declareDossierBrouillon) is thrown away at the next unpacking, and syncing
// it would only cost time.

// Whether an atomic write is also durable. A copy is a file made again from
// the school's data whenever it is asked for (an export): it is replaced
// atomically but never synced, since syncing 100 MB of export would only make
// the teacher wait while the system writes it out.
enum class Durabilite { Durable, Copie };

// One atomic write, streamed: open, ecrit() as often as needed, then
// termine(). Destroyed without termine(), the write is abandoned and its
// temporary file removed; the target is untouched.
class EcritureAtomique {
public:
    explicit EcritureAtomique(const QString& cible, Durabilite durabilite = Durabilite::Durable);
    ~EcritureAtomique();
    EcritureAtomique(const EcritureAtomique&) = delete;
    EcritureAtomique& operator=(const EcritureAtomique&) = delete;

    bool ouverte() const;
    bool ecrit(const char* donnees, qint64 taille);
    bool ecrit(const QByteArray& octets) { return ecrit(octets.constData(), octets.size()); }
    // Syncs (unless scratch), renames over the target, syncs the folder.
    // False when any step failed (the target is then untouched).
    bool termine();
    void abandonne();
    bool durable() const { return durable_; }

private:
    QString cible_;
    QString temporaire_;
    int fd_ = -1;
    bool echec_ = false;
    bool durable_ = true;
#ifndef Q_OS_UNIX
    std::unique_ptr<QFile> fichier_;
#endif
};

// Writes a whole file atomically (and durably, outside the scratch folder).
bool ecritOctetsAtomique(const QString& chemin, const QByteArray& octets);

// Creates a file only if no file of that name exists yet (exclusive
// creation), writing `octets` into it (durably, outside the scratch folder).
// False when it already existed or could not be created.
bool creeExclusif(const QString& chemin, const QByteArray& octets);

// For a file written in place by other means (an archive packed by the ZIP
// library, which writes beside and renames itself): syncs its data and its
// folder, unless it is scratch, and drops the folder's listing.
void rendDurable(const QString& chemin);

// Puts the file `source` in the place of `cible` in one rename (the old
// file stays whole until then), trying again for a few seconds when a share
// refuses for a moment; the folder is synced after it unless it is scratch.
// For a file written beside by other means (an archive packed beside, an
// export streamed beside, a download). False when the rename failed.
bool remplaceFichier(const QString& source, const QString& cible);

// Deletes a file, trying again for a few seconds when the system refuses
// (a file held open on another workstation of a share). True when no file of
// that name is left.
bool supprimeFichier(const QString& chemin);

// The system calls that a share makes fail for a moment, and how long they
// are tried again. Empty functions: the system's own. For the tests.
// `cree` is the exclusive creation of creeExclusif: it returns a descriptor
// open for writing, or -1 with errno (EEXIST when the file was there); some
// SMB clients turn it into "check, then create or overwrite".
struct AppelsSysteme {
    std::function<int(const char*, const char*)> renomme;
    std::function<int(const char*)> supprime;
    std::function<int(const char*)> cree;
    int reprisesMs = 3000;
};
void fixeAppelsSysteme(const AppelsSysteme& appels);

// The scratch folder (ends with '/'); an empty text declares none. Files
// written inside it are not synced.
void declareDossierBrouillon(const QString& dossier);
bool estBrouillon(const QString& chemin);

// ---------------------------------------------------------------- leftovers

// The temporary name a write of `cible` by this process uses (the random
// part given).
QString nomTemporaire(const QString& cible, const QString& alea);
// The name under which a whole new copy is kept when its final rename kept
// failing while the target was missing: "<target>.~oka.<workstation>.<pid>.complet".
QString nomCopieComplete(const QString& cible);
// True for a name of either pattern (a bare file name).
bool estNomTemporaire(const QString& nom);

// Removes the temporary files that interrupted writes left in `dossier`:
// those of this workstation whose process no longer runs, at once, and any
// older than a minute (another workstation's write in progress is younger
// and left alone). A whole copy kept by a failed rename (nomCopieComplete)
// whose target is missing is put in place instead. Also the leftovers of an
// interrupted archive packing ("<name>.zip.XXXXXX") older than a minute.
// Returns how many were removed or put in place.
int BalayeTemporaires(const QString& dossier);

// ---------------------------------------------------------------- names

// `dossier` ends with '/'. Returns the path of `nom` inside it, matched
// without regard to case (exact match first); when nothing matches, the
// dossier followed by `nom` as given.
//
// The exact name is tried first, by itself, and only a name that is not
// there as given makes the folder listed: once per lookup outside an
// operation, once per operation inside one (OperationDossiers). Inside an
// operation that holds the folder's listing (taken by a lookup, a pattern
// listing or presentDansDossier), every lookup is answered from it without
// any request.
QString resoutNom(const QString& dossier, const QString& nom);

// Whether `dossier` holds `nom` (any case), from its listing: the one kept
// by the current operation (no request at all), else one taken now. For the
// loops over the 36 slots of a group, where a free slot costs nothing.
bool presentDansDossier(const QString& dossier, const QString& nom);
// The same when the current operation already holds the folder's listing
// (1 present, 0 absent), else -1 without any request: for a single name,
// where one open costs less than listing a folder of thousands.
int presenceConnue(const QString& dossier, const QString& nom);

// Inside an operation: takes `dossier`'s listing now, for the lookups that
// follow (a start lists the folders of the installation for its sweep of
// leftovers anyway: taken first, it answers the lookups made before the
// sweep without a request each). Outside one: nothing.
void prendListage(const QString& dossier);

// The path of `nom` in `dossier` (any case) when it is a plain file there,
// else an empty text: from the type the operation's listing gives (no
// request) when it holds one, else by one look at the name (and a listing
// only when it is not there as given).
QString fichierDans(const QString& dossier, const QString& nom);

// Reads `chemin` like litOctets, its last component matched without regard
// to case: the name as given by one open (no look before it), the folder
// listed only when that name is not there; answered from the operation's
// listing when it holds one.
bool litOctetsSansCasse(const QString& chemin, QByteArray& octets);

// One operation (filling the names grid, a start-up, an export): while an
// instance lives on this thread, each folder is listed at most once for the
// lookups of resoutNom, and listed again after a write of this layer into it
// (write, exclusive creation, deletion). Between operations another
// workstation may have changed the folder, so every listing is dropped when
// the outermost operation ends. Operations nest.
class OperationDossiers {
public:
    OperationDossiers();
    ~OperationDossiers();
    OperationDossiers(const OperationDossiers&) = delete;
    OperationDossiers& operator=(const OperationDossiers&) = delete;
};

// Drops the listing of `dossier` kept by the current operation (for a
// folder written by other means than this layer).
void oublieListage(const QString& dossier);
// How many folder listings this thread has taken so far (for the tests).
qint64 nombreListages();
// How many data syncs and folder syncs this process has asked for so far
// (for the tests).
struct Synchronisations {
    qint64 donnees = 0;
    qint64 dossiers = 0;
};
Synchronisations nombreSynchronisations();

// Full path resolution: each component after `base` is matched without
// regard to case. `relatif` may hold '/' or '\\'.
QString resoutChemin(const QString& base, const QString& relatif);

// Plain files of `dossier` whose names match the wildcard pattern (`*`, `?`)
// without regard to case, sorted with ordreListe(). Names only.
// Inside an operation the folder's listing kept by it serves (taken now when
// needed): a folder is listed once per operation, whatever looks at it.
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
