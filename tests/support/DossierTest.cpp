#include "DossierTest.h"

#include "Fichiers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

namespace oka::test {

namespace {
void copieArbre(const QString& de, const QString& vers)
{
    QDir().mkpath(vers);
    QDirIterator it(de, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(de).relativeFilePath(f);
        const QString cible = vers + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(cible).path());
        QFile::copy(f, cible);
    }
}
} // namespace

DossierTest::DossierTest(bool ressources)
{
    EXPECT_TRUE(tmp_.isValid());
    const QString r = racine();
    QDir().mkpath(r + QStringLiteral("exercices"));
    QDir().mkpath(r + QStringLiteral("ressources"));
    if (ressources)
        copieArbre(dossierSources() + QStringLiteral("data/ressources"), r + QStringLiteral("ressources"));
    ctx_.fixeDossierApplication(r);
    ctx_.dossierMAJ = r + QStringLiteral("MAJ/");
    ctx_.dossierEtablissement = r + QStringLiteral("etablissement/");
    ctx_.dossierTampon = r + QStringLiteral("tampon/");
    ctx_.dossierDocuments = r + QStringLiteral("documents/");
    QDir().mkpath(ctx_.dossierMAJ);
    QDir().mkpath(ctx_.dossierEtablissement);
    QDir().mkpath(ctx_.dossierTampon);
    QDir().mkpath(ctx_.dossierDocuments);
    ctx_.config = Configuration::charge(ctx_.dossierRessources);
}

QString DossierTest::racine() const
{
    return tmp_.path() + QLatin1Char('/');
}

QString DossierTest::chemin(const QString& relatif) const
{
    if (QFileInfo(relatif).isAbsolute())
        return relatif;
    return racine() + relatif;
}

void DossierTest::ecrit(const QString& c, const QString& texte) const
{
    ecritOctets(c, vers1252(texte));
}

void DossierTest::ecritOctets(const QString& c, const QByteArray& octets) const
{
    const QString p = chemin(c);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
    f.write(octets);
}

QString DossierTest::lit(const QString& c) const
{
    QFile f(chemin(c));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return depuis1252(f.readAll());
}

bool DossierTest::existe(const QString& c) const
{
    return QFileInfo::exists(chemin(c));
}

QString DossierTest::dossierSources()
{
    return QStringLiteral(OKA_SOURCE_DIR "/");
}

} // namespace oka::test

namespace oka::test {
void capture(QWidget* w, const QString& nom)
{
    const QString dossier = qEnvironmentVariable("OKA_CAPTURES");
    if (!dossier.isEmpty())
        w->grab().save(dossier + QLatin1Char('/') + nom + QStringLiteral(".png"));
}
} // namespace oka::test
