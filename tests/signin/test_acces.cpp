// Every child can answer: the pupil's whole road by keys only, for each kind
// of group (with and without a second pass, with and without pupil
// passwords); the names grid as one Tab stop where only Return takes a free
// plate; the names a child can type; the group's "read aloud" setting that
// reaches the quiz; and the accessibility tree of every pupil window.
#include "BoutonImage.h"
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fenetres.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "Interrogation.h"
#include "LectureVoix.h"
#include "NombresVB.h"
#include "Poste.h"
#include "SaisieValidee.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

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
    "[0000c2]Oui, le loup part seul.",
    "[0001q]Que voit-il dans le ciel ?",
    "[0001r1]j|La lune",
    "[0001r2]Le soleil",
    "[0001r3]j|Les étoiles",
    "[01__titre]Le retour",
    "[01__page]pages 11 à 20",
    "[0100q]Où rentre le loup ?",
    "[0100r1]j|Dans sa tanière",
};

const QString kVerdictPremiereQuestion = QStringLiteral(
    "Question manquée. Le renard : mauvaise réponse. Le loup : réponse oubliée. Oui, le loup part seul. "
    "L'ours : non sélectionnée. Espace pour la suite.");

QString nom(QWidget* w)
{
    return w ? w->objectName() : QStringLiteral("(aucun)");
}

void attend()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClick(f, k, m);
    attend();
}

void tape(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        QString car(t[i]);
        if (t[i].isHighSurrogate() && i + 1 < t.size())
            car += t[++i];
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, car, Qt::NoModifier);
    }
    attend();
}

