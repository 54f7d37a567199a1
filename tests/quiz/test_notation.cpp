// The scoring rules of the reading quiz: classes and marks, question and
// chapter points, the percentage and its message, what comes after a chapter,
// the quiz's output, the result entry and the pupil file after work.
#include "Enregistrement.h"
#include "ImpressionQt.h"
#include "Notation.h"
#include "Questionnaire.h"

#include <gtest/gtest.h>

using namespace oka;

namespace {

constexpr QChar J = QLatin1Char('j');
constexpr QChar P = QLatin1Char('p');
const QChar F;   // a wrong answer carries no flag

const QString kArchive = QStringLiteral("oka6_3F0A.zip");

// One question: the flag and the state of each of the five answers.
NoteQuestion note(std::initializer_list<std::pair<QChar, Etat>> l)
{
    std::array<ReponseAVerifier, 5> r{};
    size_t i = 0;
    for (const auto& [d, e] : l)
        r[i++] = {d, e};
    return NoteLaQuestion(r);
}

// A book whose chapters are the given indexes (title "Chapitre N", pages "p. N").
Questionnaire livre(std::initializer_list<int> chapitres)
{
    QString t = QStringLiteral("[____otitre]Le Roman\r\n");
    for (int c : chapitres)
        t += cleChapitre(c, tag::titre) + QStringLiteral("Chapitre %1\r\n").arg(c + 1) + cleChapitre(c, tag::page)
            + QStringLiteral("p. %1\r\n").arg(c + 1);
    return Questionnaire(t);
}

} // namespace

TEST(Notation, ClassesOfVerifiedAnswers)
{
    struct Cas {
        QChar drapeau;
        Etat etat;
        Marque attendue;
    };
    const Cas cas[] = {
        {J, Etat::Choisie, Marque::Juste},
        {J, Etat::Libre, Marque::Oubli},
        {F, Etat::Choisie, Marque::Faux},
        {F, Etat::Libre, Marque::Aucune},
        {P, Etat::Bloquee, Marque::Possible},
        {QLatin1Char('P'), Etat::Bloquee, Marque::Possible},   // case ignored for "p"
        {P, Etat::Libre, Marque::Aucune},                      // not revealed: nothing
        {QLatin1Char('J'), Etat::Choisie, Marque::Aucune},     // "j" is matched with case
        {QLatin1Char('x'), Etat::Choisie, Marque::Aucune},     // an unknown flag is neither right nor wrong
        {J, Etat::Bloquee, Marque::Aucune},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ClasseReponse(c.drapeau, c.etat), c.attendue)
            << QString(c.drapeau).toStdString() << " " << static_cast<int>(c.etat);
}

TEST(Notation, QuestionPointsAndDetail)
{
    struct Cas {
        const char* nom;
        NoteQuestion n;
        int points;
        int maximum;
        const char* detail;
        const char* cercle;
    };
    const Cas cas[] = {
        {"one right, selected", note({{J, Etat::Choisie}, {F, Etat::Libre}, {F, Etat::Libre}}), 2, 2, "j0-", "vove.gif"},
        {"wrong instead of right", note({{F, Etat::Libre}, {F, Etat::Choisie}, {J, Etat::Libre}}), -3, 2, "f1o2-", "voro.gif"},
        {"both rights", note({{J, Etat::Choisie}, {F, Etat::Libre}, {F, Etat::Libre}, {J, Etat::Choisie}}), 4, 4, "j0j3-",
         "vove.gif"},
        {"one of two rights and one wrong",
         note({{J, Etat::Choisie}, {F, Etat::Choisie}, {J, Etat::Libre}}), -1, 4, "j0f1o2-", "voro.gif"},
        {"two rights and one wrong", note({{J, Etat::Choisie}, {J, Etat::Choisie}, {J, Etat::Libre}, {F, Etat::Choisie}}),
         1, 6, "j0j1o2f3-", "voor.gif"},
        {"possible revealed and right selected", note({{P, Etat::Bloquee}, {J, Etat::Choisie}}), 2, 2, "p0j1-",
         "vove.gif"},
        {"nothing marked", note({{F, Etat::Libre}, {P, Etat::Libre}}), 0, 0, "-", "vove.gif"},
        {"no right answer, possible revealed", note({{P, Etat::Bloquee}, {F, Etat::Libre}}), 0, 0, "p0-", "vove.gif"},
        {"right on the fifth answer", note({{F, Etat::Libre}, {F, Etat::Libre}, {F, Etat::Libre}, {F, Etat::Libre},
                                             {J, Etat::Choisie}}),
         2, 2, "j4-", "vove.gif"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.n.points, c.points);
        EXPECT_EQ(c.n.maximum, c.maximum);
        EXPECT_EQ(c.n.detail, QString::fromLatin1(c.detail));
        EXPECT_EQ(ImageCercle(c.n), QString::fromLatin1(c.cercle));
    }
}

