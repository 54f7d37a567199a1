// The quiz window driven offscreen through whole chapters: Suite mode of a
// first pass with a threshold, Vérifier mode of a single pass, a second pass
// with feedback and comments, possible answers, questions without a right
// answer, and the ways out when nothing can be asked.
#include "BoutonImage.h"
#include "Contexte.h"
#include "DossierTest.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "Interrogation.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

// Prefixes the picture name so captures of this window share one naming scheme. The call is
// qualified because an unqualified one would find this function instead of the shared helper.
void capture(QWidget* w, const char* nom)
{
    oka::test::capture(w, QStringLiteral("interrogation_") + QString::fromUtf8(nom));
}

// A small novel: four chapters. Chapter 02 is the worked example of the
// scoring (three questions), chapter 03 the last one, with a possible answer,
// a question without right answer and a question after a gap.
const char* const kQuestions[] = {
    "[____otitre]Tom et le renard",
    "[____oauteur]Anne Martin",
    "[____oimage]Couverture.png",
    "[00__titre]Le départ",
    "[00__page]pages 5 à 12",
    "[0000q]Où habite Tom ?",
    "[0000r1]j|Dans une ferme",
    "[0000r2]En ville",
    "[01__titre]La rivière",
    "[02__titre]La forêt",
    "[02__page]pages 21 à 30",
    "[0200q]Qui part de la maison ?",
    "[0200r1]j|Tom, le petit garçon",
    "[0200r2]Le chat",
    "[0200r3]Le chien",
    "[0200c1]Oui, c'est Tom.",
    "[0200c2]Non, le chat reste|au chaud.",
    "[0201q]Que voit-il dans la forêt ?",
    "[0201r1]Un ours",
    "[0201r2]Un lapin",
    "[0201r3]j|Un renard",
    "[0201c3]Oui, un renard roux.",
    "[0202q]Qu'emporte-t-il ?",
    "[0202r1]j|Une lampe",
    "[0202r2]Un livre",
    "[0202r3]Un ballon",
    "[0202r4]j|Une pomme",
    "[0202c4]Oui, pour le goûter.",
    "[03__titre]La nuit",
    "[03__page]pages 31 à 40",
    "[03__imagedebut]Nuit.png",
    "[03__imagefin]Fin.png",
    "[0300q]Comment est la nuit ?",
    "[0300r1]p|Froide",
    "[0300r2]j|Noire",
    "[0300r3]Chaude",
    "[0301q]Quels animaux peut-on entendre ?",
    "[0301r1]p|Un hibou",
    "[0301r2]Un éléphant",
    "[0301r3]p|Une chouette",
    "[0303q]Jamais posée : elle suit un trou.",
    "[0303r1]j|Oui",
};

// Joins the lines above with CRLF into the text of questions.txt. In a key such as [0200r1] the
// digits are chapter 02 and question 00, and r1 is the first answer. Answers are numbered from 1
// in the file but from 0 in the widgets, so [0200r1] is reponse(0). The prefix j| marks a right
// answer and p| a possible one; elsewhere in a text, | becomes a line break.
QString texteQuestions()
{
    QString t;
    for (const char* l : kQuestions)
        t += QString::fromUtf8(l) + CRLF;
    return t;
}

// Returns void because ASSERT_TRUE can only be used in a void function. A failed save ends this
// helper but not the SetUp that called it.
void image(const QString& chemin, int w, int h, QColor c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    ASSERT_TRUE(i.save(chemin));
}

// Expected text colours: black before verification or when nothing is to be marked, green for a
// right answer selected, red for a wrong one selected, dark red for a right one left out, dark
// yellow for a possible one.
const QColor kNoir(0, 0, 0);
const QColor kVert(0, 128, 0);
const QColor kRouge(255, 0, 0);
const QColor kRougeFonce(128, 0, 0);
const QColor kJauneFonce(128, 128, 0);

// Fixture that opens the window on a prepared buffer folder and drives it by real mouse clicks.
// Input and result both travel through ctx().transfert, so a test sets it by ouvre() and reads it
// back once the chapter is over.
struct Quiz : ::testing::Test {
    DossierTest d;
    InteractionTest ui;
    // Declared last so that it is destroyed first: the window was built on the Contexte that d
    // gives access to, and must go before it.
    std::unique_ptr<Interrogation> w;

    Contexte& ctx() { return d.ctx(); }

    void SetUp() override
    {
        // The buffer is filled before a window opens. A test that needs other questions overwrites
        // questions.txt before it calls ouvre().
        d.ecrit(ctx().dossierTampon + QStringLiteral("questions.txt"), texteQuestions());
        // The question text names Couverture.png with a capital, while the file is written in
        // lower case. On a case-sensitive file system the cover is therefore found only if the
        // lookup ignores case.
        image(ctx().dossierTampon + QStringLiteral("couverture.png"), 200, 300, QColor(60, 120, 200));
        image(ctx().dossierTampon + QStringLiteral("Nuit.png"), 800, 400, QColor(20, 20, 80));
        image(ctx().dossierTampon + QStringLiteral("Fin.png"), 300, 200, QColor(240, 200, 40));
    }

