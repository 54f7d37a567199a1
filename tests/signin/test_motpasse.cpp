// The password dialog, driven offscreen through its real controls.
#include "MotPasse.h"

#include "Crypte.h"
#include "DossierTest.h"
#include "Enregistrement.h"
#include "Groupes.h"
#include "InteractionTest.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string_view>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;
using oka::test::enfant;

namespace {

const QString kTitre = QStringLiteral("Accès par mot de passe");
const QString kDifferente = QStringLiteral("La confirmation est différente du mot de passe !");
const QString kQuestion = QStringLiteral("Souhaitez-vous changer le mot de passe de cet élève ?");
const QString kEleve = QStringLiteral("0312");   // group 03, slot 12

QLineEdit* saisie(QDialog* d, int i)
{
    return enfant<QLineEdit>(d, QStringLiteral("Saisie_MotPasse(%1)").arg(i));
}
QPushButton* bouton(QDialog* d, const QString& nom)
{
    return enfant<QPushButton>(d, nom);
}
QPushButton* ok(QDialog* d) { return bouton(d, QStringLiteral("Btn_Ok")); }
QPushButton* modifier(QDialog* d) { return bouton(d, QStringLiteral("Btn_Modifier")); }
QPushButton* effacer(QDialog* d) { return bouton(d, QStringLiteral("Btn_Effacer")); }
QString invite(QDialog* d, int i)
{
    return enfant<QLabel>(d, QStringLiteral("etiq(%1)").arg(i))->text();
}
bool montre(QWidget* w) { return w && w->isVisible(); }

// The on-screen key carrying `c`.
QPushButton* touche(QDialog* d, QChar c)
{
    int i = -1;
    if (c >= u'a' && c <= u'z')
        i = c.unicode() - u'a';
    else if (c >= u'1' && c <= u'9')
        i = 26 + (c.unicode() - u'1');
    else if (c == u'0')
        i = 35;
    return bouton(d, QStringLiteral("Btn_Lettre(%1)").arg(i));
}
// Types on the on-screen keyboard.
void clavier(QDialog* d, const QString& texte)
{
    for (QChar c : texte)
        QTest::mouseClick(touche(d, c), Qt::LeftButton);
}
// Gives a box the focus with the mouse, then types on the real keyboard.
void tape(QDialog* d, int i, const QString& texte)
{
    QTest::mouseClick(saisie(d, i), Qt::LeftButton);
    QTest::keyClicks(saisie(d, i), texte);
}
void entree(QDialog* d) { QTest::keyClick(saisie(d, 0), Qt::Key_Return); }

void capture(QDialog* d, const char* etat)
{
    oka::test::capture(d, QStringLiteral("motpasse_") + QString::fromUtf8(etat));
}

class MotPasseTest : public ::testing::Test {
protected:
    DossierTest dossier;
    InteractionTest seam;

    Contexte& ctx() { return dossier.ctx(); }
    QString fiche() { return CheminEleve(ctx(), 3, 12); }
    // Pupil 0312 with a password (empty: none yet).
    void eleve(const QString& motPasse)
    {
        dossier.ecrit(fiche(), QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]")
                                   + CrypteTexte(motPasse, ctx().config.cleB) + QStringLiteral("\r\n"));
    }
    QString motPasseStocke()
    {
        return DecrypteTexte(LitCle(QStringLiteral("[_MOP]"), dossier.lit(fiche())), ctx().config.cleB);
    }
    // Opens the window on `demande` as the sign-in window does, lets `action`
    // act on it, and returns the answer left in the hand-over text.
    QString ouvre(const QString& demande, const std::function<void(QDialog*)>& action)
    {
        seam.pilote(QStringLiteral("MotPasse"), [&](QDialog* d) {
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            action(d);
        });
        ctx().transfert = demande;
        MotPasse d(ctx());
        EXPECT_EQ(ctx().transfert, QString()) << "the request is emptied at opening";
        ui().ouvreModal(&d);
        return ctx().transfert;
    }
};

