// The quiz for a pupil who uses the keyboard alone, a screen reader, or the
// questions read aloud: driven by keys only, the focus is on a shown control
// that carries the question at each question and on the way back at the end;
// hidden controls take no key; the accessibility tree names every shown
// control, tells the answers' states, and holds no comment nor mark the
// pupil cannot see yet; "Écouter" and F2 hand the voice what is shown.
#include "BoutonImage.h"
#include "Contexte.h"
#include "DossierTest.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "Interrogation.h"
#include "LectureVoix.h"
#include "TexteALire.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

// Chapter 00: two questions, each with comments; the first has one right
// answer, the second two.
const char* const kQuestions[] = {
    "[____otitre]Le loup et la lune",
    "[00__titre]Le départ",
    "[00__page]pages 1 à 10",
    "[0000q]Qui part dans la forêt ?",
    "[0000r1]Le renard",
    "[0000r2]j|Le loup",
    "[0000r3]L'ours",
    "[0000c1]Non, le renard dort|dans son terrier.",
    "[0000c2]Oui, le loup part seul.",
    "[0001q]Que voit-il dans le ciel ?",
    "[0001r1]j|La lune",
    "[0001r2]Le soleil",
    "[0001r3]j|Les étoiles",
    "[0001c2]Non, il fait nuit.",
    "[01__titre]Le retour",
};
const QStringList kSecrets = {
    QStringLiteral("dort"), QStringLiteral("part seul"), QStringLiteral("fait nuit"),
    QStringLiteral("bonne réponse"), QStringLiteral("mauvaise réponse"), QStringLiteral("réponse oubliée"),
};

// A voice that records what it is given.
struct Enregistrement {
    QStringList dits;
    int arrets = 0;
    int creees = 0;
};
class VoixEnregistree : public Voix {
public:
    explicit VoixEnregistree(Enregistrement& e) : e_(e) {}
    void dit(const QString& t) override { e_.dits << t; }
    void arrete() override { ++e_.arrets; }
    bool parle() const override { return false; }
    QString description() const override { return QStringLiteral("voix de test"); }

private:
    Enregistrement& e_;
};

void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClick(f, k, m);
    QCoreApplication::processEvents();
}

// Every interface of the tree under `a`, the invisible ones included.
void parcourt(QAccessibleInterface* a, const std::function<void(QAccessibleInterface*)>& f, int profondeur = 0)
{
    if (!a || profondeur > 12)
        return;
    f(a);
    for (int i = 0; i < a->childCount(); ++i)
        parcourt(a->child(i), f, profondeur + 1);
}

QString nomDe(QAccessibleInterface* a)
{
    return a->object() ? a->object()->objectName() : QStringLiteral("?");
}

struct AccesQuiz : ::testing::Test {
    DossierTest d;
    InteractionTest ui;
    std::unique_ptr<Interrogation> w;
    Enregistrement voix;

