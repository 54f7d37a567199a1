// Pickers and the document launcher.
#include "DossierTest.h"
#include "InteractionTest.h"
#include "Lanceur.h"

#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

TEST(Lanceur, CodesDeLaPlateforme)
{
    DossierTest d(false);
    d.ecrit(QStringLiteral("bilan.zzqq"), QStringLiteral("x"));
    d.ecrit(QStringLiteral("sansextension"), QStringLiteral("x"));
    EXPECT_EQ(diagnosticLancement(d.chemin(QStringLiteral("absent.pdf"))), 2);
    EXPECT_EQ(diagnosticLancement(d.chemin(QStringLiteral("pas/la/absent.pdf"))), 3);
    EXPECT_EQ(diagnosticLancement(d.chemin(QStringLiteral("sansextension"))), 31);
    EXPECT_EQ(diagnosticLancement(QStringLiteral("https://exemple.org/")), 33);
}

TEST(Lanceur, LesEchecsSontDitsEnFrancais)
{
    InteractionTest ui;
    struct Cas { int code; const char* texte; } cas[] = {
        {2, "Fichier non trouvé"}, {3, "Chemin non trouvé"}, {5, "Accès refusé ou opération interrompue"},
        {31, "Pas d'extension de fichier ou d'association"}, {0, "Une erreur est survenue"},
    };
    for (const Cas& c : cas) {
        ui.codeLancement(c.code);
        ui.attendMessage(QStringLiteral("OKA6 - Problème"), QString::fromUtf8(c.texte), Icone::Avertissement,
                         Boutons::Ok, Reponse::Ok);
        EXPECT_EQ(LanceDocument(QStringLiteral("/x")), c.code);
    }
    ui.codeLancement(42);
    EXPECT_EQ(LanceDocument(QStringLiteral("/ok.pdf")), 42);   // success: nothing shown
    EXPECT_EQ(ui.lancements().size(), 6);
}

TEST(Lanceur, SelecteursEtFiltre)
{
    InteractionTest ui;
    EXPECT_EQ(filtreQt(QStringLiteral("Images|*.bmp; *.jpg; *.gif")),
              QStringLiteral("Images (*.bmp *.BMP *.jpg *.JPG *.gif *.GIF)"));
    OPenDialog3 o;
    o.Filter = QStringLiteral("document|*.*");
    EXPECT_EQ(o.FiltreNul(), QStringLiteral("document") + QChar(0) + QStringLiteral("*.*") + QChar(0));
    ui.attendFichier(QStringLiteral("/tmp/image.gif  "));
    EXPECT_TRUE(o.ShowOpen());
    EXPECT_EQ(o.FileName, QStringLiteral("/tmp/image.gif"));
    ui.attendFichier(QString());
    EXPECT_FALSE(o.ShowOpen());
    EXPECT_EQ(o.FileName, QString());
    ui.attendDossier(QStringLiteral("/tmp/dossier/"));
    EXPECT_EQ(ChoisitDossier(QStringLiteral("Dossier"), nullptr, QStringLiteral("/nulle/part")), QStringLiteral("/tmp/dossier"));
    ui.attendDossier(QString());
    EXPECT_EQ(ChoisitDossier(QStringLiteral("Dossier"), nullptr, QString()), QString());
}
