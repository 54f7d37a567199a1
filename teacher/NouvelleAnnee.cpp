#include "NouvelleAnnee.h"

#include "EntreesResultats.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "NombresVB.h"
#include "ccZip.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTime>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace oka {

// ------------------------------------------------------------------ export

QString NomExportAnonyme(const QString& codeProduit, const QDateTime& moment, const std::array<double, 4>& r)
{
    const double jours = JoursDepuis1899(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    QString nom = QStringLiteral("Bilans_") + codeProduit + QLatin1Char('_')
        + QString::number(ArrondiPair(jours), 16).toUpper() + QLatin1Char('_');
    for (double x : r) {
        const long long chiffre = std::clamp<long long>(ArrondiPair(1.0 + 14.0 * x), 1, 15);
        nom += QString::number(chiffre, 16).toUpper();
    }
    return nom + QStringLiteral(".txt");
}

QString NomExportAnonyme(const QString& codeProduit, const QDateTime& moment)
{
    QRandomGenerator g{quint32(QDateTime::currentMSecsSinceEpoch())};
    std::array<double, 4> r{};
    for (double& x : r)
        x = g.generateDouble();
    return NomExportAnonyme(codeProduit, moment, r);
}

QStringList FichiersEleves(const Contexte& ctx)
{
    return listeFichiers(ctx.dossierEtablissement, QStringLiteral("*elv.txt"));
}

QString TexteExportAnonyme(const Contexte& ctx, const QStringList& fichiersEleves)
{
    QString t;
    for (const QString& nom : fichiersEleves) {
        const QString prefixe = QStringLiteral("[GE]") + nom.left(4);
        // The entries read as every reader reads them (any line end).
        for (const QString& l : LignesResultats(ChargeFichier(ctx.dossierEtablissement + nom)))
            t += prefixe + l + CRLF;
        ui().evenements();
    }
    return t;
}

// ------------------------------------------------------------------ archive

QString AnneeScolaire(const QDate& jour)
{
    const int debut = jour.month() >= 10 ? jour.year() : jour.year() - 1;
    return QString::number(debut) + QLatin1Char('-') + QString::number(debut + 1);
}

QString NomArchiveAnnee(const QString& dossier, const QDate& jour)
{
    const QString base = QStringLiteral("Annee_scolaire_") + AnneeScolaire(jour);
    QString nom = base + QStringLiteral(".zip");
    // Names are compared without regard to case, as on the school's disks.
    for (int n = 2; n < 10000 && QFileInfo::exists(resoutNom(dossier, nom)); ++n)
        nom = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".zip");
    return dossier + nom;
}