    Contexte& ctx() { return d.ctx(); }
    void SetUp() override
    {
        QString t;
        for (const char* l : kQuestions)
            t += QString::fromUtf8(l) + CRLF;
        d.ecrit(ctx().dossierTampon + QStringLiteral("questions.txt"), t);
    }
    void TearDown() override
    {
        w.reset();
        FixeFabriqueVoix({});
    }
    void avecVoix()
    {
        FixeFabriqueVoix([this](QString&) -> std::unique_ptr<Voix> {
            ++voix.creees;
            return std::make_unique<VoixEnregistree>(voix);
        });
    }
    void ouvre(const QString& code, const QString& limite, bool lecture = false)
    {
        ctx().transfert = QStringLiteral("[_NOM]Léa\r\n[FC]") + code + QStringLiteral("\r\n[LIMITE]") + limite;
        if (lecture)
            ctx().transfert += QStringLiteral("\r\n[LECTURE_VOIX]1");
        w = std::make_unique<Interrogation>(ctx());
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    template <typename T = QWidget>
    T* c(const QString& nom) { return oka::test::enfant<T>(w.get(), nom); }
    BoutonImage* coche(int i) { return c<BoutonImage>(QStringLiteral("Coche_Juste(%1)").arg(i)); }
    BoutonImage* suivant() { return c<BoutonImage>(QStringLiteral("Btn_Suivant")); }
    QPushButton* ecouter() { return c<QPushButton>(QStringLiteral("Btn_Écouter")); }
    QLabel* question() { return c<QLabel>(QStringLiteral("Saisie_Question(0)")); }
    QString tag() { return suivant()->property("tag").toString(); }

    // Tab until `cible` has the focus; false after a whole round.
    bool tabJusqua(QWidget* cible)
    {
        for (int k = 0; k < 20; ++k) {
            if (QApplication::focusWidget() == cible)
                return true;
            touche(Qt::Key_Tab);
        }
        return QApplication::focusWidget() == cible;
    }
    void choisitAuClavier(int i)
    {
        ASSERT_TRUE(tabJusqua(coche(i))) << i;
        touche(Qt::Key_Space);
    }

    // The tree of the window: every shown control named, the answers' states
    // told, no hidden control (and, unless `montre`, no control at all)
    // holding a comment or a mark.
    void verifieArbre(bool marquesMontrees)
    {
        QAccessibleInterface* racine = QAccessible::queryAccessibleInterface(w.get());
        ASSERT_TRUE(racine);
        int vus = 0;
        parcourt(racine, [&](QAccessibleInterface* a) {
            ++vus;
            const QAccessible::State s = a->state();
            const QString textes = a->text(QAccessible::Name) + QLatin1Char('|') + a->text(QAccessible::Description)
                + QLatin1Char('|') + a->text(QAccessible::Value);
            if (s.invisible || !marquesMontrees) {
                for (const QString& secret : kSecrets)
                    EXPECT_FALSE(textes.contains(secret))
                        << nomDe(a).toStdString() << (s.invisible ? " (caché)" : "") << " : " << textes.toStdString();
            }
            if (s.invisible)
                return;
            const QAccessible::Role r = a->role();
            if (s.focusable || r == QAccessible::Button || r == QAccessible::StaticText || r == QAccessible::Graphic
                || r == QAccessible::CheckBox) {
                EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << nomDe(a).toStdString();
            }
            if (nomDe(a).startsWith(QLatin1String("Coche_Juste"))) {
                auto* b = qobject_cast<QAbstractButton*>(a->object());
                ASSERT_TRUE(b);
                EXPECT_TRUE(s.checkable) << nomDe(a).toStdString();
                // Checked exactly while selected: before verification the
                // name says so; after it, a selected answer stays checked
                // under its mark.
                EXPECT_EQ(bool(s.checked), b->isChecked()) << nomDe(a).toStdString();
                if (b->accessibleName().endsWith(QStringLiteral(": sélectionnée"))) {
                    EXPECT_TRUE(s.checked) << nomDe(a).toStdString();
                }
                if (b->accessibleName().endsWith(QStringLiteral("non sélectionnée"))) {
                    EXPECT_FALSE(s.checked) << nomDe(a).toStdString();
                }
            }
        });
        EXPECT_GT(vus, 20);
    }

    // At a question: the focus on the question, shown, read with it.
    void attendFocusSurQuestion(const QString& texte, int numero)
    {
        QWidget* f = QApplication::focusWidget();
        ASSERT_EQ(f, question()) << (f ? f->objectName().toStdString() : "aucun");
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->accessibleName(), texte);
        EXPECT_TRUE(f->accessibleDescription().startsWith(QStringLiteral("Question %1 sur 2.").arg(numero)))
            << f->accessibleDescription().toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(coche(i)->accessibleDescription().endsWith(QStringLiteral("Question : ") + texte)) << i;
    }

