// The long loops of the library read their archives on several threads:
// the book fields and the chapter count read from the bytes of
// questions.txt against the decoded record, the ordered hand-back of LitEnOrdre (order, calling thread,
// bounded window, waits), and the index rebuild over many archives, sound
// and damaged, giving the same bytes with one reader and with several as
// the lines built one by one from unpacked archives.
#include "Bibliotheque.h"
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Gestion_Questionnaires.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "LectureParallele.h"
#include "LigneCSV.h"
#include "Questionnaire.h"
#include "ccZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

const QString kTags[] = {tag::otitre,  tag::oauteur,      tag::oediteur,      tag::oisbn,         tag::odescriptif,
                         tag::oimage,  tag::ocommentaires, tag::qdate,        tag::qauteur,       tag::qmel,
                         tag::qcorrections, tag::qcommentaires, tag::opages, tag::oniveau,       tag::odocument};

// Every book field, the index line and the book list row of `octets`, read
// from the bytes and from the decoded record, must agree.
void compare(const QByteArray& octets, const std::string& quoi)
{
    const Questionnaire q(TexteEnregistrement(octets));
    const OuvrageBrut b(octets);
    for (const QString& t : kTags)
        ASSERT_EQ(b.ouvrage(t), q.ouvrage(t)) << quoi << " " << t.toStdString();
    ASSERT_EQ(LigneIndexDe(b, "oka6_ABCD.zip"), LigneIndexDe(q, "oka6_ABCD.zip")) << quoi;
    ASSERT_EQ(RangeeListe(b), RangeeListe(q)) << quoi;
    CompteBibliotheque parOctets, parTexte;
    ajouteAuCompte(parOctets, octets);
    ajouteAuCompte(parTexte, q);
    ASSERT_EQ(parOctets.chapitres, parTexte.chapitres) << quoi;
    ASSERT_EQ(parOctets.questions, parTexte.questions) << quoi;
}

// Sets OKA_LECTEURS for the life of the object.
class Lecteurs {
public:
    explicit Lecteurs(int n) : avant_(qgetenv("OKA_LECTEURS")), existait_(qEnvironmentVariableIsSet("OKA_LECTEURS"))
    {
        qputenv("OKA_LECTEURS", QByteArray::number(n));
    }
    ~Lecteurs()
    {
        if (existait_)
            qputenv("OKA_LECTEURS", avant_);
        else
            qunsetenv("OKA_LECTEURS");
    }

private:
    QByteArray avant_;
    bool existait_;
};

} // namespace

