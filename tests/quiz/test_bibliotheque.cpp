// The delivered sample library, as the build packed it into the application
// folder, read with the program's own ZIP layer, index and reader: every
// novel can be read from its first chapter to its last.
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "Eleve_ChoixQuestionnaire.h"
#include "Questionnaire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;
using oka::test::enfant;

TEST(Bibliotheque, ChaqueRomanLivreSeLitDuPremierAuDernierChapitre)
{
    InteractionTest ui;
    DossierTest d;
    const QString livrees = QStringLiteral(OKA_INSTALLATION_DIR "/exercices/");
    const QStringList archives = listeFichiers(livrees, QStringLiteral("oka6_????.zip"));
    ASSERT_GE(archives.size(), 16) << "the build packs the sample library into " << livrees.toStdString();
    for (const QString& a : archives)
        ASSERT_TRUE(QFile::copy(livrees + a, d.ctx().dossierExercices + a));
    ASSERT_TRUE(QFile::copy(livrees + QStringLiteral("index.txt"), d.ctx().dossierExercices + QStringLiteral("index.txt")));

    // The delivered index names every archive once, with its title.
    const QList<EntreeIndex> index = LitIndex(d.ctx());
    ASSERT_EQ(index.size(), archives.size());
    QStringList niveauxLus;
    for (const EntreeIndex& e : index) {
        EXPECT_TRUE(archives.contains(e.archive)) << e.archive.toStdString();
        EXPECT_FALSE(e.titre.isEmpty());
        EXPECT_NE(MasqueNiveaux(e.niveau), 0) << "level without a level code: " << e.niveau.toStdString();
        niveauxLus << e.niveau;
    }
    EXPECT_GE(QSet<QString>(niveauxLus.begin(), niveauxLus.end()).size(), 3) << "spread over the levels";

    // A class of any level from CE1 to the collège, ticking its level alone in the
    // group window, is offered at least two delivered novels.
    const struct {
        const char* nom;
        int drapeau;
    } classes[] = {{"CE1", niveaux::CE1}, {"CE2", niveaux::CE2}, {"CM1", niveaux::CM1},
                   {"CM2", niveaux::CM2}, {"COL", niveaux::COL}};
    for (const auto& classe : classes) {
        int offerts = 0;
        for (const QString& n : niveauxLus)
            offerts += NiveauOffert(n, classe.drapeau);
        EXPECT_GE(offerts, 2) << "novels offered to a class of " << classe.nom;
    }
    // Six of them are written for the collège alone, from the sixième to the troisième.
    int college = 0;
    QSet<QString> classesCollege;
    for (const QString& n : niveauxLus) {
        if (MasqueNiveaux(n) != niveaux::COL)
            continue;
        ++college;
        for (const char* c : {"6e", "5e", "4e", "3e"})
            if (n.contains(QLatin1String(c)))
                classesCollege << QLatin1String(c);
    }
    EXPECT_GE(college, 6) << "novels for the collège alone";
    EXPECT_EQ(classesCollege.size(), 4) << "collège novels from the sixième to the troisième";

    for (const QString& a : archives) {
        SCOPED_TRACE(a.toStdString());
        const Questionnaire q = ChargeQuestionnaire(d.ctx(), a);
        ASSERT_FALSE(q.estVide());
        for (const QString& champ : {tag::otitre, tag::oauteur, tag::oediteur, tag::oisbn, tag::odescriptif, tag::oimage,
                                     tag::ocommentaires, tag::qdate, tag::qauteur, tag::qmel, tag::qcorrections,
                                     tag::qcommentaires, tag::opages, tag::oniveau})
            EXPECT_FALSE(q.ouvrage(champ).isEmpty()) << champ.toStdString();
        EXPECT_TRUE(QFileInfo(fichierDuTampon(d.ctx(), q.image())).isFile()) << "cover " << q.image().toStdString();
        if (!q.document().isEmpty()) {
            EXPECT_TRUE(QFileInfo(fichierDuTampon(d.ctx(), q.document())).isFile());
        }

        // The pupil's road: chapter 00, then each next chapter, with no gap.
        int c = 0, lus = 0;
        while (c >= 0) {
            SCOPED_TRACE("chapitre " + std::to_string(c + 1));
            ASSERT_TRUE(q.chapitreExiste(c));
            ++lus;
            const QList<int> posees = q.questionsPosees(c);
            EXPECT_GE(posees.size(), 4);
            EXPECT_LE(posees.size(), 10);
            EXPECT_EQ(posees.size(), q.nombreQuestions(c)) << "a question after a gap would never be asked";
            for (int n : posees) {
                SCOPED_TRACE("question " + std::to_string(n + 1));
                EXPECT_FALSE(q.texteQuestion(c, n).trimmed().isEmpty());
                int reponses = 0, possibles = 0;
                bool trou = false;
                for (int r = 1; r <= 5; ++r) {
                    const ReponseLue lue = q.reponse(c, n, r);
                    if (!lue.existe()) {
                        trou = true;
                        continue;
                    }
                    EXPECT_FALSE(trou) << "an answer after an empty one";
                    EXPECT_FALSE(lue.texte.startsWith(QLatin1String("j|")) || lue.texte.startsWith(QLatin1String("p|")));
                    ++reponses;
                    possibles += lue.possible && !lue.juste;
                }
                EXPECT_GE(reponses, 3);
                EXPECT_GE(q.nombreJustes(c, n), 1) << "every question has a right answer to find";
                EXPECT_LT(q.nombreJustes(c, n) + possibles, reponses) << "and at least one wrong answer";
            }
            for (const QString& image : {q.imageDebut(c), q.imageFin(c)}) {
                if (!image.isEmpty()) {
                    EXPECT_TRUE(QFileInfo(fichierDuTampon(d.ctx(), image)).isFile()) << image.toStdString();
                }
            }
            c = q.chapitreSuivant(c);
        }
        EXPECT_GE(lus, 6);
        EXPECT_EQ(lus, q.nombreChapitres()) << "every counted chapter is read";
    }
}