    // At the end: the way back has the focus; Space on every hidden control
    // selects nothing and never hides it; Space on it closes the window.
    void finAuClavier(const QString& debutFin)
    {
        ASSERT_EQ(tag(), QStringLiteral("Fermer"));
        ASSERT_EQ(QApplication::focusWidget(), suivant());
        EXPECT_TRUE(suivant()->isVisible());
        EXPECT_EQ(suivant()->accessibleName(), QStringLiteral("Revenir à l'accueil."));
        EXPECT_TRUE(suivant()->accessibleDescription().startsWith(debutFin)) << suivant()->accessibleDescription().toStdString();
        QAccessibleInterface* annonce = QAccessible::queryAccessibleInterface(c(QStringLiteral("Annonce")));
        ASSERT_TRUE(annonce);
        EXPECT_EQ(annonce->role(), QAccessible::Notification);
        EXPECT_TRUE(annonce->text(QAccessible::Name).startsWith(debutFin));
        EXPECT_TRUE(annonce->text(QAccessible::Name).endsWith(QStringLiteral("Espace pour revenir à l'accueil.")));
        const QString sortie = ctx().transfert;
        for (QWidget* x : w->findChildren<QWidget*>()) {
            if (x->isVisibleTo(w.get()))
                continue;
            x->setFocus();
            QTest::keyClick(x, Qt::Key_Space);
            QTest::keyClick(x, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_TRUE(suivant()->isVisible()) << x->objectName().toStdString();
            EXPECT_EQ(tag(), QStringLiteral("Fermer"));
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(coche(i)->isChecked()) << i;
        EXPECT_EQ(ctx().transfert, sortie);
        suivant()->setFocus();
        touche(Qt::Key_Space);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(w->chapitreTermine());
    }
};

} // namespace

// The whole chapter by keys, in the three modes of the button: a first pass
// of a group with a second pass (Suite, no feedback), a second pass (Vérifier
// with marks and comments) and a single pass without threshold.
TEST_F(AccesQuiz, LeFocusPorteChaqueQuestionPuisLeRetour)
{
    struct Cas {
        const char* nom;
        const char* code;
        const char* limite;
        bool marques;   // marks and comments shown once verified
    };
    const Cas cas[] = {
        {"premier passage avec second passage", "100oka6_AB12.zip", "080", false},
        {"second passage", "200oka6_AB12.zip", "080", true},
        {"passage unique sans seuil", "100oka6_AB12.zip", "000", false},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        ouvre(QString::fromLatin1(k.code), QString::fromLatin1(k.limite));
        const bool verifier = tag() == QStringLiteral("Vérifier");

        // Question 1: the focus on the question; Space there selects nothing.
        attendFocusSurQuestion(QStringLiteral("Qui part dans la forêt ?"), 1);
        verifieArbre(false);
        touche(Qt::Key_Space);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(coche(i)->isChecked()) << i;
        EXPECT_FALSE(suivant()->isVisible());
        // A wrong answer selected, by Tab and Space: checked, and named so.
        choisitAuClavier(0);
        EXPECT_TRUE(coche(0)->isChecked());
        EXPECT_EQ(coche(0)->accessibleName(), QStringLiteral("Le renard : sélectionnée"));
        verifieArbre(false);
        ASSERT_TRUE(tabJusqua(suivant()));
        touche(Qt::Key_Space);
        if (verifier) {
            // Verified: the focus stays on the button, which now says what
            // the window shows.
            ASSERT_EQ(QApplication::focusWidget(), suivant());
            EXPECT_EQ(tag(), QStringLiteral("Suite"));
            const QString dit = suivant()->accessibleDescription();
            EXPECT_TRUE(dit.startsWith(QStringLiteral("Question manquée."))) << dit.toStdString();
            // Said as it appears: a notification with the same text.
            QAccessibleInterface* annonce = QAccessible::queryAccessibleInterface(c(QStringLiteral("Annonce")));
            ASSERT_TRUE(annonce);
            EXPECT_EQ(annonce->role(), QAccessible::Notification);
            EXPECT_FALSE(annonce->state().invisible);
            EXPECT_EQ(annonce->text(QAccessible::Name), dit);
            if (k.marques) {
                EXPECT_EQ(dit, QStringLiteral("Question manquée. Le renard : mauvaise réponse. Non, le renard dort, "
                                              "dans son terrier. Le loup : réponse oubliée. Oui, le loup part seul. "
                                              "L'ours : non sélectionnée. Espace pour la suite."));
                EXPECT_EQ(coche(1)->accessibleName(), QStringLiteral("Le loup : réponse oubliée"));
                EXPECT_EQ(coche(1)->accessibleDescription(), QStringLiteral("Oui, le loup part seul."));
            } else {
                EXPECT_EQ(dit, QStringLiteral("Question manquée. Espace pour la suite."));
            }
            verifieArbre(k.marques);
            touche(Qt::Key_Space);
        }

        // Question 2: the focus on the new question, never on an answer;
        // nothing of the question before is left to be said.
        attendFocusSurQuestion(QStringLiteral("Que voit-il dans le ciel ?"), 2);
        EXPECT_FALSE(c(QStringLiteral("Annonce"))->isVisible());
        EXPECT_TRUE(c(QStringLiteral("Annonce"))->accessibleName().isEmpty());
        EXPECT_TRUE(question()->accessibleDescription().endsWith(QStringLiteral("2 réponses attendues.")));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(coche(i)->isChecked()) << i;
        verifieArbre(false);
        choisitAuClavier(0);
        choisitAuClavier(2);
        ASSERT_TRUE(tabJusqua(suivant()));
        touche(Qt::Key_Space);
        if (verifier) {
            EXPECT_TRUE(suivant()->accessibleDescription().startsWith(QStringLiteral("Question réussie.")));
            verifieArbre(k.marques);
            touche(Qt::Key_Space);
        }

        // The end.
        finAuClavier(QStringLiteral("67% de réussite."));
    }
}

// The ways out when nothing can be asked give the focus to "Fermer" too.
TEST_F(AccesQuiz, SansQuestionLeFocusVaAuRetour)
{
    QFile::remove(ctx().dossierTampon + QStringLiteral("questions.txt"));
    ouvre(QStringLiteral("100oka6_AB12.zip"), QStringLiteral("080"));
    finAuClavier(QStringLiteral("Les questions de ce livre ne peuvent pas être lues."));
}

// "Écouter" and F2 hand the voice the question and its answers as shown,
// then with feedback the marks and comments, then the end text; the button
// is large, named and in the Tab order after the question.
TEST_F(AccesQuiz, EcouterLitLaQuestionEtSesReponses)
{
    avecVoix();
    ouvre(QStringLiteral("200oka6_AB12.zip"), QStringLiteral("080"), true);
    ASSERT_EQ(voix.creees, 1);
    ASSERT_TRUE(ecouter()->isVisible());
    EXPECT_EQ(ecouter()->text(), QStringLiteral("Écouter"));
    EXPECT_EQ(ecouter()->accessibleName(), QStringLiteral("Écouter"));
    EXPECT_GE(ecouter()->height(), 60);
    EXPECT_GE(ecouter()->width(), 150);
    const QRect zone = ecouter()->geometry();
    for (QWidget* x : w->findChildren<QWidget*>()) {
        if (x != ecouter() && x->isVisibleTo(w.get()) && x->parentWidget() == w.get()
            && x->objectName() != QLatin1String("Etiq(0)") && x->objectName() != QLatin1String("CadreIllustration")) {
            EXPECT_FALSE(zone.intersects(x->geometry())) << x->objectName().toStdString();
        }
    }
    oka::test::capture(w.get(), QStringLiteral("quiz_ecouter"));

    const QString q1 = QStringLiteral("Question 1 sur 2. Qui part dans la forêt ? Réponse 1 : Le renard. "
                                      "Réponse 2 : Le loup. Réponse 3 : L'ours.");
    EXPECT_EQ(w->texteALire(), q1);
    touche(Qt::Key_F2);
    ASSERT_EQ(voix.dits, QStringList{q1});
    // Tab from the question reaches "Écouter" first; Space reads.
    touche(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ecouter());
    touche(Qt::Key_Space);
    EXPECT_EQ(voix.dits.size(), 2);
    EXPECT_EQ(voix.dits.value(1), q1);

    // Verified with feedback: what is read is what is shown.
    choisitAuClavier(1);
    ASSERT_TRUE(tabJusqua(suivant()));
    touche(Qt::Key_Space);
    touche(Qt::Key_F2);
    EXPECT_EQ(voix.dits.value(2),
              QStringLiteral("Question 1 sur 2. Qui part dans la forêt ? Réponse 1 : Le renard : non sélectionnée. "
                             "Non, le renard dort, dans son terrier. Réponse 2 : Le loup : bonne réponse. "
                             "Oui, le loup part seul. Réponse 3 : L'ours : non sélectionnée."));
    touche(Qt::Key_Space);
    EXPECT_EQ(w->texteALire(), QStringLiteral("Question 2 sur 2. Que voit-il dans le ciel ? Réponse 1 : La lune. "
                                              "Réponse 2 : Le soleil. Réponse 3 : Les étoiles. 2 réponses attendues."));
    choisitAuClavier(0);
    choisitAuClavier(1);
    ASSERT_TRUE(tabJusqua(suivant()));
    touche(Qt::Key_Space);
    touche(Qt::Key_Space);
    // The end text.
    ASSERT_EQ(tag(), QStringLiteral("Fermer"));
    touche(Qt::Key_F2);
    EXPECT_TRUE(voix.dits.last().startsWith(QStringLiteral("33% de réussite. Ce n'est pas encore au point"))) << voix.dits.last().toStdString();
    EXPECT_FALSE(voix.dits.last().contains(QLatin1Char('\n')));
    touche(Qt::Key_Space);
    EXPECT_FALSE(w->isVisible());
    EXPECT_GE(voix.arrets, 1);   // leaving stops the voice
}

// Without a voice, or in a group that does not ask for it, there is no
// button, F2 does nothing, and the quiz is otherwise the same.
TEST_F(AccesQuiz, SansVoixNiReglagePasDeBouton)
{
    struct Cas {
        const char* nom;
        bool voixPossible;
        bool lecture;
        int creees;
    } cas[] = {
        {"réglage sans voix", false, true, 1},
        {"voix sans réglage", true, false, 0},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        voix = Enregistrement();
        if (k.voixPossible)
            avecVoix();
        else
            FixeFabriqueVoix([this](QString& raison) -> std::unique_ptr<Voix> {
                ++voix.creees;
                raison = QStringLiteral("aucun moteur de synthèse vocale");
                return nullptr;
            });
        ouvre(QStringLiteral("300oka6_AB12.zip"), QStringLiteral("000"), k.lecture);
        EXPECT_EQ(voix.creees, k.creees);
        EXPECT_FALSE(ecouter()->isVisible());
        touche(Qt::Key_F2);
        EXPECT_TRUE(voix.dits.isEmpty());
        ASSERT_EQ(QApplication::focusWidget(), question());
        touche(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), coche(0));   // straight to the first answer
    }
}

