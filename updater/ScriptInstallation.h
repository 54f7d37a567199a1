// The installation script of an update archive, Script_Installation.txt:
// one instruction per line, its fields separated by "¬" (byte 172 of
// Windows-1252), each field a key in brackets followed by its value. The
// kind of a line is told by its first six characters:
//   [DATE]...¬[NOMBRE]...¬[COMMENTAIRE]...   header, written to the history
//   [SUPPRIME]path                              delete a file of the application
//   [FICHIER]name¬[CHEMIN]folder¬[DATE]days     install a file of the archive
// Any other line is ignored. Paths are relative to the application folder;
// '\' separates folders. Dates are days since 30 December 1899, the fraction
// being the time of day.
//
// ExecuteurScript runs such a text against the application folder, from the
// files unpacked into the buffer folder, and writes every step into the
// installation history. It has no window: the two error messages go through
// the interaction seam.
#pragma once

#include "Journal.h"

#include <QString>
#include <QSet>
#include <QStringList>

namespace oka {

// The updater's window caption, also the title of its general error message.
inline const QString TITRE_MAJ = QStringLiteral("Mises à jour OKA6 - V1.1");

// An error as the history and the messages report it: a number and its
// French description, in the table of the platform's run-time errors.
struct ErreurFichier {
    int numero = 0;
    QString description;
};
ErreurFichier erreurFichier(int numero);   // 53, 61, 70, 75, 76
ErreurFichier erreurSysteme(int errnoValeur);

// The path inside `base` (ends with '/') named by a script value, or an empty
// text when the value must be refused because it leads outside: a ".."
// component, an absolute path, a drive letter (any ':'), or a component that
// is a symbolic link on disk. '\' and '/' both separate folders; each
// component is matched without regard to case. An empty value names `base`.
QString cheminDansDossier(const QString& base, const QString& valeur);

// A file whose owner may not write it counts as read-only: it is neither
// deleted nor replaced (as on the file systems the installations come from,
// whatever the rights of the account that runs the updater).
bool lectureSeule(const QString& chemin);

class ExecuteurScript {
public:
    // `application` and `tampon` end with '/'. `melSupport` is the support
    // address shown in the error messages.
    ExecuteurScript(QString application, QString tampon, const Journal& historique, QString melSupport);

    // Runs a script text as the loader gives it, with one CR LF put in front
    // by the caller. Ends with a line of 30 '-' in the history.
    void execute(const QString& texte);

    // One line of a script, without its CR LF.
    void executeLigne(const QString& ligne);

    // The entries of the archive unpacked into the buffer: a file line whose
    // file is one of them and is no longer in the buffer (taken away while
    // the script ran) is an error, written to the history and counted; a
    // file the archive never held is skipped without a word.
    void fixeEntreesArchive(const QStringList& entrees);
    int sourcesAbsentes() const { return sourcesAbsentes_; }

    // Deletes a file, writing into the history only when it is absent or
    // cannot be deleted. True when it was deleted.
    bool supprimeAvecHistorique(const QString& chemin);

    // Deletes every plain file of the buffer folder with the history, then
    // its sub-folders, so that nothing of an earlier archive remains.
    void videTampon();

    // The general error of an installation step: the message with the
    // support address, then the history opened with the document launcher.
    void erreurGenerale(const ErreurFichier& e);

    // The history line of a value leading outside the application folder.
    static QString ligneRefus(const QString& valeur);

private:
    void entete(const QString& enr);
    void suppression(const QString& enr);
    void fichier(const QString& enr);

    enum class Copie { Reussie, SourceAbsente, Echec };
    // Copies `source` to `destination` through a file written beside it and
    // renamed over it at the end, so that a failure leaves the old file (or
    // no file) in place. `jours` > 0 gives the new file that date.
    Copie copie(const QString& source, const QString& destination, double jours, ErreurFichier& e);
    // The copy with its history lines and, on failure, the critical message.
    bool copieAvecHistorique(const QString& source, const QString& destination, double jours);
    void erreurCopie(const ErreurFichier& e);

    QString application_;
    QString tampon_;
    const Journal& historique_;
    QString melSupport_;
    QStringList entrees_;   // lower case, '/' separators
    QSet<QString> dossiersBalayes_;
    int sourcesAbsentes_ = 0;
};

} // namespace oka
