#include "Telechargement.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Installation.h"
#include "Interaction.h"
#include "NombresVB.h"
#include "ParametresFTP.h"
#include "SessionFTP.h"
#include "Signature.h"

#include <QFile>
#include <QFileInfo>

namespace oka {

namespace {

QString ligneReception(const QString& nom, const QString& k, const QString& fin)
{
    return QStringLiteral("> Réception de ") + nom + QStringLiteral(" (") + k + QStringLiteral(" Koctets) => ") + fin;
}

} // namespace

QString ParametresTelechargement(const Contexte& ctx)
{
    ParametresFTP p;
    LitParametresFTP(ctx, p);
    QString t;
    t += QStringLiteral("[HOTE]") + p.hote + CRLF;
    t += QStringLiteral("[UTILISATEUR]") + p.utilisateur + CRLF;
    t += QStringLiteral("[MOT_PASSE]") + p.motPasse + CRLF;
    t += QStringLiteral("[DOSSIER_R_MAJ]") + p.dossierMAJ + CRLF;
    t += QStringLiteral("[DOSSIER_CIBLE]") + ctx.dossierMAJ + CRLF;
    t += QStringLiteral("[FILTRE]E-|") + CRLF;
    t += QStringLiteral("[CHFICHIER_ETAT]") + resoutNom(ctx.dossierMAJ, NOM_TELECHARGEES) + CRLF;
    return t;
}

long long Koctets(qint64 octets)
{
    const quint32 bas = static_cast<quint32>(static_cast<quint64>(octets) & 0xFFFFFFFFu);
    return 1 + static_cast<long long>(bas / 1000u);
}

bool DejaRecu(const QStringList& recus, const QString& nom)
{
    for (const QString& r : recus)
        if (r.startsWith(nom, Qt::CaseInsensitive))
            return true;
    return false;
}

bool PrefixeAccepte(const QString& filtre, const QString& nom)
{
    for (const QString& p : filtre.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (nom.startsWith(p, Qt::CaseInsensitive))
            return true;
    return false;
}

QStringList ArchivesATelecharger(const QList<EntreeFTP>& entrees, const QStringList& recus, const QString& filtre)
{
    QStringList items;
    for (const EntreeFTP& e : entrees) {
        const QString nom = e.nom.section(QChar(0), 0, 0);
        if (nom.isEmpty() || e.dossier || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')))
            continue;
        if (nom.endsWith(SUFFIXE_SIGNATURE, Qt::CaseInsensitive))
            continue;
        if (DejaRecu(recus, nom) || !PrefixeAccepte(filtre, nom))
            continue;
        items << nom + QLatin1Char('|') + QString::number(Koctets(e.taille < 0 ? 0 : e.taille));
    }
    trieListe(items);
    return items;
}

QString NomProvisoire(const QString& nom)
{
    return nom + QStringLiteral(".part");
}

Telechargement::Telechargement(const QString& parametres, const QString& clePubliqueMaj, Rapport rapport)
    : parametres_(parametres)
    , cle_(clePubliqueMaj.trimmed())
    , rapport_(std::move(rapport))
{
}

bool Telechargement::execute()
{
    const QString hote = LitCle(QStringLiteral("[HOTE]"), parametres_);
    const QString utilisateur = LitCle(QStringLiteral("[UTILISATEUR]"), parametres_);
    const QString motPasse = LitCle(QStringLiteral("[MOT_PASSE]"), parametres_);
    const QString dossierR = normaliseSeparateurs(LitCle(QStringLiteral("[DOSSIER_R_MAJ]"), parametres_));
    const QString cible = avecSeparateurFinal(LitCle(QStringLiteral("[DOSSIER_CIBLE]"), parametres_));
    QString filtre = LitCle(QStringLiteral("[FILTRE]"), parametres_);
    const QString etat = LitCle(QStringLiteral("[CHFICHIER_ETAT]"), parametres_);

    Sablier sablier;
    succes_ = false;
    log(QStringLiteral("> Ouverture de transfert FTP ;"));
    SessionFTP session;
    if (!session.ouverte()) {
        // The FTP transport module missing or unusable: why, on the line.
        log(QStringLiteral("> Problème d'ouverture de session Internet. Erreur : ") + StrVB(session.codeErreur())
            + QStringLiteral(" (") + session.descriptionErreur() + QStringLiteral(")"));
        return succes_;
    }
    if (!session.connecte(hote, utilisateur, motPasse)) {
        log(QStringLiteral("> Problème de connexion. Erreur : ") + StrVB(session.codeErreur()));
        session.ferme();
        return succes_;
    }
    succes_ = true;
    log(QStringLiteral("> Connexion établie avec le serveur ;"));
    if (!dossierR.isEmpty()) {
        if (!session.entreDossier(dossierR)) {
            succes_ = false;
            log(QStringLiteral("> Problème d'accès au dossier. Erreur : ") + StrVB(session.codeErreur()));
        } else {
            log(QStringLiteral("> Entrée dans le dossier source ;"));
        }
    }
    montre(QStringLiteral("> Chargement de la liste des fichiers déjà reçus ;"));
    listeMAJEffectuees_ = litListe(etat);
    trieListe(listeMAJEffectuees_);
    listeMAJ_.clear();
    if (!filtre.endsWith(QLatin1Char('|')))
        filtre += QLatin1Char('|');
    log(QStringLiteral("> Recherche des fichiers à télécharger ;"));

    QList<EntreeFTP> entrees;
    if (!session.liste(entrees)) {
        // Nothing listed: as an empty folder, the flag cleared.
        succes_ = false;
        log(QStringLiteral("> Problème de lecture de la liste des fichiers. Erreur : ") + StrVB(session.codeErreur()));
        entrees.clear();
    }
    listeMAJ_ = ArchivesATelecharger(entrees, listeMAJEffectuees_, filtre);
    if (listeMAJ_.isEmpty()) {
        log(QStringLiteral("> Aucun nouveau fichier à télécharger."));
        session.ferme();
        return succes_;
    }
    log(QStringLiteral("> Nombre de fichiers à télécharger :") + StrVB(listeMAJ_.size()));

    QHash<QString, EntreeFTP> parNom;
    for (const EntreeFTP& e : entrees)
        parNom.insert(e.nom, e);
    for (const QString& item : std::as_const(listeMAJ_)) {
        const QString nom = item.section(QLatin1Char('|'), 0, -2);
        const QString k = item.section(QLatin1Char('|'), -1);
        montre(ligneReception(nom, k, QStringLiteral("En cours")));
        const EntreeFTP entree = parNom.value(nom);
        const QString local = cible + nom;
        const QString provisoire = cible + NomProvisoire(nom);
        QFile::remove(provisoire);
        bool ok = session.telecharge(entree, provisoire);
        // The whole file, with the size the listing announced: a server that
        // cuts the transfer and still says it is complete is caught here.
        if (ok && entree.taille >= 0 && QFileInfo(provisoire).size() != entree.taille)
            ok = false;
        if (ok && !cle_.isEmpty()) {
            const QString nomSig = nom + SUFFIXE_SIGNATURE;
            for (const EntreeFTP& e : std::as_const(entrees)) {
                if (e.nom.compare(nomSig, Qt::CaseInsensitive) != 0 || e.dossier)
                    continue;
                const QString sigProvisoire = cible + NomProvisoire(nomSig);
                QFile::remove(sigProvisoire);
                if (session.telecharge(e, sigProvisoire)
                    && (e.taille < 0 || QFileInfo(sigProvisoire).size() == e.taille))
                    remplaceFichier(sigProvisoire, cible + nomSig);
                QFile::remove(sigProvisoire);
                break;
            }
        }
        if (ok)
            ok = remplaceFichier(provisoire, local);
        if (!ok) {
            // Never received whole: no archive of that name stays in MAJ/.
            QFile::remove(provisoire);
            QFile::remove(local);
            QFile::remove(local + SUFFIXE_SIGNATURE);
        }
        succes_ = succes_ && ok;
        if (ok) {
            if (!listeMAJEffectuees_.contains(nom))
                listeMAJEffectuees_ << nom;
            trieListe(listeMAJEffectuees_);
            log(ligneReception(nom, k, QStringLiteral("Réussi")));
        } else {
            log(ligneReception(nom, k, QStringLiteral("Echec")));
        }
    }
    log(QStringLiteral("> Téléchargement Terminé."));
    if (!ecritListe(etat, listeMAJEffectuees_)) {
        succes_ = false;
        log(QStringLiteral("> Problème d'écriture de la liste des fichiers déjà reçus : ") + etat);
    }
    montre(QStringLiteral("> Les mises à jour ont été téléchargée et vont être installées."));
    session.ferme();
    return succes_;
}

} // namespace oka