TEST(LectureOctets, BookFieldsAndCountReadAsInTheDecodedRecord)
{
    const char* cas[] = {
        "",
        "[____otitre]Le titre\r\n[____oauteur]Auteur\r\n",
        "[00__titre]Un\r\n[0000q]Q ?\r\n[____oniveau]  CM1 CM2  \r\n[____qdate]2024-01-02",   // no final line end
        "[____otitre]lone LF\n[____oauteur]lone CR\r[____oediteur]CR CR LF\r\r\n[____oisbn]LF CR\n\r",
        "[____otitre]\r\n[____otitre]second\r\n",                     // the first occurrence, empty
        "[____oauteur]Qui [____otitre]dans une valeur\r\n[____otitre]vrai\r\n",
        "[____otitre]B\xeates \xe0 l'\xe9" "cole \x80\x81\x8d\x9f\xff\r\n",   // Windows-1252, undefined bytes
        "[____otitre]   \r\n[____oauteur] \t tab \t \r\n",
        "[____otitre]nul\0au milieu\r\n",
        "[____otitre]a|b|c\r\n[____opages]12|\r\n",
        "texte sans cl\xe9\r\n[___otitre]trois soulign\xe9s\r\n",
        "[____otitre",
        "[____otitre]",
        "[____otitre]\r",
        "[_____otitre]cinq\r\n[____otitre]quatre\r\n",
        "[____oniveau]COL\r\n[____oniveau2]autre\r\n[____oniveau]",
        "[00__titre]Un\r\n[0000q]Q\r\n[0001q] \r\n[0002q]\n[0003q]\rx\r\n[01__page] p\n[0100q]A",
        "[00__titre]\r\n[00__titre]deux\r\n[02__page]  \r\n[0200q]orphelin\r\n[03__titre]\r[0300q]x",
        "[00\r\n__titre]coupe\r\n[0\n0__page]x\r\n[24__titre]dernier\r\n[2409q]fin\r\n[2410q]trop",
    };
    int k = 0;
    for (const char* c : cas) {
        // Literal lengths: one case holds a NUL byte.
        const QByteArray octets = k == 8 ? QByteArray("[____otitre]nul\0au milieu\r\n", 27) : QByteArray(c);
        compare(octets, "case " + std::to_string(k++));
    }

    // Random texts over an alphabet rich in keys, brackets, blanks and line ends.
    const char* morceaux[] = {"[____otitre]", "[____oauteur]", "[____oniveau]", "[____qdate]", "[____qauteur]",
                              "[____oediteur]", "[____oisbn]", "[____opages]", "[____", "[00__titre]",
                              "[", "]", "_", " ", "  ", "\r\n", "\r", "\n", "\n\r", "a", "Z", "|", "\xe9",
                              "\x80", "\x9d", "\xa0", "\t", "otitre]", "[00__titre]", "[00__page]",
                              "[0000q]", "[0009q]", "[0010q]", "[01__titre]", "[0100q]", "[24__page]", "[2400q]",
                              "[25__titre]", "[00__titres]", "[0", "0", "q]", "x"};
    quint32 x = 2024;
    for (int n = 0; n < 3000; ++n) {
        QByteArray t;
        x = x * 1664525u + 1013904223u;
        const int longueur = int(x >> 27);
        for (int i = 0; i < longueur; ++i) {
            x = x * 1664525u + 1013904223u;
            t += morceaux[(x >> 16) % std::size(morceaux)];
        }
        compare(t, "random " + std::to_string(n) + " " + t.toStdString());
    }
}

TEST(LitEnOrdre, ResultsComeBackInOrderOnTheCallingThreadWithinAWindow)
{
    const std::thread::id appelant = std::this_thread::get_id();
    for (int lecteurs : {1, 2, 5}) {
        const int n = 300;
        const int fenetre = 4 * lecteurs;
        std::atomic<int> pris{0};
        std::atomic<int> horsFenetre{0};
        std::atomic<int> surAppelant{0};
        std::vector<int> ordre;
        std::vector<int> valeurs;
        LitEnOrdre<int>(
            n,
            [&](int i) {
                if (lecteurs > 1 && std::this_thread::get_id() == appelant)
                    ++surAppelant;
                if (i > pris.load() + fenetre)
                    ++horsFenetre;
                // Later items often finish first.
                std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 7 * 150));
                return i * i;
            },
            [&](int i, int&& v) {
                EXPECT_EQ(std::this_thread::get_id(), appelant);
                ++pris;
                ordre.push_back(i);
                valeurs.push_back(v);
                if (i % 50 == 0)   // a slow caller: the workers must wait for it
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            {}, lecteurs);
        ASSERT_EQ(int(ordre.size()), n) << lecteurs;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(ordre[size_t(i)], i) << lecteurs;
            EXPECT_EQ(valeurs[size_t(i)], i * i) << lecteurs;
        }
        EXPECT_EQ(horsFenetre.load(), 0) << "no result computed further ahead than the window, " << lecteurs;
        EXPECT_EQ(surAppelant.load(), 0) << "several readers: the calling thread only receives";
    }

    // One reader: everything in the calling thread, each result taken before
    // the next archive is read.
    QStringList journal;
    LitEnOrdre<int>(
        3,
        [&](int i) {
            EXPECT_EQ(std::this_thread::get_id(), appelant);
            journal << QStringLiteral("lis %1").arg(i);
            return i;
        },
        [&](int i, int&&) { journal << QStringLiteral("recois %1").arg(i); }, {}, 1);
    EXPECT_EQ(journal, QStringList({"lis 0", "recois 0", "lis 1", "recois 1", "lis 2", "recois 2"}));

    // Many archives that cost nothing: every hand-over, no loss, no stall.
    {
        const int n = 20000;
        long long somme = 0;
        int attendu = 0;
        bool enOrdre = true;
        LitEnOrdre<int>(
            n, [](int i) { return i; },
            [&](int i, int&& v) {
                enOrdre &= i == attendu++ && v == i;
                somme += v;
            },
            {}, 8);
        EXPECT_TRUE(enOrdre);
        EXPECT_EQ(attendu, n);
        EXPECT_EQ(somme, (long long)n * (n - 1) / 2);
    }

    // Nothing to read: nothing called.
    int appels = 0;
    LitEnOrdre<int>(
        0, [&](int) { return ++appels; }, [&](int, int&&) { ++appels; }, [&] { ++appels; }, 4);
    EXPECT_EQ(appels, 0);
}