TEST(Notation, WorkedExampleGivesTheResultLine)
{
    // Third chapter, first pass: question 1 right; wrong answer 2 instead of
    // right answer 3; both right answers 1 and 4.
    NotationChapitre ch;
    ch.ajoute(note({{J, Etat::Choisie}, {F, Etat::Libre}, {F, Etat::Libre}}));
    ch.ajoute(note({{F, Etat::Libre}, {F, Etat::Choisie}, {J, Etat::Libre}}));
    ch.ajoute(note({{J, Etat::Choisie}, {F, Etat::Libre}, {F, Etat::Libre}, {J, Etat::Choisie}}));
    EXPECT_EQ(ch.total, 6);   // the second question's -3 costs nothing beyond itself
    EXPECT_EQ(ch.maximum, 8);
    EXPECT_EQ(ch.detail, QStringLiteral("j0-f1o2-j0j3-"));
    EXPECT_EQ(Score(ch.total, ch.maximum), 75);
    EXPECT_EQ(MessageScore(75), QStringLiteral("C'est assez bien mais il y a encore des erreurs !"));
    EXPECT_EQ(LigneResultat(QDate(2012, 3, 15), QStringLiteral("102") + kArchive, ch.detail, QStringLiteral("75")),
              QStringLiteral("[DT]20120315|[FC]102oka6_3F0A.zip|[DET]j0-f1o2-j0j3-|[SC]75"));

    const Questionnaire quatre = livre({0, 1, 2, 3});
    FinChapitre f = FinDeChapitre(quatre, 1, 2, kArchive, 80, ch);
    EXPECT_EQ(f.suite, ApresChapitre::SecondPassage);
    EXPECT_EQ(f.prochainCode, QStringLiteral("202oka6_3F0A.zip"));
    f = FinDeChapitre(quatre, 1, 2, kArchive, 70, ch);
    EXPECT_EQ(f.suite, ApresChapitre::ChapitreSuivant);
    EXPECT_EQ(f.prochainCode, QStringLiteral("103oka6_3F0A.zip"));
    f = FinDeChapitre(livre({0, 1, 2}), 1, 2, kArchive, 70, ch);
    EXPECT_EQ(f.suite, ApresChapitre::LivreFini);
    EXPECT_EQ(f.prochainCode, QString());
}

TEST(Notation, PercentageRoundsHalvesToEven)
{
    struct Cas {
        int total, maximum, score;
    };
    const Cas cas[] = {
        {1, 8, 12},   // 12.5
        {3, 8, 38},   // 37.5
        {5, 8, 62},   // 62.5
        {7, 8, 88},   // 87.5
        {1, 3, 33}, {2, 3, 67}, {6, 8, 75}, {0, 6, 0}, {8, 8, 100},
        {2, 4, 50},   // two one-answer questions, one right and one wrong
        {0, 0, 100},  // no right answer anywhere in the chapter
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Score(c.total, c.maximum), c.score) << c.total << "/" << c.maximum;
}

TEST(Notation, OnlyPositiveQuestionPointsCount)
{
    NotationChapitre ch;
    ch.ajoute(note({{J, Etat::Choisie}, {F, Etat::Libre}}));
    ch.ajoute(note({{J, Etat::Libre}, {F, Etat::Choisie}}));
    EXPECT_EQ(ch.total, 2);
    EXPECT_EQ(ch.maximum, 4);
    EXPECT_EQ(Score(ch.total, ch.maximum), 50);
    EXPECT_EQ(ch.detail, QStringLiteral("j0-o0f1-"));
}

