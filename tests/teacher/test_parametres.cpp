// The general settings window driven offscreen: loading param.txt, the
// password and its confirmation, the separator, the palette and its mark,
// applying and leaving without saving.
#include "Parametres_Generaux.h"

#include "Crypte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "LigneCSV.h"
#include "OutilsProf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

const QString kTitre = QStringLiteral("OKA6 - Parcours des Romans - Paramètres généraux");
const QString kEnregistre = QStringLiteral("Modifications enregistrées !");
const QString kConfirmation = QStringLiteral("La confirmation du mot de passe est différente");

struct Parametres : ::testing::Test {
    InteractionTest ui;
    DossierTest d;
    std::unique_ptr<Parametres_Generaux> w;

    Contexte& ctx() { return d.ctx(); }
    QString param() { return d.lit(ctx().dossierEtablissement + QStringLiteral("param.txt")); }
    void ecritParam(const QString& t) { d.ecrit(ctx().dossierEtablissement + QStringLiteral("param.txt"), t); }
    void ouvre()
    {
        w = std::make_unique<Parametres_Generaux>(ctx());
        w->show();
        QCoreApplication::processEvents();
    }
    template <typename T = QWidget>
    T* c(const QString& nom) { return oka::test::enfant<T>(w.get(), nom); }
    QCheckBox* coche(const char* nom) { return c<QCheckBox>(QString::fromLatin1(nom)); }
    QLineEdit* mp(int i) { return c<QLineEdit>(QStringLiteral("Saisie_MotPasse(%1)").arg(i)); }
    QComboBox* sep() { return c<QComboBox>(QStringLiteral("Liste_separateurs")); }
    QWidget* palet(int i) { return c(QStringLiteral("Palet(%1)").arg(i)); }
    QFrame* pointeur() { return c<QFrame>(QStringLiteral("PointeurCouleur")); }
    void clic(QWidget* x)
    {
        QTest::mouseClick(x, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void applique() { clic(c(QStringLiteral("Btn_Ok"))); }
    void saisit(QLineEdit* e, const QString& t)
    {
        e->clear();
        QTest::keyClicks(e, t);
    }
};

TEST(Palette, CouleursEtInfobulles)
{
    EXPECT_EQ(CouleurPalette(0), QColor(255, 255, 255));
    EXPECT_EQ(CouleurPalette(5), QColor(255, 239, 223));
    EXPECT_EQ(CouleurPalette(26), QColor(223, 223, 223));
    EXPECT_EQ(CouleurPalette(13), QColor(239, 239, 239));
    EXPECT_EQ(InfobulleCouleur(CouleurPalette(5)), QStringLiteral("R : 255 V : 239 B : 223"));
    EXPECT_EQ(IndexPalette(QColor(247, 247, 231)), -1);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(IndexPalette(CouleurPalette(i)), i);
}

TEST_F(Parametres, LaPaletteEnNeufColonnesDeTroisEtSansMarqueParDefaut)
{
    ouvre();
    EXPECT_EQ(w->windowTitle(), kTitre);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(247, 247, 231));
    EXPECT_EQ(w->caseMarquee(), -1);
    EXPECT_FALSE(pointeur()->isVisible());
    for (int i = 0; i < 27; ++i) {
        // Column i / 3 shares red and green; row i % 3 changes blue.
        EXPECT_EQ(palet(i)->x(), palet(3 * (i / 3))->x());
        EXPECT_EQ(palet(i)->y(), palet(i % 3)->y());
        if (i >= 3) {
            EXPECT_GT(palet(i)->x(), palet(i - 3)->x());
        }
    }
    EXPECT_GT(palet(1)->y(), palet(0)->y());
    // The tool tip appears on pointing.
    for (int i : {0, 5, 26}) {
        QEnterEvent entree(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(palet(i), &entree);
        EXPECT_EQ(palet(i)->toolTip(), InfobulleCouleur(CouleurPalette(i)));
    }
    EXPECT_EQ(palet(5)->toolTip(), QStringLiteral("R : 255 V : 239 B : 223"));
    EXPECT_EQ(palet(0)->grab().toImage().pixelColor(13, 13), QColor(255, 255, 255));
    EXPECT_EQ(palet(26)->grab().toImage().pixelColor(13, 13), QColor(223, 223, 223));
    oka::test::capture(w.get(), QStringLiteral("parametres_generaux"));
}

TEST_F(Parametres, LeChargementReprendParamTxt)
{
    ecritParam(QStringLiteral("[ASTUCE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]0\r\n[MOP]")
               + CrypteTexte(QStringLiteral("Séré 42"), ctx().config.cleA)
               + QStringLiteral("\r\n[PLEIN_ECRAN]1\r\n[SEPARATEUR]3\r\n[R]255\r\n[V]239\r\n[B]223\r\n"));
    ouvre();
    EXPECT_TRUE(coche("Coche_Astuce")->isChecked());
    EXPECT_TRUE(coche("Coche_PleinEcran")->isChecked());
    EXPECT_TRUE(coche("Coche_nie")->isChecked());
    EXPECT_FALSE(coche("Coche_nag")->isChecked());
    EXPECT_EQ(mp(0)->text(), QStringLiteral("Séré 42"));
    EXPECT_EQ(mp(1)->text(), QStringLiteral("Séré 42"));
    EXPECT_EQ(sep()->currentText(), QStringLiteral("pipe"));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 239, 223));
    EXPECT_EQ(w->caseMarquee(), 5);
    EXPECT_TRUE(pointeur()->isVisible());
    EXPECT_EQ(pointeur()->geometry(), palet(5)->geometry());
    EXPECT_EQ(w->rouge() + w->vert() + w->bleu(), QStringLiteral("255239223"));
}