// Tab (or Shift+Tab) until `cible` has the focus; the number of presses, or
// -1 after `garde` presses without it.
int tabJusqua(QWidget* cible, bool arriere = false, int garde = 60)
{
    for (int k = 0; k <= garde; ++k) {
        if (QApplication::focusWidget() == cible)
            return k;
        if (!QApplication::focusWidget())
            return -1;
        touche(Qt::Key_Tab, arriere ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return -1;
}

void active(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    attend();
}

void parcourt(QAccessibleInterface* a, const std::function<void(QAccessibleInterface*)>& f, int profondeur = 0)
{
    if (!a || profondeur > 12)
        return;
    f(a);
    for (int i = 0; i < a->childCount(); ++i)
        parcourt(a->child(i), f, profondeur + 1);
}

// Every shown control that a pupil can act on, or that shows a text or a
// picture, has a name; checkable ones say whether they are checked.
void arbreNomme(QWidget* fenetre)
{
    SCOPED_TRACE(fenetre->objectName().toStdString());
    int nommes = 0;
    parcourt(QAccessible::queryAccessibleInterface(fenetre), [&](QAccessibleInterface* a) {
        const QAccessible::State s = a->state();
        if (s.invisible)
            return;
        const QAccessible::Role r = a->role();
        const QString n = a->object() ? a->object()->objectName() : QString();
        if (s.focusable || r == QAccessible::Button || r == QAccessible::CheckBox || r == QAccessible::RadioButton
            || r == QAccessible::StaticText || r == QAccessible::Graphic || r == QAccessible::EditableText
            || r == QAccessible::List) {
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << n.toStdString();
            ++nommes;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(a->object()); b && b->isCheckable()) {
            EXPECT_TRUE(s.checkable) << n.toStdString();
            EXPECT_EQ(bool(s.checked), b->isChecked()) << n.toStdString();
        }
    });
    EXPECT_GT(nommes, 3);
}

struct VoixEnregistree : Voix {
    QStringList* dits;
    explicit VoixEnregistree(QStringList* d) : dits(d) {}
    void dit(const QString& t) override { *dits << t; }
    void arrete() override {}
    bool parle() const override { return false; }
    QString description() const override { return QStringLiteral("voix de test"); }
};

struct Acces : ::testing::Test {
    std::unique_ptr<Poste> poste = std::make_unique<Poste>();
    InteractionTest ui;
    std::unique_ptr<Choix_Eleve> w;
    oka::test::DossierTest& d() { return poste->d; }
    Contexte& ctx() { return d().ctx(); }
    QString etab(const QString& f) { return QStringLiteral("etablissement/") + f; }
    QString fiche() { return d().lit(etab(QStringLiteral("0000_elv.txt"))); }
    template <typename T = QWidget>
    T* c(const char* n) { return oka::test::enfant<T>(w.get(), QString::fromUtf8(n)); }

    void TearDown() override { FixeFabriqueVoix({}); }

    void demarre(const QString& groupe, const QString& eleve = QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"))
    {
        InstalleFenetres(ctx());
        d().ecrit(etab(QStringLiteral("00___grp.txt")), groupe);
        d().ecrit(etab(QStringLiteral("0000_elv.txt")), eleve);
        w = poste->accueil();
        active(w.get());
    }
    void livre()
    {
        const QString dossier = d().racine() + QStringLiteral("source_livre/");
        QDir().mkpath(dossier);
        QString t;
        for (const char* x : kLivre)
            t += QString::fromUtf8(x) + CRLF;
        d().ecrit(dossier + QStringLiteral("questions.txt"), t);
        CompresseDossier(dossier, ctx().dossierExercices + QStringLiteral("oka6_AB12.zip"));
        ASSERT_TRUE(MajIndex(ctx(), QStringLiteral("A"), QStringLiteral("oka6_AB12.zip")));
    }
    // From wherever the focus is, Tab into the grid (it enters at the
    // selected plate or the first) and Space.
    void selectionneAuClavier(int attendue)
    {
        ASSERT_GE(tabJusqua(w->plaque(attendue)), 0) << nom(QApplication::focusWidget()).toStdString();
        touche(Qt::Key_Space);
        ASSERT_EQ(w->eleveSelectionne(), attendue);
    }
    // The focus to plate `i` by keys: into the grid with Tab, to the first
    // plate with the arrows, then down.
    void allerA(int i)
    {
        for (int k = 0; k < 40 && !qobject_cast<PlaqueNom*>(QApplication::focusWidget()); ++k)
            touche(Qt::Key_Tab);
        ASSERT_TRUE(qobject_cast<PlaqueNom*>(QApplication::focusWidget()));
        for (int k = 0; k < 12; ++k)
            touche(k < 2 ? Qt::Key_Left : Qt::Key_Up);
        ASSERT_EQ(QApplication::focusWidget(), w->plaque(0));
        for (int k = 0; k < i; ++k)
            touche(Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), w->plaque(i));
    }
    void travaille()
    {
        active(w.get());
        ASSERT_GE(tabJusqua(c("Btn_Travailler")), 0);
        touche(Qt::Key_Space);
        attend();
    }
};

// The quiz window of a pupil's road, driven by keys: at each question the
// focus is on the shown question; the answers in `justes` are selected
// (right ones, or `faux` for the first question), each verified; at the end
// the focus is on the shown way back, Space on every hidden control hides
// nothing, and Space on the way back closes.
struct Quiz {
    int questions = 0;
    bool premiereFausse = false;
    QStringList verdicts;   // what Btn_Suivant told after each verification
    QString finDite;

    void conduit(QDialog* d)
    {
        active(d);
        auto* quiz = qobject_cast<Interrogation*>(d);
        auto* suivant = d->findChild<BoutonImage*>(QStringLiteral("Btn_Suivant"));
        auto* question = d->findChild<QLabel*>(QStringLiteral("Saisie_Question(0)"));
        ASSERT_TRUE(quiz && suivant && question);
        const QList<QList<int>> justes = {{1}, {0, 2}};
        for (int garde = 0; garde < 10 && suivant->property("tag").toString() != QLatin1String("Fermer"); ++garde) {
            const int q = quiz->questionCourante();
            ++questions;
            QWidget* f = QApplication::focusWidget();
            ASSERT_EQ(f, question) << q << " " << nom(f).toStdString();
            EXPECT_TRUE(f->isVisible());
            EXPECT_FALSE(f->accessibleName().isEmpty());
            arbreNomme(d);
            const QList<int> choix = (q == 0 && premiereFausse) ? QList<int>{0} : justes.value(q, {0});
            for (int i : choix) {
                auto* b = d->findChild<QWidget*>(QStringLiteral("Coche_Juste(%1)").arg(i));
                ASSERT_GE(tabJusqua(b), 0) << q << " " << i;
                touche(Qt::Key_Space);
            }
            ASSERT_GE(tabJusqua(suivant), 0);
            const bool verifier = suivant->property("tag").toString() == QStringLiteral("Vérifier");
            touche(Qt::Key_Space);
            if (verifier) {
                ASSERT_EQ(QApplication::focusWidget(), suivant);
                verdicts << suivant->accessibleDescription();
                arbreNomme(d);
                touche(Qt::Key_Space);
            }
        }
        ASSERT_EQ(suivant->property("tag").toString(), QStringLiteral("Fermer"));
        ASSERT_EQ(QApplication::focusWidget(), suivant);
        finDite = suivant->accessibleDescription();
        for (QWidget* x : d->findChildren<QWidget*>()) {
            if (x->isVisibleTo(d))
                continue;
            QTest::keyClick(x, Qt::Key_Space);
            attend();
            ASSERT_TRUE(suivant->isVisible()) << nom(x).toStdString();
        }
        arbreNomme(d);
        touche(Qt::Key_Space);
        EXPECT_FALSE(d->isVisible());
    }
};

} // namespace

// The whole road by keys for each kind of group: signing in (with the
// password dialog when the group asks for one: a new password typed twice),
// choosing the book, the first chapter failed, and, when the group asks for
// a second pass, the second pass with its marks; the records are exact.
TEST_F(Acces, LeParcoursEntierAuClavierSelonLeGroupe)
{
    struct Cas {
        const char* nom;
        bool motPasse;
        const char* seuil;
    } cas[] = {
        {"sans mot de passe, sans second passage", false, "000"},
        {"sans mot de passe, second passage sous 80 %", false, "080"},
        {"mot de passe, sans second passage", true, "000"},
        {"mot de passe, second passage sous 80 %", true, "080"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        // A fresh workstation for each kind of group.
        w.reset();
        poste.reset();
        poste = std::make_unique<Poste>();
        demarre(QStringLiteral("[NOM]CP - Les hiboux\r\n[MOT_PASSE_ELEVE]%1\r\n[NBP]%2\r\n[ABANDON]0\r\n")
                    .arg(k.motPasse ? 1 : 0)
                    .arg(QString::fromLatin1(k.seuil)));
        livre();
        selectionneAuClavier(0);

        int motsDePasse = 0;
        ui.pilote(QStringLiteral("MotPasse"), [&motsDePasse](QDialog* d) {
            active(d);
            ++motsDePasse;
            arbreNomme(d);
            // A pupil without a password creates one: typed, Tab, typed again.
            tape(QStringLiteral("abc"));
            touche(Qt::Key_Tab);
            tape(QStringLiteral("abc"));
            touche(Qt::Key_Return);
            EXPECT_FALSE(d->isVisible());
        });
        ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [](QDialog* d) {
            active(d);
            arbreNomme(d);
            auto* liste = d->findChild<QListWidget*>(QStringLiteral("Liste_Questionnaires"));
            ASSERT_TRUE(liste);
            EXPECT_EQ(QApplication::focusWidget(), liste);
            ASSERT_GE(tabJusqua(d->findChild<QWidget*>(QStringLiteral("Btn_Choisir"))), 0);
            touche(Qt::Key_Space);
        });
        travaille();
        EXPECT_EQ(motsDePasse, k.motPasse ? 1 : 0);
        ASSERT_EQ(LitCle(QStringLiteral("[_AFA]"), fiche()), QStringLiteral("100oka6_AB12.zip"));

        // The first chapter, its first question answered wrong: 50 %.
        Quiz premier;
        premier.premiereFausse = true;
        ui.pilote(QStringLiteral("Interrogation"), [&premier](QDialog* d) { premier.conduit(d); });
        travaille();
        EXPECT_EQ(premier.questions, 2);
        EXPECT_EQ(motsDePasse, k.motPasse ? 1 : 0);   // signed in since the first time
        const bool second = QString::fromLatin1(k.seuil) != QLatin1String("000");
        // Without a second pass the quiz verified each question; with one,
        // the first pass moves on without a word of the marks.
        // A single pass verifies each question with its marks; the first
        // pass of a group with a second pass moves on without a word of them.
        ASSERT_EQ(premier.verdicts.size(), second ? 0 : 2);
        if (!second) {
            EXPECT_EQ(premier.verdicts[0], kVerdictPremiereQuestion);
        }
        EXPECT_TRUE(premier.finDite.startsWith(QStringLiteral("67% de réussite."))) << premier.finDite.toStdString();
        EXPECT_EQ(LitCle(QStringLiteral("[_AFA]"), fiche()),
                  second ? QStringLiteral("200oka6_AB12.zip") : QStringLiteral("101oka6_AB12.zip"));

        if (second) {
            Quiz passe2;
            passe2.premiereFausse = true;
            ui.pilote(QStringLiteral("Interrogation"), [&passe2](QDialog* d) { passe2.conduit(d); });
            travaille();
            ASSERT_EQ(passe2.verdicts.size(), 2);
            EXPECT_EQ(passe2.verdicts[0], kVerdictPremiereQuestion);
            EXPECT_TRUE(passe2.verdicts[1].startsWith(QStringLiteral("Question réussie. La lune : bonne réponse.")));
            EXPECT_EQ(LitCle(QStringLiteral("[_AFA]"), fiche()), QStringLiteral("101oka6_AB12.zip"));
        }
        // One result entry per finished chapter.
        EXPECT_EQ(fiche().count(QStringLiteral("[DT]")), second ? 2 : 1);
        arbreNomme(w.get());
        EXPECT_FALSE(ui.resteAttentes());
        w.reset();
    }
}

// The grid is one Tab stop: Tab enters it at the selected plate (or the
// first), leaves it at once, and Shift+Tab comes back to the same plate; the
// arrows move inside; the selected plate says it is selected.
TEST_F(Acces, LaGrilleEstUnSeulArretDeTabulation)
{
    demarre(QStringLiteral("[NOM]CE1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"));
    for (int i : {5, 17})
        d().ecrit(etab(QStringLiteral("00%1_elv.txt").arg(i, 2, 10, QLatin1Char('0'))),
                  QStringLiteral("[_NOM]Élève %1\r\n[_AFA]\r\n[_MOP]\r\n").arg(i));
    w->RemplitGrille();
    w->Rafraichit();
    QWidget* logo = c("LogoLRD");
    // No selection: the grid is entered at its first plate, and left at once.
    c("Btn_ClasseSuivante")->isVisible() ? c("Btn_ClasseSuivante")->setFocus() : c("Btn_Paramétrer")->setFocus();
    attend();
    EXPECT_LE(tabJusqua(w->plaque(0)), 3);
    EXPECT_EQ(tabJusqua(logo), 1) << "Tab traverse la grille";
    EXPECT_EQ(tabJusqua(w->plaque(0), true), 1);
    // The arrows: down five times, Space selects plate 5.
    for (int i = 0; i < 5; ++i)
        touche(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), w->plaque(5));
    touche(Qt::Key_Space);
    ASSERT_EQ(w->eleveSelectionne(), 5);
    EXPECT_TRUE(w->plaque(5)->isChecked());
    for (int i = 0; i <= DERNIER_EMPLACEMENT; ++i)
        EXPECT_EQ(w->plaque(i)->isChecked(), i == 5) << i;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w->plaque(5));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->state().checkable);
    EXPECT_TRUE(a->state().checked);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Élève 5"));
    // Out and back: Shift+Tab from the logo enters at the selected plate.
    EXPECT_EQ(tabJusqua(logo), 1);
    EXPECT_EQ(tabJusqua(w->plaque(5), true), 1);
    // Right arrow to plate 17; Tab leaves at once from there too.
    touche(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), w->plaque(17));
    EXPECT_EQ(tabJusqua(logo), 1);
    arbreNomme(w.get());
}

