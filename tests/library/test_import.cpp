// The import of a questionnaire folder of the older format, from a small
// fixture folder written here: description, chapter files with their answer
// keys, an over-long chapter, a chapter without a number of questions, a
// quoted text that never ends, pictures by their characters 7-8, and the
// 25-chapter limit; then completed and saved through the editor.
#include "Editeur.h"
#include "Gestion_Questionnaires.h"
#include "ImportAncien.h"

#include "DossierTest.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "ImpressionQt.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "ccZip.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;
using oka::test::enfant;

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kTitreEditeurDebut = u("OKA6 - Parcours des Romans - Editeur de questions - ");
const QString kAucuneCoche =
    u("Aucune réponse n'a été cochée comme juste ou possible pour la question que vous venez de quitter.");

void image(const QString& chemin)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(chemin, "JPG"));
}

QString lignes(std::initializer_list<const char*> l)
{
    QString t;
    for (const char* x : l)
        t += u(x) + u("\r\n");
    return t;
}

// The fixture folder MONLIVRE/.
QString dossierAncien(DossierTest& d)
{
    const QString dos = d.racine() + u("ancien/MONLIVRE/");
    QDir().mkpath(dos);
    d.ecrit(dos + u("monlivre.DSC"), lignes({"\"Le Roman\"", "\"Il était une fois\"", "\"la fin.\""}));
    d.ecrit(dos + u("CHAP01.LEC"), lignes({"le début", "\"21\"", "\"2\"", "\"qui parle?\"", "\"3\"", "\"Alice\"",
                                           "\"Bob\"", "\"Carl\"", "\"", "Question sur", "deux lignes\"", "\"2\"",
                                           "\"oui\"", "\"non\""}));
    // Eleven questions, the first with six answers and a key digit of 7.
    QString trop = lignes({"Trop long", "\"71111111111\"", "\"11\"", "\"q1\"", "\"6\"", "\"a\"", "\"b\"", "\"c\"",
                           "\"d\"", "\"e\"", "\"f\""});
    for (int q = 2; q <= 11; ++q)
        trop += u("\"q%1\"\r\n\"1\"\r\n\"r%1\"\r\n").arg(q);
    d.ecrit(dos + u("CHAP02.LEC"), trop);
    d.ecrit(dos + u("CHAP03.LEC"), lignes({"Sans nombre", "\"1\"", "\"x\"", "\"q\""}));
    d.ecrit(dos + u("chap04.lec"), lignes({"Fin", "\"1\"", "\"1\"", "\"question sans fin", "suite"}));
    image(dos + u("couverture.jpg"));
    image(dos + u("chapit01.jpg"));
    image(dos + u("chap01.jpg"));
    d.ecrit(dos + u("chapit02.gif"), u("pas une image"));
    d.ecrit(dos + u("notes.txt"), u("rien"));
    return dos;
}

} // namespace

TEST(ImportAncien, PictureChapterFromCharacters7And8)
{
    const struct {
        const char* nom;
        int chapitre;
    } cas[] = {
        {"couverture.jpg", -1}, {"chapit01.jpg", 0}, {"chap01.jpg", -1}, {"abcdef1x.gif", 0},
        {"abcdef12.bmp", 11},   {"abcdef00.jpg", -1}, {"ab.jpg", -1},   {"abcdefx1.jpg", -1},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ChapitreDeImage(u(c.nom)), c.chapitre) << c.nom;
}