TEST_F(MotPasseTest, SansMotDePasseCreationAvecConfirmation)
{
    eleve(QString());
    const QString reponse = ouvre(MotPasse::demande(QStringLiteral("Soleil"), kEleve), [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), kTitre);
        EXPECT_EQ(invite(d, 0), QStringLiteral("Créez votre mot de passe (3 car. mini) :"));
        EXPECT_EQ(invite(d, 1), QStringLiteral("Confirmez le mot de passe :"));
        EXPECT_TRUE(montre(saisie(d, 1)));
        EXPECT_TRUE(montre(enfant<QLabel>(d, QStringLiteral("etiq(1)"))));
        EXPECT_FALSE(montre(ok(d)));
        EXPECT_FALSE(montre(modifier(d)));

        clavier(d, QStringLiteral("zz"));
        tape(d, 1, QStringLiteral("zz"));
        EXPECT_FALSE(montre(ok(d))) << "two characters are too short";
        capture(d, "creation");

        QTest::mouseClick(saisie(d, 0), Qt::LeftButton);
        clavier(d, QStringLiteral("z"));
        EXPECT_FALSE(montre(ok(d)));
        tape(d, 1, QStringLiteral("z"));
        EXPECT_TRUE(montre(ok(d)));
        EXPECT_EQ(saisie(d, 0)->displayText(), QStringLiteral("***"));
        capture(d, "creation_ok");
        QTest::mouseClick(ok(d), Qt::LeftButton);
    });
    EXPECT_EQ(reponse, QStringLiteral("elv"));
    const QString stocke = LitCle(QStringLiteral("[_MOP]"), dossier.lit(fiche()));
    EXPECT_EQ(stocke.size(), 2 * (3 + 3)) << stocke.toStdString();
    EXPECT_NE(stocke, QStringLiteral("zzz"));
    EXPECT_EQ(motPasseStocke(), QStringLiteral("zzz"));
    EXPECT_EQ(LitCle(QStringLiteral("[_NOM]"), dossier.lit(fiche())), QStringLiteral("Léa"));
}