TEST_F(Parametres, UnParamTxtAbsentVideOuAbimeDonneDesCasesVides)
{
    const QByteArray cas[] = {QByteArray(), QByteArray(""), QByteArray("\xff\x00[MOP]\x01\x02[SEPARATEUR]9\r[R]x", 26)};
    for (int k = 0; k < 3; ++k) {
        QFile::remove(ctx().dossierEtablissement + QStringLiteral("param.txt"));
        if (k > 0)
            d.ecritOctets(ctx().dossierEtablissement + QStringLiteral("param.txt"), cas[k]);
        ouvre();
        for (const char* n : {"Coche_Astuce", "Coche_PleinEcran", "Coche_nie", "Coche_nag"})
            EXPECT_FALSE(coche(n)->isChecked()) << k << n;
        EXPECT_EQ(sep()->currentIndex(), 0) << k;
        EXPECT_EQ(sep()->currentText(), QStringLiteral("tabulation"));
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(247, 247, 231));
        if (k < 2) {
            EXPECT_TRUE(mp(0)->text().isEmpty());
        }
        EXPECT_LE(mp(0)->text().size(), 15);
    }
    // Applying creates the file.
    QFile::remove(ctx().dossierEtablissement + QStringLiteral("param.txt"));
    ouvre();
    ui.attendMessage(kEnregistre);
    applique();
    EXPECT_EQ(param(), QStringLiteral("[ASTUCE]0\r\n[ELV_AUTO_INSCRIPTION]0\r\n[ELV_CREER_GROUPE]0\r\n[PLEIN_ECRAN]0\r\n"
                                      "[SEPARATEUR]0\r\n"));
}

TEST_F(Parametres, AppliquerEnregistreChaqueCase)
{
    ecritParam(QStringLiteral("[AUTRE]gardé\r\n[ASTUCE]1\r\n[R]255\r\n[V]255\r\n[B]239\r\n"));
    ouvre();
    coche("Coche_PleinEcran")->setChecked(true);
    coche("Coche_Astuce")->setChecked(false);
    coche("Coche_nie")->setChecked(true);
    coche("Coche_nag")->setChecked(true);
    // The list is reached with the keyboard: point-virgule is the third.
    sep()->setFocus();
    QTest::keyClick(sep(), Qt::Key_Down);
    QTest::keyClick(sep(), Qt::Key_Down);
    EXPECT_EQ(sep()->currentText(), QStringLiteral("point-virgule"));
    saisit(mp(0), QStringLiteral("Lapin"));
    saisit(mp(1), QStringLiteral("Lapin"));
    ui.attendMessage(kTitre, kEnregistre, Icone::Information, Boutons::Ok, Reponse::Ok);
    applique();
    const QString t = param();
    const QString mop = LitCle(QStringLiteral("[MOP]"), t);
    EXPECT_EQ(DecrypteTexte(mop, ctx().config.cleA), QStringLiteral("Lapin"));
    EXPECT_EQ(t, QStringLiteral("[ASTUCE]0\r\n[AUTRE]gardé\r\n[B]239\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]1\r\n"
                                "[MOP]")
                     + mop + QStringLiteral("\r\n[PLEIN_ECRAN]1\r\n[R]255\r\n[SEPARATEUR]2\r\n[V]255\r\n"));
    // The next CSV export takes semicolons.
    EXPECT_EQ(SeparateurCSV(ctx()), QStringLiteral(";"));
    EXPECT_TRUE(w->isVisible());   // the window stays open
}