TEST(ImportAncien, ReaderKeepsWhatFitsAndFlagsTheRest)
{
    DossierTest d;
    const QuestionnaireAncien a = LitAncienFormat(dossierAncien(d), u("MONLIVRE"));
    EXPECT_TRUE(a.descriptionTrouvee);
    EXPECT_EQ(a.titre, u("Le Roman"));
    EXPECT_EQ(a.descriptif, u("Il était une fois\r\nla fin."));
    ASSERT_EQ(a.chapitres.size(), 4);
    const ChapitreAncien& c1 = a.chapitres[0];
    ASSERT_EQ(c1.questions.size(), 2);
    EXPECT_EQ(c1.questions[0].texte, u("\"qui parle?\""));
    EXPECT_EQ(c1.questions[0].reponses, QStringList({"\"Alice\"", "\"Bob\"", "\"Carl\""}));
    EXPECT_EQ(c1.questions[0].juste, 2);
    EXPECT_EQ(c1.questions[1].texte, u("Question sur\r\ndeux lignes"));
    EXPECT_EQ(c1.questions[1].juste, 1);
    EXPECT_FALSE(c1.tronque);
    const ChapitreAncien& c2 = a.chapitres[1];
    EXPECT_TRUE(c2.tronque);
    ASSERT_EQ(c2.questions.size(), 10);
    EXPECT_EQ(c2.questions[0].reponses.size(), 5);
    EXPECT_EQ(c2.questions[0].juste, 0);
    // Later questions stay in their own slots.
    EXPECT_EQ(c2.questions[1].texte, u("\"q2\""));
    EXPECT_EQ(c2.questions[9].texte, u("\"q10\""));
    EXPECT_EQ(c2.questions[9].juste, 1);
    EXPECT_FALSE(a.chapitres[2].nombreLisible);
    EXPECT_TRUE(a.chapitres[2].questions.isEmpty());
    EXPECT_TRUE(a.chapitres[3].texteNonTermine);
    EXPECT_EQ(a.chapitres[3].questions[0].texte, u("\"question sans fin\r\nsuite"));
    QStringList images;
    for (const ImageAncienne& i : a.images)
        images << i.fichier + u(":") + QString::number(i.chapitre);
    EXPECT_EQ(images, QStringList({"chap01.jpg:-1", "chapit01.jpg:0", "couverture.jpg:-1"}))
        << "the text file named .gif is not a picture";
}

TEST(ImportAncien, RandomFilesAndBinaryChapterFilesDoNotCrash)
{
    DossierTest d;
    const QString dos = d.racine() + u("bazar/");
    QByteArray bruit;
    for (int i = 0; i < 20000; ++i)
        bruit += char((i * 131 + 7) % 256);
    d.ecritOctets(dos + u("a.LEC"), bruit);
    d.ecritOctets(dos + u("b.LEC"), QByteArray("\"\r\n\"\r\n\"999999999\r\n\""));
    d.ecritOctets(dos + u("c.dat"), bruit);
    const QuestionnaireAncien a = LitAncienFormat(dos, u("bazar"));
    EXPECT_FALSE(a.descriptionTrouvee);
    ASSERT_EQ(a.chapitres.size(), 2);
    for (const ChapitreAncien& c : a.chapitres)
        EXPECT_LE(c.questions.size(), 10);
}

namespace {

class Import : public ::testing::Test {
protected:
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx() { return d.ctx(); }

    void cree(const std::function<void(QDialog*)>& pilote)
    {
        seam.pilote(u("Editeur"), pilote);
        seam.pilote(u("Gestion_Questionnaires"), [&](QDialog* w) {
            QTest::mouseClick(enfant<QPushButton>(w, u("Btn_EditeurNouveau")), Qt::LeftButton);
        });
        Gestion_Questionnaires w(ctx());
        ui().ouvreModal(&w);
    }
};

} // namespace

