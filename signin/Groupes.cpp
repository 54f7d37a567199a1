#include "Groupes.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "NombresVB.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>

#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

namespace oka {

QString NumeroGroupe(int groupe)
{
    return Chiffres(groupe, 2);
}

QString IdentifiantEleve(int groupe, int emplacement)
{
    return Chiffres(groupe, 2) + Chiffres(emplacement, 2);
}

QString CheminGroupe(const Contexte& ctx, int groupe)
{
    return resoutNom(ctx.dossierEtablissement, NumeroGroupe(groupe) + QStringLiteral("___grp.txt"));
}

QString CheminEleve(const Contexte& ctx, int groupe, int emplacement)
{
    return resoutNom(ctx.dossierEtablissement, IdentifiantEleve(groupe, emplacement) + QStringLiteral("_elv.txt"));
}

QString CheminSelection(const Contexte& ctx, int groupe)
{
    return resoutNom(ctx.dossierEtablissement, NumeroGroupe(groupe) + QStringLiteral("_questionnaires.dat"));
}

bool GroupeExiste(const Contexte& ctx, int groupe)
{
    return FichierExiste(CheminGroupe(ctx, groupe));
}

QString EnregistrementEleve(const QString& nom)
{
    return QStringLiteral("[_NOM]") + nom + QStringLiteral("\r\n[_AFA]\r\n[_MOP]\r\n");
}

Groupe ChargeGroupe(const Contexte& ctx, int groupe)
{
    const QString chemin = CheminGroupe(ctx, groupe);
    // Read at once (one open); only a record that did not read is looked
    // for again, since missing for a moment (another workstation replacing
    // it) is not missing.
    QString t;
    if (!ChargeEnregistrement(chemin, t) && !FicheEleveExiste(chemin)) {
        // Created only where no record exists: a share that was briefly
        // unreachable when it was looked for must not cost the group its
        // settings when it answers again.
        creeExclusif(chemin, vers1252(QStringLiteral("[NOM]Groupe") + StrVB(groupe + 1)
                                      + QStringLiteral("\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n")));
        // The first pupil is written only where no record exists: a group
        // record that was lost must not cost slot 00 its pupil and results.
        creeExclusif(CheminEleve(ctx, groupe, 0), vers1252(EnregistrementEleve(QStringLiteral("Utilisateur 1"))));
    }
    if (t.isEmpty())
        t = ChargeFichier(chemin);
    if (t.isEmpty() && FicheEleveExiste(chemin))
        t = ChargeFichier(chemin);   // it was being replaced as it was read
    Groupe g;
    g.motPasseEleve = Drapeau(LitCle(QStringLiteral("[MOT_PASSE_ELEVE]"), t));
    g.seuil = LitCle(QStringLiteral("[NBP]"), t);
    if (g.seuil.size() < 3)
        g.seuil = QStringLiteral("000");
    g.sansAbandon = Drapeau(LitCle(QStringLiteral("[ABANDON]"), t));
    g.lectureVoix = Drapeau(LitCle(QStringLiteral("[LECTURE_VOIX]"), t));
    g.nom = LitCle(QStringLiteral("[NOM]"), t);
    g.nom.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return g;
}

QString NouveauJeton()
{
    static std::atomic<quint32> compteur{0};
    const QByteArray poste = QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("%1%2%3%4")
        .arg(QString::fromLatin1(poste.toHex().left(8)))
        .arg(quint32(QCoreApplication::applicationPid()), 8, 16, QLatin1Char('0'))
        .arg(++compteur, 8, 16, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

QString SansJeton(const QString& texte)
{
    const qsizetype p = texte.indexOf(JETON_RESERVATION);
    if (p < 0)
        return texte;
    const qsizetype fin = texte.indexOf(CRLF, p);
    return texte.left(p) + (fin < 0 ? QString() : texte.mid(fin + CRLF.size()));
}

namespace {

// The reservations this process holds: the record's path, its token, and
// when its creation ended.
struct Reservation {
    QString jeton;
    QElapsedTimer depuis;
};

QMutex& verrouReservations()
{
    static QMutex m;
    return m;
}

QHash<QString, Reservation>& reservations()
{
    static QHash<QString, Reservation> r;
    return r;
}

} // namespace

bool DossierSurPartage(const QString& dossier)
{
#ifdef Q_OS_LINUX
    static QMutex m;
    static QHash<QString, bool> connus;
    QMutexLocker l(&m);
    const auto it = connus.constFind(dossier);
    if (it != connus.constEnd())
        return *it;
    struct statfs sf {};
    bool partage = false;
    if (::statfs(QFile::encodeName(dossier.isEmpty() ? QStringLiteral(".") : dossier).constData(), &sf) == 0) {
        switch (static_cast<unsigned long>(sf.f_type)) {
        case 0x65735546UL:   // FUSE (smbnetfs, rclone, sshfs...)
        case 0xFF534D42UL:   // the kernel's SMB client
        case 0xFE534D42UL:   // the kernel's SMB 2 client
        case 0x517BUL:       // SMB 1
        case 0x6969UL:       // NFS
            partage = true;
            break;
        default:
            break;
        }
    }
    connus.insert(dossier, partage);
    return partage;
#else
    Q_UNUSED(dossier);
    return true;   // the careful way where it cannot be told
#endif
}

bool ReserveEmplacement(const Contexte& ctx, int groupe, int emplacement)
{
    const QString chemin = CheminEleve(ctx, groupe, emplacement);
    const bool partage = DossierSurPartage(ctx.dossierEtablissement);
    // On a share, a record that exists is never written over: looked for by
    // opening it (a client's view of the folder may be old), and again for a
    // moment when missing (another workstation may be replacing it).
    if (partage && FicheEleveExiste(chemin))
        return false;
    const QString jeton = NouveauJeton();
    QElapsedTimer creation;
    creation.start();
    if (!creeExclusif(chemin, vers1252(EnregistrementEleve(MARQUEUR_OCCUPE) + JETON_RESERVATION + jeton + CRLF)))
        return false;
    // A share that took long to create this record may take as long to land
    // another workstation's creation made at the same instant.
    const qint64 cree = creation.elapsed();
    QThread::msleep(static_cast<unsigned long>(partage ? std::clamp<qint64>(4 * cree, DELAI_JETON_MS, DELAI_CONFIRMATION_MS / 2)
                                                      : DELAI_JETON_MS));
    // Another workstation's token: its creation came over this one. No
    // token or no record: the slot was given up or named meanwhile by the
    // workstation that holds it. Either way the slot is not this one's.
    if (LitCle(JETON_RESERVATION, ChargeFichier(chemin)) != jeton)
        return false;
    QMutexLocker l(&verrouReservations());
    Reservation& r = reservations()[chemin];
    r.jeton = jeton;
    r.depuis = creation;
    return true;
}

bool ConfirmeReservation(const Contexte& ctx, int groupe, int emplacement)
{
    const QString chemin = CheminEleve(ctx, groupe, emplacement);
    Reservation r;
    {
        QMutexLocker l(&verrouReservations());
        const auto it = reservations().constFind(chemin);
        if (it == reservations().constEnd())
            return false;
        r = *it;
    }
    if (DossierSurPartage(ctx.dossierEtablissement)) {
        const qint64 reste = DELAI_CONFIRMATION_MS - r.depuis.elapsed();
        if (reste > 0)
            QThread::msleep(static_cast<unsigned long>(reste));
    }
    return LitCle(JETON_RESERVATION, ChargeFichier(chemin)) == r.jeton;
}

bool FicheEleveExiste(const QString& chemin)
{
    if (FichierExiste(chemin))
        return true;
    // Only a record missing from a folder that answers is looked for again:
    // a share that is gone altogether is not waited for.
    if (!DossierExiste(chemin.left(chemin.lastIndexOf(QLatin1Char('/')) + 1)))
        return false;
    // 25, 50, 50, 75 ms: a replacement by "delete, then rename" takes one
    // round trip or two on a share.
    for (int attente : {25, 50, 50, 75}) {
        static_assert(25 + 50 + 50 + 75 == REPRISES_FICHE_MS);
        QThread::msleep(static_cast<unsigned long>(attente));
        if (FichierExiste(chemin))
            return true;
    }
    return false;
}

FinSaisie FermeSaisieNom(const Contexte& ctx, int groupe, int emplacement, const QString& texte)
{
    const QString chemin = CheminEleve(ctx, groupe, emplacement);
    // Over a slot this process reserved: the reservation is confirmed before
    // the name is taken or the record deleted. A record that holds anything
    // else belongs to another workstation and is left alone.
    bool reservee = false;
    {
        QMutexLocker l(&verrouReservations());
        reservee = reservations().contains(chemin);
    }
    if (reservee) {
        const bool confirmee = ConfirmeReservation(ctx, groupe, emplacement);
        QMutexLocker l(&verrouReservations());
        reservations().remove(chemin);
        if (!confirmee && FicheEleveExiste(chemin))
            return FinSaisie::PlacePrise;
    }
    const bool existe = FicheEleveExiste(chemin);
    const QString lu = existe ? ChargeFichier(chemin) : QString();
    QString t = existe ? lu : QStringLiteral("[_NOM]\r\n[_AFA]\r\n[_MOP]\r\n");
    const QString nom = LitCle(QStringLiteral("[_NOM]"), t);
    bool blancs = true;
    for (QChar c : texte)
        if (c != QLatin1Char(' '))
            blancs = false;
    if (!blancs) {
        // A record that exists but did not read (a share that stopped
        // answering) is not written over: its results would be lost. One
        // that was not found is created only where no record exists yet.
        if (existe && lu.isEmpty())
            return FinSaisie::Inchange;
        // The name replaces the reservation: its token goes.
        t = EcritCle(QStringLiteral("[_NOM]"), SansJeton(t), texte);
        if (!(existe ? EcritFichier(chemin, t) : creeExclusif(chemin, vers1252(t))))
            return FinSaisie::Inchange;
        return FinSaisie::Ecrit;
    }
    if (texte.isEmpty() || nom == MARQUEUR_OCCUPE) {
        if (existe && !SupprimeEleve(ctx, groupe, emplacement))
            return FinSaisie::EchecSuppression;
        return FinSaisie::Supprime;
    }
    return FinSaisie::Inchange;
}

bool SupprimeEleve(const Contexte& ctx, int groupe, int emplacement)
{
    return supprimeFichier(CheminEleve(ctx, groupe, emplacement));
}

} // namespace oka
