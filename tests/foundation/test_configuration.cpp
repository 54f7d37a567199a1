// The installation settings live in ressources/configuration.txt only.
#include "DossierTest.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using oka::test::DossierTest;

TEST(Configuration, LesReglagesNeFigurentDansAucunSource)
{
    DossierTest d;
    const oka::Configuration& c = d.ctx().config;
    const QStringList valeurs{c.cleA, c.cleB, c.codeMaintenance, c.motPasseMaitre, c.auteurWeb, c.auteurMel,
                              c.auteurNom, c.pdfProducteur, c.melSupport};
    for (const QString& v : valeurs)
        ASSERT_FALSE(v.isEmpty()) << "réglage vide dans configuration.txt";
    EXPECT_EQ(c.codeMaintenance.size(), 8);
    EXPECT_EQ(c.motPasseMaitre.size(), 6);
    EXPECT_EQ(c.motPasseMaitre, c.motPasseMaitre.toLower());

    const QString racine = DossierTest::dossierSources();
    int lus = 0;
    QDirIterator it(racine, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.txt"),
                             QStringLiteral("*.sh"), QStringLiteral("*.py"), QStringLiteral("*.md"), QStringLiteral("run")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = f.mid(racine.size());
        if (rel.startsWith(QLatin1String("build")) || rel.startsWith(QLatin1String(".git"))
            || rel == QLatin1String("data/ressources/configuration.txt") || rel.startsWith(QLatin1String("data/exercices/")))
            continue;
        QFile fichier(f);
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << rel.toStdString();
        const QByteArray octets = fichier.readAll();
        const QString texte = QString::fromUtf8(octets) + QString::fromLatin1(octets);
        for (const QString& v : valeurs)
            EXPECT_FALSE(texte.contains(v)) << rel.toStdString() << " contient un réglage de l'installation";
        ++lus;
    }
    EXPECT_GT(lus, 50);
}