namespace {

// Every file under `dossier` that the ZIP layer packs (hidden ones are left
// out, as it does), by path relative to it. Listed only, without a look at
// each file (the check reads every one of them byte for byte anyway).
QMap<QString, qint64> fichiersSous(const QString& dossier)
{
    QMap<QString, qint64> r;
    compteOperation(OperationFichier::Listage, dossier);
    QDirIterator it(dossier, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir racine(dossier);
    while (it.hasNext()) {
        const QString f = it.next();
        r.insert(racine.relativeFilePath(f), 0);
    }
    return r;
}

// Reads the archive back into a scratch folder and compares every file
// with the original, byte for byte: the check goes through the same ZIP
// layer as the buffer, so an archive that passes is one the program can
// extract. Returns the files that are missing or differ.
QStringList differences(const QString& archive, const QString& dossier, const QMap<QString, qint64>& sources,
                        bool& lisible)
{
    QStringList r;
    QTemporaryDir verif;
    lisible = verif.isValid();
    if (!lisible)
        return sources.keys();
    ccZip zip;
    zip.Init(archive);
    lisible = zip.Decompress(verif.path() + QLatin1Char('/')) == 0;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        QByteArray a, b;
        if (!litOctets(dossier + it.key(), a) || !litOctets(verif.path() + QLatin1Char('/') + it.key(), b) || a != b)
            r << it.key();
        ui().evenements();
    }
    return r;
}

// The archive and its folder on the disk itself before anything is erased.
void synchronise(const QString& fichier)
{
#ifndef Q_OS_WIN
    for (const QString& c : {fichier, QFileInfo(fichier).absolutePath()}) {
        const int fd = ::open(QFile::encodeName(c).constData(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
#else
    Q_UNUSED(fichier);
#endif
}

} // namespace

ResultatArchive ArchiveAnnee(const Contexte& ctx, const QDate& jour)
{
    ResultatArchive r;
    const QString etab = ctx.dossierEtablissement;
    const QMap<QString, qint64> sources = fichiersSous(etab);
    if (sources.isEmpty()) {
        r.ok = true;
        return r;
    }
    if (!DossierExiste(ctx.dossierDocuments)) {
        r.detail = QStringLiteral("Le dossier des documents n'existe pas : ") + ctx.dossierDocuments;
        return r;
    }
    r.archive = NomArchiveAnnee(ctx.dossierDocuments, jour);
    Sablier sablier;
    int code = 0;
    {
        ccZip zip;
        zip.Init(r.archive);
        zip.setLevel(6);
        code = zip.AddFile(etab + QStringLiteral("*.*"), true, false);
    }
    bool lisible = QFileInfo(r.archive).isFile();
    const QStringList manquants = lisible ? differences(r.archive, etab, sources, lisible) : sources.keys();
    if (code != 0 || !lisible || !manquants.isEmpty()) {
        QFile::remove(r.archive);
        r.detail = manquants.isEmpty() || !lisible
            ? QStringLiteral("L'archive n'a pas pu être écrite.")
            : QStringLiteral("Fichiers qui n'ont pas pu être archivés : ") + manquants.join(QStringLiteral(", "));
        return r;
    }
    synchronise(r.archive);
    r.ok = true;
    return r;
}

// ------------------------------------------------------------------ erasure

QString ParametresNouvelleAnnee()
{
    return QStringLiteral("[ASTUCE]1\r\n[ELV_CREER_GROUPE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[SEPARATEUR]0\r\n[MOP]\r\n");
}

QStringList EffaceAnnee(const Contexte& ctx)
{
    const QString etab = ctx.dossierEtablissement;
    QStringList refuses;
    OperationDossiers operation;
    // Two passes: the second one takes the files another workstation wrote
    // while the first one ran (a pupil finishing a chapter).
    for (int passe = 0; passe < 2; ++passe) {
        for (const QString& nom : listeFichiers(etab, QStringLiteral("*.txt"))) {
            if (refuses.contains(nom))
                continue;
            compteOperation(OperationFichier::Suppression, etab + nom);
            if (!QFile::remove(etab + nom) && QFileInfo::exists(etab + nom))
                refuses << nom;
            ui().evenements();
        }
        // Deleted by other means than the file layer: the folder is listed
        // again for the second pass (whose listing then serves param.txt).
        if (passe == 0)
            oublieListage(etab);
    }
    // param.txt last, written atomically beside whatever is left.
    const QString param = ctx.cheminParam();
    const QString nomParam = QFileInfo(param).fileName();
    if (refuses.contains(nomParam, Qt::CaseInsensitive))
        refuses.removeAll(nomParam);   // replaced below, or reported below
    if (!SauveEnregistrement(resoutNom(etab, QStringLiteral("param.txt")), ParametresNouvelleAnnee()))
        refuses << nomParam;
    trieListe(refuses);
    return refuses;
}

// ------------------------------------------------------------------ the whole job

namespace {

QString cheminTemoin(const Contexte& ctx)
{
    return ctx.dossierEtablissement + TEMOIN_NOUVELLE_ANNEE;
}

bool ecritTemoin(const Contexte& ctx, const QString& etape, const QString& debut, const QString& archive)
{
    QString t = QStringLiteral("[ETAPE]") + etape + CRLF + QStringLiteral("[DEBUT]") + debut + CRLF;
    if (!archive.isEmpty())
        t += QStringLiteral("[ARCHIVE]") + archive + CRLF;
    // Always of this spelling: written as it is, without a lookup.
    return ecritOctetsAtomique(cheminTemoin(ctx), vers1252(t));
}

// An archive that was being packed when the job stopped, and what the ZIP
// layer packs it into ("<archive>.XXXXXX"): nothing was erased, so neither
// is kept.
void retireArchiveInachevee(const QString& archive)
{
    if (archive.isEmpty())
        return;
    const qsizetype p = archive.lastIndexOf(QLatin1Char('/'));
    const QString dossier = archive.left(p + 1);
    const QString nom = archive.mid(p + 1);
    for (const QString& f : listeFichiers(dossier, nom + QStringLiteral(".??????")))
        supprimeFichier(dossier + f);
    supprimeFichier(archive);
}

QString debutLisible(const QString& debut)
{
    const QDateTime m = QDateTime::fromString(debut, QStringLiteral("yyyyMMdd HHmm"));
    return m.isValid() ? m.toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm")) : QString();
}

} // namespace

ResultatNouvelleAnnee FaitNouvelleAnnee(const Contexte& ctx, const QDate& jour)
{
    ResultatNouvelleAnnee r;
    OperationDossiers operation;
    const QString debut = QDateTime(jour, QTime::currentTime()).toString(QStringLiteral("yyyyMMdd HHmm"));
    // The marker first: a folder where it cannot be written is one where
    // nothing could be erased either, and nothing is tried.
    if (!ecritTemoin(ctx, QStringLiteral("archivage"), debut,
                     NomArchiveAnnee(ctx.dossierDocuments, jour))) {
        r.detail = CauseEchecEcriture() + QLatin1Char('.');
        r.etablissementProtege = true;
        return r;
    }
    const ResultatArchive archive = ArchiveAnnee(ctx, jour);
    r.archive = archive.archive;
    if (!archive.ok) {
        supprimeFichier(cheminTemoin(ctx));
        r.detail = archive.detail;
        return r;
    }
    if (!ecritTemoin(ctx, QStringLiteral("effacement"), debut, archive.archive)) {
        supprimeFichier(cheminTemoin(ctx));
        r.detail = CauseEchecEcriture() + QLatin1Char('.');
        return r;
    }
    r.refuses = EffaceAnnee(ctx);
    if (!r.refuses.isEmpty()) {
        r.etat = ResultatNouvelleAnnee::Inachevee;   // the marker stays: the next start goes on
        return r;
    }
    supprimeFichier(cheminTemoin(ctx));
    r.etat = ResultatNouvelleAnnee::Faite;
    return r;
}

RepriseNouvelleAnnee ReprendNouvelleAnnee(const Contexte& ctx)
{
    RepriseNouvelleAnnee r;
    if (!presentDansDossier(ctx.dossierEtablissement, TEMOIN_NOUVELLE_ANNEE))
        return r;
    const QString temoin = resoutNom(ctx.dossierEtablissement, TEMOIN_NOUVELLE_ANNEE);
    QString t;
    if (!ChargeEnregistrement(temoin, t))
        return r;
    const QString etape = LitCle(QStringLiteral("[ETAPE]"), t);
    r.debut = debutLisible(LitCle(QStringLiteral("[DEBUT]"), t));
    r.archive = LitCle(QStringLiteral("[ARCHIVE]"), t);
    if (etape != QLatin1String("effacement")) {
        // Stopped while the archive was made (or while the marker itself was
        // written): nothing was erased. The unfinished archive goes.
        retireArchiveInachevee(r.archive);
        r.archive.clear();
        supprimeFichier(temoin);
        r.etat = RepriseNouvelleAnnee::Abandonnee;
        return r;
    }
    // The erasure began: it is finished only from a whole archive of the
    // year, which the erasure relies on.
    if (!r.archive.isEmpty() && !fichierLisible(r.archive)) {
        supprimeFichier(temoin);
        r.etat = RepriseNouvelleAnnee::ArchivePerdue;
        return r;
    }
    r.refuses = EffaceAnnee(ctx);
    if (!r.refuses.isEmpty()) {
        r.etat = RepriseNouvelleAnnee::Inachevee;
        return r;
    }
    supprimeFichier(temoin);
    r.etat = RepriseNouvelleAnnee::Terminee;
    return r;
}

QString MessageReprise(const RepriseNouvelleAnnee& r)
{
    const QString quand = r.debut.isEmpty() ? QString() : QStringLiteral(" commencée le ") + r.debut;
    switch (r.etat) {
    case RepriseNouvelleAnnee::Aucune: return QString();
    case RepriseNouvelleAnnee::Abandonnee:
        return QStringLiteral("La nouvelle année") + quand
            + QStringLiteral(" s'est arrêtée avant l'effacement : rien n'a été effacé.\n"
                             "Vous pouvez la recommencer depuis l'accès professeur.");
    case RepriseNouvelleAnnee::Terminee:
        return QStringLiteral("La nouvelle année") + quand
            + QStringLiteral(" s'était arrêtée pendant l'effacement : elle vient d'être terminée.\n")
            + (r.archive.isEmpty() ? QString()
                                   : QStringLiteral("Les groupes, élèves et bilans effacés sont conservés dans le "
                                                    "fichier :\n")
                       + r.archive);
    case RepriseNouvelleAnnee::Inachevee:
        return QStringLiteral("La nouvelle année") + quand
            + QStringLiteral(" n'est pas terminée : ces fichiers n'ont pas pu être effacés (ils sont peut-être "
                             "protégés en écriture ou ouverts sur un autre poste) :\n")
            + r.refuses.join(QLatin1Char('\n'))
            + QStringLiteral("\nElle sera reprise au prochain démarrage.");
    case RepriseNouvelleAnnee::ArchivePerdue:
        return QStringLiteral("La nouvelle année") + quand
            + QStringLiteral(" s'était arrêtée pendant l'effacement, et son archive est introuvable :\n") + r.archive
            + QStringLiteral("\nL'effacement n'a pas été repris. Vérifiez les groupes et les élèves qui restent.");
    }
    return QString();
}

} // namespace oka
