// The installation folders window driven offscreen: defaults and the stored
// values, both presets byte for byte, browsing, writing only what differs,
// deleting chemins.txt, and the folders the start-up then uses.
#include "DossiersInstall.h"

#include "Dossiers.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "OutilsProf.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

const QString kTitre = QStringLiteral("OKA6 - Parcours des Romans - Paramètres d'installation du logiciel");
const QString kPrisEnCompte =
    QStringLiteral("Les modifications seront prises en compte au prochain lancement du logiciel.");

struct Dossiers : ::testing::Test {
    InteractionTest ui;
    DossierTest d;
    QByteArray home = qgetenv("HOME");
    std::unique_ptr<DossiersInstall> w;

    Dossiers()
    {
        // The user's documents folder inside the test folder.
        QDir().mkpath(d.racine() + QStringLiteral("maison/Documents"));
        qputenv("HOME", (d.racine() + QStringLiteral("maison")).toLocal8Bit());
    }
    ~Dossiers() override { qputenv("HOME", home); }

    Contexte& ctx() { return d.ctx(); }
    QString chemins() { return d.racine() + QStringLiteral("chemins.txt"); }
    QByteArray octets()
    {
        QByteArray b;
        litOctets(chemins(), b);
        return b;
    }
    void ouvre()
    {
        w = std::make_unique<DossiersInstall>(ctx());
        w->show();
        QCoreApplication::processEvents();
    }
    QLineEdit* s(int i) { return oka::test::enfant<QLineEdit>(w.get(), QStringLiteral("Saisie(%1)").arg(i)); }
    void clic(const QString& nom)
    {
        QTest::mouseClick(oka::test::enfant<QWidget>(w.get(), nom), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void applique(const QStringList& avant = {})
    {
        for (const QString& m : avant)
            ui.attendMessage(m);
        ui.attendMessage(kTitre, kPrisEnCompte, Icone::Information, Boutons::Ok, Reponse::Ok);
        clic(QStringLiteral("Btn_Ok"));
        EXPECT_FALSE(ui.resteAttentes());
    }
};

TEST_F(Dossiers, LesDefautsEtLesValeursDeCheminsTxt)
{
    ouvre();
    EXPECT_EQ(w->windowTitle(), kTitre);
    const QString docs = d.racine() + QStringLiteral("maison/Documents");
    // The establishment folder the start-up really uses without chemins.txt.
    EXPECT_EQ(s(0)->text(), d.racine() + QStringLiteral("etablissement/"));
    EXPECT_EQ(s(0)->text(), ctx().dossierEtablissement);
    EXPECT_EQ(s(1)->text(), docs + QStringLiteral("/NORVELIA/OKA6/"));
    EXPECT_EQ(s(2)->text(), docs + QStringLiteral("/NORVELIA/OKA6/Tampon/"));
    const char* tags[] = {"etablissement", "documents", "tampon"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s(i)->property("tag").toString(), QString::fromLatin1(tags[i]));
        auto* p = oka::test::enfant<QToolButton>(w.get(), QStringLiteral("Btn_Parcourir(%1)").arg(i));
        auto* r = oka::test::enfant<QToolButton>(w.get(), QStringLiteral("Btn_ParDefaut(%1)").arg(i));
        EXPECT_EQ(p->toolTip(), QStringLiteral("Parcourir"));
        EXPECT_EQ(r->toolTip(), QStringLiteral("Par défaut"));
        EXPECT_FALSE(p->icon().isNull());
        EXPECT_FALSE(r->icon().isNull());
    }
    oka::test::capture(w.get(), QStringLiteral("dossiers_install"));

    // Stored values are shown unreplaced; an empty one leaves the default.
    d.ecrit(QStringLiteral("CHEMINS.TXT"), QStringLiteral("[tampon]{tmp}OKA6_Tampon\\\r\n[etablissement]\r\n"));
    ouvre();
    EXPECT_EQ(s(0)->text(), d.racine() + QStringLiteral("etablissement/"));
    EXPECT_EQ(s(2)->text(), QStringLiteral("{tmp}OKA6_Tampon\\"));
}

TEST_F(Dossiers, LesDeuxPrereglagesEtLeursOctetsExacts)
{
    const struct {
        const char* bouton;
        QByteArray fichier;
    } cas[] = {
        {"Btn_CleUSB", "[documents]{app}Sorties\\\r\n[etablissement]{app}Bilans\\\r\n[tampon]{app}Tampon\\\r\n"},
        {"Btn_Reseau",
         "[documents]{tmp}OKA6_Sorties\\\r\n[etablissement]{app}Bilans\\\r\n[tampon]{tmp}OKA6_Tampon\\\r\n"},
    };
    for (const auto& c : cas) {
        ouvre();
        clic(QString::fromLatin1(c.bouton));
        applique({QString(), QString()});   // the folders do not exist yet: not created now, said
        EXPECT_EQ(octets(), c.fichier) << c.bouton;
    }
    // Read back by a new visit, shown as stored.
    ouvre();
    EXPECT_EQ(s(1)->text(), QStringLiteral("{tmp}OKA6_Sorties\\"));
}

const QString kQuestionUSB = QStringLiteral(
    "Ces dossiers n'existent pas encore :\n{app}Bilans\\\n{app}Sorties\\\n{app}Tampon\\\n"
    "Voulez-vous que le logiciel les crée maintenant ?\n"
    "Le dossier des Bilans recevra une copie des groupes, élèves et bilans actuels.");

// The checked road: the USB preset, the folders created at once with a copy
// of the school, and the next start uses them without a question.
TEST_F(Dossiers, LePrereglageUSBCreeLesDossiersEtLeDemarrageLesUtilise)
{
    d.ecrit(ctx().dossierEtablissement + QStringLiteral("param.txt"), QStringLiteral("[ASTUCE]0\r\n"));
    d.ecrit(ctx().dossierEtablissement + QStringLiteral("0000_elv.txt"), QStringLiteral("[_NOM]Léa\r\n"));
    d.ecrit(ctx().dossierEtablissement + QStringLiteral("vieux/eleves.txt"), QStringLiteral("x\r\n"));
    const auto ecole = oka::test::arbre(ctx().dossierEtablissement);
    ouvre();
    clic(QStringLiteral("Btn_CleUSB"));
    ui.attendMessage(kTitre, kQuestionUSB, Icone::Question, Boutons::OuiNon, Reponse::Oui);
    applique();
    EXPECT_EQ(oka::test::arbre(d.racine() + QStringLiteral("Bilans")), ecole);
    EXPECT_EQ(oka::test::arbre(ctx().dossierEtablissement), ecole);   // the original stays
    EXPECT_FALSE(QFileInfo::exists(d.racine() + QStringLiteral("Bilans.copie-oka6")));
    // The next start: the three folders beside the program, no question.
    Contexte suivant;
    suivant.fixeDossierApplication(d.racine());
    ASSERT_TRUE(ResoutDossiers(suivant));
    EXPECT_EQ(suivant.dossierEtablissement, d.racine() + QStringLiteral("Bilans/"));
    EXPECT_EQ(suivant.dossierDocuments, d.racine() + QStringLiteral("Sorties/"));
    EXPECT_EQ(suivant.dossierTampon, d.racine() + QStringLiteral("Tampon/"));
    for (const char* f : {"Bilans", "Sorties", "Tampon"})
        EXPECT_TRUE(QFileInfo(d.racine() + QString::fromLatin1(f)).isDir()) << f;
}

TEST_F(Dossiers, SansCreationLeDemarrageDemandePuisCreeLesDossiers)
{
    ouvre();
    clic(QStringLiteral("Btn_CleUSB"));
    ui.attendMessage(kQuestionUSB, Reponse::Non);
    ui.attendMessage(kTitre,
                     QStringLiteral("Ces dossiers n'existent pas encore :\n{app}Bilans\\\n{app}Sorties\\\n"
                                    "{app}Tampon\\\nAu prochain lancement, le logiciel demandera s'il doit "
                                    "s'arrêter : répondez Non et il les créera.\nPensez à copier d'abord le dossier "
                                    "des Bilans à son nouvel emplacement."),
                     Icone::Information, Boutons::Ok, Reponse::Ok);
    applique();
    EXPECT_FALSE(QFileInfo::exists(d.racine() + QStringLiteral("Bilans")));
    // The teacher copies the establishment folder as told; the next start
    // asks about the two others and, on No, creates them beside the program.
    QDir().mkpath(d.racine() + QStringLiteral("Bilans"));
    for (const char* f : {"Tampon", "Sorties"})
        ui.attendMessage(QStringLiteral("Le dossier ") + d.racine() + QString::fromLatin1(f)
                             + QStringLiteral("/ n'a pas été trouvé.\nUn disque distant n'est peut-être pas "
                                              "accessible.\nVoulez-vous arrêter le programme pour l'instant ?"),
                         Reponse::Non);
    Contexte suivant;
    suivant.fixeDossierApplication(d.racine());
    ASSERT_TRUE(ResoutDossiers(suivant));
    EXPECT_EQ(suivant.dossierEtablissement, d.racine() + QStringLiteral("Bilans/"));
    EXPECT_TRUE(QFileInfo(d.racine() + QStringLiteral("Sorties")).isDir());
    EXPECT_TRUE(QFileInfo(d.racine() + QStringLiteral("Tampon")).isDir());
}

// A copy that cannot be made (the target's parent is a file) stores nothing.
TEST_F(Dossiers, UneCopieImpossibleNeChangeRien)
{
    d.ecrit(QStringLiteral("fichier"), QStringLiteral("x"));
    ouvre();
    s(0)->setText(d.racine() + QStringLiteral("fichier/Bilans/"));
    ui.attendMessage(QString(), Reponse::Oui);   // create now
    ui.attendMessage(QString(), Reponse::Ok);    // CreeDossier's own message about the parent
    ui.attendMessage(kTitre,
                     QStringLiteral("Les groupes, élèves et bilans n'ont pas pu être copiés dans :\n") + d.racine()
                         + QStringLiteral("fichier/Bilans/\nLes chemins n'ont pas été modifiés."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    clic(QStringLiteral("Btn_Ok"));
    EXPECT_FALSE(QFileInfo::exists(chemins()));
    EXPECT_FALSE(ui.resteAttentes());
}

TEST_F(Dossiers, SeulCeQuiDiffereEstEcritEtLesDefautsEffacentLeFichier)
{
    QDir().mkpath(d.racine() + QStringLiteral("Ecole/Donnees"));
    ouvre();
    // Browsing fills the box with the chosen folder and its separator.
    ui.attendDossier(d.racine() + QStringLiteral("Ecole/Donnees"));
    clic(QStringLiteral("Btn_Parcourir(0)"));
    EXPECT_EQ(s(0)->text(), d.racine() + QStringLiteral("Ecole/Donnees/"));
    EXPECT_EQ(ui.appels().last().titre, QStringLiteral("Choisissez un dossier"));
    // A cancelled picker leaves the box.
    ui.attendDossier(QString());
    clic(QStringLiteral("Btn_Parcourir(1)"));
    applique();
    EXPECT_EQ(octets(), (QStringLiteral("[etablissement]") + d.racine() + QStringLiteral("Ecole/Donnees/\r\n")).toUtf8());

    // The row's own default, then all defaults: the file goes.
    clic(QStringLiteral("Btn_ParDefaut(0)"));
    EXPECT_EQ(s(0)->text(), w->defaut(0));
    clic(QStringLiteral("Btn_CleUSB"));
    clic(QStringLiteral("Btn_Defaut"));
    applique();
    EXPECT_FALSE(QFileInfo::exists(chemins()));
    applique();   // nothing to delete: still fine
    EXPECT_FALSE(QFileInfo::exists(chemins()));
}

TEST_F(Dossiers, UnCheminsTxtProtegeEnEcritureResteTelQuel)
{
    d.ecrit(QStringLiteral("chemins.txt"), QStringLiteral("[tampon]{tmp}X\\\r\n"));
    QFile::setPermissions(chemins(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray avant = octets();
    ouvre();
    const QString texte = QStringLiteral(
        "Le fichier chemins.txt du dossier du logiciel est protégé en écriture : les chemins n'ont pas été "
        "modifiés.\nRetirez cette protection (ou demandez-le à l'administrateur du réseau), puis recommencez.");
    for (const char* b : {"Btn_CleUSB", "Btn_Defaut"}) {
        clic(QString::fromLatin1(b));
        ui.attendMessage(kTitre, texte, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        clic(QStringLiteral("Btn_Ok"));
        EXPECT_EQ(octets(), avant) << b;
        EXPECT_TRUE(QFileInfo::exists(chemins()));
    }
    QFile::setPermissions(chemins(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A folder that exists but cannot be written to is stored only when the
// teacher confirms it (a kernel folder such as /proc/sys is one even for root).
TEST_F(Dossiers, UnDossierProtegeEnEcritureEstSignale)
{
    QString protege;
    for (const char* c : {"/proc/sys", "/proc", "/sys"})
        if (QFileInfo(QString::fromLatin1(c)).isDir() && !QFileInfo(QString::fromLatin1(c)).isWritable()) {
            protege = QString::fromLatin1(c) + QLatin1Char('/');
            break;
        }
    if (protege.isEmpty())
        GTEST_SKIP() << "pas de dossier protégé en écriture ici";
    ouvre();
    s(1)->setText(protege);
    const QString q = QStringLiteral(
        "Le logiciel ne pourra pas enregistrer ses fichiers dans ce dossier, qui est protégé en écriture :\n")
        + protege + QStringLiteral("\nVoulez-vous enregistrer ce chemin quand même ?");
    ui.attendMessage(kTitre, q, Icone::Avertissement, Boutons::OuiNon, Reponse::Non);
    clic(QStringLiteral("Btn_Ok"));
    EXPECT_FALSE(QFileInfo::exists(chemins()));
    ui.attendMessage(q, Reponse::Oui);
    applique();
    EXPECT_EQ(octets(), QByteArray("[documents]") + protege.toLatin1() + QByteArray("\r\n"));
}

} // namespace
