// The questionnaire format read through Questionnaire: existence of
// chapters, questions and answers, flags removed by position, displayed
// texts; new archive names; the buffer rules on real archives.
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "Questionnaire.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

QString lignes(std::initializer_list<const char*> l)
{
    QString t;
    for (const char* x : l)
        t += QString::fromUtf8(x) + QStringLiteral("\r\n");
    return t;
}

} // namespace

TEST(Questionnaire, ChaptersExistByTitleOrPagesAndCountWithGaps)
{
    // Chapter 00 has only a question; 01 has pages only; 02 is missing; 03
    // and 24 have titles.
    const Questionnaire q(lignes({
        "[____otitre]Le Roman",
        "[0000q]Qui ?",
        "[01__page]p. 10 à 20",
        "[03__titre]Trois",
        "[0300q]Où ?",
        "[24__titre]Fin",
        "[25__titre]Hors limites",
    }));
    EXPECT_FALSE(q.chapitreExiste(0));
    EXPECT_TRUE(q.chapitreExiste(1));
    EXPECT_FALSE(q.chapitreExiste(2));
    EXPECT_TRUE(q.chapitreExiste(3));
    EXPECT_FALSE(q.chapitreExiste(25));
    EXPECT_EQ(q.nombreChapitres(), 3);   // 01, 03 and 24: 00 is asked but not counted
    EXPECT_EQ(q.chapitreSuivant(0), 1);
    EXPECT_EQ(q.chapitreSuivant(1), -1);  // the gap at 02 ends the book
    EXPECT_EQ(q.chapitreSuivant(24), -1);

    // Chapter 00 without title and pages, 01 missing: the book ends after 00.
    const Questionnaire seul(lignes({"[0000q]Qui ?", "[02__titre]Après le trou"}));
    EXPECT_EQ(seul.chapitreSuivant(0), -1);
    EXPECT_EQ(seul.nombreChapitres(), 1);
    EXPECT_EQ(seul.questionsPosees(0), QList<int>({0}));
}

TEST(Questionnaire, AQuestionGapEndsTheChapter)
{
    const Questionnaire q(lignes({
        "[0500q]Première",
        "[0501q]Deuxième",
        "[0502r1]j|Une réponse sans question",
        "[0503q]Après le trou",
        "[0600r1]j|Pas de question 00",
    }));
    EXPECT_TRUE(q.questionExiste(5, 1));
    EXPECT_FALSE(q.questionExiste(5, 2));
    EXPECT_EQ(q.questionsPosees(5), QList<int>({0, 1}));
    EXPECT_EQ(q.nombreQuestions(5), 3);
    // Question 00 is always shown, even when it does not exist.
    EXPECT_FALSE(q.questionExiste(6, 0));
    EXPECT_EQ(q.questionsPosees(6), QList<int>({0}));
    EXPECT_EQ(q.nombreQuestions(6), 0);
}

TEST(Questionnaire, AnswerFlags)
{
    const struct {
        const char* valeur;
        const char* texte;
        bool juste;
        bool possible;
        char drapeau;
    } cas[] = {
        {"j|Oui", "Oui", true, false, 'j'},
        {"p|Peut-être", "Peut-être", false, true, 'p'},
        {"Non", "Non", false, false, 0},
        {"p|j|Les deux cases", "Les deux cases", true, true, 'j'},
        {"j|p|Les deux, autre ordre", "Les deux, autre ordre", true, true, 'j'},
        {"x|Drapeau inconnu", "Drapeau inconnu", false, false, 'x'},
        {"j|Ligne 1|Ligne 2", "Ligne 1\nLigne 2", true, false, 'j'},
        {"p|a|b", "a\nb", false, true, 'p'},
        {"Un|deux", "Un\ndeux", false, false, 0},
        {"j|", "", false, false, 0},        // no text: no answer, not counted as right
        {"p|j|", "", false, false, 0},
        {"|x", "\nx", false, false, 0},     // second character is not "|": no flag
        {"", "", false, false, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.valeur);
        const ReponseLue r = lisReponse(QString::fromUtf8(c.valeur));
        EXPECT_EQ(r.texte, QString::fromUtf8(c.texte));
        EXPECT_EQ(r.juste, c.juste);
        EXPECT_EQ(r.possible, c.possible);
        EXPECT_EQ(r.drapeau, c.drapeau ? QChar(QLatin1Char(c.drapeau)) : QChar());
        EXPECT_EQ(r.existe(), *c.texte != 0);
    }
}