    // Builds the hand-over text the window starts from. In code, the first digit is the pass (1
    // first, 2 second, 3 single), the next two are the chapter, and the rest names the
    // questionnaire: 102oka6_3F0A.zip is a first pass on chapter 02. limite is the percentage to
    // reach. No line break follows it, whereas the text written at the end of a chapter does have
    // one there.
    QString entree(const QString& code, const QString& limite)
    {
        return QStringLiteral("[_NOM]Léa\r\n[FC]") + code + QStringLiteral("\r\n[LIMITE]") + limite;
    }
    void ouvre(const QString& code, const QString& limite)
    {
        // The text must be in place before the window is built, since ctx() is the one thing
        // handed to it.
        ctx().transfert = entree(code, limite);
        // When a test opens a second window, the new one is built before the assignment destroys
        // the previous one.
        w = std::make_unique<Interrogation>(ctx());
        w->show();
        QCoreApplication::processEvents();
    }
    // Looks a child widget up by its object name, so the tests depend on these names, index in
    // brackets included.
    template <typename T = QWidget>
    T* c(const QString& nom) { return oka::test::enfant<T>(w.get(), nom); }
    QLabel* etiq(int i) { return c<QLabel>(QStringLiteral("Etiq(%1)").arg(i)); }
    // One numbered series holds the question and its answers: 0 is the question, odd numbers are
    // answers and even numbers from 2 are comments. Answer 3 is thus Saisie_Question(7) and its
    // comment Saisie_Question(8), and five answers fill 0 to 10.
    QLabel* saisie(int k) { return c<QLabel>(QStringLiteral("Saisie_Question(%1)").arg(k)); }
    QLabel* reponse(int i) { return saisie(2 * i + 1); }
    QLabel* commentaire(int i) { return saisie(2 * i + 2); }
    BoutonImage* coche(int i) { return c<BoutonImage>(QStringLiteral("Coche_Juste(%1)").arg(i)); }
    BoutonImage* suivant() { return c<BoutonImage>(QStringLiteral("Btn_Suivant")); }
    QLabel* cercle(int i) { return c<QLabel>(QStringLiteral("cercle(%1)").arg(i)); }
    // Asks for visibility relative to the window, so the answer does not depend on the window
    // itself being on screen. A null pointer counts as not visible, which lets a test check a
    // widget that may not exist.
    bool visible(QWidget* x) { return x && x->isVisibleTo(w.get()); }
    // The tag tells what the next click on the button will do: Vérifier marks the question, Suite
    // moves on, Fermer leaves the window.
    QString tag() { return suivant()->property("tag").toString(); }
    QColor couleur(QLabel* l) { return l->palette().color(QPalette::WindowText); }

    // Clicks as a user would, so a hidden widget is refused rather than clicked. The failed
    // assertion leaves this helper only; the calling test carries on.
    void clic(QWidget* x)
    {
        ASSERT_TRUE(visible(x)) << x->objectName().toStdString() << " caché";
        QTest::mouseClick(x, Qt::LeftButton);
        // Lets queued events run before the caller checks the result.
        QCoreApplication::processEvents();
    }
    // Toggles: a second call on the same answer deselects it, unless the answer is locked.
    void choisit(int i) { clic(coche(i)); }
    // Presses the one button at the bottom of the dialogue's flow, whatever its current role. In
    // Vérifier mode a question therefore takes two calls, one to mark it and one to move on.
    void suite() { clic(suivant()); }

    QImage ressource(const char* nom)
    {
        return QImage(resoutNom(ctx().dossierRessources, QString::fromLatin1(nom)));
    }
    bool montre(BoutonImage* b, const char* nom)
    {
        // The resource is converted to the format of the displayed picture first, because going
        // through a pixmap can change the format and equal pictures would then compare as
        // different.
        return b->aImage() && b->image().toImage() == ressource(nom).convertToFormat(b->image().toImage().format());
    }
    bool montre(QLabel* l, const char* nom)
    {
        const QImage i = l->pixmap().toImage();
        // The null check matters: without it, a label with no picture would match a resource that
        // could not be loaded, as two null images compare equal.
        return !i.isNull() && i == ressource(nom).convertToFormat(i.format());
    }
    // The question shown, with its answers and their buttons.
    void attendQuestion(const QString& question, const QStringList& reponses)
    {
        EXPECT_EQ(saisie(0)->text(), question);
        EXPECT_TRUE(visible(saisie(0)));
        // Goes through the five rows, not just those in use, so a row left over from a previous
        // question with more answers is caught: it must be empty and hidden. Comments must be
        // hidden as well, since nothing has been verified yet.
        for (int i = 0; i < 5; ++i) {
            const QString r = i < reponses.size() ? reponses[i] : QString();
            EXPECT_EQ(reponse(i)->text(), r) << i;
            EXPECT_EQ(visible(reponse(i)), !r.isEmpty()) << i;
            EXPECT_EQ(visible(coche(i)), !r.isEmpty()) << i;
            EXPECT_FALSE(visible(commentaire(i))) << i;
            if (!r.isEmpty()) {
                EXPECT_TRUE(montre(coche(i), "btn_gauche.gif")) << i;
                EXPECT_EQ(couleur(reponse(i)), kNoir) << i;
            }
        }
    }
};

} // namespace