// A free plate is taken by Return (or a click) only: Space while crossing
// the grid reserves nothing and says which key writes a name there.
TEST_F(Acces, SeulEntreePrendUnePlaceLibre)
{
    demarre(QStringLiteral("[NOM]CE1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"));
    ASSERT_GE(tabJusqua(w->plaque(0)), 0);
    touche(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), w->plaque(1));
    EXPECT_EQ(w->plaque(1)->accessibleName(), QStringLiteral("Place libre 2"));
    EXPECT_EQ(w->plaque(1)->accessibleDescription(), QStringLiteral("Appuyez sur Entrée pour écrire votre nom ici."));
    touche(Qt::Key_Space);
    EXPECT_FALSE(d().existe(etab(QStringLiteral("0001_elv.txt"))));
    EXPECT_FALSE(c("saisie_nom")->isVisible());
    auto* indice = c<QLabel>("Etiq_IndiceNom");
    EXPECT_TRUE(indice->isVisible());
    EXPECT_EQ(indice->text(), QStringLiteral("Pour écrire votre nom sur cette place libre, appuyez sur Entrée."));
    oka::test::capture(w.get(), QStringLiteral("acces_espace_place_libre"));
    touche(Qt::Key_Return);
    ASSERT_TRUE(c("saisie_nom")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), c("saisie_nom"));
    EXPECT_TRUE(d().lit(etab(QStringLiteral("0001_elv.txt"))).startsWith(QStringLiteral("[_NOM]##occupé##")));
    tape(QStringLiteral("Inès"));
    touche(Qt::Key_Return);
    EXPECT_EQ(d().lit(etab(QStringLiteral("0001_elv.txt"))), QStringLiteral("[_NOM]Inès\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_EQ(w->eleveSelectionne(), 1);
}

// A name as a child types it: a letter the records cannot hold becomes its
// nearest letter, a sign without one and '#' are refused, a name too long is
// refused whole; each time the window says so under the plates, in words a
// child reads, and a screen reader hears it as the entry's description.
TEST_F(Acces, LesNomsQuUnEnfantPeutEcrire)
{
    demarre(QStringLiteral("[NOM]CE1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"));
    struct Cas {
        const char* tape;
        const char* nom;
        const char* dit;   // the last hint shown
    } cas[] = {
        {"Łukasz", "Lukasz", "La lettre « Ł » s'écrit « L » ici."},
        {"Șerban", "Serban", "La lettre « Ș » s'écrit « S » ici."},
        {"Đorđe", "Dorde", "La lettre « đ » s'écrit « d » ici."},
        {"##occupé##", "occupé", "Ce signe ne peut pas être écrit dans un nom."},
        {"Zoë 🙂", "Zoë ", "Ce signe ne peut pas être écrit dans un nom."},
        {"Maximilienne-Jo", "Maximilienne-J", "Ce nom est trop long : 14 lettres au plus."},
        {"Anne[_AFA]", "Anne_AFA", "Ce signe ne peut pas être écrit dans un nom."},
    };
    int place = 3;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.tape);
        allerA(place);
        touche(Qt::Key_Return);
        auto* s = c<QLineEdit>("saisie_nom");
        ASSERT_TRUE(s->isVisible());
        tape(QString::fromUtf8(k.tape));
        EXPECT_EQ(s->text(), QString::fromUtf8(k.nom));
        auto* indice = c<QLabel>("Etiq_IndiceNom");
        EXPECT_TRUE(indice->isVisible());
        EXPECT_EQ(indice->text(), QString::fromUtf8(k.dit));
        EXPECT_EQ(s->accessibleDescription(), QString::fromUtf8(k.dit));
        // Said by a screen reader as it appears: a notification.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(indice);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->role(), QAccessible::Notification);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(k.dit));
        // Inside the window, under the plates, over none of them.
        EXPECT_EQ(indice->window(), w.get());
        const QRect r(indice->mapTo(w.get(), QPoint(0, 0)), indice->size());
        for (int i = 0; i <= DERNIER_EMPLACEMENT; ++i)
            EXPECT_FALSE(r.intersects(QRect(w->plaque(i)->mapTo(w.get(), QPoint(0, 0)), w->plaque(i)->size()))) << i;
        if (place == 3)
            oka::test::capture(w.get(), QStringLiteral("acces_nom_lettre_proche"));
        touche(Qt::Key_Return);
        // The focus back on the plate just named.
        EXPECT_EQ(QApplication::focusWidget(), w->plaque(place));
        EXPECT_EQ(d().lit(etab(QStringLiteral("00%1_elv.txt").arg(place, 2, 10, QLatin1Char('0')))),
                  QStringLiteral("[_NOM]") + QString::fromUtf8(k.nom) + QStringLiteral("\r\n[_AFA]\r\n[_MOP]\r\n"));
        EXPECT_FALSE(indice->isVisible());
        ++place;
    }
    // A whole name pasted at once: its letters replaced, and one too long
    // refused whole (never cut).
    allerA(place);
    touche(Qt::Key_Return);
    auto* s = c<QLineEdit>("saisie_nom");
    s->insert(QStringLiteral("Łucja"));
    EXPECT_EQ(s->text(), QStringLiteral("Lucja"));
    s->insert(QStringLiteral(" Wiśniewska-Kowalczyk"));
    EXPECT_EQ(s->text(), QStringLiteral("Lucja"));
    attend();
    EXPECT_EQ(c<QLabel>("Etiq_IndiceNom")->text(), IndiceNomTropLong(14));
    touche(Qt::Key_Return);
}