TEST(Questionnaire, QuestionLevelTextsAndRightAnswers)
{
    const Questionnaire q(lignes({
        "[00__titre]Le départ|la gare",
        "[00__page]p. 1-12",
        "[0000q]x|Qui part ?|(une seule réponse)",
        "[0000r1]j|Paul",
        "[0000r2]p|j|Pierre",
        "[0000r3]p|Jacques",
        "[0000r4]j|",
        "[0000c2]Oui|c'est lui",
        "[0100q]Sans drapeau",
        "[01__titre]Deux",
    }));
    EXPECT_EQ(q.texteQuestion(0, 0), QString("Qui part ?\n(une seule réponse)"));
    EXPECT_EQ(q.texteQuestion(1, 0), QString("Sans drapeau"));
    EXPECT_EQ(q.commentaire(0, 0, 2), QString("Oui\nc'est lui"));
    EXPECT_EQ(q.reponse(0, 0, 2).texte, QString("Pierre"));
    EXPECT_EQ(q.nombreJustes(0, 0), 2);
    EXPECT_FALSE(q.reponse(0, 0, 4).existe());
    EXPECT_FALSE(q.reponse(0, 0, 5).existe());
    // Chapter fields are single-line: "|" is shown as is.
    EXPECT_EQ(q.titreChapitre(0), QString("Le départ|la gare"));
    EXPECT_EQ(q.libelleChapitre(0), QString("Le départ|la gare - p. 1-12"));
    EXPECT_EQ(q.libelleChapitre(1), QString("Deux"));
    EXPECT_EQ(Questionnaire(lignes({"[03__page]p. 40"})).libelleChapitre(3), QString("p. 40"));
}

TEST(Questionnaire, Keys)
{
    EXPECT_EQ(cleOuvrage(tag::otitre), QString("[____otitre]"));
    EXPECT_EQ(cleChapitre(0, tag::titre), QString("[00__titre]"));
    EXPECT_EQ(cleChapitre(24, tag::imagefin), QString("[24__imagefin]"));
    EXPECT_EQ(cleQuestion(1, 2, tagReponse(4)), QString("[0102r4]"));
    EXPECT_EQ(cleQuestion(24, 9, tagCommentaire(5)), QString("[2409c5]"));
    // A key is found case-sensitively and as a whole.
    const Questionnaire q(lignes({"[0000Q]majuscule", "[00000q]trop long", "[____otitre]  Titre  "}));
    EXPECT_EQ(q.question(0, 0, tag::q), QString());
    EXPECT_EQ(q.titre(), QString("Titre"));
}

