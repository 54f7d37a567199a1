// The anonymised export of the new school year reaches a real FTP server's
// "/bilans/" folder, byte for byte, through the menu's upload question.
#include "Menu_Professeur.h"

#include "Fichiers.h"
#include "OutilsProf.h"
#include "ParametresFTP.h"
#include "ServeurFTP.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;
using oka::test::ServeurFTP;

namespace {

TEST(DepotBilans, LExportAnonymeArriveSurLeServeurOctetPourOctet)
{
    InteractionTest ui;
    DossierTest d;
    Contexte& ctx = d.ctx();
    const QString racine = d.racine() + QStringLiteral("serveur/");
    QDir().mkpath(racine + QStringLiteral("bilans"));
    ServeurFTP::Options o;
    o.racine = racine;
    ServeurFTP serveur(o);
    ASSERT_TRUE(serveur.pret()) << serveur.journal().toStdString();
    ParametresFTP p;
    p.hote = serveur.hote();
    p.utilisateur = o.utilisateur;
    p.motPasse = o.motPasse;
    ASSERT_TRUE(EcritParametresFTP(ctx, p));

    d.ecrit(ctx.dossierEtablissement + QStringLiteral("0001_elv.txt"),
            QStringLiteral("[_NOM]Léo\r\n[DT]20261201|[FC]100oka6_000A.zip|[DET]j0-|[SC]100\r\n"));
    d.ecrit(ctx.dossierEtablissement + QStringLiteral("0204_elv.txt"),
            QStringLiteral("[_NOM]Zoé\r\n[DT]20261202|[FC]300oka6_000B.zip|[DET]j0-f1-|[SC]50\r\n"));
    ctx.transfert = QStringLiteral("00");
    Menu_Professeur m(ctx);
    m.show();
    QCoreApplication::processEvents();

    QString nom;
    ui.attendMessage(QString(), Reponse::Oui);   // erase
    ui.attendMessage(QString(), Reponse::Oui);   // export
    ui.attendMessage(QString(), Reponse::Oui);   // upload
    ui.attendMessage(QString(), Reponse::Ok);    // the upload's success
    ui.attendMessage(QString(), Reponse::Ok);    // the final message
    QTest::mouseClick(m.bouton(Menu_Professeur::NouvelleAnnee), Qt::LeftButton);
    const QStringList exports = QDir(ctx.dossierDocuments).entryList({QStringLiteral("Bilans_*.txt")}, QDir::Files);
    ASSERT_EQ(exports.size(), 1);
    nom = exports.first();
    const QStringList messages = ui.messages();
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages[3], QStringLiteral("Dépôt du fichier ") + nom + QStringLiteral(" effectué"));
    QByteArray local, distant;
    ASSERT_TRUE(litOctets(ctx.dossierDocuments + nom, local));
    ASSERT_TRUE(litOctets(racine + QStringLiteral("bilans/") + nom, distant));
    EXPECT_EQ(distant, local);
    EXPECT_EQ(local, QByteArray("[GE]0001[DT]20261201|[FC]100oka6_000A.zip|[DET]j0-|[SC]100\r\n"
                                "[GE]0204[DT]20261202|[FC]300oka6_000B.zip|[DET]j0-f1-|[SC]50\r\n"));
    EXPECT_TRUE(m.finProgramme());
}

// A server without "/bilans/": the upload says so, the export stays in the
// documents folder, and the new year still goes on.
TEST(DepotBilans, UnDepotEchoueLaisseLExportEtLAnneeSuit)
{
    InteractionTest ui;
    DossierTest d;
    Contexte& ctx = d.ctx();
    const QString racine = d.racine() + QStringLiteral("serveur/");
    QDir().mkpath(racine);
    ServeurFTP::Options o;
    o.racine = racine;
    ServeurFTP serveur(o);
    ASSERT_TRUE(serveur.pret()) << serveur.journal().toStdString();
    ParametresFTP p;
    p.hote = serveur.hote();
    p.utilisateur = o.utilisateur;
    p.motPasse = o.motPasse;
    ASSERT_TRUE(EcritParametresFTP(ctx, p));
    d.ecrit(ctx.dossierEtablissement + QStringLiteral("0001_elv.txt"),
            QStringLiteral("[_NOM]Léo\r\n[DT]20261201|[FC]100oka6_000A.zip|[DET]j0-|[SC]100\r\n"));
    ctx.transfert = QStringLiteral("00");
    Menu_Professeur m(ctx);
    m.show();
    for (int i = 0; i < 3; ++i)
        ui.attendMessage(QString(), Reponse::Oui);
    ui.attendMessage(QString(), Reponse::Ok);   // the upload's failure
    ui.attendMessage(QString(), Reponse::Ok);   // the final message
    QTest::mouseClick(m.bouton(Menu_Professeur::NouvelleAnnee), Qt::LeftButton);
    const QStringList messages = ui.messages();
    ASSERT_EQ(messages.size(), 5);
    EXPECT_TRUE(messages[3].startsWith(QStringLiteral("Problème d'accès au dossier "))) << messages[3].toStdString();
    EXPECT_TRUE(messages[4].startsWith(QStringLiteral("La remise à zéro du logiciel a été effectuée.")));
    EXPECT_EQ(QDir(ctx.dossierDocuments).entryList({QStringLiteral("Bilans_*.txt")}, QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(ctx.dossierEtablissement + QStringLiteral("0001_elv.txt")));
    EXPECT_TRUE(QDir(racine).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(m.finProgramme());
}

} // namespace