TEST(Notation, MessagesByScore)
{
    const QString parfait = QStringLiteral("Aucune erreur. C'est parfait !");
    const QString bien = QStringLiteral("C'est bien mais on peut encore mieux faire !");
    const QString assez = QStringLiteral("C'est assez bien mais il y a encore des erreurs !");
    const QString pas = QStringLiteral("Ce n'est pas encore au point, il y a trop d'erreurs !");
    const std::pair<int, QString> cas[] = {{100, parfait}, {99, bien}, {81, bien}, {80, assez},
                                           {50, assez},    {49, pas},  {0, pas}};
    for (const auto& [score, message] : cas)
        EXPECT_EQ(MessageScore(score), message) << score;
}

TEST(Notation, WhatComesAfterAChapter)
{
    // Threshold and pass against the score: only a first pass below the
    // threshold asks again, and the test is strictly below.
    struct Cas {
        int passe, seuil, total, maximum;
        ApresChapitre suite;
        const char* code;
    };
    const Cas cas[] = {
        {1, 80, 8, 10, ApresChapitre::ChapitreSuivant, "101oka6_3F0A.zip"},   // exactly the threshold
        {1, 80, 79, 100, ApresChapitre::SecondPassage, "200oka6_3F0A.zip"},
        {1, 100, 99, 100, ApresChapitre::SecondPassage, "200oka6_3F0A.zip"},  // any error
        {1, 100, 4, 4, ApresChapitre::ChapitreSuivant, "101oka6_3F0A.zip"},
        {2, 100, 0, 4, ApresChapitre::ChapitreSuivant, "101oka6_3F0A.zip"},   // never a third pass
        {3, 0, 0, 4, ApresChapitre::ChapitreSuivant, "101oka6_3F0A.zip"},
        {1, 0, 0, 4, ApresChapitre::ChapitreSuivant, "101oka6_3F0A.zip"},     // no threshold
        {1, 50, 0, 0, ApresChapitre::ChapitreSuivant, "101oka6_3F0A.zip"},    // nothing to find scores 100
    };
    const Questionnaire q = livre({0, 1});
    for (const Cas& c : cas) {
        NotationChapitre ch;
        ch.total = c.total;
        ch.maximum = c.maximum;
        const FinChapitre f = FinDeChapitre(q, c.passe, 0, kArchive, c.seuil, ch);
        EXPECT_EQ(f.suite, c.suite) << c.passe << " " << c.seuil << " " << c.total << "/" << c.maximum;
        EXPECT_EQ(f.prochainCode, QString::fromLatin1(c.code));
    }
}

TEST(Notation, EndOfChapterTexts)
{
    QString t = QStringLiteral("[____otitre]Le Roman\r\n[00__titre]Le départ\r\n[01__titre]La forêt\r\n"
                               "[01__page]pages 12 à 20\r\n");
    const Questionnaire q(t);
    NotationChapitre ch;
    ch.total = 1;
    ch.maximum = 8;   // 12.5 %
    EXPECT_EQ(FinDeChapitre(q, 1, 0, kArchive, 50, ch).texte,
              QStringLiteral(" 12% de réussite.\n\nCe n'est pas encore au point, il y a trop d'erreurs !\n"
                             "Relisez attentivement car vous serez interrogé sur le même chapitre.\n"));
    ch.total = 3;     // 37.5 %
    EXPECT_EQ(FinDeChapitre(q, 2, 0, kArchive, 50, ch).texte,
              QStringLiteral(" 38% de réussite.\n\nCe n'est pas encore au point, il y a trop d'erreurs !\n"
                             "\nA lire pour la prochaine fois.\nLa forêt\npages 12 à 20"));
    ch.total = 8;
    EXPECT_EQ(FinDeChapitre(q, 3, 1, kArchive, 0, ch).texte,
              QStringLiteral(" 100% de réussite.\n\nAucune erreur. C'est parfait !\n"
                             "\nTous les questionnaires ont été faits.\n"
                             "Vous pourrez choisir une nouvelle lecture pour la prochaine fois."));
    // Chapter 02 does not exist: chapter 03 after the gap is never reached.
    const Questionnaire trou(t + QStringLiteral("[03__titre]Après le trou\r\n"));
    EXPECT_EQ(FinDeChapitre(trou, 1, 1, kArchive, 0, ch).suite, ApresChapitre::LivreFini);
    // The last possible chapter ends the book.
    EXPECT_EQ(FinDeChapitre(livre({23, 24}), 1, 24, kArchive, 0, ch).suite, ApresChapitre::LivreFini);
    EXPECT_EQ(FinDeChapitre(livre({23, 24}), 1, 23, kArchive, 0, ch).prochainCode,
              QStringLiteral("124oka6_3F0A.zip"));
}