TEST(Questionnaire, AKeyOfTheWrongShapeIsReportedAndReadOn)
{
    InteractionTest ui;
    const Questionnaire q(lignes({"[____otitre]Le Roman"}));
    ui.attendMessage(QStringLiteral("Débogage programme."),
                     QStringLiteral("Attention : Erreur dans la clé ____otitre]\nLe programme va néanmoins continuer."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    EXPECT_EQ(q.valeur("____otitre]"), QString("Le Roman"));
    EXPECT_FALSE(ui.resteAttentes());
}

TEST(Questionnaire, NewArchiveNamesNeverCollide)
{
    DossierTest d(false);
    d.ecrit("exercices/OKA6_00A1.ZIP", "x");   // another case: still taken
    d.ecrit("exercices/oka6_1234.zip", "x");
    const QList<QUuid> suite = {
        QUuid("{00000000-0000-0000-0000-00a1ffffffff}"),
        QUuid("{11111111-2222-3333-4444-1234ffffffff}"),
        QUuid("{12345678-9abc-def0-1234-beef00000000}"),
    };
    int n = 0;
    const QString nom = NouveauNomArchive(d.ctx(), [&] { return suite.at(n++); });
    EXPECT_EQ(nom, QString("oka6_BEEF.zip"));
    EXPECT_EQ(n, 3);

    const QRegularExpression forme("^oka6_[0-9A-F]{4}\\.zip$");
    for (int i = 0; i < 20; ++i) {
        const QString x = NouveauNomArchive(d.ctx());
        EXPECT_TRUE(forme.match(x).hasMatch()) << x.toStdString();
        EXPECT_FALSE(QFileInfo::exists(d.ctx().dossierExercices + x));
    }
}

TEST(Questionnaire, EveryReaderUnpacksRightBeforeReading)
{
    InteractionTest ui;
    DossierTest d(false);
    const Contexte& ctx = d.ctx();
    const QString src = d.racine() + "src/";
    d.ecrit("src/questions.txt", "[____otitre]Premier\r\n[____oimage]Couverture.JPG\r\n[00__titre]Un\r\n");
    d.ecrit("src/couverture.jpg", "image");
    CompresseDossier(src, ctx.dossierExercices + "oka6_0001.zip");
    QDir(src).removeRecursively();
    d.ecrit("src/questions.txt", "[____otitre]Second\r\n");
    CompresseDossier(src, ctx.dossierExercices + "oka6_0002.zip");

    d.ecrit("tampon/reste.txt", "d'une opération précédente");
    Questionnaire q = ChargeQuestionnaire(ctx, "OKA6_0001.ZIP");
    EXPECT_EQ(q.titre(), QString("Premier"));
    EXPECT_FALSE(d.existe("tampon/reste.txt"));
    EXPECT_EQ(fichierDuTampon(ctx, q.image()), resoutNom(ctx.dossierTampon, "couverture.jpg"));
    EXPECT_EQ(fichierDuTampon(ctx, "../src/questions.txt"), QString());
    EXPECT_EQ(fichierDuTampon(ctx, ""), QString());

    // Another reader took the buffer in between: unpacking again gives the
    // right questionnaire, reading the buffer as it is does not.
    EXPECT_EQ(ChargeQuestionnaire(ctx, "oka6_0002.zip").titre(), QString("Second"));
    EXPECT_EQ(QuestionnaireDuTampon(ctx).titre(), QString("Second"));
    EXPECT_EQ(ChargeQuestionnaire(ctx, "oka6_0001.zip").titre(), QString("Premier"));

    // A missing archive: nothing happens to the buffer, empty questionnaire.
    EXPECT_FALSE(ExtraitQuestionnaire(ctx, "oka6_FFFF.zip"));
    EXPECT_TRUE(ChargeQuestionnaire(ctx, "oka6_FFFF.zip").estVide());
    EXPECT_EQ(QuestionnaireDuTampon(ctx).titre(), QString("Premier"));

    // An archive that does not unpack reads as an empty questionnaire.
    d.ecrit("exercices/oka6_BAD0.zip", "pas une archive");
    q = ChargeQuestionnaire(ctx, "oka6_BAD0.zip");
    EXPECT_TRUE(q.estVide());
    EXPECT_EQ(q.nombreChapitres(), 0);
    EXPECT_EQ(ui.sabliers(), 0);
}

TEST(Questionnaire, ArchiveNameIsTheLastThirteenCharacters)
{
    EXPECT_EQ(nomArchiveDe("Le Petit Prince (Saint-Exupéry)oka6_00A1.zip"), QString("oka6_00A1.zip"));
    EXPECT_EQ(nomArchiveDe("court"), QString("court"));
    EXPECT_EQ(nomArchiveDe(""), QString());
}