TEST_F(Quiz, ControlsTitleAndNoCloseBox)
{
    // First pass on chapter 02 with 80 % to reach.
    ouvre(QStringLiteral("102oka6_3F0A.zip"), QStringLiteral("080"));
    EXPECT_EQ(w->objectName(), QStringLiteral("Interrogation"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("OKA6 - Interrogation - Léa"));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->size(), QSize(994, 575));
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(etiq(i));
    for (int k = 0; k <= 10; ++k)
        EXPECT_TRUE(saisie(k));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(coche(i));
    for (const char* nom : {"Illustration", "CadreIllustration", "apercu", "Btn_Suivant", "cercle(0)"})
        EXPECT_TRUE(w->findChild<QWidget*>(QString::fromLatin1(nom))) << nom;
    EXPECT_EQ(etiq(1)->text(), QStringLiteral("Tom et le renard"));
    EXPECT_EQ(etiq(1)->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The chapter line joins the title and the page text of the chapter given by the code, here
    // [02__titre] and [02__page].
    EXPECT_EQ(etiq(2)->text(), QStringLiteral("La forêt - pages 21 à 30"));
    EXPECT_GE(etiq(1)->font().pointSizeF(), 14.0);
    EXPECT_GE(reponse(0)->font().pointSizeF(), 12.0);
    EXPECT_EQ(coche(0)->height(), 64);

    // The chapter has no start picture: the cover, fitted into the frame
    // (200 x 300 is smaller than the frame, so it keeps its size).
    auto* ill = c<QLabel>(QStringLiteral("Illustration"));
    auto* cadre = c<QWidget>(QStringLiteral("CadreIllustration"));
    EXPECT_TRUE(visible(ill));
    EXPECT_EQ(ill->size(), QSize(200, 300));
    EXPECT_TRUE(cadre->geometry().contains(ill->geometry()));
    EXPECT_GE(ill->x(), w->width() / 2);

    // Nothing leaves the window before the chapter is over.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    w->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    // The hand-over text must be untouched, so an attempt to leave early writes no partial result.
    EXPECT_EQ(ctx().transfert, entree(QStringLiteral("102oka6_3F0A.zip"), QStringLiteral("080")));
}

TEST_F(Quiz, FirstPassWithThresholdGivesNoFeedbackAndAsksAgain)
{
    ouvre(QStringLiteral("102oka6_3F0A.zip"), QStringLiteral("080"));
    // One circle per question.
    EXPECT_EQ(w->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^cercle\\(\\d\\)$"))).size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(montre(cercle(i), "vogr.gif")) << i;
    EXPECT_GT(cercle(1)->x(), cercle(0)->x());

    // Question 1: one right answer, so the button comes with the first
    // selection; Etiq(0) is shown empty in its place until then.
    attendQuestion(QStringLiteral("Qui part de la maison ?"),
                   {QStringLiteral("Tom, le petit garçon"), QStringLiteral("Le chat"), QStringLiteral("Le chien")});
    EXPECT_EQ(tag(), QStringLiteral("Suite"));
    EXPECT_TRUE(montre(suivant(), "btn_droite.gif"));
    EXPECT_EQ(suivant()->toolTip(), QStringLiteral("Suite..."));
    EXPECT_EQ(suivant()->accessibleName(), QStringLiteral("Suite..."));
    EXPECT_FALSE(visible(suivant()));
    EXPECT_TRUE(visible(etiq(0)));
    EXPECT_EQ(etiq(0)->text(), QString());
    capture(w.get(), "1_premier_passage");
    // The starting position is kept to check the move: a selected button jumps from the left of
    // the Suite button to its right, and returns to exactly this x when deselected.
    const int gauche = coche(0)->x();
    choisit(0);
    EXPECT_TRUE(montre(coche(0), "btn_coche.gif"));
    EXPECT_EQ(coche(0)->toolTip(), QStringLiteral("Désélectionner."));
    EXPECT_GT(coche(0)->x(), gauche);
    EXPECT_LT(gauche, suivant()->x());
    EXPECT_GT(coche(0)->x(), suivant()->x());
    EXPECT_TRUE(visible(suivant()));
    EXPECT_FALSE(visible(etiq(0)));
    capture(w.get(), "2_premier_passage_choisi");
    // Deselecting takes the button away again; the answer clicked by its
    // text selects it too.
    choisit(0);
    EXPECT_TRUE(montre(coche(0), "btn_gauche.gif"));
    EXPECT_EQ(coche(0)->toolTip(), QStringLiteral("Sélectionner."));
    EXPECT_EQ(coche(0)->x(), gauche);
    EXPECT_FALSE(visible(suivant()));
    // Here the click goes to the answer's label, not to its button.
    clic(reponse(0));
    EXPECT_TRUE(montre(coche(0), "btn_coche.gif"));
    suite();

    // Question 2: no feedback on the first pass, only the circle.
    EXPECT_TRUE(montre(cercle(0), "vove.gif"));
    attendQuestion(QStringLiteral("Que voit-il dans la forêt ?"),
                   {QStringLiteral("Un ours"), QStringLiteral("Un lapin"), QStringLiteral("Un renard")});
    // Answer 1 is wrong, the right one being answer 2. This is the one mistake that brings the
    // score down to 75 %.
    choisit(1);
    suite();
    EXPECT_TRUE(montre(cercle(1), "voro.gif"));

    // Question 3: two right answers.
    attendQuestion(QStringLiteral("Qu'emporte-t-il ?"), {QStringLiteral("Une lampe"), QStringLiteral("Un livre"),
                                                          QStringLiteral("Un ballon"), QStringLiteral("Une pomme")});
    EXPECT_EQ(etiq(0)->text(), QStringLiteral(" 2 réponses attendues."));
    EXPECT_TRUE(visible(etiq(0)));
    // The button appears when the number of selected answers equals the number expected, whether
    // or not they are right: one is too few, two is enough, three is too many.
    choisit(0);
    EXPECT_FALSE(visible(suivant()));
    choisit(3);
    EXPECT_TRUE(visible(suivant()));
    choisit(2);   // a third answer: the button goes again
    EXPECT_FALSE(visible(suivant()));
    EXPECT_TRUE(visible(etiq(0)));
    choisit(2);
    EXPECT_TRUE(visible(suivant()));
    // Two questions have been left by now, yet the result is still unwritten: it is handed over
    // when the last question is done.
    EXPECT_EQ(ctx().transfert, entree(QStringLiteral("102oka6_3F0A.zip"), QStringLiteral("080")));
    suite();

    // End of chapter: 6 / 8 = 75 %, below 80: the same chapter again.
    EXPECT_TRUE(montre(cercle(2), "vove.gif"));
    EXPECT_TRUE(visible(etiq(3)));
    EXPECT_EQ(etiq(3)->text(),
              QStringLiteral(" 75% de réussite.\n\nC'est assez bien mais il y a encore des erreurs !\n"
                             "Relisez attentivement car vous serez interrogé sur le même chapitre.\n"));
    EXPECT_EQ(tag(), QStringLiteral("Fermer"));
    EXPECT_TRUE(montre(suivant(), "btn_retour.gif"));
    EXPECT_EQ(suivant()->toolTip(), QStringLiteral("Revenir à l'accueil."));
    EXPECT_TRUE(visible(suivant()));
    EXPECT_FALSE(visible(etiq(0)));
    for (int k = 0; k <= 10; ++k)
        EXPECT_FALSE(visible(saisie(k))) << k;
    // The pass digit goes from 1 to 2 and the chapter stays 02. In [DET] each question ends with a
    // dash, and a letter comes before the answer's index: j right and selected, f wrong and
    // selected, o right but left out. So f1o2 reads as answer 1 chosen by mistake and answer 2
    // missed.
    EXPECT_EQ(ctx().transfert, QStringLiteral("[_NOM]Léa\r\n[FC]202oka6_3F0A.zip\r\n[LIMITE]080\r\n[SC]75\r\n"
                                              "[DET]j0-f1o2-j0j3-\r\n"));
    capture(w.get(), "3_fin_echec");
    suite();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(w->chapitreTermine());
}

TEST_F(Quiz, SinglePassVerifiesEachQuestionWithFeedback)
{
    // Single pass on chapter 02, without threshold. The answers given are the same as in the test
    // before, so the score and [DET] must come out the same and only the feedback differs.
    ouvre(QStringLiteral("302oka6_3F0A.zip"), QStringLiteral("000"));
    auto* ill = c<QLabel>(QStringLiteral("Illustration"));
    EXPECT_EQ(tag(), QStringLiteral("Vérifier"));
    EXPECT_TRUE(montre(suivant(), "btn_verifier.gif"));
    EXPECT_EQ(suivant()->toolTip(), QStringLiteral("Vérifier."));

    // Question 1: the right answer; answer 2, not selected and wrong, has a
    // comment: it gets the double arrow towards it.
    choisit(0);
    EXPECT_TRUE(visible(suivant()));
    suite();
    EXPECT_EQ(tag(), QStringLiteral("Suite"));
    EXPECT_TRUE(montre(suivant(), "btn_droite.gif"));
    EXPECT_EQ(couleur(reponse(0)), kVert);
    EXPECT_TRUE(montre(coche(0), "smre.gif"));
    EXPECT_EQ(couleur(reponse(1)), kNoir);
    EXPECT_TRUE(montre(coche(1), "fleche_double.gif"));
    // Answer 2 is also wrong and unselected, but it has no comment to point to, so its button
    // loses its picture.
    EXPECT_FALSE(coche(2)->aImage());
    EXPECT_TRUE(visible(commentaire(0)));
    EXPECT_EQ(commentaire(0)->text(), QStringLiteral("Oui, c'est Tom."));
    EXPECT_EQ(couleur(commentaire(0)), kVert);
    EXPECT_TRUE(visible(commentaire(1)));
    EXPECT_EQ(commentaire(1)->text(), QStringLiteral("Non, le chat reste\nau chaud."));
    EXPECT_FALSE(visible(commentaire(2)));
    EXPECT_FALSE(visible(ill));   // the comments take the right half
    EXPECT_TRUE(montre(cercle(0), "vove.gif"));
    // Verified answers are locked; the selected one went back left.
    EXPECT_LT(coche(0)->x(), suivant()->x());
    // Both clicks must change nothing: an answer not selected and one selected are tried in turn.
    clic(coche(1));
    clic(coche(0));
    EXPECT_TRUE(montre(coche(0), "smre.gif"));
    EXPECT_TRUE(montre(coche(1), "fleche_double.gif"));
    suite();

    // Question 2: the picture is back; a wrong answer instead of the right one.
    EXPECT_TRUE(visible(ill));
    EXPECT_EQ(tag(), QStringLiteral("Vérifier"));
    choisit(1);
    suite();
    EXPECT_EQ(couleur(reponse(1)), kRouge);
    EXPECT_TRUE(montre(coche(1), "smec.gif"));
    // Answer 2 was right but not selected, so it gets the picture and colour of a forgotten
    // answer, and its comment takes the same colour.
    EXPECT_EQ(couleur(reponse(2)), kRougeFonce);
    EXPECT_TRUE(montre(coche(2), "smou.gif"));
    EXPECT_EQ(couleur(commentaire(2)), kRougeFonce);
    EXPECT_FALSE(visible(commentaire(0)));
    EXPECT_TRUE(montre(cercle(1), "voro.gif"));
    suite();

    // Question 3: both right answers.
    choisit(0);
    choisit(3);
    suite();
    EXPECT_TRUE(montre(coche(0), "smre.gif"));
    EXPECT_TRUE(montre(coche(3), "smre.gif"));
    EXPECT_EQ(couleur(commentaire(3)), kVert);
    suite();

    // A single pass always moves on; each question was scored once.
    EXPECT_EQ(etiq(3)->text(), QStringLiteral(" 75% de réussite.\n\nC'est assez bien mais il y a encore des erreurs !\n"
                                              "\nA lire pour la prochaine fois.\nLa nuit\npages 31 à 40"));
    // The code goes from 302 to 103: chapter plus one, and the pass digit back to 1 rather than
    // kept at 3.
    EXPECT_EQ(ctx().transfert, QStringLiteral("[_NOM]Léa\r\n[FC]103oka6_3F0A.zip\r\n[LIMITE]000\r\n[SC]75\r\n"
                                              "[DET]j0-f1o2-j0j3-\r\n"));
}

TEST_F(Quiz, AFirstPassWithoutThresholdVerifiesOnceWithoutFeedback)
{
    // A first pass reaching the quiz with a threshold of 0: "Vérifier" mode,
    // but no feedback, and "Suite" does not score the question a second time.
    ouvre(QStringLiteral("100oka6_3F0A.zip"), QStringLiteral("000"));
    EXPECT_EQ(tag(), QStringLiteral("Vérifier"));
    choisit(1);
    // This click verifies: the circle turns red, but the texts keep their colour and no comment
    // appears.
    suite();
    EXPECT_EQ(tag(), QStringLiteral("Suite"));
    EXPECT_EQ(couleur(reponse(1)), kNoir);
    EXPECT_FALSE(coche(1)->aImage());
    EXPECT_FALSE(visible(commentaire(0)));
    EXPECT_TRUE(montre(cercle(0), "voro.gif"));
    suite();
    // Chapter 00 has a single question, so it ends here. [DET] follows the order of the answers,
    // not of the clicks: the missed answer 0 comes before the selected answer 1. A second scoring
    // would show as o0f1- written twice. A score of 0 meets a threshold of 0, so the code moves to
    // chapter 01.
    EXPECT_EQ(ctx().transfert, QStringLiteral("[_NOM]Léa\r\n[FC]101oka6_3F0A.zip\r\n[LIMITE]000\r\n[SC]0\r\n"
                                              "[DET]o0f1-\r\n"));
}

TEST_F(Quiz, SecondPassWithFeedbackNeverAsksAThirdTime)
{
    // Second pass with a threshold of 100, which the wrong answers below cannot reach.
    ouvre(QStringLiteral("202oka6_3F0A.zip"), QStringLiteral("100"));
    EXPECT_EQ(tag(), QStringLiteral("Vérifier"));
    choisit(2);   // wrong: "Le chien"
    suite();
    EXPECT_EQ(couleur(reponse(0)), kRougeFonce);
    EXPECT_TRUE(montre(coche(0), "smou.gif"));
    EXPECT_EQ(couleur(reponse(2)), kRouge);
    EXPECT_TRUE(montre(coche(2), "smec.gif"));
    EXPECT_EQ(couleur(commentaire(0)), kRougeFonce);
    EXPECT_TRUE(montre(coche(1), "fleche_double.gif"));
    capture(w.get(), "4_second_passage_commentaires");
    suite();
    choisit(2);
    suite();
    EXPECT_EQ(couleur(reponse(2)), kVert);
    EXPECT_EQ(commentaire(2)->text(), QStringLiteral("Oui, un renard roux."));
    EXPECT_TRUE(visible(commentaire(2)));
    suite();
    // Two wrong answers are chosen because two are expected; with only one the button would stay
    // hidden.
    choisit(1);
    choisit(2);
    suite();
    EXPECT_EQ(couleur(reponse(0)), kRougeFonce);
    EXPECT_EQ(couleur(reponse(1)), kRouge);
    EXPECT_EQ(couleur(reponse(2)), kRouge);
    EXPECT_EQ(couleur(reponse(3)), kRougeFonce);
    EXPECT_TRUE(montre(cercle(2), "voro.gif"));
    suite();
    // 2 / 8 = 25 % against a threshold of 100: still the next chapter.
    EXPECT_EQ(LitCle(QStringLiteral("[SC]"), ctx().transfert), QStringLiteral("25"));
    // Question 1 gives o0f2 and question 2 gives j2. In question 3 both wrong answers were taken
    // and both right ones missed, hence o0f1f2o3. Only question 2 brings points, 2 out of 8.
    EXPECT_EQ(LitCle(QStringLiteral("[DET]"), ctx().transfert), QStringLiteral("o0f2-j2-o0f1f2o3-"));
    EXPECT_EQ(LitCle(QStringLiteral("[FC]"), ctx().transfert), QStringLiteral("103oka6_3F0A.zip"));
}

TEST_F(Quiz, PossibleAnswersQuestionsWithoutRightAnswerAndTheEndOfTheBook)
{
    ouvre(QStringLiteral("103oka6_3F0A.zip"), QStringLiteral("080"));
    // Questions 00, 01 and 03: three circles; 03 is never asked.
    EXPECT_TRUE(cercle(2));
    EXPECT_EQ(etiq(2)->text(), QStringLiteral("La nuit - pages 31 à 40"));
    auto* ill = c<QLabel>(QStringLiteral("Illustration"));
    // The label keeps the picture at its full size and is itself made smaller, so the pixmap is
    // compared with the file and the width with the frame.
    EXPECT_EQ(ill->pixmap().size(), QSize(800, 400));   // the chapter's own start picture
    EXPECT_LE(ill->width(), c<QWidget>(QStringLiteral("CadreIllustration"))->width());

    // A possible answer is revealed at once, even on a first pass, and does
    // not count as a selection.
    choisit(0);
    EXPECT_EQ(reponse(0)->text(), QStringLiteral("Froide (Possible !)"));
    EXPECT_EQ(couleur(reponse(0)), kJauneFonce);
    EXPECT_TRUE(montre(coche(0), "smpo.gif"));
    EXPECT_FALSE(visible(suivant()));
    capture(w.get(), "5_reponse_possible");
    choisit(0);   // locked: nothing more
    EXPECT_EQ(reponse(0)->text(), QStringLiteral("Froide (Possible !)"));
    // The one right answer of this question. The possible answer already revealed does not make
    // the selection one too many, so the button appears.
    choisit(1);
    EXPECT_TRUE(visible(suivant()));
    suite();
    EXPECT_TRUE(montre(cercle(0), "vove.gif"));

    // No right answer: the button is there at once; selecting a wrong answer
    // takes it away with a hint.
    EXPECT_EQ(saisie(0)->text(), QStringLiteral("Quels animaux peut-on entendre ?"));
    EXPECT_TRUE(visible(suivant()));
    EXPECT_FALSE(visible(etiq(0)));
    choisit(1);
    EXPECT_FALSE(visible(suivant()));
    EXPECT_TRUE(visible(etiq(0)));
    EXPECT_EQ(etiq(0)->text(), QStringLiteral("Aucune réponse à cocher."));
    // Deselecting the wrong answer brings the selection back to the zero answers expected, and the
    // button with it.
    choisit(1);
    EXPECT_TRUE(visible(suivant()));
    // A possible answer is revealed here too, and the button stays available because it is not
    // counted.
    choisit(2);
    EXPECT_EQ(reponse(2)->text(), QStringLiteral("Une chouette (Possible !)"));
    suite();

    // The gap after question 01 ends the chapter; its circle stays grey.
    EXPECT_TRUE(montre(cercle(1), "vove.gif"));
    EXPECT_TRUE(montre(cercle(2), "vogr.gif"));
    EXPECT_EQ(etiq(3)->text(), QStringLiteral(" 100% de réussite.\n\nAucune erreur. C'est parfait !\n"
                                              "\nTous les questionnaires ont été faits.\n"
                                              "Vous pourrez choisir une nouvelle lecture pour la prochaine fois."));
    // No chapter 04 follows, so [FC] is emptied while the threshold is kept. In [DET] the letter p
    // stands for a possible answer that was clicked. The wrong answer of the second question was
    // deselected in time and leaves no f1.
    EXPECT_EQ(ctx().transfert, QStringLiteral("[_NOM]Léa\r\n[FC]\r\n[LIMITE]080\r\n[SC]100\r\n[DET]p0j1-p2-\r\n"));
    // The chapter's end picture.
    EXPECT_TRUE(visible(ill));
    EXPECT_EQ(ill->pixmap().size(), QSize(300, 200));
    capture(w.get(), "6_fin_du_livre");
    // Once over, Escape leaves as "Fermer" does.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(Quiz, AChapterOfQuestionsWithoutRightAnswerScoresFull)
{
    // Replaces the novel with one chapter whose questions have possible and wrong answers but no
    // right one, so there is nothing to earn points with.
    d.ecrit(ctx().dossierTampon + QStringLiteral("questions.txt"),
            QStringLiteral("[00__titre]Un\r\n[0000q]Lesquels ?\r\n[0000r1]p|A\r\n[0000r2]B\r\n"
                           "[0001q]Et ici ?\r\n[0001r1]p|C\r\n"));
    ouvre(QStringLiteral("100oka6_3F0A.zip"), QStringLiteral("080"));
    // Leaves the first question with nothing selected, which is the correct reply to it.
    suite();
    choisit(0);
    suite();
    // The score must still come out as 100. The first question adds just its dash to [DET], the
    // second p0 and a dash. With no further chapter, [FC] is emptied.
    EXPECT_EQ(ctx().transfert, QStringLiteral("[_NOM]Léa\r\n[FC]\r\n[LIMITE]080\r\n[SC]100\r\n[DET]-p0-\r\n"));
    EXPECT_TRUE(montre(cercle(0), "vove.gif"));
    EXPECT_TRUE(montre(cercle(1), "vove.gif"));
}

TEST_F(Quiz, WaysOutWhenNothingCanBeAsked)
{
    // One way of opening the window with nothing to ask. An empty texte means the message is not
    // compared, only that one is shown.
    struct Cas {
        const char* nom;
        const char* code;
        bool sansQuestions;   // questions.txt missing from the buffer
        QString texte;
        bool codeVide;        // the hand-over text's [FC] emptied (book over)
    };
    // What separates the cases is whether the code survives. With questions missing for a valid
    // code, or a chapter that has a title but no question yet, [FC] is kept, so the same chapter
    // can be tried again later. With a chapter past the last one, or a code that cannot be read as
    // progress, [FC] is emptied. An unreadable code wins over a missing questions.txt, as the last
    // two cases show.
    const Cas cas[] = {
        {"questions.txt missing", "100oka6_3F0A.zip", true,
         QStringLiteral("Les questions de ce livre ne peuvent pas être lues.\n\nPrévenez votre enseignant.\n"
                        "(questionnaire oka6_3F0A.zip)"),
         false},
        {"chapter without question 00", "101oka6_3F0A.zip", false,
         QStringLiteral("Il n'y a pas encore de questions sur ce chapitre.\n\nPrévenez votre enseignant."), false},
        {"chapter past the end", "109oka6_3F0A.zip", false,
         QStringLiteral("Ce livre n'a plus de chapitre à lire.\n\nTous les questionnaires ont été faits.\n"
                        "Vous pourrez choisir une nouvelle lecture pour la prochaine fois."),
         true},
        {"chapter index beyond the format", "199oka6_3F0A.zip", false, QString(), true},
        {"not a progress code", "1xxoka6_3F0A.zip", false, QString(), true},
        {"not a progress code, nothing in the buffer", "1xxoka6_3F0A.zip", true,
         QStringLiteral("Ce livre n'a plus de chapitre à lire.\n\nTous les questionnaires ont été faits.\n"
                        "Vous pourrez choisir une nouvelle lecture pour la prochaine fois."),
         true},
        {"a code too short", "100", true, QString(), true},
    };
    for (const Cas& k : cas) {
        // Adds the case name to a failure message, since the same checks run for each case.
        SCOPED_TRACE(k.nom);
        // The file is removed or written afresh on each turn, so a case does not depend on the one
        // before it.
        if (k.sansQuestions)
            QFile::remove(ctx().dossierTampon + QStringLiteral("questions.txt"));
        else
            d.ecrit(ctx().dossierTampon + QStringLiteral("questions.txt"), texteQuestions());
        ouvre(QString::fromLatin1(k.code), QStringLiteral("080"));
        if (!k.texte.isEmpty()) {
            EXPECT_EQ(etiq(3)->text(), k.texte);
        }
        EXPECT_TRUE(visible(etiq(3)));
        EXPECT_EQ(tag(), QStringLiteral("Fermer"));
        EXPECT_TRUE(visible(suivant()));
        EXPECT_FALSE(visible(etiq(0)));
        // Holds whether the circles are hidden or were not created, as visible() accepts a null
        // pointer.
        EXPECT_FALSE(visible(cercle(0)));
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(visible(coche(i)));
        const QString attendu = entree(QString::fromLatin1(k.code), QStringLiteral("080"));
        // The expected text is the input itself, with at most [FC] emptied. The comparison is on
        // the whole text, so an added score would fail it too.
        EXPECT_EQ(ctx().transfert, k.codeVide ? EcritCle(QStringLiteral("[FC]"), attendu, QString()) : attendu);
        EXPECT_EQ(LitCle(QStringLiteral("[DET]"), ctx().transfert), QString());
        if (k.sansQuestions && !k.codeVide)
            capture(w.get(), "7_questions_illisibles");
        // The button is in its Fermer role from the start, so a single click must close the
        // window.
        suite();
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_F(Quiz, LongTextsAreWrittenSmallerToFitTheirRow)
{
    QString longue;
    // Twelve times 24 characters gives 288, too long for one row at the normal size.
    for (int i = 0; i < 12; ++i)
        longue += QStringLiteral("une réponse très longue ");
    d.ecrit(ctx().dossierTampon + QStringLiteral("questions.txt"),
            QStringLiteral("[0000q]Laquelle ?|Sur deux lignes.\r\n[0000r1]j|") + longue
                + QStringLiteral("\r\n[0000r2]Courte\r\n"));
    ouvre(QStringLiteral("300oka6_3F0A.zip"), QStringLiteral("000"));
    EXPECT_EQ(saisie(0)->text(), QStringLiteral("Laquelle ?\nSur deux lignes."));
    QLabel* l = reponse(0);
    EXPECT_LT(l->font().pointSizeF(), 14.0);
    // The size is reduced row by row: the short answer next to it keeps the normal 14 points.
    EXPECT_EQ(reponse(1)->font().pointSizeF(), 14.0);
    // Measures the wrapped text at the label's real width with ample height, so the result is the
    // height the text needs, to be compared with the height it has.
    const QRect r = QFontMetrics(l->font()).boundingRect(QRect(0, 0, l->width(), 10000), Qt::TextWordWrap, l->text());
    EXPECT_LE(r.height(), l->height());
}

// A screen reader names every answer button by its answer and its state:
// not selected, selected, possible, and after verification right, wrong or
// forgotten. The picture frames and the answer rows have names too.
TEST_F(Quiz, LesBoutonsDeReponseSontNommesParLeurReponseEtLeurEtat)
{
    // Reads w at the moment of the call, so it follows the window currently open. Unused rows are
    // hidden and left out, which makes the list length part of the check.
    auto noms = [this] {
        QStringList l;
        for (int i = 0; i < 5; ++i)
            if (visible(coche(i)))
                l << coche(i)->accessibleName();
        return l;
    };
    ouvre(QStringLiteral("202oka6_3F0A.zip"), QStringLiteral("100"));
    EXPECT_EQ(noms(), QStringList({QStringLiteral("Tom, le petit garçon : non sélectionnée"),
                                   QStringLiteral("Le chat : non sélectionnée"),
                                   QStringLiteral("Le chien : non sélectionnée")}));
    // This label is shown empty when one answer is expected, so the spoken name carries a hint
    // that is not written on screen.
    EXPECT_EQ(etiq(0)->accessibleName(), QStringLiteral("Une réponse attendue."));
    choisit(2);
    EXPECT_EQ(coche(2)->accessibleName(), QStringLiteral("Le chien : sélectionnée"));
    choisit(2);
    EXPECT_EQ(coche(2)->accessibleName(), QStringLiteral("Le chien : non sélectionnée"));
    choisit(2);
    suite();   // verified with marks
    // After verification, a wrong answer that was not selected keeps its earlier name, while the
    // other two now tell their outcome.
    EXPECT_EQ(noms(), QStringList({QStringLiteral("Tom, le petit garçon : réponse oubliée"),
                                   QStringLiteral("Le chat : non sélectionnée"),
                                   QStringLiteral("Le chien : mauvaise réponse")}));
    suite();
    choisit(2);
    suite();
    EXPECT_EQ(coche(2)->accessibleName(), QStringLiteral("Un renard : bonne réponse"));
    for (QWidget* x : w->findChildren<QWidget*>()) {
        // QLabel derives from QFrame, so labels have to be excluded explicitly to keep just the
        // plain frames.
        if (x->isVisibleTo(w.get()) && qobject_cast<QFrame*>(x) && !qobject_cast<QLabel*>(x)) {
            EXPECT_FALSE(x->accessibleName().isEmpty()) << x->objectName().toStdString();
        }
    }

    // A possible answer says so at once.
    ouvre(QStringLiteral("203oka6_3F0A.zip"), QStringLiteral("100"));
    choisit(0);
    // The name is built from the answer's own text, without the (Possible !) suffix that the label
    // shows, so the state is not read out twice.
    EXPECT_EQ(coche(0)->accessibleName(), QStringLiteral("Froide : réponse possible"));
}