// The nearest letters, one by one.
TEST(LettresProches, UneLettreProcheOuRien)
{
    struct Cas {
        const char* c;
        const char* proche;
    } cas[] = {
        {"Ł", "L"}, {"ł", "l"}, {"ș", "s"}, {"Ț", "T"}, {"ă", "a"}, {"ć", "c"}, {"ğ", "g"}, {"ı", "i"},
        {"ǘ", "ü"}, {"ﬁ", "fi"}, {"é", "é"}, {"ß", "ß"}, {"Ж", ""}, {"🙂", ""}, {"α", ""},
    };
    for (const Cas& k : cas) {
        const QString s = QString::fromUtf8(k.c);
        const char32_t c = s.size() == 2 ? QChar::surrogateToUcs4(s[0], s[1]) : s[0].unicode();
        EXPECT_EQ(LettreProche(c), QString::fromUtf8(k.proche)) << k.c;
    }
    EXPECT_EQ(AvecLettresProches(QStringLiteral("Łukasz Ștefan 🙂")), QStringLiteral("Lukasz Stefan 🙂"));
}

// The group's setting reaches the quiz: "Écouter" there, with the question
// read; a group without it has no button.
TEST_F(Acces, LeReglageDuGroupeDonneEcouterAuQuiz)
{
    QStringList dits;
    FixeFabriqueVoix([&dits](QString&) -> std::unique_ptr<Voix> { return std::make_unique<VoixEnregistree>(&dits); });
    for (bool lecture : {true, false}) {
        SCOPED_TRACE(lecture ? "lecture à voix haute" : "sans lecture");
        dits.clear();
        w.reset();
        poste.reset();
        poste = std::make_unique<Poste>();
        demarre(QStringLiteral("[NOM]CP\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n[LECTURE_VOIX]%1\r\n")
                    .arg(lecture ? 1 : 0),
                QStringLiteral("[_NOM]Léa\r\n[_AFA]300oka6_AB12.zip\r\n[_MOP]\r\n"));
        livre();
        selectionneAuClavier(0);
        bool vu = false;
        ui.pilote(QStringLiteral("Interrogation"), [&](QDialog* d) {
            active(d);
            attend();
            auto* e = d->findChild<QPushButton*>(QStringLiteral("Btn_Écouter"));
            ASSERT_TRUE(e);
            EXPECT_EQ(e->isVisible(), lecture);
            touche(Qt::Key_F2);
            vu = true;
        });
        travaille();
        ASSERT_TRUE(vu);
        EXPECT_EQ(dits, lecture ? QStringList{QStringLiteral("Question 1 sur 2. Qui part dans la forêt ? Réponse 1 : "
                                                             "Le renard. Réponse 2 : Le loup. Réponse 3 : L'ours.")}
                                : QStringList());
    }
}

