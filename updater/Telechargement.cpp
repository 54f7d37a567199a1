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
    // The technician's choice of the depot window: never without TLS.
    if (p.tlsExige)
        t += QStringLiteral("[TLS_EXIGE]1") + CRLF;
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

void Telechargement::arrete()
{
    arret_.store(true);
    if (SessionFTP* s = session_.load())
        s->annule();
}

bool Telechargement::borneOperation(SessionFTP& session, qint64 octets)
{
    const qint64 restant = budgetS_ - depuisDebut_.elapsed() / 1000;
    if (restant <= 0) {
        log(QStringLiteral("> Temps de téléchargement dépassé : le téléchargement s'arrête."));
        succes_ = false;
        return false;
    }
    const qint64 propre = delaiFichierS_ > 0 ? delaiFichierS_ : delaiSecondes(octets);
    session.fixeDelaiTotal(int(std::min(propre, restant)));
    return true;
}

bool Telechargement::interrompu(SessionFTP& session)
{
    if (session.codeErreur() == SessionFTP::kCodeArret || arret_.load()) {
        log(QStringLiteral("> Téléchargement arrêté à la demande de l'utilisateur."));
        succes_ = false;
        return true;
    }
    if (session.codeErreur() == SessionFTP::kCodeDelai && budgetS_ - depuisDebut_.elapsed() / 1000 <= 0) {
        log(QStringLiteral("> Temps de téléchargement dépassé : le téléchargement s'arrête."));
        succes_ = false;
        return true;
    }
    return false;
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
        const qint64 maximum = e == txt ? TAILLE_MAX_CATALOGUE : TAILLE_SIGNATURE;
        if (!borneOperation(session, maximum))
            return false;
        bool tropGrand = false;
        const bool ok = session.telecharge(*e, provisoire, [&](qint64 faits, qint64) {
            if (faits > maximum && !tropGrand) {
                tropGrand = true;
                session.annule();
            }
        });
        if (!ok && tropGrand)
            return refusCatalogue(EtatCatalogue::MalForme);
        if (!ok && interrompu(session))
            return false;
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
    struct Garde {
        std::atomic<SessionFTP*>& s;
        ~Garde() { s.store(nullptr); }
    } garde{session_};
    session_.store(&session);
    depuisDebut_.start();
    // Until the catalogue says how much there is to fetch: minutes.
    budgetS_ = delaiTotalS_ > 0 ? delaiTotalS_ : delaiSecondes(TAILLE_MAX_CATALOGUE);
    session.fixeControleArret(controleArret_);
    session.fixeTLSExige(LitCle(QStringLiteral("[TLS_EXIGE]"), parametres_) == QLatin1String("1"));
    session.fixeMemoireTLS(CheminMemoireTLS(ctx_));
    if (arret_.load())
        session.annule();
    borneOperation(session, 0);
    if (!session.ouverte()) {
        // The FTP transport module missing or unusable: why, on the line.
        log(QStringLiteral("> Problème d'ouverture de session Internet. Erreur : ") + StrVB(session.codeErreur())
            + QStringLiteral(" (") + session.descriptionErreur() + QStringLiteral(")"));
        return succes_;
    }
    if (!session.connecte(hote, utilisateur, motPasse)) {
        // A refused TLS offer (64) or a stop says why on the same line.
        const int code = session.codeErreur();
        log(QStringLiteral("> Problème de connexion. Erreur : ") + StrVB(code)
            + (code == 64 || code == SessionFTP::kCodeArret
                   ? QStringLiteral(" (") + session.descriptionErreur() + QStringLiteral(")")
                   : QString()));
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
            // An archive there that the catalogue does not list (one
            // withdrawn, or replayed under another name) is a refusal;
            // another file (the signature of an older way of signing, a
            // note) is only said.
            if (e.nom.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
                refus_ << RefusMAJ{e.nom, QStringLiteral("absente du catalogue signé")};
                succes_ = false;
            }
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
    if (delaiTotalS_ <= 0) {
        // The whole run: each file's own limit, and five minutes more.
        qint64 total = depuisDebut_.elapsed() / 1000 + 5 * 60;
        for (const QString& item : std::as_const(listeMAJ_))
            total += delaiSecondes(catalogue.archive(item.section(QLatin1Char('|'), 0, -2))->taille);
        budgetS_ = total;
    }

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
        if (arret_.load()) {
            interrompu(session);
            break;
        }
        if (!session.connectee()) {
            // Closed by the stop of an archive larger than listed: again.
            if (!borneOperation(session, 0) || !session.connecte(hote, utilisateur, motPasse)
                || (!dossierR.isEmpty() && !session.entreDossier(dossierR))) {
                log(QStringLiteral("> Problème de connexion. Erreur : ") + StrVB(session.codeErreur()));
                succes_ = false;
                break;
            }
        }
        if (!borneOperation(session, a.taille))
            break;
        montre(ligneReception(nom, k, QStringLiteral("En cours")));
        const QString local = cible + nom;
        const QString provisoire = cible + NomProvisoire(nom);
        QFile::remove(provisoire);
        // Nothing larger than listed is fetched: stopped at the first byte
        // beyond the catalogue's size.
        bool tropGrand = false;
        bool ok = session.telecharge(entree, provisoire, [&](qint64 faits, qint64) {
            if (faits > a.taille && !tropGrand) {
                tropGrand = true;
                session.annule();
            }
        });
        const int code = session.codeErreur();
        const qint64 recu = tropGrand ? a.taille + 1 : QFileInfo(provisoire).size();
        QString raison;
        if (tropGrand)
            raison = QStringLiteral("taille différente de celle du catalogue");
        else if (ok && recu != a.taille)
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
            if (!raison.isEmpty()) {
                refuse(catalogue.version, nom, raison,
                       tropGrand ? QStringLiteral("> Archive refusée car elle est plus grande que dans le catalogue "
                                                  "signé (")
                                       + QString::number(a.taille) + QStringLiteral(" octets), arrêtée : ") + nom
                                 : ligneRefus);
            } else if (interrompu(session)) {
                break;
            } else if (code == SessionFTP::kCodeDelai) {
                log(QStringLiteral("> Temps de réception dépassé pour ") + nom + QStringLiteral(" (")
                    + QString::number(delaiFichierS_ > 0 ? delaiFichierS_ : delaiSecondes(a.taille))
                    + QStringLiteral(" s)."));
            }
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
