// The rules of the teacher's library: the editor's normaliser as a table,
// the list items and their sort orders, the sheet and questions texts of a
// sample questionnaire line by line, the statistics of a small
// establishment, the book list row and the library count.
#include "Bibliotheque.h"

#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "ImpressionQt.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "ListeTriee.h"
#include "ccZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList lignesDe(const QString& t)
{
    return t.split(CRLF);
}

// Packs `questions` (and any extra files) as an archive of the library.
void archive(DossierTest& d, const QString& nom, const QString& questions,
             const QList<QPair<QString, QByteArray>>& autres = {})
{
    const QString src = d.racine() + QStringLiteral("src/");
    QDir(src).removeRecursively();
    d.ecrit(src + QStringLiteral("questions.txt"), questions);
    for (const auto& [n, o] : autres)
        d.ecritOctets(src + n, o);
    const QString chemin = d.ctx().dossierExercices + nom;
    QFile::remove(chemin);
    CompresseDossier(src, chemin);
    ASSERT_TRUE(QFileInfo::exists(chemin));
}

} // namespace

TEST(Normaliseur, TableOfTypedTexts)
{
    const struct {
        const char* tape;
        const char* stocke;
    } cas[] = {
        // The editor's own examples.
        {"un roman:le début;la fin<<oui>>", "Un roman : le début ; la fin«oui»"},
        {"( texte )", "(texte)"},
        {"fin .", "Fin."},
        {"a  ,  b", "A , b"},
        {"Qui est-ce ?", "Qui est-ce ?"},
        // Surrounding double quotes: the first, then a last one with it.
        {"\"bonjour\"", "Bonjour"},
        {"\"bonjour", "Bonjour"},
        {"il dit \"oui\"", "Il dit \"oui\""},
        {"\"\"", ""},
        // Guillemets typed or written, with blanks inside.
        {"<< oui >>", "«oui»"},
        {"« oui »", "«oui»"},
        {"<<a>> et <<b>>", "«a» et «b»"},
        // Colon, semicolon, question and exclamation marks get one blank each side.
        {"Note:voir", "Note : voir"},
        {"Note  :  voir", "Note : voir"},
        {"a ;b;c", "A ; b ; c"},
        {"Vraiment?!", "Vraiment ? !"},
        {"Où?", "Où ?"},
        // No blank before a full stop or a comma, once each.
        {"un , deux .", "Un, deux."},
        // Only the first letter is made upper case, not the one after a full stop.
        {"fin. suite", "Fin. suite"},
        {"élève", "Élève"},
        {"çà", "Çà"},
        {"ôter", "Ôter"},
        {"1er chapitre", "1er chapitre"},
        {"Zorro", "Zorro"},
        // Multiple blanks and blanks at both ends.
        {"  a    b  ", "A b"},
        // Final line breaks, as stored or as typed in a box.
        {"texte\r\n\r\n", "Texte"},
        {"texte\n", "Texte"},
        {"une\nligne", "Une\nligne"},
        // File names too.
        {"chat.jpg", "Chat.jpg"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(NormaliseTexte(u(c.tape)), u(c.stocke)) << c.tape;
}

TEST(Normaliseur, IsStableOnWhatItStores)
{
    // ("a  ,  b" is not: its stored "A , b" loses the blank before the comma
    // at the next save, the rule removing " ," before collapsing blanks.)
    for (const char* t : {"un roman:le début;la fin<<oui>>", "Vraiment?!", "( x )", "<< a >>"}) {
        const QString une = NormaliseTexte(u(t));
        EXPECT_EQ(NormaliseTexte(une), une) << t;
    }
}

TEST(ListeQuestionnaires, ItemsHaveFixedColumnsPerSort)
{
    EntreeIndex e;
    e.titre = u("Le Petit Prince");
    e.auteur = u("Saint-Exupéry");
    e.auteurQuestionnaire = u("Mme Roux");
    e.date = u("2021-09-01");
    e.niveau = u("CM1-CM2");
    e.archive = u("oka6_12AB.zip");
    auto col = [](const QString& t, int n) { return CadreGauche(t, n) + QLatin1Char('|'); };
    EXPECT_EQ(ElementListe(e, Tri::Titre), col(e.titre, 45) + col(e.auteur, 30) + col(e.auteurQuestionnaire, 20) + e.archive);
    EXPECT_EQ(ElementListe(e, Tri::Auteur), col(e.auteur, 30) + col(e.titre, 45) + col(e.auteurQuestionnaire, 20) + e.archive);
    EXPECT_EQ(ElementListe(e, Tri::Redacteur), col(e.auteurQuestionnaire, 20) + col(e.titre, 45) + col(e.auteur, 30) + e.archive);
    EXPECT_EQ(ElementListe(e, Tri::Date), col(e.date, 10) + col(e.titre, 45) + col(e.auteur, 30) + e.archive);
    EXPECT_EQ(ElementListe(e, Tri::Niveau), col(e.niveau, 14) + col(e.titre, 45) + col(e.auteur, 30) + e.archive);
    // A value longer than its column is cut; the archive name stays last.
    e.titre = QString(60, QLatin1Char('x'));
    const QString t = ElementListe(e, Tri::Titre);
    EXPECT_EQ(t.size(), 45 + 1 + 30 + 1 + 20 + 1 + 13);
    EXPECT_EQ(nomArchiveDe(t), e.archive);
}

TEST(ListeQuestionnaires, DatesSortChronologicallyOtherFormsAsText)
{
    const char* dates[] = {"2023-10-02", "2022-12-31", "2023-01-15", "15/01/2020", "", "2023-01-05"};
    QListWidget l;
    int i = 0;
    for (const char* d : dates) {
        EntreeIndex e;
        e.date = u(d);
        e.titre = u("T");
        e.archive = QStringLiteral("oka6_000%1.zip").arg(i++);
        insereTrie(&l, ElementListe(e, Tri::Date));
    }
    QStringList ordre;
    for (int k = 0; k < l.count(); ++k)
        ordre << l.item(k)->text().left(10).trimmed();
    EXPECT_EQ(ordre, QStringList({"", "15/01/2020", "2022-12-31", "2023-01-05", "2023-01-15", "2023-10-02"}));
}

namespace {

const char* const kExemple =
    "[____otitre]Le chat botté\r\n"
    "[____oauteur]Perrault\r\n"
    "[____oediteur]Hachette\r\n"
    "[____oisbn]978-2\r\n"
    "[____odescriptif]Un chat|très rusé.\r\n"
    "[____ocommentaires]Conte court\r\n"
    "[____opages]32\r\n"
    "[____oniveau]CE2\r\n"
    "[____qauteur]M. Blanc\r\n"
    "[____qmel]blanc@ecole.fr\r\n"
    "[____qdate]2022-03-04\r\n"
    "[____qcorrections]v1|v2\r\n"
    "[____qcommentaires]Facile\r\n"
    "[00__titre]Le moulin\r\n"
    "[00__page]p. 1-5\r\n"
    "[0000q]Qui hérite du chat ?\r\n"
    "[0000r1]j|Le cadet\r\n"
    "[0000r2]L'aîné\r\n"
    "[0000r3]p|Le meunier\r\n"
    "[0000r4]p|j|Le fils\r\n"
    "[0001q]Que demande le chat ?\r\n"
    "[0001r1]j|Des bottes\r\n"
    "[02__titre]Le roi\r\n"
    "[0200q]Qui est l'ogre ?\r\n";

} // namespace

TEST(DetailQuestionnaire, TeacherAndPupilSheetsLineByLine)
{
    const Questionnaire q{u(kExemple)};
    EXPECT_EQ(lignesDe(TexteFiche(q, true)), QStringList({
                                                    u("LE CHAT BOTTÉ"),
                                                    u(""),
                                                    u("Auteur : Perrault"),
                                                    u("Editeur : Hachette"),
                                                    u("ISBN - EAN : 978-2"),
                                                    u("Nombre de pages : 32"),
                                                    u("Niveau conseillé : CE2"),
                                                    QString(40, QLatin1Char('-')),
                                                    u("Résumé : Un chat"),
                                                    u("très rusé."),
                                                    u(""),
                                                    u("Commentaire sur l'ouvrage : Conte court"),
                                                    u(""),
                                                    u("=== QUESTIONNAIRE =============="),
                                                    u(""),
                                                    u("Auteur : M. Blanc"),
                                                    u("Mél de l'auteur : blanc@ecole.fr"),
                                                    u("Date de réalisation : 2022-03-04"),
                                                    u("Corrections : v1"),
                                                    u("v2"),
                                                    u("Commentaire : Facile"),
                                                    u(""),
                                                    u("01 : Le moulin p. 1-5"),
                                                    u("03 : Le roi "),
                                                }));
    EXPECT_EQ(lignesDe(TexteFiche(q, false)), QStringList({
                                                     u("LE CHAT BOTTÉ"),
                                                     u(""),
                                                     u("Auteur : Perrault"),
                                                     u("Nombre de pages : 32"),
                                                     u(""),
                                                     u("=== QUESTIONNAIRE =============="),
                                                     u(""),
                                                     u("01 : Le moulin p. 1-5"),
                                                     u("03 : Le roi "),
                                                 }));
}

TEST(DetailQuestionnaire, QuestionsWithAndWithoutAnswerKey)
{
    const Questionnaire q{u(kExemple)};
    const QString tirets(40, QLatin1Char('-'));
    EXPECT_EQ(lignesDe(TexteQuestions(q, true)), QStringList({
                                                        u("LE CHAT BOTTÉ"),
                                                        u("Auteur : Perrault"),
                                                        tirets,
                                                        u("Le moulin. p. 1-5"),
                                                        u("A - Qui hérite du chat ?"),
                                                        u("     1) *Le cadet"),
                                                        u("     2) L'aîné"),
                                                        u("     3) °Le meunier"),
                                                        u("     4) *Le fils"),
                                                        u("B - Que demande le chat ?"),
                                                        u("     1) *Des bottes"),
                                                        tirets,
                                                        u("Le roi. "),
                                                        u("A - Qui est l'ogre ?"),
                                                    }));
    const QStringList sans = lignesDe(TexteQuestions(q, false));
    EXPECT_EQ(sans[5], u("     1) Le cadet"));
    EXPECT_EQ(sans[7], u("     3) Le meunier"));
    EXPECT_EQ(sans[8], u("     4) Le fils"));
}

TEST(DetailQuestionnaire, KeysOutOfRangeAreIgnored)
{
    // Chapter 26, question 10 and answer 6 do not exist in the format.
    const Questionnaire q{u("[____otitre]T\r\n[25__titre]Chapitre 26\r\n[0010q]Question 11\r\n"
                            "[00__titre]Un\r\n[0000q]Q\r\n[0000r6]j|Réponse 6\r\n")};
    EXPECT_EQ(lignesDe(TexteFiche(q, false)).last(), u("01 : Un "));
    EXPECT_EQ(lignesDe(TexteQuestions(q, true)),
              QStringList({u("T"), QString(40, QLatin1Char('-')), u("Un. "), u("A - Q")}));
    CompteBibliotheque c;
    ajouteAuCompte(c, q);
    EXPECT_EQ(c.chapitres, 1);
    EXPECT_EQ(c.questions, 1);
}

TEST(DetailQuestionnaire, BookFieldsReadTheSameFromTheirPart)
{
    const char* textes[] = {kExemple, "x[____otitre]tôt\r\n[0000q]q\r\n[____otitre]tard\r\n", "[0000q]q\r\n", ""};
    for (const char* t : textes) {
        const Questionnaire q{u(t)};
        for (const QString& tg : {tag::otitre, tag::oauteur, tag::oniveau, tag::qdate, tag::qauteur, tag::oisbn})
            EXPECT_EQ(q.champsOuvrage().ouvrage(tg), q.ouvrage(tg)) << t;
    }
}

TEST(Exports, BookListRow)
{
    const Questionnaire q{u(kExemple)};
    EXPECT_EQ(RangeeListe(q), u("Le chat botté|Perrault|Hachette|ISBN 978-2|32 pages|CE2"));
    EXPECT_EQ(RangeeListe(Questionnaire()), u("|||ISBN | pages|"));
}

namespace {

const QString kA = QStringLiteral("oka6_00C4.zip");

QString entree(const char* fc, const char* det)
{
    return u("[DT]20240110|[FC]") + u(fc) + kA + u("|[DET]") + u(det) + u("|[SC]50\r\n");
}

QString rangee(int chapitre, const QList<QPair<int, int>>& gauche, const QList<QPair<int, int>>& droite)
{
    auto cellules = [](const QList<QPair<int, int>>& v) {
        QString t;
        for (int q = 0; q < 10; ++q) {
            int n = 0;
            for (const auto& [qq, nn] : v)
                if (qq == q)
                    n = nn;
            t += n < 1 ? QStringLiteral("   |") : QStringLiteral("%1|").arg(n, 3);
        }
        return t;
    };
    const QString ch = QStringLiteral("%1|").arg(chapitre, 2, 10, QLatin1Char('0'));
    return ch + cellules(gauche) + QStringLiteral("        |") + ch + cellules(droite);
}

} // namespace

TEST(Statistiques, ReportLinesOfASmallEstablishment)
{
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx = d.ctx();
    d.ecrit(ctx.dossierEtablissement + u("0500_elv.txt"),
            u("[_NOM]Ana\r\n[_AFA]102") + kA + u("\r\n") + entree("101", "j0-f1o2-") + entree("100", "j0-"));
    d.ecrit(ctx.dossierEtablissement + u("0501_elv.txt"), u("[_NOM]Bo\r\n") + entree("101", "j0p3-"));
    d.ecrit(ctx.dossierEtablissement + u("0502_elv.txt"),
            u("[_NOM]Cy\r\n") + entree("301", "j0-j1-") + entree("201", "j0-")
                // No detail: nothing; chapter "x1" reads as 0, as the general
                // export reads it (its chapter 1); chapter 99 is out of range.
                + u("[DT]x|[FC]101") + kA + u("|[SC]0\r\n") + entree("1x1", "j0-") + entree("199", "j0-"));
    // Another questionnaire's entry and a file outside the pattern add nothing.
    d.ecrit(ctx.dossierEtablissement + u("0503_elv.txt"), u("[DT]1|[FC]101oka6_FFFF.zip|[DET]j0-|[SC]1\r\n"));
    d.ecrit(ctx.dossierEtablissement + u("autre.txt"), entree("101", "j0-"));
    d.ecrit(ctx.dossierExercices + u("index.txt"), u("[otitre]Le chat|[oauteur]P|[oniveau]|[qdate]|[qauteur]|[fichier]") + kA + u("\r\n"));

    const StatistiquesQuestionnaire s = CompteStatistiques(ctx, kA);
    EXPECT_EQ(s.justes[0][0][1], 3) << "three pupils, first pass, chapter 2, question 1";
    EXPECT_EQ(s.justes[1][0][1], 1) << "the second pass counts apart";

    const QString t = TitreQuestionnaire(ctx, kA);
    const QStringList attendu = {
        kA + u(" - Le chat(premier passage) ----------"),
        u(""),
        u("        Nombre de réponses justes                           Nombre de réponses fausses         "),
        u("Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|        |Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|"),
        rangee(1, {{0, 2}}, {}),
        rangee(2, {{0, 3}, {1, 1}}, {{1, 1}}),
        u(""),
        u("        Nombre de réponses possibles                       Nombre de réponses oubliees         "),
        u("Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|        |Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|"),
        rangee(2, {{0, 1}}, {{1, 1}}),
        u(""),
        kA + u(" - Le chat(second passage) -----------"),
        u(""),
        u("        Nombre de réponses justes                           Nombre de réponses fausses         "),
        u("Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|        |Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|"),
        rangee(2, {{0, 1}}, {}),
        u(""),
        u("        Nombre de réponses possibles                       Nombre de réponses oubliees         "),
        u("Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|        |Ch| Q1| Q2| Q3| Q4| Q5| Q6| Q7| Q8| Q9|Q10|"),
    };
    EXPECT_EQ(LignesBilan(s, kA, t), attendu);
    // Row "02", column " Q1" of the first-pass right table.
    const QStringList l = LignesBilan(s, kA, t);
    const int colonneQ1 = int(l[3].indexOf(u(" Q1")));
    EXPECT_EQ(l[5].left(3), u("02|"));
    EXPECT_EQ(l[5].mid(colonneQ1, 3), u("  3"));
}

TEST(Statistiques, NeverAnsweredShowsTitlesAndHeadersOnly)
{
    const QStringList l = LignesBilan(StatistiquesQuestionnaire(), kA, u("T"));
    EXPECT_EQ(l.size(), 15);
    for (const QString& x : l)
        EXPECT_FALSE(x.startsWith(u("0")) || x.startsWith(u("1")) || x.startsWith(u("2"))) << x.toStdString();
}

// Every cell through the program's right-align rule: 999 fits, 1000 and
// more show "###", and no row is ever wider than the column header.
TEST(Statistiques, LargeCountsKeepTheColumns)
{
    for (int n : {999, 1000, 1234}) {
        SCOPED_TRACE(n);
        StatistiquesQuestionnaire s;
        for (int i = 0; i < n; ++i)
            s.ajouteLigne(u("[FC]100") + kA + u("|[DET]j0-f1-"));
        const QStringList l = LignesBilan(s, kA, u("T"));
        const QString cellule = n < 1000 ? QString::number(n) : u("###");
        EXPECT_TRUE(l[4].startsWith(u("01|") + cellule + u("|   |"))) << l[4].toStdString();
        EXPECT_EQ(l[4].size(), l[3].size());
        EXPECT_EQ(l[4].indexOf(u("        |01|")), l[3].indexOf(u("        |Ch|")));
        EXPECT_TRUE(l[4].endsWith(u("|01|   |") + cellule + u("|   |   |   |   |   |   |   |   |"))) << l[4].toStdString();
    }
}

TEST(CompteBibliotheque, ChaptersOfTwoNovelsAddUp)
{
    auto novel = [](int chapitres) {
        QString t;
        for (int c = 0; c < chapitres; ++c) {
            t += cleChapitre(c, tag::titre) + u("C") + CRLF;
            t += cleQuestion(c, 0, tag::q) + u("Q") + CRLF;
            if (c % 2)
                t += cleQuestion(c, 3, tag::q) + u("Q (après un trou)") + CRLF;
        }
        return Questionnaire(t);
    };
    CompteBibliotheque c;
    ajouteAuCompte(c, novel(12));
    ajouteAuCompte(c, novel(15));
    EXPECT_EQ(c.chapitres, 27);
    EXPECT_EQ(c.questions, 12 + 6 + 15 + 7);
    EXPECT_EQ(TexteCompte(c), u("Questionnaires : 27\r\nQuestions : 40"));
}

TEST(CompteBibliotheque, OnePassCountAgreesWithTheRecordReading)
{
    // Keys met mid-line first, repeated keys, blank and tab values, a key
    // without its bracket, out-of-range indexes.
    const char* textes[] = {
        kExemple,
        "[00__titre]   \r\n[00__page]\t\r\n[0000q] x \r\n[0009q]y\r\n[0010q]z\r\n[25__titre]w\r\n",
        "x[01__titre]mid-line\r\n[01__titre]\r\n[0100q]\r\nzz[0100q]q\r\n[0101q\r\n",
        "[02__page]p[0200q]dans la valeur\r\n[24__titre]fin",
        "",
    };
    for (const char* t : textes) {
        const Questionnaire q{u(t)};
        CompteBibliotheque c;
        ajouteAuCompte(c, q);
        int chapitres = 0, questions = 0;
        for (int k = 0; k < NB_CHAPITRES; ++k) {
            if (!q.chapitreExiste(k))
                continue;
            ++chapitres;
            questions += q.nombreQuestions(k);
        }
        EXPECT_EQ(c.chapitres, chapitres) << t;
        EXPECT_EQ(c.questions, questions) << t;
    }
}

TEST(LectureArchive, ReadsQuestionsInMemoryAndCopesWithBadArchives)
{
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx = d.ctx();
    archive(d, u("oka6_0001.zip"), u(kExemple), {{u("image.gif"), QByteArray("GIF89a")}});
    d.ecrit(ctx.dossierTampon + u("garde.txt"), u("x"));
    const Questionnaire q = LitQuestionnaireArchive(ctx, u("oka6_0001.zip"));
    EXPECT_EQ(q.titre(), u("Le chat botté"));
    EXPECT_EQ(q.texte(), ChargeFichier(d.racine() + u("src/questions.txt")));
    EXPECT_TRUE(d.existe(ctx.dossierTampon + u("garde.txt"))) << "the buffer is not touched";

    // Missing, damaged, empty and binary.
    EXPECT_TRUE(LitQuestionnaireArchive(ctx, u("oka6_9999.zip")).estVide());
    d.ecritOctets(ctx.dossierExercices + u("oka6_0002.zip"), QByteArray("PK\x03\x04 pas une archive"));
    EXPECT_TRUE(LitQuestionnaireArchive(ctx, u("oka6_0002.zip")).estVide());
    archive(d, u("oka6_0003.zip"), u(""));
    EXPECT_TRUE(LitQuestionnaireArchive(ctx, u("oka6_0003.zip")).estVide());
    QByteArray binaire;
    for (int i = 0; i < 4096; ++i)
        binaire += char(i * 7 % 256);
    const QString src = d.racine() + u("bin/");
    d.ecritOctets(src + u("questions.txt"), binaire);
    CompresseDossier(src, ctx.dossierExercices + u("oka6_0004.zip"));
    const Questionnaire b = LitQuestionnaireArchive(ctx, u("oka6_0004.zip"));
    EXPECT_EQ(b.nombreChapitres(), 0);
    EXPECT_TRUE(b.titre().isEmpty());
}

TEST(IndexDepuisArchives, RebuildGivesTheLinesOfUnpackedArchives)
{
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx = d.ctx();
    archive(d, u("oka6_00B2.zip"), u(kExemple));
    // questions.txt under another case, under a folder, missing; a damaged archive.
    const QString src = d.racine() + u("autre/");
    d.ecrit(src + u("QUESTIONS.TXT"), u("[____otitre]Majuscules\r\n[____qdate]2020-01-01\r\n"));
    CompresseDossier(src, ctx.dossierExercices + u("oka6_00A1.zip"));
    QDir(src).removeRecursively();
    d.ecrit(src + u("sous/questions.txt"), u("[____otitre]Dans un dossier\r\n"));
    ccZip z;
    z.Init(ctx.dossierExercices + u("oka6_00C3.zip"));
    z.AddFile(src + u("*.*"), true, false);
    QDir(src).removeRecursively();
    d.ecrit(src + u("image.gif"), u("GIF89a"));
    CompresseDossier(src, ctx.dossierExercices + u("oka6_00D4.zip"));
    d.ecritOctets(ctx.dossierExercices + u("oka6_00E5.zip"), QByteArray("PK\x05\x06", 4));
    const QStringList archives = listeFichiers(ctx.dossierExercices, u("oka6_????.zip"));
    ASSERT_EQ(archives.size(), 5);
    QString attendu;
    for (const QString& a : archives)
        attendu += LigneIndex(ctx, a) + CRLF;   // by extraction into the buffer
    ASSERT_TRUE(ReconstruitIndex(ctx));
    EXPECT_EQ(d.lit(ctx.dossierExercices + u("index.txt")), attendu);
    EXPECT_TRUE(attendu.startsWith(u("[otitre]Majuscules|")));
    EXPECT_TRUE(QDir(ctx.dossierTampon).entryList(QDir::Files).isEmpty());
}

#include "SaisieValidee.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

TEST(SaisieValidee, RefusesBracketsAndWhatWindows1252CannotHold)
{
    // The editor's fields: '|' is read back as a line break there.
    const GenreSaisie g = GenreSaisie::ValeurSurUneLigne;
    EXPECT_EQ(TexteAdmis(u("a[b]c|d"), g), u("abcd"));
    EXPECT_EQ(TexteAdmis(u("€ « œ » Ÿ é"), g), u("€ « œ » Ÿ é"));
    EXPECT_EQ(TexteAdmis(u("Ā→x☺?"), g), u("x?"));
    EXPECT_EQ(TexteAdmis(u("deux\nlignes"), g, true), u("deux\nlignes"));
    QLineEdit l;
    ValideSaisie(&l, g);
    QTest::keyClicks(&l, u("a[b]c|"));
    EXPECT_EQ(l.text(), u("abc"));
    QPlainTextEdit p;
    ValideSaisie(&p, g);
    p.insertPlainText(u("x[y]z|\nw"));
    EXPECT_EQ(p.toPlainText(), u("xyz\nw"));
}
