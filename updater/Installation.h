// Installation of the downloaded update archives of MAJ/: each archive not
// yet installed is checked against the signed catalogue kept in MAJ/ (listed,
// size, SHA-256), then every entry read with its CRC within the size the
// catalogue declares; it is unpacked into MAJ/Tampon/ and its
// Script_Installation.txt run, in the order of the sequence numbers; then
// the questionnaire index is rebuilt. Nothing is installed without a key,
// nor from a catalogue that does not verify or has expired.
// No window here: the start window gives the callbacks that show the status
// line, the comment and the progress.
#pragma once

#include "Contexte.h"
#include "Journal.h"
#include "Telechargement.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace oka {

inline const QString NOM_SCRIPT = QStringLiteral("Script_Installation.txt");
inline const QString NOM_INSTALLEES = QStringLiteral("MAJ_Installees.dat");
inline const QString NOM_TELECHARGEES = QStringLiteral("MAJ_Telechargees.dat");

// The updater's folders in `ctx`: the application folder and the folders
// under it (ressources found without regard to case), the buffer MAJ/Tampon/.
void DossiersActualiseur(Contexte& ctx, const QString& dossierProgramme);

// The names of a list file (one per non-empty line); empty when the file is
// missing or unreadable.
QStringList litListe(const QString& chemin);
// Rewrites a list file with one name per line (atomic write).
bool ecritListe(const QString& chemin, const QStringList& noms);

class Installation {
public:
    struct Vue {
        std::function<void(const QString&)> etat;          // the bold status line
        std::function<void(const QString&)> commentaire;   // the introduction text
        // The progress bar: `pas` steps of `total` done in the installation,
        // then in the index rebuild; fin() puts it back to its least width.
        std::function<void(int pas, int total)> progressionInstallation;
        std::function<void()> finInstallation;
        std::function<void(int pas, int total)> progressionIndex;
    };

    enum class Issue {
        RienAFaire,       // no MAJ/ folder or no archive in it: nothing said
        PasDeNouvelle,    // "Pas de nouvelle mise à jour."
        Installee,        // archives installed (or refused) and the index rebuilt
        Arret,            // the script loader failed: the program ends
        SansCle,          // no key in the settings: nothing installed
        CleInvalide,      // a malformed key in the settings: nothing installed
        CatalogueRefuse,  // no catalogue that verifies: nothing installed
    };

    explicit Installation(Contexte& ctx, Horloge horloge = horlogeSysteme());

    Issue installe(const Vue& vue);

    // The lists as the installation left them.
    const QStringList& aInstaller() const { return listeMAJ_; }
    const QStringList& installees() const { return listeMAJEffectuees_; }
    // What was not installed, and why.
    const QList<RefusMAJ>& refus() const { return refus_; }

    const Journal& historique() const { return historique_; }

    // The history lines of an archive that is not installed.
    static QString ligneEndommagee(const QString& nom);
    static QString ligneHorsCatalogue(const QString& nom);
    static QString ligneNonConforme(const QString& nom);
    static QString ligneEnAttente(const QString& nom, const QString& precedente);
    static QString ligneIncomplete(const QString& nom);

    // Rebuilds exercices/index.txt from the questionnaire archives, sorted by
    // title. False when it could not be written (the error is then shown).
    bool reconstruitIndex(const Vue& vue);

private:
    // Whether the archive may be installed; otherwise writes why, removes it
    // from MAJ/ and from the received list.
    bool archiveAcceptee(const ArchiveCatalogue& a);
    void retire(const QString& nom);
    void refuse(const QString& nom, const QString& raison, const QString& ligne);
    // Removes from MAJ/ what the catalogue does not list.
    void balaieHorsCatalogue(const Catalogue& c, const QStringList& installees);
    Issue finit(const Vue& vue, Issue issue, bool indexDu);

    Contexte& ctx_;
    Journal historique_;
    QStringList listeMAJ_;
    QStringList listeMAJEffectuees_;
    QList<RefusMAJ> refus_;
};

} // namespace oka