// A long reading (five lines: a chapter title on three) in the sign-in
// window of a small screen: written smaller in its room, the chapter's
// picture never under the buttons.
TEST_F(Acces, UneLongueLectureNePousseRienSousLesBoutons)
{
    const QString dossier = d().racine() + QStringLiteral("source_long/");
    QDir().mkpath(dossier);
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 60));
    ASSERT_TRUE(image.save(dossier + QStringLiteral("Debut.png")));
    d().ecrit(dossier + QStringLiteral("questions.txt"),
              QStringLiteral("[____otitre]Un long livre\r\n[00__titre]Le très long voyage du petit loup gris à travers "
                             "la grande forêt du nord, jusqu'à la montagne\r\n[00__page]pages 1 à 10\r\n"
                             "[00__imagedebut]Debut.png\r\n[0000q]Qui ?\r\n[0000r1]j|Lui\r\n"));
    demarre(QStringLiteral("[NOM]CE1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"),
            QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_LG01.zip\r\n[_MOP]\r\n"));
    CompresseDossier(dossier, ctx().dossierExercices + QStringLiteral("oka6_LG01.zip"));
    {
        w->plaque(0)->setFocus();
        selectionneAuClavier(0);
        auto* lecture = c<QLabel>("Etiq_Commentaire");
        auto* image = c<QLabel>("Illustration");
        ASSERT_TRUE(image->isVisible());
        const QFontMetrics m(lecture->font());
        EXPECT_LE(m.boundingRect(QRect(0, 0, lecture->width(), 10000), Qt::TextWordWrap, lecture->text()).height(),
                  lecture->height());
        auto rect = [this](QWidget* x) { return QRect(x->mapTo(w.get(), QPoint(0, 0)), x->size()); };
        EXPECT_LE(rect(lecture).bottom(), rect(image).top());
        for (const char* b : {"Btn_Travailler", "Btn_changer", "Btn_Paramétrer", "Btn_Quitter"}) {
            if (c(b)->isVisible()) {
                EXPECT_FALSE(rect(image).intersects(rect(c(b)))) << b;
                EXPECT_FALSE(rect(lecture).intersects(rect(c(b)))) << b;
            }
        }
        EXPECT_LT(lecture->font().pointSizeF(), 13.0);   // written smaller to fit
        oka::test::capture(w.get(), QStringLiteral("acces_longue_lecture"));
    }
}