TEST_F(Import, OldFolderImportedCompletedAndSaved)
{
    const QString dos = dossierAncien(d);
    QString nom;
    cree([&](QDialog* e) {
        nom = nomArchiveDe(e->windowTitle());
        const QString titre = e->windowTitle();
        auto* import = enfant<QPushButton>(e, u("Btn_Import"));
        ASSERT_TRUE(import->isEnabled());
        seam.attendDossier(dos.chopped(1));
        seam.attendMessage(titre, kAucuneCoche, Icone::Information, Boutons::Ok, Reponse::Ok);
        seam.attendMessage(u("Le chapitre CHAP02.LEC contient plus que l'éditeur ne peut garder (10 questions, 5 "
                             "réponses, réponse juste de 1 à 5) : seul ce qui tient a été importé."));
        seam.attendMessage(titre, u("Problème sur le chapitre 2"), Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        seam.attendMessage(u("Dans le chapitre chap04.lec, un texte entre guillemets n'est pas fermé : la fin du "
                             "fichier a été prise comme texte."));
        QTest::mouseClick(import, Qt::LeftButton);
        EXPECT_FALSE(import->isEnabled());
        EXPECT_EQ(LitCleFichier(u("[source_import]"), ctx().cheminParam()), dos);
        EXPECT_EQ(enfant<QLineEdit>(e, u("Saisie_Meta(0)"))->text(), u("Le Roman"));
        EXPECT_EQ(enfant<QLineEdit>(e, u("Saisie_Meta(5)"))->text(), u("couverture.jpg"));
        EXPECT_EQ(enfant<QLineEdit>(e, u("Saisie_Chapitre(0)"))->text(), u("Le début"));
        EXPECT_EQ(enfant<QLineEdit>(e, u("Saisie_Chapitre(2)"))->text(), u("Chapit01.jpg"));
        // The pictures are in the buffer now: their fields are blue, not red.
        for (const char* champ : {"Saisie_Meta(5)", "Saisie_Chapitre(2)"})
            EXPECT_EQ(enfant<QLineEdit>(e, u(champ))->palette().color(QPalette::Text), QColor(0, 0, 128)) << champ;
        EXPECT_EQ(enfant<QPlainTextEdit>(e, u("Saisie_Question(0)"))->toPlainText(), u("Qui parle ?"));
        oka::test::capture(e, u("questionnaires_editeur_import"));
        // Completed by the teacher, then saved.
        enfant<QLineEdit>(e, u("Saisie_Meta(1)"))->setText(u("Anonyme"));
        QTest::mouseClick(enfant<QPushButton>(e, u("Btn_EnregistrerQuitter")), Qt::LeftButton);
    });
    const Questionnaire q = LitQuestionnaireArchive(ctx(), nom);
    EXPECT_EQ(q.titre(), u("Le Roman"));
    EXPECT_EQ(q.auteur(), u("Anonyme"));
    EXPECT_EQ(q.ouvrage(tag::odescriptif), u("Il était une fois|la fin."));
    EXPECT_EQ(q.image(), u("Couverture.jpg"));
    EXPECT_EQ(q.nombreChapitres(), 4);
    EXPECT_EQ(q.question(0, 0, u("r2")), u("j|Bob"));
    EXPECT_EQ(q.question(0, 0, u("r3")), u("Carl"));
    EXPECT_EQ(q.question(0, 1, tag::q), u("Question sur|deux lignes"));
    EXPECT_EQ(q.question(0, 1, u("r1")), u("j|Oui"));
    EXPECT_EQ(q.imageFin(0), u("Chapit01.jpg"));
    EXPECT_EQ(q.question(1, 0, u("r5")), u("E"));
    EXPECT_TRUE(q.question(1, 0, u("r1")) == u("A"));
    EXPECT_EQ(q.question(1, 9, tag::q), u("Q10"));
    EXPECT_EQ(q.question(1, 9, u("r1")), u("j|R10"));
    EXPECT_EQ(q.titreChapitre(2), u("Sans nombre"));
    EXPECT_FALSE(q.questionExiste(2, 0));
    EXPECT_EQ(q.question(3, 0, tag::q), u("Question sans fin|suite"));
    ccZip zip;
    zip.Init(cheminArchive(ctx(), nom));
    QStringList entrees = zip.Col();
    entrees.sort();
    EXPECT_EQ(entrees, QStringList({"chap01.jpg", "chapit01.jpg", "couverture.jpg", "questions.txt"}));
    EXPECT_TRUE(lignesIndex(ctx()).last().startsWith(u("[otitre]Le Roman|[oauteur]Anonyme|")));
}

TEST_F(Import, TwentyFiveChaptersAtMostAndAFolderOfNothing)
{
    const QString dos = d.racine() + u("long/");
    for (int i = 1; i <= 26; ++i)
        d.ecrit(dos + u("C%1.LEC").arg(i, 2, 10, QLatin1Char('0')),
                lignes({"chap", "\"1\"", "\"1\"", "\"q\"", "\"1\"", "\"r\""}));
    const QString vide = d.racine() + u("vide/");
    d.ecrit(vide + u("x.doc"), u("x"));
    QString nom;
    cree([&](QDialog* e) {
        nom = nomArchiveDe(e->windowTitle());
        seam.attendDossier(dos.chopped(1));
        seam.attendMessage(e->windowTitle(), u("L'importation est limitée à 25 chapitres"), Icone::Avertissement,
                           Boutons::Ok, Reponse::Ok);
        QTest::mouseClick(enfant<QPushButton>(e, u("Btn_Import")), Qt::LeftButton);
        QTest::mouseClick(enfant<QPushButton>(e, u("Btn_EnregistrerQuitter")), Qt::LeftButton);
    });
    EXPECT_EQ(LitQuestionnaireArchive(ctx(), nom).nombreChapitres(), 25);
    EXPECT_TRUE(LitQuestionnaireArchive(ctx(), nom).questionExiste(24, 0));

    cree([&](QDialog* e) {
        seam.attendDossier(vide.chopped(1));
        seam.attendMessage(u("Ce dossier ne contient pas de questionnaire de l'ancienne version :\n") + vide);
        QTest::mouseClick(enfant<QPushButton>(e, u("Btn_Import")), Qt::LeftButton);
        QTest::mouseClick(enfant<QPushButton>(e, u("Btn_Annuler")), Qt::LeftButton);
    });
    EXPECT_EQ(lignesIndex(ctx()).size(), 1) << "cancelled: nothing added";
}
