// The questionnaire index on real archives: full rebuild, the A, R and S
// updates, the title lookup, reading odd index files, and the level codes.
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "Questionnaire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

struct Livre {
    QString titre;
    QString auteur = QStringLiteral("Auteur");
    QString niveau = QStringLiteral("CM1-CM2");
    QString date = QStringLiteral("2012-09-01");
    QString qauteur = QStringLiteral("M. Martin");
};

// Packs a questionnaire archive into the questionnaires folder.
void archive(DossierTest& d, const QString& nom, const Livre& l)
{
    const QString src = d.racine() + "src/";
    QDir(src).removeRecursively();
    d.ecrit("src/questions.txt", "[____otitre]" + l.titre + "\r\n[____oauteur]" + l.auteur + "\r\n[____oniveau]"
                                     + l.niveau + "\r\n[____qdate]" + l.date + "\r\n[____qauteur]" + l.qauteur
                                     + "\r\n[00__titre]Un\r\n[0000q]Question ?\r\n");
    d.ecrit("src/image.jpg", "JPEG");
    const QString chemin = d.ctx().dossierExercices + nom;
    QFile::remove(chemin);
    CompresseDossier(src, chemin);
    ASSERT_TRUE(QFileInfo::exists(chemin));
}

QString ligne(const Livre& l, const QString& nom)
{
    return "[otitre]" + l.titre + "|[oauteur]" + l.auteur + "|[oniveau]" + l.niveau + "|[qdate]" + l.date
        + "|[qauteur]" + l.qauteur + "|[fichier]" + nom;
}

QString index(const DossierTest& d)
{
    return d.lit("exercices/index.txt");
}

class Index : public ::testing::Test {
protected:
    InteractionTest ui;
    DossierTest d{false};
    const Contexte& ctx() { return d.ctx(); }
};

} // namespace

TEST_F(Index, RebuildListsEveryArchiveInNameOrder)
{
    const Livre b{"Bêtes à l'école"};
    const Livre a{"Au bonheur|des ogres"};
    archive(d, "oka6_00B2.zip", b);
    archive(d, "oka6_00A1.zip", a);
    archive(d, "OKA6_00C3.ZIP", {"Majuscules"});
    d.ecrit("exercices/oka6_BAD0.zip", "pas une archive");
    d.ecrit("exercices/oka6_12345.zip", "nom trop long");
    d.ecrit("exercices/autre.zip", "hors motif");
    d.ecrit("exercices/index.txt", "[otitre]Ancien|[fichier]oka6_9999.zip\r\n");

    QList<std::pair<int, int>> progres;
    ASSERT_TRUE(ReconstruitIndex(ctx(), [&](int f, int t) { progres.append({f, t}); }));

    const QString attendu = ligne(a, "oka6_00A1.zip") + "\r\n" + ligne(b, "oka6_00B2.zip") + "\r\n"
        + ligne({"Majuscules"}, "OKA6_00C3.ZIP") + "\r\n"
        + "[otitre]|[oauteur]|[oniveau]|[qdate]|[qauteur]|[fichier]oka6_BAD0.zip\r\n";
    EXPECT_EQ(index(d), attendu);
    EXPECT_EQ(progres, (QList<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(QDir(ctx().dossierTampon).entryList(QDir::Files), QStringList());
    EXPECT_EQ(ui.sabliers(), 0);

    // Windows-1252 on disk.
    QByteArray octets;
    ASSERT_TRUE(litOctets(cheminIndex(ctx()), octets));
    EXPECT_TRUE(octets.contains("B\xeates \xe0 l'\xe9" "cole"));

    const QList<EntreeIndex> e = LitIndex(ctx());
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0].archive, QString("oka6_00A1.zip"));
    EXPECT_EQ(e[0].titre, QString("Au bonheur"));   // a "|" in a title splits the fields
    EXPECT_EQ(e[1].titre, b.titre);
    EXPECT_EQ(e[1].niveau, b.niveau);
    EXPECT_EQ(e[1].auteurQuestionnaire, b.qauteur);
}

TEST_F(Index, RebuildOfAnEmptyLibraryGivesAnEmptyFile)
{
    d.ecrit("exercices/index.txt", "[otitre]Ancien|[fichier]oka6_9999.zip\r\n");
    ASSERT_TRUE(ReconstruitIndex(ctx()));
    EXPECT_TRUE(d.existe("exercices/index.txt"));
    EXPECT_EQ(index(d), QString());
}

