#include "NouvelleAnnee.h"

#include "EntreesResultats.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "NombresVB.h"
#include "ccZip.h"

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
// out, as it does), by path relative to it, with its size.
QMap<QString, qint64> fichiersSous(const QString& dossier)
{
    QMap<QString, qint64> r;
    QDirIterator it(dossier, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        r.insert(QDir(dossier).relativeFilePath(f), QFileInfo(f).size());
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
    // Two passes: the second one takes the files another workstation wrote
    // while the first one ran (a pupil finishing a chapter).
    for (int passe = 0; passe < 2; ++passe) {
        for (const QString& nom : listeFichiers(etab, QStringLiteral("*.txt"))) {
            if (refuses.contains(nom))
                continue;
            if (!QFile::remove(etab + nom) && QFileInfo::exists(etab + nom))
                refuses << nom;
            ui().evenements();
        }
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

} // namespace oka