// In the book choice window, the back cover of every delivered novel is read
// whole without scrolling: the pages and the number of questionnaires that the
// window writes after it stay in sight.
TEST(Bibliotheque, LaQuatriemeDeCouvertureTientDansSonCadre)
{
    InteractionTest ui;
    DossierTest d;
    const QString livrees = QStringLiteral(OKA_INSTALLATION_DIR "/exercices/");
    const QStringList archives = listeFichiers(livrees, QStringLiteral("oka6_????.zip"));
    ASSERT_GE(archives.size(), 12);
    for (const QString& a : archives)
        ASSERT_TRUE(QFile::copy(livrees + a, d.ctx().dossierExercices + a));
    ASSERT_TRUE(QFile::copy(livrees + QStringLiteral("index.txt"), d.ctx().dossierExercices + QStringLiteral("index.txt")));

    int vus = 0;
    ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [&](QDialog* w) {
        auto* liste = enfant<QListWidget>(w, QStringLiteral("Liste_Questionnaires"));
        auto* texte = enfant<QPlainTextEdit>(w, QStringLiteral("Saisie_Descriptif"));
        ASSERT_EQ(liste->count(), archives.size());
        for (int i = 0; i < liste->count(); ++i) {
            liste->setCurrentRow(i);
            QCoreApplication::processEvents();
            const QString nom = liste->item(i)->text().right(13);
            SCOPED_TRACE(nom.toStdString());
            EXPECT_TRUE(texte->toPlainText().endsWith(QStringLiteral(" questionnaires. ===")));
            EXPECT_EQ(texte->verticalScrollBar()->maximum(), 0)
                << "the back cover needs scrolling: " << texte->toPlainText().toStdString();
            oka::test::capture(w, QStringLiteral("quatrieme_") + nom.left(9));
            ++vus;
        }
        w->reject();
    });
    d.ctx().transfert = QStringLiteral("[GRP]00");
    Eleve_ChoixQuestionnaire w(d.ctx());
    ui.ouvreModal(&w);
    EXPECT_EQ(vus, archives.size());
}