TEST(LitEnOrdre, ALateArchiveLetsTheCallerServeItsEvents)
{
    const std::thread::id appelant = std::this_thread::get_id();
    int attentes = 0;
    std::vector<int> ordre;
    LitEnOrdre<int>(
        6,
        [&](int i) {
            if (i == 2)   // a share that answers slowly for this one
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return i;
        },
        [&](int i, int&&) { ordre.push_back(i); },
        [&] {
            EXPECT_EQ(std::this_thread::get_id(), appelant);
            ++attentes;
        },
        3);
    EXPECT_EQ(ordre, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_GE(attentes, 3) << "pending events run while the late archive is awaited";
}

namespace {

// A library of many archives, with damaged ones among them.
class Bibliotheque : public ::testing::Test {
protected:
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx() { return d.ctx(); }

    // questions.txt of archive k: fields that vary, Windows-1252 text, CR LF
    // or lone LF line ends, book fields before or after the chapters.
    static QByteArray questions(int k)
    {
        const QByteArray fin = k % 5 == 0 ? "\n" : "\r\n";
        QByteArray livre = "[____otitre]Titre " + QByteArray::number(k) + (k % 3 ? " \xe9t\xe9" : " | barre") + fin
            + "[____oauteur]" + (k % 4 ? "Auteur " + QByteArray::number(k % 17) : QByteArray()) + fin
            + "[____oniveau]" + (k % 2 ? "CM1" : "COL 3e") + fin + "[____qdate]2020-01-" + QByteArray::number(k % 28 + 1)
            + fin + "[____qauteur]  R\xe9" "dacteur  " + fin + "[____oediteur]Ed " + QByteArray::number(k) + fin
            + "[____oisbn]978-" + QByteArray::number(k) + fin + "[____opages]" + QByteArray::number(30 + k) + fin;
        QByteArray chapitres;
        for (int c = 0; c < 1 + k % 6; ++c)
            chapitres += "[0" + QByteArray::number(c) + "__titre]Chapitre" + fin + "[0" + QByteArray::number(c)
                + "00q]Question ?" + fin;
        return k % 2 ? chapitres + livre : livre + chapitres;
    }

    void archive(const QString& nom, const QByteArray& questions, const QByteArray& image = "GIF89a")
    {
        const QString src = d.racine() + QStringLiteral("src/");
        QDir(src).removeRecursively();
        d.ecritOctets(src + QStringLiteral("questions.txt"), questions);
        if (!image.isEmpty())
            d.ecritOctets(src + QStringLiteral("Couv.gif"), image);
        CompresseDossier(src, ctx().dossierExercices + nom);
        ASSERT_TRUE(QFileInfo::exists(ctx().dossierExercices + nom));
    }

    // `n` sound archives and, among them, damaged or odd ones.
    void remplit(int n)
    {
        for (int k = 0; k < n; ++k)
            archive(QStringLiteral("oka6_") + QStringLiteral("%1").arg(k, 4, 16, QLatin1Char('0')).toUpper()
                        + QStringLiteral(".zip"),
                    questions(k));
        const QString e = ctx().dossierExercices;
        d.ecritOctets(e + QStringLiteral("oka6_0BAD.zip"), "pas une archive");
        d.ecritOctets(e + QStringLiteral("oka6_0VID.zip"), QByteArray());
        QFile f(e + QStringLiteral("oka6_0003.zip"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray sain = f.readAll();
        d.ecritOctets(e + QStringLiteral("oka6_0TRO.zip"), sain.left(sain.size() / 2));
        QByteArray abime = sain;
        for (qsizetype p = abime.indexOf("questions.txt") + 40; p < abime.indexOf("questions.txt") + 48; ++p)
            abime[p] = char(~uchar(abime[p]));
        d.ecritOctets(e + QStringLiteral("oka6_0CRC.zip"), abime);
        const QString src = d.racine() + QStringLiteral("src/");
        QDir(src).removeRecursively();
        d.ecritOctets(src + QStringLiteral("image.gif"), "GIF89a");
        CompresseDossier(src, e + QStringLiteral("oka6_0SQT.zip"));   // no questions.txt
        QDir(src).removeRecursively();
        d.ecritOctets(src + QStringLiteral("QUESTIONS.TXT"), questions(7));
        CompresseDossier(src, e + QStringLiteral("OKA6_0MAJ.ZIP"));
        // Larger than what is read whole: read in place.
        QByteArray bruit;
        quint32 x = 7;
        for (int i = 0; i < 1200 * 1024; ++i) {
            x = x * 1103515245u + 12345u;
            bruit += char(x >> 24);
        }
        archive(QStringLiteral("oka6_0BIG.zip"), questions(9), bruit);
        ASSERT_GT(QFileInfo(e + QStringLiteral("oka6_0BIG.zip")).size(), 1 << 20);
    }
};

} // namespace

TEST_F(Bibliotheque, RebuildOfManyArchivesGivesTheBytesOfTheLinesBuiltOneByOne)
{
    remplit(150);
    const QStringList archives = listeFichiers(ctx().dossierExercices, QStringLiteral("oka6_????.zip"));
    ASSERT_EQ(archives.size(), 157);
    QByteArray attendu;
    for (const QString& a : archives)
        attendu += vers1252(LigneIndex(ctx(), a) + CRLF);   // by extraction into the buffer, one by one
    ASSERT_TRUE(attendu.contains("[otitre]|[oauteur]|[oniveau]|[qdate]|[qauteur]|[fichier]oka6_0CRC.zip\r\n"));
    ASSERT_TRUE(attendu.contains("[fichier]OKA6_0MAJ.ZIP\r\n"));
    ASSERT_TRUE(attendu.contains("[otitre]Titre 9 | barre|"));

    const std::thread::id appelant = std::this_thread::get_id();
    for (int lecteurs : {1, 3, 8}) {
        const Lecteurs fixe(lecteurs);
        QFile::remove(cheminIndex(ctx()));
        d.ecrit(ctx().dossierTampon + QStringLiteral("reste.txt"), QStringLiteral("x"));
        QList<int> faits;
        bool autreFil = false;
        ASSERT_TRUE(ReconstruitIndex(ctx(), [&](int fait, int total) {
            autreFil |= std::this_thread::get_id() != appelant;
            EXPECT_EQ(total, 157);
            faits << fait;
        }));
        QByteArray obtenu;
        ASSERT_TRUE(litOctets(cheminIndex(ctx()), obtenu));
        EXPECT_EQ(obtenu, attendu) << lecteurs << " readers";
        QList<int> unAUn;
        for (int i = 1; i <= 157; ++i)
            unAUn << i;
        EXPECT_EQ(faits, unAUn) << "the bar moves archive by archive, in order";
        EXPECT_FALSE(autreFil) << "progress is told on the calling thread";
        EXPECT_TRUE(QDir(ctx().dossierTampon).entryList(QDir::Files).isEmpty()) << "the buffer is emptied";
        EXPECT_EQ(seam.sabliers(), 0);
    }
}

// "&Liste" and F6 in the management window over many archives, with items
// whose archive is gone and damaged archives among them: the same file, the
// same buffer and the same count with one reader and with several as when
// each archive is unpacked in turn.
TEST_F(Bibliotheque, BookListAndCountOverManyArchivesAsOneByOne)
{
    remplit(60);
    ASSERT_TRUE(ReconstruitIndex(ctx()));
    {
        QByteArray index;
        ASSERT_TRUE(litOctets(cheminIndex(ctx()), index));
        index += "[otitre]Disparu|[oauteur]|[oniveau]|[qdate]|[qauteur]|[fichier]oka6_GONE.zip\r\n"
                 "[otitre]Aaa parti|[oauteur]|[oniveau]|[qdate]|[qauteur]|[fichier]oka6_PART.zip\r\n";
        d.ecritOctets(cheminIndex(ctx()), index);
    }
    d.ecrit(ctx().cheminParam(), QStringLiteral("[SEPARATEUR]2\r\n"));
    const QString titre = QString::fromUtf8("OKA6 - Parcours des Romans - Gestion des questionnaires");
    const QString docs = ctx().dossierDocuments;
    const QString question = QString::fromUtf8("Le fichier OKA6_Liste_Romans.csv a été créé dans le dossier \n") + docs
        + QString::fromUtf8("\nVoulez-vous l'ouvrir avec le tableur pour l'imprimer ?");

    for (int lecteurs : {1, 6}) {
        const Lecteurs fixe(lecteurs);
        seam.pilote(QStringLiteral("Gestion_Questionnaires"), [&](QDialog* w) {
            auto* liste = w->findChild<QListWidget*>(QStringLiteral("Liste_Questionnaires"));
            ASSERT_TRUE(liste);
            ASSERT_EQ(liste->count(), 69);
            // What the walk gives when every archive is unpacked in turn.
            QByteArray csv;
            QString derniere;
            for (int i = 0; i < liste->count(); ++i) {
                const QString a = nomArchiveDe(liste->item(i)->text());
                if (!archiveExiste(ctx(), a))
                    continue;
                csv += vers1252(LigneCSV(RangeeListe(ChargeQuestionnaire(ctx(), a)), QStringLiteral(";")) + CRLF);
                derniere = a;
            }
            ASSERT_FALSE(derniere.isEmpty());
            CompteBibliotheque compte;
            for (const QString& a : listeFichiers(ctx().dossierExercices, QStringLiteral("oka6_????.zip")))
                ajouteAuCompte(compte, ChargeQuestionnaire(ctx(), a));
            ASSERT_GT(compte.questions, 60);
            VideDossier(ctx().dossierTampon);

            seam.attendMessage(titre, question, Icone::Question, Boutons::OuiNon, Reponse::Non);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Btn_ImprimerListe")), Qt::LeftButton);
            QByteArray obtenu;
            ASSERT_TRUE(litOctets(docs + QStringLiteral("OKA6_Liste_Romans.csv"), obtenu));
            EXPECT_EQ(obtenu, csv) << lecteurs << " readers";
            QByteArray tampon, attenduTampon;
            ccZip::LitEntree(cheminArchive(ctx(), derniere), QStringLiteral("questions.txt"), attenduTampon);
            litOctets(ctx().dossierTampon + QStringLiteral("questions.txt"), tampon);
            EXPECT_EQ(tampon, attenduTampon) << "the buffer holds the last archive of the walk";
            EXPECT_EQ(w->findChild<QFrame*>(QStringLiteral("Barre"))->width(), 1);

            seam.attendMessage(titre, TexteCompte(compte).replace(CRLF, QStringLiteral("\n")), Icone::Information,
                               Boutons::Ok, Reponse::Ok);
            QTest::keyClick(liste, Qt::Key_F6);
            EXPECT_TRUE(QDir(ctx().dossierTampon).entryList(QDir::Files).isEmpty()) << "the count empties the buffer";
        });
        Gestion_Questionnaires w(ctx());
        ui().ouvreModal(&w);
        EXPECT_FALSE(seam.resteAttentes());
    }
}
