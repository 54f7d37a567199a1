#include "Telechargement.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Installation.h"
#include "Interaction.h"
#include "NombresVB.h"
#include "ParametresFTP.h"
#include "SessionFTP.h"
#include "EtatMAJ.h"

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

QStringList ArchivesATelecharger(const QList<EntreeFTP>& entrees, const QStringList& recus, const QString& filtre,
                                 const Catalogue& catalogue)
{
    QStringList items;
    for (const EntreeFTP& e : entrees) {
        const QString nom = e.nom.section(QChar(0), 0, 0);
        if (nom.isEmpty() || e.dossier || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')))
            continue;
        if (DejaRecu(recus, nom) || !PrefixeAccepte(filtre, nom))
            continue;
        const ArchiveCatalogue* a = catalogue.archive(nom);
        if (!a || a->nom != nom)
            continue;   // not listed under this very name: neither fetched nor kept
        items << nom + QLatin1Char('|') + QString::number(Koctets(a->taille));
    }
    trieListe(items);
    return items;
}

QString NomProvisoire(const QString& nom)
{
    return nom + QStringLiteral(".part");
}

int Telechargement::delaiSecondes(qint64 octets)
{
    const qint64 lent = octets / (16 * 1024);
    return int(std::min<qint64>(5 * 60 + lent, 24 * 3600));
}

Telechargement::Telechargement(const Contexte& ctx, const QString& parametres, Rapport rapport, Horloge horloge)
    : ctx_(ctx)
    , parametres_(parametres)
    , rapport_(std::move(rapport))
    , horloge_(std::move(horloge))
{
}

void Telechargement::refuse(qint64 version, const QString& nom, const QString& raison, const QString& ligne)
{
    log(ligne);
    refus_ << RefusMAJ{nom, raison};
    succes_ = false;
    if (version > 0)
        noteRefus(ctx_, version, nom, raison);
}

bool Telechargement::litCatalogueServeur(SessionFTP& session, const QList<EntreeFTP>& entrees, const QString& cible,
                                         Catalogue& catalogue)
{
    const EntreeFTP* txt = nullptr;
    const EntreeFTP* sig = nullptr;
    for (const EntreeFTP& e : entrees) {
        if (e.dossier)
            continue;
        if (e.nom.compare(NOM_CATALOGUE, Qt::CaseInsensitive) == 0)
            txt = &e;
        else if (e.nom.compare(NOM_SIGNATURE_CATALOGUE, Qt::CaseInsensitive) == 0)
            sig = &e;
    }
    const auto refusCatalogue = [this](EtatCatalogue etat) {
        refuse(0, NOM_CATALOGUE, texteEtatCatalogue(etat),
               QStringLiteral("> Catalogue des mises à jour refusé : ") + texteEtatCatalogue(etat)
                   + QStringLiteral(" ; aucune archive n'est téléchargée."));
        return false;
    };
    if (!txt || !sig)
        return refusCatalogue(EtatCatalogue::Absent);
    if (txt->taille > TAILLE_MAX_CATALOGUE || sig->taille > TAILLE_SIGNATURE)
        return refusCatalogue(EtatCatalogue::MalForme);
    QByteArray octets, signature;
    for (const EntreeFTP* e : {txt, sig}) {
        const QString provisoire = cible + NomProvisoire(e->nom);
        QFile::remove(provisoire);
        const bool ok = session.telecharge(*e, provisoire);
        const qint64 maximum = e == txt ? TAILLE_MAX_CATALOGUE : TAILLE_SIGNATURE;
        QByteArray lu;
        const bool lisible = ok && QFileInfo(provisoire).size() <= maximum && litOctets(provisoire, lu);
        QFile::remove(provisoire);
        if (!ok) {
            log(QStringLiteral("> Réception du catalogue des mises à jour => Echec. Erreur : ")
                + StrVB(session.codeErreur()));
            refus_ << RefusMAJ{NOM_CATALOGUE, QStringLiteral("catalogue non reçu")};
            succes_ = false;
            return false;
        }
        if (!lisible)
            return refusCatalogue(EtatCatalogue::MalForme);
        (e == txt ? octets : signature) = lu;
    }
    const qint64 plancher = versionAcceptee(ctx_, cle_);
    const EtatCatalogue etat = verifieCatalogue(cle_, octets, signature, horloge_().date(), plancher, catalogue);
    if (etat != EtatCatalogue::Valide)
        return refusCatalogue(etat);
    // Kept in MAJ/: the installation checks it again, and its version is
    // the least the next catalogue may have.
    if (!gardeCatalogue(ctx_, octets, signature)) {
        log(QStringLiteral("> Problème d'écriture du catalogue des mises à jour dans ") + ctx_.dossierMAJ);
        succes_ = false;
        return false;
    }
    log(QStringLiteral("> Catalogue des mises à jour vérifié : version ") + QString::number(catalogue.version)
        + QStringLiteral(", valable jusqu'au ") + DateJJMMAAAA(catalogue.expire) + QStringLiteral(" ;"));
    return true;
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

    succes_ = false;
    refus_.clear();
    reglageFautif_ = false;
    // Nothing is asked of a server that nothing could be checked against.
    QString origine;
    cle_ = CleMiseAJour(ctx_, &origine);
    if (cle_.isEmpty() || clePubliqueDepuisHex(cle_).isEmpty()) {
        reglageFautif_ = true;
        const QString texte = cle_.isEmpty() ? texteSansCle() : texteCleMalFormee(origine);
        log(QStringLiteral("> ") + texte);
        refus_ << RefusMAJ{QString(), texte};
        return succes_;
    }

    Sablier sablier;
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
    const bool listee = session.liste(entrees);
    if (!listee) {
        // Nothing listed: as an empty folder, the flag cleared.
        succes_ = false;
        log(QStringLiteral("> Problème de lecture de la liste des fichiers. Erreur : ") + StrVB(session.codeErreur()));
        entrees.clear();
    }
    Catalogue catalogue;
    if (listee && !litCatalogueServeur(session, entrees, cible, catalogue)) {
        session.ferme();
        return succes_ = false;
    }
    listeMAJ_ = ArchivesATelecharger(entrees, listeMAJEffectuees_, filtre, catalogue);
    // What may not be fetched: already installed, refused under this
    // catalogue, absent from the server, or of another size than listed.
    {
        const QStringList installees = litListe(resoutNom(ctx_.dossierMAJ, NOM_INSTALLEES));
        const Installees parSequence = litSequences(ctx_);
        QStringList gardes;
        for (const QString& item : std::as_const(listeMAJ_)) {
            const QString nom = item.section(QLatin1Char('|'), 0, -2);
            const ArchiveCatalogue& a = *catalogue.archive(nom);
            if (installees.contains(nom) || parSequence.contient(a))
                continue;
            if (estRefusee(ctx_, catalogue.version, nom)) {
                log(QStringLiteral("> Archive déjà refusée sous ce catalogue, non téléchargée : ") + nom);
                refus_ << RefusMAJ{nom, QStringLiteral("déjà refusée sous ce catalogue")};
                succes_ = false;
                continue;
            }
            gardes << item;
        }
        listeMAJ_ = gardes;
        // What the server offers besides the catalogue: never fetched.
        for (const EntreeFTP& e : std::as_const(entrees)) {
            if (e.dossier || !PrefixeAccepte(filtre, e.nom) || DejaRecu(listeMAJEffectuees_, e.nom))
                continue;
            const ArchiveCatalogue* a = catalogue.archive(e.nom);
            if (a && a->nom == e.nom)
                continue;
            log(QStringLiteral("> Fichier du serveur absent du catalogue signé, non téléchargé : ") + e.nom);
            refus_ << RefusMAJ{e.nom, QStringLiteral("absente du catalogue signé")};
            succes_ = false;
        }
        for (const ArchiveCatalogue& a : std::as_const(catalogue.archives)) {
            bool present = false;
            for (const EntreeFTP& e : std::as_const(entrees))
                present = present || (!e.dossier && e.nom == a.nom);
            if (!present && !DejaRecu(listeMAJEffectuees_, a.nom) && !installees.contains(a.nom)
                && !parSequence.contient(a)) {
                log(QStringLiteral("> Archive du catalogue absente du serveur : ") + a.nom);
                succes_ = false;
            }
        }
    }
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
        const ArchiveCatalogue& a = *catalogue.archive(nom);
        const EntreeFTP entree = parNom.value(nom);
        if (entree.taille >= 0 && entree.taille != a.taille) {
            refuse(catalogue.version, nom, QStringLiteral("taille différente de celle du catalogue"),
                   QStringLiteral("> Archive refusée car sa taille sur le serveur (") + QString::number(entree.taille)
                       + QStringLiteral(" octets) n'est pas celle du catalogue (") + QString::number(a.taille)
                       + QStringLiteral(" octets), non téléchargée : ") + nom);
            continue;
        }
        montre(ligneReception(nom, k, QStringLiteral("En cours")));
        const QString local = cible + nom;
        const QString provisoire = cible + NomProvisoire(nom);
        QFile::remove(provisoire);
        bool ok = session.telecharge(entree, provisoire);
        const qint64 recu = QFileInfo(provisoire).size();
        QString raison;
        if (ok && recu != a.taille)
            raison = QStringLiteral("taille différente de celle du catalogue");
        else if (ok && sha256Fichier(provisoire, a.taille) != a.sha256)
            raison = QStringLiteral("contenu différent de celui du catalogue (empreinte)");
        const QString ligneRefus = raison.isEmpty()           ? QString()
            : recu != a.taille ? QStringLiteral("> Archive refusée car sa taille (") + QString::number(recu)
                                     + QStringLiteral(" octets reçus) n'est pas celle du catalogue signé (")
                                     + QString::number(a.taille) + QStringLiteral(" octets) : ") + nom
                               : QStringLiteral("> Archive refusée car son contenu ne correspond pas au catalogue "
                                                "signé (empreinte SHA-256) : ")
                                     + nom;
        if (!raison.isEmpty())
            ok = false;
        if (ok)
            ok = remplaceFichier(provisoire, local);
        if (!ok) {
            // Never received whole and sound: no archive of that name stays in MAJ/.
            QFile::remove(provisoire);
            QFile::remove(local);
        }
        succes_ = succes_ && ok;
        if (ok) {
            if (!listeMAJEffectuees_.contains(nom))
                listeMAJEffectuees_ << nom;
            trieListe(listeMAJEffectuees_);
            log(ligneReception(nom, k, QStringLiteral("Réussi")));
        } else {
            log(ligneReception(nom, k, QStringLiteral("Echec")));
            if (!raison.isEmpty())
                refuse(catalogue.version, nom, raison, ligneRefus);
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
