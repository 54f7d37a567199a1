#include "Commun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace oka::fuzz {

Reponse InteractionSilencieuse::message(QWidget*, const QString&, const QString&, Icone, Boutons boutons)
{
    switch (boutons) {
    case Boutons::Ok: return Reponse::Ok;
    case Boutons::OkAnnuler: return Reponse::Annuler;
    case Boutons::OuiNon: return Reponse::Non;
    case Boutons::OuiNonAnnuler: return Reponse::Annuler;
    }
    return Reponse::Annuler;
}

void initialise()
{
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    static int argc = 1;
    static char nom[] = "fuzz";
    static char* argv[] = {nom, nullptr};
    static QCoreApplication app(argc, argv);
    static InteractionSilencieuse silencieuse;
    Interaction::installe(&silencieuse);
}

QString dossierTravail()
{
    static std::unique_ptr<QTemporaryDir> tmp;
    if (!tmp) {
        tmp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/oka_fuzz_XXXXXX"));
        if (!tmp->isValid())
            echec("dossier de travail impossible à créer");
    }
    return tmp->path() + QLatin1Char('/');
}

QString dossierVide(const QString& nom)
{
    const QString d = dossierTravail() + nom + QLatin1Char('/');
    QDir(d).removeRecursively();
    if (!QDir().mkpath(d))
        echec("dossier impossible à créer", d);
    return d;
}

void ecrit(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
        echec("écriture impossible", chemin);
}

QByteArray lit(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QStringList arborescence(const QString& racine)
{
    QStringList r;
    QDirIterator it(racine, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(racine);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        QString rel = base.relativeFilePath(fi.filePath());
        if (fi.isDir() && !fi.isSymLink())
            rel += QLatin1Char('/');
        r << rel;
    }
    r.sort();
    return r;
}

void echec(const char* quoi, const QString& detail)
{
    std::fprintf(stderr, "ÉCHEC : %s %s\n", quoi, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QList<QByteArray> parties(const QByteArray& entree, int n)
{
    QList<QByteArray> r;
    qsizetype debut = 0;
    while (r.size() < n - 1) {
        const qsizetype p = entree.indexOf('\0', debut);
        if (p < 0)
            break;
        r << entree.mid(debut, p - debut);
        debut = p + 1;
    }
    r << entree.mid(debut);
    while (r.size() < n)
        r << QByteArray();
    return r;
}

} // namespace oka::fuzz