TEST_F(Index, AddTwiceGivesTwoLinesAndTheTitleOfTheFirst)
{
    const Livre v1{"Première version"};
    const Livre v2{"Seconde version"};
    archive(d, "oka6_0001.zip", v1);
    ASSERT_TRUE(MajIndex(ctx(), "A", "oka6_0001.zip"));   // creates index.txt
    archive(d, "oka6_0001.zip", v2);
    ASSERT_TRUE(MajIndex(ctx(), "A", "oka6_0001.zip"));
    EXPECT_EQ(index(d), ligne(v1, "oka6_0001.zip") + "\r\n" + ligne(v2, "oka6_0001.zip") + "\r\n");
    EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0001.zip"), v1.titre);
    EXPECT_EQ(lignesIndex(ctx()).size(), 2);

    // The buffer holds the archive of the last line built.
    EXPECT_EQ(QuestionnaireDuTampon(ctx()).titre(), v2.titre);

    // A missing archive adds nothing; an unknown code does nothing.
    const QString avant = index(d);
    EXPECT_TRUE(MajIndex(ctx(), "A", "oka6_FFFF.zip"));
    EXPECT_TRUE(MajIndex(ctx(), "X", "oka6_0001.zip"));
    EXPECT_TRUE(MajIndex(ctx(), "a", "oka6_0001.zip"));
    EXPECT_EQ(index(d), avant);
}

TEST_F(Index, AddToAnIndexWithoutFinalLineEnd)
{
    const Livre l{"Ajouté"};
    archive(d, "oka6_0002.zip", l);
    d.ecrit("exercices/index.txt", "[otitre]Autre|[fichier]oka6_0001.zip");
    ASSERT_TRUE(MajIndex(ctx(), "A", "oka6_0002.zip"));
    EXPECT_EQ(lignesIndex(ctx()), QStringList({"[otitre]Autre|[fichier]oka6_0001.zip", ligne(l, "oka6_0002.zip")}));
}

TEST_F(Index, ReplaceAndRemoveKeepTheOtherLinesInOrder)
{
    const Livre neuf{"Nouveau|titre"};
    archive(d, "oka6_0002.zip", neuf);
    const QString autre1 = "[otitre]Un|[oauteur]X|[fichier]oka6_0001.zip";
    const QString autre3 = "[otitre]Trois|[fichier]oka6_0003.zip";
    const QString vieux = "[otitre]Vieux|titre|[fichier]oka6_0002.zip";
    const QString depart = autre1 + "\r\n" + vieux + "\r\n\r\n" + autre3 + "\r\n" + vieux + "\r\n";
    d.ecrit("exercices/index.txt", depart);

    ASSERT_TRUE(MajIndex(ctx(), "R", "oka6_0002.zip"));
    const QString fraiche = ligne(neuf, "oka6_0002.zip");
    EXPECT_EQ(index(d), autre1 + "\r\n" + fraiche + "\r\n\r\n" + autre3 + "\r\n" + fraiche + "\r\n");
    EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0002.zip"), QString("Nouveau"));
    EXPECT_FALSE(d.existe("exercices/index.tmp"));

    // An archive without a line gets none.
    archive(d, "oka6_0004.zip", {"Absent de l'index"});
    const QString avant = index(d);
    ASSERT_TRUE(MajIndex(ctx(), "R", "oka6_0004.zip"));
    EXPECT_EQ(index(d), avant);

    // S removes every line of the archive, duplicates included.
    ASSERT_TRUE(MajIndex(ctx(), "S", "oka6_0002.zip"));
    EXPECT_EQ(index(d), autre1 + "\r\n\r\n" + autre3 + "\r\n");
    EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0002.zip"), QString());
    EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0003.zip"), QString("Trois"));
    EXPECT_FALSE(d.existe("exercices/index.tmp"));
}

TEST_F(Index, ReplaceAndRemoveWithoutAnIndexLeaveAnEmptyOne)
{
    archive(d, "oka6_0001.zip", {"Titre"});
    for (const char* code : {"R", "S"}) {
        SCOPED_TRACE(code);
        QFile::remove(cheminIndex(ctx()));
        ASSERT_TRUE(MajIndex(ctx(), code, "oka6_0001.zip"));
        EXPECT_TRUE(d.existe("exercices/index.txt"));
        EXPECT_EQ(index(d), QString());
        EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0001.zip"), QString());
    }
}

TEST_F(Index, OddIndexFilesAreReadWithoutHarm)
{
    EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0001.zip"), QString());   // no index
    EXPECT_TRUE(LitIndex(ctx()).isEmpty());

    d.ecrit("exercices/Index.TXT",
            "\r\n   \r\ncourt\r\nx\r\n\n[otitre]Lone LF|[fichier]oka6_0001.zip\r[otitre]Lone CR|[fichier]oka6_0002.zip"
            "\r\n[otitre]Double|[fichier]oka6_0001.zip\r\n|||\r\n");
    EXPECT_EQ(lignesIndex(ctx()).size(), 6);
    EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0001.zip"), QString("Lone LF"));
    EXPECT_EQ(TitreQuestionnaire(ctx(), "oka6_0002.zip"), QString("Lone CR"));
    EXPECT_EQ(TitreQuestionnaire(ctx(), "court"), QString());
    const QList<EntreeIndex> e = LitIndex(ctx());
    EXPECT_EQ(e[0].archive, QString("court"));
    EXPECT_EQ(e[0].titre, QString());

    // S through the file found without regard to case.
    ASSERT_TRUE(MajIndex(ctx(), "S", "oka6_0001.zip"));
    EXPECT_EQ(d.lit("exercices/Index.TXT"),
              QString("\r\n   \r\ncourt\r\nx\r\n\r\n[otitre]Lone CR|[fichier]oka6_0002.zip\r\n|||\r\n"));
    EXPECT_FALSE(d.existe("exercices/index.txt"));
}

