// The tip of the day driven offscreen: the random first tip, the wrap of
// "Astuce suivante", the check box and its key, missing and empty files.
#include "frmTip.h"

#include "Enregistrement.h"
#include "OutilsProf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

struct Astuce : ::testing::Test {
    InteractionTest ui;
    DossierTest d;
    std::unique_ptr<frmTip> w;

    Contexte& ctx() { return d.ctx(); }
    QString astuces() { return ctx().dossierRessources + QStringLiteral("astuces.txt"); }
    QString param() { return d.lit(ctx().dossierEtablissement + QStringLiteral("param.txt")); }
    void ouvre()
    {
        w = std::make_unique<frmTip>(ctx());
        w->show();
        QCoreApplication::processEvents();
    }
    QString texte() { return oka::test::enfant<QLabel>(w.get(), QStringLiteral("lblTipText"))->text(); }
    QCheckBox* coche() { return oka::test::enfant<QCheckBox>(w.get(), QStringLiteral("Coche_LoadTipsAtStartup")); }
    void clic(const char* nom)
    {
        QTest::mouseClick(oka::test::enfant<QWidget>(w.get(), QString::fromLatin1(nom)), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(Astuce, TroisAstucesEtLeRetourALaPremiere)
{
    d.ecrit(astuces(), QStringLiteral("Première\r\nDeuxième\r\nTroisième\r\n"));
    ouvre();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("OKA6 - Astuce du jour"));
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_EQ(w->minimumSize(), w->maximumSize());   // fixed
    ASSERT_EQ(w->astuces().size(), 3);
    EXPECT_GE(w->numero(), 1);
    EXPECT_LE(w->numero(), 3);
    EXPECT_EQ(texte(), w->astuces()[w->numero() - 1]);
    w->setNumero(3);
    w->DisplayCurrentTip();
    EXPECT_EQ(texte(), QStringLiteral("Troisième"));
    clic("Btn_NextTip");
    EXPECT_EQ(texte(), QStringLiteral("Première"));
    clic("Btn_NextTip");
    EXPECT_EQ(texte(), QStringLiteral("Deuxième"));
    oka::test::capture(w.get(), QStringLiteral("astuce"));
    clic("Btn_OK");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Astuce, LaPremiereAstuceEstTireeAuHasard)
{
    QString t;
    for (int i = 1; i <= 40; ++i)
        t += QStringLiteral("Astuce %1\r\n").arg(i);
    d.ecrit(astuces(), t);
    QSet<int> vus;
    for (int i = 0; i < 30; ++i) {
        ouvre();
        vus.insert(w->numero());
        QThread::msleep(3);   // the generator is seeded from the clock
    }
    EXPECT_GT(vus.size(), 3);
}

TEST_F(Astuce, LesLignesVidesSontDesAstucesAussi)
{
    d.ecrit(astuces(), QStringLiteral("Une\r\n\r\nDeux"));
    ouvre();
    EXPECT_EQ(w->astuces(), (QStringList{QStringLiteral("Une"), QString(), QStringLiteral("Deux")}));
}

TEST_F(Astuce, FichierAbsentOuVide)
{
    QFile::remove(astuces());
    ouvre();
    EXPECT_EQ(texte(), QStringLiteral("Le fichier des astuces n'a pas été trouvé ! "));
    clic("Btn_NextTip");   // usable, does nothing visible
    EXPECT_EQ(texte(), QStringLiteral("Le fichier des astuces n'a pas été trouvé ! "));
    d.ecrit(astuces(), QString());
    ouvre();
    EXPECT_TRUE(w->astuces().isEmpty());
    EXPECT_EQ(texte(), QStringLiteral("Le fichier des astuces est vide."));
    clic("Btn_NextTip");
    EXPECT_EQ(texte(), QStringLiteral("Le fichier des astuces est vide."));
}

TEST_F(Astuce, LaCaseEcritAstuceAvecSonBlanc)
{
    // Missing key: the box is checked.
    d.ecrit(ctx().dossierEtablissement + QStringLiteral("param.txt"), QStringLiteral("[ELV_CREER_GROUPE]1\r\n"));
    ouvre();
    EXPECT_TRUE(coche()->isChecked());
    clic("Coche_LoadTipsAtStartup");
    EXPECT_EQ(param(), QStringLiteral("[ASTUCE] 0\r\n[ELV_CREER_GROUPE]1\r\n"));
    EXPECT_EQ(LitCle(QStringLiteral("[ASTUCE]"), param()), QStringLiteral("0"));
    // With the keyboard: Space on the box turns it back on.
    coche()->setFocus();
    QTest::keyClick(coche(), Qt::Key_Space);
    EXPECT_EQ(param(), QStringLiteral("[ASTUCE] 1\r\n[ELV_CREER_GROUPE]1\r\n"));
    ouvre();
    EXPECT_TRUE(coche()->isChecked());
    d.ecrit(ctx().dossierEtablissement + QStringLiteral("param.txt"), QStringLiteral("[ASTUCE] 0\r\n"));
    ouvre();
    EXPECT_FALSE(coche()->isChecked());
}

} // namespace