TEST_F(Parametres, LeMotDePasseEtSaConfirmation)
{
    ecritParam(QStringLiteral("[ASTUCE]1\r\n[MOP]") + CrypteTexte(QStringLiteral("ancien"), ctx().config.cleA)
               + QStringLiteral("\r\n"));
    const QString avant = param();
    ouvre();
    EXPECT_EQ(mp(0)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(mp(0)->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, mp(0)), int('*'));
    EXPECT_EQ(mp(1)->maxLength(), 15);
    saisit(mp(0), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(mp(0)->text(), QStringLiteral("abcdefghijklmno"));

    // A new password without its confirmation, then a different one: refused.
    const QString differents[][2] = {{QStringLiteral("nouveau"), QString()},
                                     {QStringLiteral("nouveau"), QStringLiteral("nouveaux")}};
    for (const auto& paire : differents) {
        saisit(mp(0), paire[0]);
        saisit(mp(1), paire[1]);
        ui.attendMessage(kTitre, kConfirmation, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        applique();
        EXPECT_EQ(param(), avant);
    }
    // Clearing both removes the password.
    mp(0)->clear();
    mp(1)->clear();
    ui.attendMessage(kEnregistre);
    applique();
    EXPECT_FALSE(param().contains(QStringLiteral("[MOP]")));
    // Blanks only: no password either.
    saisit(mp(0), QStringLiteral("   "));
    saisit(mp(1), QStringLiteral("   "));
    ui.attendMessage(kEnregistre);
    applique();
    EXPECT_FALSE(param().contains(QStringLiteral("[MOP]")));
}

TEST_F(Parametres, UneCouleurCliqueeSeVoitAussitotEtRetourNEnregistreRien)
{
    ecritParam(QStringLiteral("[ASTUCE]1\r\n[R]255\r\n[V]255\r\n[B]239\r\n"));
    QByteArray avant;
    ASSERT_TRUE(litOctets(ctx().dossierEtablissement + QStringLiteral("param.txt"), avant));
    ouvre();
    EXPECT_EQ(w->caseMarquee(), 1);
    clic(palet(5));
    EXPECT_EQ(ctx().transfert, QStringLiteral("[R]255\r\n[V]239\r\n[B]223\r\n"));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 239, 223));
    EXPECT_EQ(c(QStringLiteral("Btn_Ok"))->palette().color(QPalette::Button), QColor(239, 223, 207));
    EXPECT_EQ(w->windowTitle(), kTitre);
    EXPECT_EQ(w->caseMarquee(), 5);
    EXPECT_EQ(pointeur()->geometry(), palet(5)->geometry());
    EXPECT_EQ(palet(0)->property("tag").toString(), QStringLiteral("255"));
    EXPECT_EQ(palet(1)->property("tag").toString(), QStringLiteral("239"));
    EXPECT_EQ(palet(2)->property("tag").toString(), QStringLiteral("223"));
    // The keyboard reaches the colours too: Space on the focused square.
    palet(26)->setFocus();
    QTest::keyClick(palet(26), Qt::Key_Space);
    EXPECT_EQ(w->caseMarquee(), 26);
    oka::test::capture(w.get(), QStringLiteral("parametres_couleur"));
    clic(c(QStringLiteral("Btn_Fermer")));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ctx().transfert.isEmpty());
    QByteArray apres;
    ASSERT_TRUE(litOctets(ctx().dossierEtablissement + QStringLiteral("param.txt"), apres));
    EXPECT_EQ(apres, avant);
}

TEST_F(Parametres, UneCouleurAppliqueeEstEnregistree)
{
    ouvre();
    clic(palet(0));
    ui.attendMessage(kEnregistre);
    applique();
    const QString t = param();
    EXPECT_EQ(LitCle(QStringLiteral("[R]"), t) + LitCle(QStringLiteral("[V]"), t) + LitCle(QStringLiteral("[B]"), t),
              QStringLiteral("255255255"));
}

// Tab and Shift+Tab reach every control, in reading order.
TEST_F(Parametres, LeClavierAtteintChaqueControle)
{
    ouvre();
    w->activateWindow();
    QStringList vus;
    c(QStringLiteral("Coche_PleinEcran"))->setFocus();
    for (int i = 0; i < 40 && vus.size() < 40; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f || vus.contains(f->objectName()))
            break;
        vus << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    const QStringList attendus = {QStringLiteral("Coche_PleinEcran"), QStringLiteral("Coche_Astuce"),
                                  QStringLiteral("Saisie_MotPasse(0)"), QStringLiteral("Saisie_MotPasse(1)"),
                                  QStringLiteral("Coche_nie"), QStringLiteral("Coche_nag"),
                                  QStringLiteral("Liste_separateurs")};
    ASSERT_GE(vus.size(), attendus.size() + 27 + 2);
    EXPECT_EQ(vus.mid(0, attendus.size()), attendus);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(vus[attendus.size() + i], QStringLiteral("Palet(%1)").arg(i));
    EXPECT_EQ(vus[attendus.size() + 27], QStringLiteral("Btn_Ok"));
    EXPECT_EQ(vus[attendus.size() + 28], QStringLiteral("Btn_Fermer"));
}

} // namespace