TEST(Notation, ProgressCodes)
{
    const QString code = QStringLiteral("107oka6_3F0A.zip");
    EXPECT_EQ(PasseDuCode(code), 1);
    EXPECT_EQ(ChapitreDuCode(code), 7);
    EXPECT_EQ(ArchiveDuCode(code), kArchive);
    EXPECT_EQ(CodeProgression(2, 7, kArchive), QStringLiteral("207oka6_3F0A.zip"));
    EXPECT_EQ(CodeProgression(1, 12, kArchive), QStringLiteral("112oka6_3F0A.zip"));
    // A chapter index that is not two digits names no chapter.
    for (const char* faux : {"", "1", "1x2oka6_3F0A.zip", "1 2oka6_3F0A.zip", "1-1oka6_3F0A.zip"})
        EXPECT_EQ(ChapitreDuCode(QString::fromLatin1(faux)), -1) << faux;
    EXPECT_EQ(PasseDuCode(QString()), 0);
    EXPECT_EQ(PasseDuCode(QStringLiteral("x00oka6_3F0A.zip")), 0);

    // A group without second pass asks the chapter once with feedback.
    EXPECT_EQ(CodePourLeQuiz(code, QStringLiteral("000")), QStringLiteral("307oka6_3F0A.zip"));
    EXPECT_EQ(CodePourLeQuiz(QStringLiteral("207oka6_3F0A.zip"), QStringLiteral("000")),
              QStringLiteral("307oka6_3F0A.zip"));
    EXPECT_EQ(CodePourLeQuiz(code, QStringLiteral("080")), code);
    EXPECT_EQ(CodePourLeQuiz(code, QStringLiteral("100")), code);
    EXPECT_EQ(CodePourLeQuiz(QString(), QStringLiteral("000")), QString());
}

TEST(Notation, QuizOutput)
{
    const QString entree = QStringLiteral("[_NOM]Léa\r\n[FC]102oka6_3F0A.zip\r\n[LIMITE]080");
    EXPECT_EQ(SortieQuiz(entree, QStringLiteral("202oka6_3F0A.zip"), 75, QStringLiteral("j0-f1o2-j0j3-")),
              QStringLiteral("[_NOM]Léa\r\n[FC]202oka6_3F0A.zip\r\n[LIMITE]080\r\n[SC]75\r\n[DET]j0-f1o2-j0j3-\r\n"));
    // The book finished: the next code is empty.
    const QString fin = SortieQuiz(entree, QString(), 100, QStringLiteral("j0-"));
    EXPECT_EQ(LitCle(QStringLiteral("[FC]"), fin), QString());
    EXPECT_EQ(LitCle(QStringLiteral("[SC]"), fin), QStringLiteral("100"));
    EXPECT_EQ(LitCle(QStringLiteral("[DET]"), fin), QStringLiteral("j0-"));
}

TEST(Notation, PupilFileAfterWork)
{
    const QString fiche = QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_3F0A.zip\r\n[_MOP]\r\n"
                                         "[DT]20120301|[FC]300oka6_1111.zip|[DET]j0-|[SC]100\r\n");
    const QString ligne = QStringLiteral("[DT]20120315|[FC]100oka6_3F0A.zip|[DET]o0-|[SC]0");
    EXPECT_EQ(FicheApresTravail(fiche, QStringLiteral("200oka6_3F0A.zip"), ligne),
              QStringLiteral("[_NOM]Léa\r\n[_AFA]200oka6_3F0A.zip\r\n[_MOP]\r\n"
                             "[DT]20120301|[FC]300oka6_1111.zip|[DET]j0-|[SC]100\r\n"
                             "[DT]20120315|[FC]100oka6_3F0A.zip|[DET]o0-|[SC]0\r\n"));
    // The book choice: only the code.
    EXPECT_EQ(FicheApresTravail(QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"), QStringLiteral("100oka6_3F0A.zip"),
                                QString()),
              QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_3F0A.zip\r\n[_MOP]\r\n"));
    // A file without "[_AFA]" gets it, before the new entry.
    EXPECT_EQ(FicheApresTravail(QStringLiteral("[_NOM]Léa\r\n"), QString(), ligne),
              QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n") + ligne + CRLF);
}
