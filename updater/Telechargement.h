// Download of the update archives from the depot server into MAJ/: the
// download parameters, the choice of the archives to fetch and the
// connection steps, each reported as a line of the running report (most of
// them also appended to the yearly log MAJ/LOG_Historique_yyyy.txt). No
// window here: WebImport shows the report.
#pragma once

#include "Catalogue.h"
#include "Journal.h"

#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <atomic>
#include <functional>

namespace oka {

class Contexte;
class SessionFTP;
}
class QWidget;
namespace oka {
struct EntreeFTP;

// The download parameters, a record built in memory before the window opens:
// [HOTE] [UTILISATEUR] [MOT_PASSE] [DOSSIER_R_MAJ] (from rw_ftp.dat),
// [DOSSIER_CIBLE] (MAJ/), [FILTRE] ("E-|") and [CHFICHIER_ETAT]
// (MAJ/MAJ_Telechargees.dat), one key per line in that order.
QString ParametresTelechargement(const Contexte& ctx);

// The size of an archive in the report: 1 plus the whole part of its size in
// bytes (its low 32 bits) divided by 1000 (1999 bytes: 2; 0: 1).
long long Koctets(qint64 octets);

// A listed name counts as received when a received name begins with it,
// without regard to case ("E-0003.zip.old" received covers "E-0003.zip").
bool DejaRecu(const QStringList& recus, const QString& nom);

// Whether a name begins with one of the prefixes of `filtre` ("E-|", each
// prefix followed by '|'), without regard to case.
bool PrefixeAccepte(const QString& filtre, const QString& nom);

// The archives of a listing that may be fetched, as "name|K" items in the
// sorted list order: plain files only, not yet received, of an accepted
// prefix, and listed in the catalogue (K from the catalogue's size).
QStringList ArchivesATelecharger(const QList<EntreeFTP>& entrees, const QStringList& recus, const QString& filtre,
                                 const Catalogue& catalogue);

// The temporary name under which an archive is being received in MAJ/; it
// takes its real name only once the whole file has arrived.
QString NomProvisoire(const QString& nom);

// An archive (or the catalogue) not taken, and why, for the windows.
struct RefusMAJ {
    QString nom;
    QString raison;
};

class Telechargement {
public:
    // `rapport` shows a line of the report; `journal` is true when the line
    // is also logged (the window then calls ajouteAuLog()).
    using Rapport = std::function<void(const QString& ligne, bool journal)>;

    Telechargement(const Contexte& ctx, const QString& parametres, Rapport rapport,
                   Horloge horloge = horlogeSysteme());

    // Steps of the connection, the catalogue and the downloads. Returns the
    // success flag: false also when the catalogue or an archive was refused.
    bool execute();

    const QStringList& aTelecharger() const { return listeMAJ_; }
    const QStringList& recus() const { return listeMAJEffectuees_; }
    bool succes() const { return succes_; }
    const QList<RefusMAJ>& refus() const { return refus_; }
    // No key, or a malformed one: nothing was asked of the server.
    bool reglageFautif() const { return reglageFautif_; }

    // The time allowed to fetch `octets`: a floor of minutes, then as long
    // as a slow line (16 Kio/s) would take. The whole run is allowed the sum
    // for its files and five minutes more.
    static int delaiSecondes(qint64 octets);

    // Stops the run: the transfer under way within a second, and nothing
    // after it. Safe from any thread.
    void arrete();
    bool arretDemande() const { return arret_.load(); }
    // The "Arrêter" button: its clicks (and Escape) get through while a
    // transfer runs, and stop it.
    void fixeControleArret(QWidget* controle) { controleArret_ = controle; }
    // Other limits than delaiSecondes() (for tests), in seconds; 0: those.
    void fixeDelais(int parFichierS, int totalS)
    {
        delaiFichierS_ = parFichierS;
        delaiTotalS_ = totalS;
    }

private:
    void log(const QString& ligne) { rapport_(ligne, true); }
    void montre(const QString& ligne) { rapport_(ligne, false); }
    void refuse(qint64 version, const QString& nom, const QString& raison, const QString& ligne);
    // Fetches the catalogue and its signature and checks them. True when
    // `catalogue` may be used.
    bool litCatalogueServeur(SessionFTP& session, const QList<EntreeFTP>& entrees, const QString& cible,
                             Catalogue& catalogue);

    const Contexte& ctx_;
    QString parametres_;
    QString cle_;
    Rapport rapport_;
    Horloge horloge_;
    QStringList listeMAJ_;
    QStringList listeMAJEffectuees_;
    QList<RefusMAJ> refus_;
    // The overall limit for the next operation: the file's own, within
    // what is left of the run's. False (and logged) when none is left.
    bool borneOperation(SessionFTP& session, qint64 octets);
    // After a failed operation: whether it was stopped or ran out of time
    // (then logged, and the run ends).
    bool interrompu(SessionFTP& session);

    bool succes_ = false;
    bool reglageFautif_ = false;
    std::atomic<bool> arret_{false};
    std::atomic<SessionFTP*> session_{nullptr};
    QWidget* controleArret_ = nullptr;
    int delaiFichierS_ = 0;
    int delaiTotalS_ = 0;
    QElapsedTimer depuisDebut_;
    qint64 budgetS_ = 0;
};

} // namespace oka
