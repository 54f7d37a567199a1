// The ZIP archives layer: the part of mZipDLLProc that reads and writes ZIP
// archives through libzip. It lives in a module of its own (ArchivesZIP, a
// shared library in the application folder beside the programs), loaded by
// mZipDLLProc at the first ZIP operation of a run, so that a program does not
// load libzip and what it brings (libcrypto, libbz2 ...) at every start, only
// when an archive is first opened.
//
// The layer knows only archives and their entries: which entries an
// extraction takes, where it writes them, the passwords asked of the user,
// the window events between entries and the texts of the information are
// mZipDLLProc's. An archive object is used by one thread at a time; several
// archives may be open on several threads at once.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <memory>

namespace oka {

// libzip's error codes that the program tells apart (ZIP_ER_...).
enum ErreurZIP : int {
    ErreurAucune = 0,
    ErreurPasZip = 19,         // ZIP_ER_NOZIP: not a ZIP archive
    ErreurIncoherente = 21,    // ZIP_ER_INCONS: inconsistent archive (a name that claims UTF-8 and is not)
    ErreurMotDePasse = 27,     // ZIP_ER_WRONGPASSWD: wrong password
};

// What the directory says of one entry.
struct EntreeZIP {
    bool tailleConnue = false;
    qint64 taille = 0;         // uncompressed size, when known
    bool chiffree = false;     // stored encrypted
};

// One entry open for reading, read to its end (size and CRC checked there).
class FluxZIP {
public:
    virtual ~FluxZIP() = default;
    // Up to `taille` bytes into `tampon`; 0 at the end, -1 on an error.
    virtual qint64 lit(char* tampon, qint64 taille) = 0;
    // libzip's text of the last error (English).
    virtual QString erreur() const = 0;
};

// One open archive. Destroying it without termine() leaves the file as it
// was (changes are discarded).
class ArchiveZIP {
public:
    virtual ~ArchiveZIP() = default;

    virtual qint64 nombre() const = 0;
    // The name of entry i: UTF-8 (converted from CP437 when the archive says
    // so) or, with `brut`, the stored bytes. False when libzip has none.
    virtual bool nom(qint64 i, bool brut, QByteArray& octets) = 0;
    virtual bool decrit(qint64 i, EntreeZIP& entree) = 0;
    // The index of the entry of that name (UTF-8, any case), -1 when none.
    virtual qint64 cherche(const QByteArray& nom) = 0;
    // The archive's comment (UTF-8), empty when none.
    virtual QByteArray commentaire() = 0;
    // Entry i open for reading, with `motDePasse` when not null. Null on a
    // failure: `erreur` gets libzip's code, `texte` its text.
    virtual std::unique_ptr<FluxZIP> ouvre(qint64 i, const QByteArray* motDePasse, int& erreur,
                                           QString& texte) = 0;
    // libzip's text of the archive's last error (English).
    virtual QString erreur() const = 0;

    // Writing (an archive opened with Ajout or Remplacement). `donnees` must
    // stay alive and unchanged until termine(). An entry of the same name is
    // replaced. `niveau` 0 stores, 1..9 deflates; `modification` in seconds
    // since 1970, or -1.
    virtual bool ajoute(const QByteArray& nom, const QByteArray& donnees, int niveau, qint64 modification) = 0;
    virtual void fixeCommentaire(const QByteArray& commentaire) = 0;
    // Writes the archive and closes it. False (and `texte` says why) when it
    // could not be written; the file is then left as it was.
    virtual bool termine(QString& texte) = 0;
};

// What the module gives.
class FabriqueArchivesZIP {
public:
    enum class Mode {
        Lecture,        // read only
        Verification,   // read only, after libzip's check of the directory against the local headers
        Ajout,          // created when missing
        Remplacement,   // created, or emptied
    };
    virtual ~FabriqueArchivesZIP() = default;
    // The archive at `chemin` (the file name's bytes). Null on a failure,
    // `erreur` then holds libzip's code.
    virtual std::unique_ptr<ArchiveZIP> ouvre(const QByteArray& chemin, Mode mode, int& erreur) = 0;
    // An archive read from `octets` (kept by the archive); `mode` is Lecture
    // or Verification.
    virtual std::unique_ptr<ArchiveZIP> ouvreMemoire(const QByteArray& octets, Mode mode, int& erreur) = 0;
    // libzip's text of an error code (English).
    virtual QString texte(int erreur) const = 0;
};

} // namespace oka

#define OKA_FABRIQUE_ARCHIVES_ZIP_IID "fr.oka6.FabriqueArchivesZIP/1"
Q_DECLARE_INTERFACE(oka::FabriqueArchivesZIP, OKA_FABRIQUE_ARCHIVES_ZIP_IID)