// The spoken texts: pauses for line breaks, the number of answers expected.
TEST(TexteALire, PausesEtReponsesAttendues)
{
    struct Cas {
        const char* texte;
        const char* dit;
    } cas[] = {
        {"Non, le chat reste\nau chaud.", "Non, le chat reste, au chaud."},
        {" 75% de réussite.\n\nA lire pour la prochaine fois.\nLa nuit\npages 31 à 40",
         "75% de réussite. A lire pour la prochaine fois. La nuit, pages 31 à 40."},
        {"Vous devez avoir lu :\nLe départ", "Vous devez avoir lu : Le départ."},
        {"", ""},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(PhrasesALire(QString::fromUtf8(k.texte)), QString::fromUtf8(k.dit)) << k.texte;
    QuestionALire q;
    q.numero = 3;
    q.nombre = 4;
    q.question = QStringLiteral("Lesquels ?");
    q.attendues = 0;
    q.reponses = {{QStringLiteral("Froide (Possible !)"), QString(), QString()}, {QStringLiteral("Noire"), QString(), QString()}};
    EXPECT_EQ(TexteQuestionALire(q), QStringLiteral("Question 3 sur 4. Lesquels ? Réponse 1 : Froide (Possible !). "
                                                    "Réponse 2 : Noire. Aucune réponse à cocher."));
}
