// The teacher's road from the real sign-in window: the teacher button, the
// password set in the general settings, the tip, the menu with the group,
// the window reset afterwards, and the end of the program after a new year.
#include "Choix_Eleve.h"
#include "Crypte.h"
#include "Enregistrement.h"
#include "InteractionTest.h"
#include "../signin/Poste.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

void clic(QObject* parent, const char* nom)
{
    auto* w = parent->findChild<QWidget*>(QString::fromUtf8(nom));
    ASSERT_NE(w, nullptr) << nom;
    QTest::mouseClick(w, Qt::LeftButton);
    QCoreApplication::processEvents();
}

struct Professeur : ::testing::Test {
    Poste p;
    InteractionTest ui;
    std::unique_ptr<Choix_Eleve> w;
    QStringList ouvertes;   // the windows opened, in order

    Contexte& ctx() { return p.d.ctx(); }
    QString param() { return p.d.lit(QStringLiteral("etablissement/param.txt")); }
    void suit(const char* nom, std::function<void(QDialog*)> action = {})
    {
        ui.pilote(QString::fromUtf8(nom), [this, action](QDialog* d) {
            ouvertes << d->objectName();
            if (action)
                action(d);
        });
    }
};

TEST_F(Professeur, MotDePasseRegleDansLesParametresPuisAstuceEtMenu)
{
    w = p.accueil();
    // First visit: no password, the tip, then the menu for group 00, from
    // which the settings set a password.
    suit("frmTip");
    suit("Parametres_Generaux", [&](QDialog* d) {
        for (int i = 0; i < 2; ++i)
            QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("Saisie_MotPasse(%1)").arg(i)),
                             QStringLiteral("Hibou"));
        ui.attendMessage(QStringLiteral("Modifications enregistrées !"));
        clic(d, "Btn_Ok");
        clic(d, "Btn_Fermer");
    });
    QString groupe;
    suit("Menu_Professeur", [&](QDialog* d) {
        groupe = ctx().transfert;
        clic(d, "Btn_Choix(0)");
        clic(d, "Btn_Choix(8)");
    });
    clic(w.get(), "Btn_Paramétrer");
    EXPECT_EQ(ouvertes, (QStringList{QStringLiteral("frmTip"), QStringLiteral("Menu_Professeur"),
                                     QStringLiteral("Parametres_Generaux")}));
    EXPECT_EQ(groupe, QStringLiteral("00"));
    EXPECT_EQ(DecrypteTexte(LitCle(QStringLiteral("[MOP]"), param()), ctx().config.cleA), QStringLiteral("Hibou"));
    EXPECT_EQ(w->motPasseProfesseur(), QStringLiteral("Hibou"));   // the window was reset
    EXPECT_FALSE(w->professeurConnecte());

    // Second visit: the real password dialog asks for it; the tip is
    // switched off.
    ouvertes.clear();
    suit("MotPasse", [&](QDialog* d) {
        QTest::keyClicks(d->findChild<QWidget*>(QStringLiteral("Saisie_MotPasse(0)")), QStringLiteral("Hibou"));
        clic(d, "Btn_Ok");
    });
    suit("frmTip", [&](QDialog* d) { clic(d, "Coche_LoadTipsAtStartup"); });
    suit("Menu_Professeur");
    clic(w.get(), "Btn_Paramétrer");
    EXPECT_TRUE(w->professeurConnecte());
    EXPECT_EQ(ouvertes, (QStringList{QStringLiteral("MotPasse"), QStringLiteral("frmTip"),
                                     QStringLiteral("Menu_Professeur")}));
    EXPECT_EQ(LitCle(QStringLiteral("[ASTUCE]"), param()), QStringLiteral("0"));

    // Third visit: the teacher is still signed in and tips are off: the menu at once.
    ouvertes.clear();
    clic(w.get(), "Btn_Paramétrer");
    EXPECT_EQ(ouvertes, QStringList{QStringLiteral("Menu_Professeur")});
    EXPECT_TRUE(w->isVisible());
    w->close();
}

TEST_F(Professeur, UneNouvelleAnneeTermineLeProgramme)
{
    p.d.ecrit(QStringLiteral("etablissement/param.txt"), QStringLiteral("[ASTUCE]0\r\n[NOTIFICATION_MAJ]01-01-2000\r\n"));
    w = p.accueil();
    suit("Menu_Professeur", [&](QDialog* d) {
        ui.attendMessage(QStringLiteral("Vous allez maintenant effacer tous les groupes, élèves, bilans.\n"
                                        "Confirmez-vous l'effacement ?"),
                         Reponse::Oui);
        ui.attendMessage(QString(), Reponse::Non);   // no export
        ui.attendMessage(QString(), Reponse::Ok);    // the final message
        clic(d, "Btn_Choix(4)");
    });
    clic(w.get(), "Btn_Paramétrer");
    EXPECT_EQ(ouvertes, QStringList{QStringLiteral("Menu_Professeur")});
    // The program ends at once: the window is closed, and the shutdown
    // sequence (its update reminder, long due here) does not run.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(param(), QStringLiteral("[ASTUCE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]1\r\n[SEPARATEUR]0\r\n"));
    EXPECT_FALSE(ui.resteAttentes());
}

// The results button hands the pupil over to the histogram's opener.
TEST_F(Professeur, LeBoutonBilanOuvreLHistogrammeDeLEleve)
{
    p.d.ecrit(QStringLiteral("etablissement/0003_elv.txt"),
              QStringLiteral("[_NOM]Inès\r\n[_AFA]\r\n[DT]20261201|[FC]100oka6_000A.zip|[DET]j0-|[SC]100\r\n"));
    w = p.accueil();
    QString recu;
    ctx().fenetres.histogramme = [&](Contexte& c, QWidget* parent) {
        EXPECT_EQ(parent, w.get());
        recu = c.transfert;
    };
    QTest::mouseClick(w->plaque(3), Qt::LeftButton);
    clic(w.get(), "Btn_Bilan");
    EXPECT_EQ(recu, QStringLiteral("[NOMFIC_BILAN]") + ctx().dossierEtablissement
                        + QStringLiteral("0003_elv.txt\r\n[NOM_ELEVE]Inès\r\n"));
    w->close();
}

} // namespace