// Run as a child process by the next test: updates the index for ever.
TEST(IndexEnfant, UpdatesForEver)
{
    const QByteArray dossier = qgetenv("OKA_TEST_INDEX_ENFANT");
    if (dossier.isEmpty())
        GTEST_SKIP() << "run by Index.AnInterruptedUpdateLeavesAWholeIndex";
    Contexte ctx;
    ctx.fixeDossierApplication(QString::fromLocal8Bit(dossier));
    ctx.dossierTampon = ctx.dossierApplication + "tampon/";
    for (;;) {
        MajIndex(ctx, "S", "oka6_0002.zip");
        MajIndex(ctx, "A", "oka6_0002.zip");
        MajIndex(ctx, "R", "oka6_0001.zip");
    }
}

TEST_F(Index, AnInterruptedUpdateLeavesAWholeIndex)
{
    archive(d, "oka6_0001.zip", {"Un"});
    archive(d, "oka6_0002.zip", {"Deux"});
    const QString l1 = ligne({"Un"}, "oka6_0001.zip");
    const QString l2 = ligne({"Deux"}, "oka6_0002.zip");
    QString grand;
    for (int i = 0; i < 20000; ++i)
        grand += QString("[otitre]Livre %1|[fichier]oka6_X%2.zip\r\n").arg(i).arg(i % 1000, 3, 10, QChar('0'));
    d.ecrit("exercices/index.txt", grand + l1 + "\r\n" + l2 + "\r\n");
    // The only whole states: the 20000 lines and line 1, with or without line 2.
    const QString etatA = grand + l1 + "\r\n" + l2 + "\r\n";
    const QString etatB = grand + l1 + "\r\n";

    for (int coup = 0; coup < 8; ++coup) {
        QProcess enfant;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OKA_TEST_INDEX_ENFANT", d.racine());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        enfant.setProcessEnvironment(env);
        enfant.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=IndexEnfant.UpdatesForEver"});
        ASSERT_TRUE(enfant.waitForStarted());
        QThread::msleep(150 + QRandomGenerator::global()->bounded(250));
        enfant.kill();
        enfant.waitForFinished();
        SCOPED_TRACE(coup);
        ASSERT_TRUE(d.existe("exercices/index.txt"));
        const QString t = index(d);
        EXPECT_TRUE(t == etatA || t == etatB) << "index of " << t.size() << " characters";
    }
}

TEST(Niveaux, LevelCodes)
{
    const struct {
        const char* niveau;
        int masque;
    } cas[] = {
        {"CP", niveaux::CP},
        {"cp", niveaux::CP},
        {"CE1-CE2", niveaux::CE1 | niveaux::CE2},
        {"Cycle 3 : CM1/CM2", niveaux::CM1 | niveaux::CM2},
        {"Collège", niveaux::COL},
        {"CP CE1 CE2 CM1 CM2 COL", niveaux::TOUS},
        {"6ème", 0},
        {"", 0},
        {"CE", 0},
        {"CE3", 0},
        {"ACPE", niveaux::CP},            // "CP" anywhere in the upper-cased text
        {"École primaire", niveaux::COL},  // "ÉCOLE" holds "COL"
    };
    for (const auto& c : cas)
        EXPECT_EQ(MasqueNiveaux(QString::fromUtf8(c.niveau)), c.masque) << c.niveau;
}

TEST(Niveaux, WhatAGroupIsOffered)
{
    EXPECT_TRUE(NiveauOffert("CM1-CM2", niveaux::CM2));
    EXPECT_FALSE(NiveauOffert("CM1-CM2", niveaux::CP | niveaux::COL));
    EXPECT_FALSE(NiveauOffert("6ème", niveaux::TOUS & ~niveaux::CP));
    EXPECT_TRUE(NiveauOffert("6ème", niveaux::TOUS));
    EXPECT_TRUE(NiveauOffert("", niveaux::TOUS));
    EXPECT_FALSE(NiveauOffert("CP", 0));
}

TEST(Niveaux, LabelsOfTheFile)
{
    DossierTest d(false);
    d.ecrit("ressources/Niveaux.txt", "CP\r\n\r\nCE1 - CE2\r\n   \r\nCollège (COL)");
    EXPECT_EQ(ChargeNiveaux(d.ctx()), QStringList({"CP", "CE1 - CE2", "Collège (COL)"}));
}