TEST_F(MotPasseTest, ConfirmationDifferenteVideeDesLeTroisiemeCaractere)
{
    eleve(QString());
    const QString reponse = ouvre(MotPasse::demande(QStringLiteral("Soleil"), kEleve), [&](QDialog* d) {
        tape(d, 0, QStringLiteral("abc"));
        tape(d, 1, QStringLiteral("ab"));
        EXPECT_TRUE(seam.messages().isEmpty());
        seam.attendMessage(kTitre, kDifferente, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        QTest::keyClicks(saisie(d, 1), QStringLiteral("d"));
        EXPECT_EQ(seam.messages(), QStringList{kDifferente});
        EXPECT_EQ(saisie(d, 1)->text(), QString());
        EXPECT_EQ(saisie(d, 0)->text(), QStringLiteral("abc"));
        EXPECT_FALSE(montre(ok(d)));
        EXPECT_FALSE(effacer(d)->isEnabled());
        // The emptied confirmation is the box being typed.
        clavier(d, QStringLiteral("abc"));
        EXPECT_EQ(saisie(d, 1)->text(), QStringLiteral("abc"));
        EXPECT_TRUE(montre(ok(d)));
        entree(d);
    });
    EXPECT_EQ(reponse, QStringLiteral("elv"));
    EXPECT_EQ(motPasseStocke(), QStringLiteral("abc"));
}

// A pupil whose password is "lune", checked in normal mode.
struct CasNormal {
    const char* nom;
    const char* professeur;   // teacher password of the request
    bool avecEleve;           // false: the teacher check
    const char* tape;         // typed on the real keyboard
    bool okMontre;
    bool modifierMontre;
    const char* reponse;      // after OK (or the close box when OK is hidden)
};

void PrintTo(const CasNormal& c, std::ostream* os) { *os << c.nom; }

class MotPasseNormal : public MotPasseTest, public ::testing::WithParamInterface<CasNormal> {};

// "@maitre" stands for the installation's master password, "@MAITRE" for
// the same with every other letter in upper case.
QString texteMaitre(const QString& maitre, bool melange)
{
    QString t = maitre;
    if (melange)
        for (int i = 0; i < t.size(); i += 2)
            t[i] = t[i].toUpper();
    return t;
}

TEST_P(MotPasseNormal, ReponseSelonLeMotTape)
{
    auto texteTape = [this](const char* t) {
        const QString maitre = dossier.ctx().config.motPasseMaitre;
        if (std::string_view(t) == "@maitre")
            return texteMaitre(maitre, false);
        if (std::string_view(t) == "@MAITRE")
            return texteMaitre(maitre, true);
        return QString::fromUtf8(t);
    };
    const CasNormal& c = GetParam();
    eleve(QStringLiteral("lune"));
    const QString demande = MotPasse::demande(QString::fromUtf8(c.professeur),
                                              c.avecEleve ? kEleve : QString());
    const QString reponse = ouvre(demande, [&](QDialog* d) {
        EXPECT_EQ(invite(d, 0), c.avecEleve ? QStringLiteral("Entrez votre mot de passe :")
                                            : QStringLiteral("Entrez le mot de passe professeur :"));
        EXPECT_FALSE(montre(saisie(d, 1)));
        EXPECT_FALSE(montre(enfant<QLabel>(d, QStringLiteral("etiq(1)"))));
        EXPECT_FALSE(effacer(d)->isEnabled());
        if (std::string_view(c.nom) == "Professeur")
            capture(d, "ouverture_professeur");
        tape(d, 0, texteTape(c.tape));
        EXPECT_EQ(montre(ok(d)), c.okMontre);
        EXPECT_EQ(montre(modifier(d)), c.modifierMontre);
        if (std::string_view(c.nom) == "ProfesseurSurEleve")
            capture(d, "modifier");
        else if (std::string_view(c.nom) == "EleveSonMotDePasse")
            capture(d, "normal_ok");
        // Enter acts as OK only when OK is shown.
        entree(d);
        if (!c.okMontre) {
            EXPECT_TRUE(d->isVisible());
            d->close();
        }
    });
    EXPECT_EQ(reponse, QString::fromUtf8(c.reponse));
    EXPECT_EQ(motPasseStocke(), QStringLiteral("lune")) << "normal mode writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, MotPasseNormal,
    ::testing::Values(
        CasNormal{"EleveSonMotDePasse", "Soleil", true, "lune", true, false, "elv"},
        CasNormal{"CasseDifferente", "Soleil", true, "LUNE", false, false, ""},
        CasNormal{"ProfesseurSurEleve", "Soleil", true, "Soleil", true, true, "prof"},
        CasNormal{"SansMotPasseProfesseur", "", true, "lune", true, true, "prof"},
        CasNormal{"MaitreEnMajuscules", "Soleil", true, "@MAITRE", true, false, "elv"},
        CasNormal{"MaitrePourProfesseur", "Soleil", false, "@maitre", true, false, "elv"},
        CasNormal{"Professeur", "Soleil", false, "Soleil", true, false, "prof"},
        CasNormal{"ProfesseurMauvaiseCasse", "Soleil", false, "soleil", false, false, ""},
        CasNormal{"Prefixe", "Soleil", true, "lun", false, false, ""}),
    [](const ::testing::TestParamInfo<CasNormal>& i) { return std::string(i.param.nom); });

TEST_F(MotPasseTest, ModifierPasseEnCreationEtRepondEleve)
{
    eleve(QStringLiteral("lune"));
    const QString reponse = ouvre(MotPasse::demande(QStringLiteral("Soleil"), kEleve), [&](QDialog* d) {
        tape(d, 0, QStringLiteral("Soleil"));
        ASSERT_TRUE(montre(modifier(d)));

        seam.attendMessage(kTitre, kQuestion, Icone::Question, Boutons::OuiNon, Reponse::Non);
        QTest::mouseClick(modifier(d), Qt::LeftButton);
        EXPECT_TRUE(montre(ok(d))) << "No changes nothing";
        EXPECT_TRUE(montre(modifier(d)));
        EXPECT_FALSE(montre(saisie(d, 1)));

        seam.attendMessage(kTitre, kQuestion, Icone::Question, Boutons::OuiNon, Reponse::Oui);
        QTest::mouseClick(modifier(d), Qt::LeftButton);
        EXPECT_FALSE(montre(ok(d)));
        EXPECT_FALSE(montre(modifier(d)));
        EXPECT_TRUE(montre(saisie(d, 1)));
        EXPECT_TRUE(montre(enfant<QLabel>(d, QStringLiteral("etiq(1)"))));
        EXPECT_EQ(saisie(d, 0)->text(), QString());
        EXPECT_EQ(invite(d, 0), QStringLiteral("Entrez votre mot de passe :")) << "the prompt keeps its text";

        clavier(d, QStringLiteral("mer"));   // box 0 has the focus again
        tape(d, 1, QStringLiteral("mer"));
        EXPECT_TRUE(montre(ok(d)));
        EXPECT_FALSE(montre(modifier(d)));
        QTest::mouseClick(ok(d), Qt::LeftButton);
    });
    EXPECT_EQ(reponse, QStringLiteral("elv")) << "a replaced password signs the pupil in as himself";
    EXPECT_EQ(motPasseStocke(), QStringLiteral("mer"));
}

TEST_F(MotPasseTest, CaseDeFermetureRepondVideEtNEcritRien)
{
    eleve(QString());
    const QString avant = dossier.lit(fiche());
    const QString reponse = ouvre(MotPasse::demande(QStringLiteral("Soleil"), kEleve), [&](QDialog* d) {
        tape(d, 0, QStringLiteral("abc"));
        tape(d, 1, QStringLiteral("abc"));
        ASSERT_TRUE(montre(ok(d)));
        d->close();
    });
    EXPECT_EQ(reponse, QString());
    EXPECT_EQ(dossier.lit(fiche()), avant);
}

TEST_F(MotPasseTest, ClavierEtEffacerSurLaCaseActive)
{
    eleve(QString());
    ouvre(MotPasse::demande(QStringLiteral("Soleil"), kEleve), [&](QDialog* d) {
        QPushButton* eff = effacer(d);
        EXPECT_FALSE(eff->isEnabled()) << "nothing to erase at opening";
        clavier(d, QStringLiteral("k7"));
        EXPECT_EQ(saisie(d, 0)->text(), QStringLiteral("k7"));
        EXPECT_TRUE(eff->isEnabled());
        EXPECT_TRUE(saisie(d, 0)->hasFocus()) << "the keys leave the caret in the box";

        QTest::mouseClick(saisie(d, 1), Qt::LeftButton);
        EXPECT_FALSE(eff->isEnabled()) << "the confirmation box is empty";
        clavier(d, QStringLiteral("0"));
        EXPECT_EQ(saisie(d, 1)->text(), QStringLiteral("0"));
        EXPECT_EQ(saisie(d, 0)->text(), QStringLiteral("k7"));
        QTest::mouseClick(eff, Qt::LeftButton);
        EXPECT_EQ(saisie(d, 1)->text(), QString());
        EXPECT_FALSE(eff->isEnabled());

        QTest::mouseClick(saisie(d, 0), Qt::LeftButton);
        EXPECT_TRUE(eff->isEnabled());
        QTest::mouseClick(eff, Qt::LeftButton);
        EXPECT_EQ(saisie(d, 0)->text(), QStringLiteral("k"));
        QTest::mouseClick(eff, Qt::LeftButton);
        EXPECT_EQ(saisie(d, 0)->text(), QString());
        EXPECT_FALSE(eff->isEnabled());

        // Both keyboards stop at 15 characters.
        clavier(d, QStringLiteral("abcdefghijklmnopqrst"));
        EXPECT_EQ(saisie(d, 0)->text(), QStringLiteral("abcdefghijklmno"));
        tape(d, 1, QStringLiteral("abcdefghijklmnopqrst"));
        EXPECT_EQ(saisie(d, 1)->text(), QStringLiteral("abcdefghijklmno"));
        EXPECT_TRUE(montre(ok(d)));
        d->close();
    });
}

TEST_F(MotPasseTest, EchecDEcritureSignaleEtFenetreResteOuverte)
{
    // Something that is not a file stands where the pupil record goes.
    ASSERT_TRUE(QDir().mkpath(fiche()));
    const QString reponse = ouvre(MotPasse::demande(QStringLiteral("Soleil"), kEleve), [&](QDialog* d) {
        ASSERT_TRUE(montre(saisie(d, 1)));
        tape(d, 0, QStringLiteral("abc"));
        tape(d, 1, QStringLiteral("abc"));
        seam.attendMessage(kTitre,
                           QStringLiteral("Le mot de passe n'a pas pu être enregistré.\n"
                                          "Vérifiez que le dossier de l'établissement est accessible, "
                                          "puis cliquez de nouveau sur OK."),
                           Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        QTest::mouseClick(ok(d), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        d->close();
    });
    EXPECT_EQ(reponse, QString()) << "a password that was not kept signs nobody in";
}

TEST_F(MotPasseTest, ClavierFrancaisAGrandesTouchesNommees)
{
    eleve(QStringLiteral("lune"));
    ouvre(MotPasse::demande(QStringLiteral("Soleil"), kEleve), [&](QDialog* d) {
        // Keys grouped by row (top edge), each row read from left to right.
        QMap<int, QList<QPushButton*>> rangees;
        for (int i = 0; i < MotPasse::NB_TOUCHES; ++i) {
            QPushButton* b = bouton(d, QStringLiteral("Btn_Lettre(%1)").arg(i));
            ASSERT_TRUE(b);
            EXPECT_GE(b->width(), 40);
            EXPECT_GE(b->height(), 40);
            EXPECT_EQ(b->accessibleName(), b->text());
            rangees[b->mapTo(d, QPoint(0, 0)).y()].append(b);
        }
        QStringList lues;
        for (auto& r : rangees) {
            std::sort(r.begin(), r.end(), [&](QPushButton* a, QPushButton* b) {
                return a->mapTo(d, QPoint(0, 0)).x() < b->mapTo(d, QPoint(0, 0)).x();
            });
            QString t;
            for (QPushButton* b : r)
                t += b->text();
            lues << t;
        }
        EXPECT_EQ(lues, (QStringList{QStringLiteral("1234567890"), QStringLiteral("azertyuiop"),
                                     QStringLiteral("qsdfghjklm"), QStringLiteral("wxcvbn")}));
        for (int i = 0; i < 26; ++i)
            EXPECT_EQ(bouton(d, QStringLiteral("Btn_Lettre(%1)").arg(i))->text(), QString(QChar(u'a' + i)));

        EXPECT_EQ(effacer(d)->toolTip(), QStringLiteral("Effacer"));
        EXPECT_EQ(effacer(d)->accessibleName(), QStringLiteral("Effacer"));
        EXPECT_EQ(ok(d)->text(), QStringLiteral("&OK"));
        EXPECT_EQ(ok(d)->toolTip(), QStringLiteral("Suite"));
        EXPECT_EQ(ok(d)->accessibleName(), QStringLiteral("OK"));
        EXPECT_FALSE(ok(d)->icon().isNull()) << "the B_IndexDroit picture";
        EXPECT_EQ(modifier(d)->text(), QStringLiteral("&Modifier"));
        EXPECT_EQ(modifier(d)->toolTip(), QStringLiteral("Modifier le mot de passe"));
        EXPECT_FALSE(modifier(d)->icon().isNull()) << "the B_Outils picture";
        EXPECT_EQ(invite(d, 2),
                  QStringLiteral("Si le mot de passe est en majuscules, n'utilisez pas le clavier ci-dessus"));
        EXPECT_EQ(saisie(d, 0)->maxLength(), MotPasse::LONGUEUR_MAX);
        EXPECT_EQ(saisie(d, 0)->font().family(), QStringLiteral("Courier New"));
        EXPECT_TRUE(saisie(d, 0)->font().bold());
        EXPECT_EQ(saisie(d, 0)->font().pointSize(), 12);
    });
}

} // namespace
