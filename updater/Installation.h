// Installation of the downloaded update archives of MAJ/: each archive not
// yet in MAJ_Installees.dat is checked (signature when a key is configured,
// then every entry read with its CRC), unpacked into MAJ/Tampon/ and its
// Script_Installation.txt run; then the questionnaire index is rebuilt.
// No window here: the start window gives the callbacks that show the status
// line, the comment and the progress.
#pragma once

#include "Contexte.h"
#include "Journal.h"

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
        Installee,        // archives installed and the index rebuilt
        Arret,            // the script loader failed: the program ends
    };

    explicit Installation(Contexte& ctx, Horloge horloge = horlogeSysteme());

    Issue installe(const Vue& vue);

    // The lists as the installation left them.
    const QStringList& aInstaller() const { return listeMAJ_; }
    const QStringList& installees() const { return listeMAJEffectuees_; }

    const Journal& historique() const { return historique_; }

    // The history lines of an archive that is not installed.
    static QString ligneEndommagee(const QString& nom);
    static QString ligneSignatureAbsente(const QString& nom);
    static QString ligneSignatureInvalide(const QString& nom);

    // Rebuilds exercices/index.txt from the questionnaire archives, sorted by
    // title. False when it could not be written (the error is then shown).
    bool reconstruitIndex(const Vue& vue);

private:
    // Whether the archive may be installed; otherwise writes why, removes it
    // (and its signature) from MAJ/ and from the received list, so that the
    // next run downloads it again.
    bool archiveAcceptee(const QString& nom);
    void retire(const QString& nom);

    Contexte& ctx_;
    Journal historique_;
    QStringList listeMAJ_;
    QStringList listeMAJEffectuees_;
};

} // namespace oka
