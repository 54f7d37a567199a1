// The sign-in window and the pupil's road with the keyboard alone: Tab and
// Shift+Tab reach every button in reading order, Space presses; a pupil who
// cannot use a mouse signs in, chooses a book and answers a whole chapter.
// Key events only: nothing here is clicked.
#include "BoutonImage.h"
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Fenetres.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "Interrogation.h"
#include "NombresVB.h"
#include "Poste.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

const char* const kLivre[] = {
    "[____otitre]Le loup et la lune",
    "[____oauteur]Paul Petit",
    "[00__titre]Le départ",
    "[00__page]pages 1 à 10",
    "[0000q]Qui part dans la forêt ?",
    "[0000r1]Le renard",
    "[0000r2]j|Le loup",
    "[0000r3]L'ours",
    "[0001q]Que voit-il dans le ciel ?",
    "[0001r1]j|La lune",
    "[0001r2]Le soleil",
    "[0001r3]j|Les étoiles",
    "[01__titre]Le retour",
    "[01__page]pages 11 à 20",
    "[0100q]Où rentre le loup ?",
    "[0100r1]j|Dans sa tanière",
};

QString nom(QWidget* w)
{
    return w ? w->objectName() : QStringLiteral("(aucun)");
}

// Presses Tab (or Shift+Tab) until `cible` has the focus; false after a
// whole round without it.
bool tabJusqua(QWidget* cible, bool arriere = false, int garde = 80)
{
    for (int k = 0; k < garde; ++k) {
        if (QApplication::focusWidget() == cible)
            return true;
        QWidget* f = QApplication::focusWidget();
        if (!f)
            return false;
        QTest::keyClick(f, Qt::Key_Tab, arriere ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    return QApplication::focusWidget() == cible;
}

void espace()
{
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClick(f, Qt::Key_Space);
    QCoreApplication::processEvents();
}

void active(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QCoreApplication::processEvents();
}

struct Clavier : ::testing::Test {
    Poste p;
    InteractionTest ui;
    std::unique_ptr<Choix_Eleve> w;
    Contexte& ctx() { return p.d.ctx(); }
    QString etab(const QString& f) { return QStringLiteral("etablissement/") + f; }
    QString fiche() { return p.d.lit(etab(QStringLiteral("0000_elv.txt"))); }
    template <typename T = QWidget>
    T* c(const char* n) { return oka::test::enfant<T>(w.get(), QString::fromUtf8(n)); }

    void demarre(const QString& eleve, const QString& nomGroupe = QStringLiteral("CP - Les hiboux"))
    {
        InstalleFenetres(ctx());
        p.d.ecrit(etab(QStringLiteral("00___grp.txt")), QStringLiteral("[NOM]") + nomGroupe
                                                             + QStringLiteral("\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"));
        p.d.ecrit(etab(QStringLiteral("0000_elv.txt")), eleve);
        w = p.accueil();
        active(w.get());
    }
    void livre()
    {
        const QString dossier = p.d.racine() + QStringLiteral("source_livre/");
        QDir().mkpath(dossier);
        QString t;
        for (const char* x : kLivre)
            t += QString::fromUtf8(x) + CRLF;
        p.d.ecrit(dossier + QStringLiteral("questions.txt"), t);
        CompresseDossier(dossier, ctx().dossierExercices + QStringLiteral("oka6_AB12.zip"));
        ASSERT_TRUE(MajIndex(ctx(), QStringLiteral("A"), QStringLiteral("oka6_AB12.zip")));
    }
};

} // namespace

// The work, abandon and results buttons take the focus with Tab, keep it,
// and Shift+Tab goes back through them from the teacher's button.
TEST_F(Clavier, LesBoutonsDeLAccueilPrennentLeFocus)
{
    const QString jour = DateAAAAMMJJ(QDate::currentDate());
    demarre(QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_AB12.zip\r\n[_MOP]\r\n[DT]") + jour
            + QStringLiteral("|[FC]100oka6_AB12.zip|[DET]j0-|[SC]100\r\n"));
    livre();
    w->plaque(0)->setFocus();
    espace();
    ASSERT_EQ(w->eleveSelectionne(), 0);
    for (const char* b : {"Btn_Bilan", "Btn_changer", "Btn_Travailler"})
        ASSERT_TRUE(c(b)->isVisible()) << b;

    // Forwards, in reading order, each one keeps the focus once reached.
    QStringList ordre;
    for (int k = 0; k < 60 && QApplication::focusWidget() != c("Btn_Quitter"); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QString n = nom(QApplication::focusWidget());
        if (n.startsWith(QLatin1String("Btn_")))
            ordre << n;
    }
    EXPECT_EQ(ordre, QStringList({QStringLiteral("Btn_Bilan"), QStringLiteral("Btn_changer"),
                                  QStringLiteral("Btn_Travailler"), QStringLiteral("Btn_Paramétrer"),
                                  QStringLiteral("Btn_Quitter")}));

    // Backwards from the teacher's button: not stuck there.
    ASSERT_TRUE(tabJusqua(c("Btn_Paramétrer"), true));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(nom(QApplication::focusWidget()), QStringLiteral("Btn_Travailler"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(nom(QApplication::focusWidget()), QStringLiteral("Btn_changer"));

    // Every control a screen reader meets has a name: the focusable ones and
    // the frames and labels shown.
    for (QWidget* x : w->findChildren<QWidget*>()) {
        if (!x->isVisibleTo(w.get()) || x->window() != w.get())
            continue;
        const bool focalisable = (x->focusPolicy() & Qt::TabFocus) && x->isEnabled();
        if (focalisable || qobject_cast<QFrame*>(x)) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(x);
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << nom(x).toStdString();
        }
    }
    EXPECT_FALSE(ui.resteAttentes());
}

// A long group name is shown whole: smaller, on two lines.
TEST_F(Clavier, UnLongNomDeGroupeEstAfficheEnEntier)
{
    const QString long_ = QStringLiteral("Classe de CE1 B - Mme Bernadette Lefebvre-Dupontel");
    demarre(QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"), long_);
    auto* l = c<QLabel>("Etiq_NomGroupe");
    // Shown as it is, the hyphenated name held together by a word joiner.
    EXPECT_EQ(QString(l->text()).remove(QChar(0x2060)), long_);
    EXPECT_EQ(l->accessibleName(), long_);
    const QFontMetrics m(l->font());
    const QRect r = m.boundingRect(QRect(0, 0, l->contentsRect().width(), 100000),
                                   l->wordWrap() ? Qt::TextWordWrap : 0, l->text());
    EXPECT_LE(r.width(), l->contentsRect().width());
    EXPECT_LE(r.height(), l->contentsRect().height());
    oka::test::capture(w.get(), QStringLiteral("clavier_nom_groupe_long"));
}

// The pupil's road with the keyboard only: a name plate, the work button,
// the book list, the choice, then a whole chapter of the quiz.
TEST_F(Clavier, UnEleveSansSourisLitUnChapitre)
{
    demarre(QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"));
    livre();

    // Signing in: Tab to the plate, Space.
    ASSERT_TRUE(tabJusqua(w->plaque(0))) << nom(QApplication::focusWidget()).toStdString();
    espace();
    ASSERT_EQ(w->eleveSelectionne(), 0);

    // The book choice, all with keys.
    bool choisi = false;
    ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [&choisi](QDialog* d) {
        active(d);
        auto* liste = d->findChild<QListWidget*>(QStringLiteral("Liste_Questionnaires"));
        ASSERT_TRUE(liste);
        ASSERT_TRUE(tabJusqua(liste));
        QTest::keyClick(liste, Qt::Key_Home);
        ASSERT_TRUE(liste->currentItem());
        EXPECT_TRUE(liste->currentItem()->text().startsWith(QStringLiteral("Le loup et la lune")));
        ASSERT_TRUE(tabJusqua(d->findChild<QWidget*>(QStringLiteral("Btn_Choisir"))));
        espace();
        choisi = !d->isVisible();
    });
    ASSERT_TRUE(tabJusqua(c("Btn_Travailler")));
    espace();
    ASSERT_TRUE(choisi);
    EXPECT_EQ(LitCle(QStringLiteral("[_AFA]"), fiche()), QStringLiteral("100oka6_AB12.zip"));

    // The quiz: Tab to each right answer and Space; Tab to the next button,
    // Space, until the chapter is over and "Fermer" closes it.
    int questions = 0;
    QStringList noms;
    ui.pilote(QStringLiteral("Interrogation"), [&questions, &noms](QDialog* d) {
        active(d);
        auto* quiz = qobject_cast<Interrogation*>(d);
        auto* suivant = d->findChild<BoutonImage*>(QStringLiteral("Btn_Suivant"));
        const QList<QList<int>> justes = {{1}, {0, 2}};
        for (int garde = 0; garde < 10 && suivant->property("tag").toString() != QLatin1String("Fermer"); ++garde) {
            const int q = quiz->questionCourante();
            ASSERT_LT(q, justes.size());
            for (int i : justes[q]) {
                auto* b = d->findChild<QWidget*>(QStringLiteral("Coche_Juste(%1)").arg(i));
                ASSERT_TRUE(tabJusqua(b)) << q << " " << i;
                espace();
                noms << b->accessibleName();
            }
            ++questions;
            ASSERT_EQ(suivant->property("tag").toString(), QStringLiteral("Vérifier"));
            ASSERT_TRUE(tabJusqua(suivant));
            espace();   // verified: the marks are shown, and named
            for (int i : justes[q])
                noms << d->findChild<QWidget*>(QStringLiteral("Coche_Juste(%1)").arg(i))->accessibleName();
            ASSERT_EQ(suivant->property("tag").toString(), QStringLiteral("Suite"));
            ASSERT_TRUE(tabJusqua(suivant));
            espace();   // the next question, or the end
        }
        ASSERT_EQ(suivant->property("tag").toString(), QStringLiteral("Fermer"));
        ASSERT_TRUE(tabJusqua(suivant));
        espace();
        EXPECT_FALSE(d->isVisible());
    });
    active(w.get());   // the window manager gives the focus back after a modal window
    ASSERT_TRUE(tabJusqua(c("Btn_Travailler")));
    espace();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(noms, QStringList({QStringLiteral("Le loup : sélectionnée"), QStringLiteral("Le loup : bonne réponse"),
                                 QStringLiteral("La lune : sélectionnée"), QStringLiteral("Les étoiles : sélectionnée"),
                                 QStringLiteral("La lune : bonne réponse"),
                                 QStringLiteral("Les étoiles : bonne réponse")}));
    const QString f = fiche();
    EXPECT_EQ(LitCle(QStringLiteral("[_AFA]"), f), QStringLiteral("101oka6_AB12.zip"));
    // One result entry: the chapter answered right, without a second pass.
    EXPECT_EQ(f.split(CRLF).value(3), QStringLiteral("[DT]") + DateAAAAMMJJ(QDate::currentDate())
                                          + QStringLiteral("|[FC]300oka6_AB12.zip|[DET]j1-j0j2-|[SC]100"));
    EXPECT_FALSE(ui.resteAttentes());
}

// The arrow keys move the focus between plates (columns of twelve) while no
// name is typed; the selection does not move until Space.
TEST_F(Clavier, LesFlechesPassentDePlaqueEnPlaque)
{
    demarre(QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"));
    w->plaque(0)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const struct { Qt::Key cle; int attendue; } pas[] = {
        {Qt::Key_Up, 0}, {Qt::Key_Left, 0}, {Qt::Key_Down, 1}, {Qt::Key_Right, 13}, {Qt::Key_Right, 25},
        {Qt::Key_Right, 25}, {Qt::Key_Down, 26}, {Qt::Key_Left, 14}, {Qt::Key_Up, 13},
    };
    for (const auto& k : pas) {
        QTest::keyClick(QApplication::focusWidget(), k.cle);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w->plaque(k.attendue)) << nom(QApplication::focusWidget()).toStdString();
    }
    EXPECT_EQ(w->eleveSelectionne(), -1);
    // Back to the first plate, Space selects Léa.
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(QApplication::focusWidget(), i < 1 ? Qt::Key_Left : Qt::Key_Up);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->plaque(0));
    espace();
    EXPECT_EQ(w->eleveSelectionne(), 0);
}
