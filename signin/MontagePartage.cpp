#include "MontagePartage.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace oka {

namespace {

// Fields of the table of mounts write a blank, a tab, a line feed and a
// backslash as three octal digits after a backslash.
QString desechappe(const QByteArray& champ)
{
    QByteArray r;
    r.reserve(champ.size());
    for (qsizetype i = 0; i < champ.size(); ++i) {
        if (champ[i] == '\\' && i + 3 < champ.size() && champ[i + 1] >= '0' && champ[i + 1] <= '7') {
            r.append(char(((champ[i + 1] - '0') << 6) | ((champ[i + 2] - '0') << 3) | (champ[i + 3] - '0')));
            i += 3;
        } else {
            r.append(champ[i]);
        }
    }
    return QFile::decodeName(r);
}

bool contient(const QString& point, const QString& chemin)
{
    if (point == QLatin1String("/"))
        return chemin.startsWith(QLatin1Char('/'));
    return chemin == point || chemin.startsWith(point + QLatin1Char('/'));
}

// The value of an option of the command line ("--nom valeur" or
// "--nom=valeur"); `present` tells whether it was given.
QString option(const QList<QByteArray>& args, const QByteArray& nom, bool& present)
{
    present = false;
    QString v;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == nom && i + 1 < args.size()) {
            present = true;
            v = QString::fromUtf8(args[i + 1]);
        } else if (args[i].startsWith(nom + '=')) {
            present = true;
            v = QString::fromUtf8(args[i].mid(nom.size() + 1));
        }
    }
    return v;
}

// A duration of rclone's ("0", "0s", "5m", "1h0m0s") is nil.
bool dureeNulle(const QString& d)
{
    QString chiffres;
    for (QChar c : d)
        if (c.isDigit() || c == QLatin1Char('.'))
            chiffres += c;
        else
            chiffres += QLatin1Char(' ');
    bool nul = true;
    for (const QString& n : chiffres.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        nul = nul && n.toDouble() == 0;
    return nul;
}

} // namespace

Montage MontageDe(const QString& dossier, const QByteArray& table)
{
    QString chemin = QDir::cleanPath(dossier);
    Montage meilleur;
    for (const QByteArray& ligne : table.split('\n')) {
        const QList<QByteArray> c = ligne.split(' ');
        const qsizetype tiret = c.indexOf("-");
        if (c.size() < 5 || tiret < 6 || tiret + 1 >= c.size())
            continue;
        const QString point = desechappe(c[4]);
        if (!contient(point, chemin) || point.size() < meilleur.point.size())
            continue;
        meilleur.point = point;
        meilleur.type = desechappe(c[tiret + 1]);
        meilleur.source = tiret + 2 < c.size() ? desechappe(c[tiret + 2]) : QString();
        meilleur.options = tiret + 3 < c.size() ? desechappe(c[tiret + 3]) : QString();
    }
    return meilleur;
}

QString DefautDuMontage(const Montage& m, const QByteArray& commande)
{
    if (m.type == QLatin1String("cifs") || m.type == QLatin1String("smb3")) {
        for (const QString& o : m.options.split(QLatin1Char(',')))
            if (o == QLatin1String("cache=loose"))
                return QStringLiteral("il est monté avec l'option cache=loose");
        return QString();
    }
    if (m.type == QLatin1String("fuse.rclone")) {
        if (commande.isEmpty())
            return QStringLiteral("il est monté par rclone, dont les options n'ont pas pu être lues");
        const QList<QByteArray> args = commande.split('\0');
        bool present = false;
        const QString fichiers = option(args, "--vfs-cache-mode", present);
        if (present && fichiers != QLatin1String("off"))
            return QStringLiteral("il est monté par rclone avec un cache des fichiers (--vfs-cache-mode %1)").arg(fichiers);
        const QString dossiers = option(args, "--dir-cache-time", present);
        if (!present || !dureeNulle(dossiers))
            return QStringLiteral("il est monté par rclone avec un cache des dossiers (--dir-cache-time %1)")
                .arg(present ? dossiers : QStringLiteral("par défaut"));
    }
    return QString();
}

QString AvertissementMontage(const QString& dossierEtablissement)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (dossierEtablissement.isEmpty() || !table.open(QIODevice::ReadOnly))
        return QString();
    const Montage m = MontageDe(QDir(dossierEtablissement).absolutePath(), table.readAll());
    QByteArray commande;
    if (m.type == QLatin1String("fuse.rclone")) {
        // The process that serves the mount: an rclone whose command line
        // names its mount point (looked for only on such a mount).
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!pid.front().isDigit())
                continue;
            QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray c = f.readAll();
            const QList<QByteArray> args = c.split('\0');
            if (args.isEmpty() || !args[0].endsWith("rclone") || !args.contains("mount"))
                continue;
            bool nomme = false;
            for (const QByteArray& a : args)
                nomme = nomme || (!a.isEmpty() && QDir::cleanPath(QFile::decodeName(a)) == m.point);
            if (nomme) {
                commande = c;
                break;
            }
        }
    }
    const QString defaut = DefautDuMontage(m, commande);
    if (defaut.isEmpty())
        return QString();
    return QStringLiteral("Le dossier de l'établissement (%1) est sur un partage réseau qui ne convient pas à "
                          "plusieurs postes : %2. Les postes risquent de ne pas voir à temps ce que les autres "
                          "écrivent, et des fiches d'élèves peuvent être écrasées.\n\nLe logiciel peut être utilisé, "
                          "mais demandez à l'administrateur du réseau de monter ce partage sans cache des fichiers ni "
                          "des dossiers.")
        .arg(dossierEtablissement, defaut);
}

} // namespace oka
