// Installation folders, chemins.txt and the first param.txt.
#include "Dossiers.h"
#include "DossierTest.h"
#include "Enregistrement.h"
#include "InteractionTest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {
// A context as start-up sees it: only the application folder is known; the
// user's documents folder lies inside the test folder.
struct Demarrage {
    DossierTest d{false};
    Contexte ctx;
    // Members are initialised before the constructor body runs, so this holds the HOME from before
    // the qputenv below. The destructor puts it back, as the environment is shared by all the
    // tests of the process.
    QByteArray ancienHome = qgetenv("HOME");
    Demarrage()
    {
        qputenv("HOME", (d.racine() + QStringLiteral("maison")).toLocal8Bit());
        // Only the Documents level is made here. NORVELIA/OKA6/tampon beneath it is left to
        // ResoutDossiers, and the first test checks that it appears.
        QDir().mkpath(d.racine() + QStringLiteral("maison/Documents"));
        ctx.fixeDossierApplication(d.racine());
    }
    ~Demarrage() { qputenv("HOME", ancienHome); }
};
} // namespace

// There is no chemins.txt here and no message is announced to ui: folders missing at their default
// places are created without a question.
TEST(Dossiers, ParDefautToutEstCreeSousLesDocuments)
{
    InteractionTest ui;
    Demarrage s;
    ASSERT_TRUE(ResoutDossiers(s.ctx));
    EXPECT_EQ(s.ctx.dossierEtablissement, s.d.racine() + QStringLiteral("etablissement/"));
    EXPECT_EQ(s.ctx.dossierTampon, s.d.racine() + QStringLiteral("maison/Documents/NORVELIA/OKA6/tampon/"));
    EXPECT_EQ(s.ctx.dossierDocuments, s.d.racine() + QStringLiteral("maison/Documents/NORVELIA/OKA6/"));
    for (const QString& dossier : {s.ctx.dossierEtablissement, s.ctx.dossierTampon, s.ctx.dossierDocuments, s.ctx.dossierMAJ})
        EXPECT_TRUE(DossierExiste(dossier)) << dossier.toStdString();
}

TEST(Dossiers, CheminsAvecJokersEtDossierManquant)
{
    Demarrage s;
    // Bilans exists beforehand, so of the three configured folders only the other two lead to a
    // question.
    QDir().mkpath(s.d.racine() + QStringLiteral("Bilans"));
    // {app} stands for the application folder and backslashes become slashes: "{app}tmp\monTampon"
    // is resolved to the root followed by "tmp/monTampon/".
    s.d.ecrit(QStringLiteral("chemins.txt"),
              QStringLiteral("[etablissement]{app}Bilans\\\r\n[tampon]{app}tmp\\monTampon\r\n[documents]{app}Docs\\\r\n"));
    InteractionTest ui;
    const QString manque = QStringLiteral(" n'a pas été trouvé.\nUn disque distant n'est peut-être pas accessible.\n"
                                          "Voulez-vous arrêter le programme pour l'instant ?");
    ui.attendMessage(Contexte::titrePrincipal(),
                     QStringLiteral("Le dossier ") + s.d.racine() + QStringLiteral("tmp/monTampon/") + manque,
                     Icone::Avertissement, Boutons::OuiNon, Reponse::Non);
    // Each missing folder has its own question, and Non means carry on with it. The short form
    // gives only the text and the reply; title, icon and buttons are given once, above.
    ui.attendMessage(QStringLiteral("Le dossier ") + s.d.racine() + QStringLiteral("Docs/") + manque, Reponse::Non);
    ASSERT_TRUE(ResoutDossiers(s.ctx));
    EXPECT_EQ(s.ctx.dossierEtablissement, s.d.racine() + QStringLiteral("Bilans/"));
    EXPECT_EQ(s.ctx.dossierTampon, s.d.racine() + QStringLiteral("tmp/monTampon/"));   // final separator added
    EXPECT_TRUE(DossierExiste(s.ctx.dossierTampon));   // kept despite the question, so created
    EXPECT_TRUE(DossierExiste(s.ctx.dossierDocuments));
}

// Oui makes ResoutDossiers return false, and start-up must not go on. The configured folder stays
// missing, so that a share that is merely offline is not replaced by a new empty folder.
TEST(Dossiers, OuiArreteLeProgrammeSansRienCreer)
{
    Demarrage s;
    s.d.ecrit(QStringLiteral("chemins.txt"), QStringLiteral("[etablissement]{app}Partage\\\r\n"));
    InteractionTest ui;
    ui.attendMessage(QStringLiteral("Le dossier ") + s.d.racine()
                         + QStringLiteral("Partage/ n'a pas été trouvé.\nUn disque distant n'est peut-être pas accessible.\n"
                                          "Voulez-vous arrêter le programme pour l'instant ?"),
                     Reponse::Oui);
    EXPECT_FALSE(ResoutDossiers(s.ctx));
    EXPECT_FALSE(DossierExiste(s.d.racine() + QStringLiteral("Partage")));
}

TEST(Dossiers, CreeDossierCreeLesNiveauxManquantsOuSignaleLEchec)
{
    DossierTest d(false);
    InteractionTest ui;
    // The doubled slash counts as one separator, and the three levels are made by a single call.
    EXPECT_TRUE(CreeDossier(d.racine() + QStringLiteral("a/b//c/")));
    EXPECT_TRUE(DossierExiste(d.racine() + QStringLiteral("a/b/c")));
    d.ecrit(QStringLiteral("fichier"), QStringLiteral("x"));
    // A plain file stands where the parent folder would have to be, so the creation fails whatever
    // the user's rights. The message quotes the path as it was passed, final slash included.
    const QString impossible = d.racine() + QStringLiteral("fichier/sous/");
    ui.attendMessage(QStringLiteral("Problème !"),
                     QStringLiteral("Une erreur est survenue lors de la tentative de création de :\n") + impossible
                         + QStringLiteral("\nUn fichier porte déjà ce nom."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    EXPECT_FALSE(CreeDossier(impossible));
}

// With no param.txt, ChargeParametres writes one holding the four settings below and returns a
// text that has more in it.
TEST(Dossiers, PremierParamTxt)
{
    InteractionTest ui;
    DossierTest d(false);
    const QString t = ChargeParametres(d.ctx());
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/param.txt")),
              QStringLiteral("[ASTUCE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]0\r\n[PLEIN_ECRAN]0\r\n"));
    // The empty [MOP] key is in the returned text but not in the file, whose whole content is
    // compared above.
    EXPECT_TRUE(t.contains(QStringLiteral("[MOP]\r\n")));
    // An existing file is read, not rewritten.
    d.ecrit(QStringLiteral("etablissement/param.txt"), QStringLiteral("[ASTUCE]0\r\n"));
    // The text comes back as it stands in the file: settings missing from it are not filled in
    // with the first-run values.
    EXPECT_EQ(ChargeParametres(d.ctx()), QStringLiteral("[ASTUCE]0\r\n"));
}
