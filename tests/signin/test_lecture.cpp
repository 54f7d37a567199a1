// A pupil's road through a novel on the real sign-in window: the work button
// opens the book choice, then the quiz chapter after chapter; the pupil file
// receives each result entry and the new progress code in one write. Also the
// ways it can go wrong: a damaged or missing archive, a code past the end, a
// pupil file that cannot be written.
#include "BoutonImage.h"
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "Interrogation.h"
#include "Notation.h"
#include "NombresVB.h"
#include "Poste.h"
#include "Questionnaire.h"
#include "Travail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <thread>
#include <sys/resource.h>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

void capture(QWidget* w, const QString& nom)
{
    oka::test::capture(w, QStringLiteral("lecture_") + nom);
}

const QString kArchive = QStringLiteral("oka6_AB12.zip");

// Two chapters: the first with a one-answer and a two-answer question, the
// second with a possible answer.
const char* const kLivre[] = {
    "[____otitre]Le loup et la lune",
    "[____oauteur]Paul Petit",
    "[____oimage]Couverture.png",
    "[00__titre]Le départ",
    "[00__page]pages 1 à 10",
    "[0000q]Qui part dans la forêt ?",
    "[0000r1]j|Le loup",
    "[0000r2]Le renard",
    "[0000r3]L'ours",
    "[0000c1]Oui, le loup a faim.",
    "[0000c2]Non, le renard dort dans son terrier.",
    "[0001q]Que voit-il dans le ciel ?",
    "[0001r1]j|La lune",
    "[0001r2]Le soleil",
    "[0001r3]j|Les étoiles",
    "[0001r4]Un nuage",
    "[0001c3]Oui, beaucoup d'étoiles.",
    "[01__titre]Le retour",
    "[01__page]pages 11 à 20",
    "[0100q]Où rentre le loup ?",
    "[0100r1]p|Dans un trou",
    "[0100r2]j|Dans sa tanière",
    "[0100r3]Dans une maison",
};

QString texte(std::initializer_list<const char*> l)
{
    QString t;
    for (const char* x : l)
        t += QString::fromUtf8(x) + CRLF;
    return t;
}

QString texteLivre()
{
    QString t;
    for (const char* x : kLivre)
        t += QString::fromUtf8(x) + CRLF;
    return t;
}

QStringList lignesDe(const QString& t)
{
    QStringList l = t.split(CRLF);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

const QString kEchecResultat = QStringLiteral(
    "Le résultat de ce chapitre n'a pas pu être enregistré dans la fiche de l'élève.\n"
    "Vérifiez que le dossier de l'établissement est accessible.\n"
    "Le même chapitre sera demandé la prochaine fois.");
const QString kEchecChoix = QStringLiteral(
    "Le livre choisi n'a pas pu être enregistré dans la fiche de l'élève.\n"
    "Vérifiez que le dossier de l'établissement est accessible, puis recommencez.");
const QString kIllisible = QStringLiteral("Les questions de ce livre ne peuvent pas être lues.\n\n"
                                          "Prévenez votre enseignant.\n(questionnaire oka6_AB12.zip)");

// Answers one whole chapter in the quiz window: every right answer selected
// and every possible one revealed (`juste`), or only wrong answers, as many as
// the question expects. `apresVerification` looks at each verified question
// in "Vérifier" mode, `fin` at the end of the chapter, before "Fermer".
struct Conduite {
    bool juste = true;
    std::function<void(QDialog*, int question)> apresVerification;
    std::function<void(QDialog*)> fin;
};

void repond(Contexte& ctx, QDialog* d, const Conduite& c)
{
    auto* quiz = qobject_cast<Interrogation*>(d);
    ASSERT_TRUE(quiz);
    const Questionnaire q = QuestionnaireDuTampon(ctx);
    const int chapitre = ChapitreDuCode(LitCle(QStringLiteral("[FC]"), ctx.transfert));
    auto* suivant = d->findChild<BoutonImage*>(QStringLiteral("Btn_Suivant"));
    ASSERT_TRUE(suivant);
    auto tag = [suivant] { return suivant->property("tag").toString(); };
    auto clique = [d](QWidget* b) {
        ASSERT_TRUE(b->isVisibleTo(d)) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    for (int garde = 0; tag() != QLatin1String("Fermer") && garde < 20; ++garde) {
        const int qq = quiz->questionCourante();
        QList<int> choix;
        QList<int> fausses;
        int attendues = 0;
        for (int i = 0; i < 5; ++i) {
            const ReponseLue r = q.reponse(chapitre, qq, i + 1);
            if (!r.existe())
                continue;
            attendues += r.juste;
            if (c.juste && (r.juste || r.possible))
                choix << i;
            else if (!r.juste && !r.possible)
                fausses << i;
        }
        if (!c.juste) {
            choix = fausses.mid(0, attendues);
            for (int i = 0; i < 5 && choix.size() < attendues; ++i)
                if (q.reponse(chapitre, qq, i + 1).juste)
                    choix << i;
        }
        for (int i : choix)
            clique(d->findChild<QWidget*>(QStringLiteral("Coche_Juste(%1)").arg(i)));
        if (tag() == QStringLiteral("Vérifier")) {
            clique(suivant);
            if (c.apresVerification)
                c.apresVerification(d, qq);
        }
        clique(suivant);
    }
    ASSERT_EQ(tag(), QStringLiteral("Fermer"));
    if (c.fin)
        c.fin(d);
    clique(suivant);
}

struct Lecture : ::testing::Test {
    Poste p;
    InteractionTest ui;
    std::unique_ptr<Choix_Eleve> w;

    Contexte& ctx() { return p.d.ctx(); }
    QString etab(const QString& f) { return QStringLiteral("etablissement/") + f; }
    QString fiche() { return p.d.lit(etab(QStringLiteral("0000_elv.txt"))); }
    QStringList lignes() { return lignesDe(fiche()); }

    void demarre(const QString& seuil, const QString& eleve = QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"))
    {
        p.d.ecrit(etab(QStringLiteral("00___grp.txt")), QStringLiteral("[NOM]CP - Les hiboux\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]")
                                                             + seuil + QStringLiteral("\r\n[ABANDON]0\r\n"));
        p.d.ecrit(etab(QStringLiteral("0000_elv.txt")), eleve);
        w = p.accueil();
    }

    // Packs a questionnaire folder into the questionnaires folder and adds
    // it to the index.
    void archive(const QString& nom, const QString& questions, const QString& source = QString())
    {
        const QString dossier = p.d.racine() + QStringLiteral("source_") + nom + QLatin1Char('/');
        QDir(dossier).removeRecursively();
        QDir().mkpath(dossier);
        if (!source.isEmpty()) {
            for (const QString& f : QDir(source).entryList(QDir::Files))
                QFile::copy(source + f, dossier + f);
        } else {
            p.d.ecrit(dossier + QStringLiteral("questions.txt"), questions);
            QImage i(240, 320, QImage::Format_RGB32);
            i.fill(QColor(70, 90, 160));
            ASSERT_TRUE(i.save(dossier + QStringLiteral("Couverture.png")));
        }
        CompresseDossier(dossier, ctx().dossierExercices + nom);
        ASSERT_TRUE(QFileInfo::exists(ctx().dossierExercices + nom));
        ASSERT_TRUE(MajIndex(ctx(), QStringLiteral("A"), nom));
    }

    template <typename T = QWidget>
    T* c(const char* nom) { return oka::test::enfant<T>(w.get(), QString::fromUtf8(nom)); }
    QString lecture() { return c<QLabel>("Etiq_Commentaire")->text(); }
    void selectionne()
    {
        QTest::mouseClick(w->plaque(0), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void travaille()
    {
        auto* b = c("Btn_Travailler");
        ASSERT_TRUE(b->isVisibleTo(w.get()));
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void choisitLivre(const QString& titre)
    {
        ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [titre](QDialog* d) {
            auto* liste = d->findChild<QListWidget*>(QStringLiteral("Liste_Questionnaires"));
            ASSERT_TRUE(liste);
            const auto items = liste->findItems(titre, Qt::MatchStartsWith);
            ASSERT_EQ(items.size(), 1);
            liste->setCurrentItem(items.first());
            QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("Btn_Choisir")), Qt::LeftButton);
        });
    }
    void quiz(const Conduite& conduite)
    {
        ui.pilote(QStringLiteral("Interrogation"), [this, conduite](QDialog* d) { repond(ctx(), d, conduite); });
    }
    // The quiz as it opens, closed with its only button.
    void quizFerme(QString* texteFin = nullptr)
    {
        ui.pilote(QStringLiteral("Interrogation"), [texteFin](QDialog* d) {
            if (texteFin)
                *texteFin = d->findChild<QLabel*>(QStringLiteral("Etiq(3)"))->text();
            auto* b = d->findChild<QWidget*>(QStringLiteral("Btn_Suivant"));
            ASSERT_EQ(b->property("tag").toString(), QStringLiteral("Fermer"));
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }
};

QString etiquette(QDialog* d, int i)
{
    return d->findChild<QLabel*>(QStringLiteral("Etiq(%1)").arg(i))->text();
}

QColor couleur(QDialog* d, int k)
{
    return d->findChild<QLabel*>(QStringLiteral("Saisie_Question(%1)").arg(k))->palette().color(QPalette::WindowText);
}

} // namespace

TEST_F(Lecture, UnLivreDuChoixJusquaLaFinAvecUnSecondPassage)
{
    demarre(QStringLiteral("080"));
    archive(kArchive, texteLivre());
    const QString jour = DateAAAAMMJJ(QDate::currentDate());
    selectionne();
    EXPECT_EQ(lecture(), QStringLiteral("Vous allez choisir\nune nouvelle lecture."));

    // Giving up the choice changes nothing.
    ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [](QDialog* d) {
        QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("Btn_Annuler")), Qt::LeftButton);
    });
    travaille();
    EXPECT_EQ(fiche(), QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"));

    // A book chosen: its first chapter is to be read.
    choisitLivre(QStringLiteral("Le loup et la lune"));
    travaille();
    EXPECT_EQ(fiche(), QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_AB12.zip\r\n[_MOP]\r\n"));
    EXPECT_EQ(w->codeSelectionne(), QStringLiteral("100oka6_AB12.zip"));
    EXPECT_EQ(lecture(), QStringLiteral("Vous devez avoir lu :\nLe départ\npages 1 à 10"));
    capture(w.get(), QStringLiteral("1_livre_choisi"));

    // First pass with wrong answers: no feedback, a score below 80.
    Conduite faux;
    faux.juste = false;
    faux.apresVerification = [](QDialog*, int) { ADD_FAILURE() << "pas de vérification au premier passage"; };
    QString fin;
    faux.fin = [&fin](QDialog* d) {
        fin = etiquette(d, 3);
        capture(d, QStringLiteral("2_premier_passage_echec"));
    };
    quiz(faux);
    travaille();
    EXPECT_EQ(fin, QStringLiteral(" 0% de réussite.\n\nCe n'est pas encore au point, il y a trop d'erreurs !\n"
                                  "Relisez attentivement car vous serez interrogé sur le même chapitre.\n"));
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("[_NOM]Léa"), QStringLiteral("[_AFA]200oka6_AB12.zip"),
                                     QStringLiteral("[_MOP]"),
                                     QStringLiteral("[DT]") + jour
                                         + QStringLiteral("|[FC]100oka6_AB12.zip|[DET]o0f1-o0f1o2f3-|[SC]0")}));
    EXPECT_EQ(lecture(), QStringLiteral("Vous devez avoir lu :\nLe départ\npages 1 à 10"));
    EXPECT_TRUE(c("Btn_Bilan")->isVisibleTo(w.get()));

    // Second pass: feedback after every question, comments beside the answers.
    Conduite retour;
    int verifiees = 0;
    retour.apresVerification = [&verifiees](QDialog* d, int question) {
        ++verifiees;
        EXPECT_EQ(couleur(d, 1), QColor(0, 128, 0));   // the right answer, selected: green
        if (question == 0) {
            auto* c1 = d->findChild<QLabel*>(QStringLiteral("Saisie_Question(2)"));
            EXPECT_TRUE(c1->isVisibleTo(d));
            EXPECT_EQ(c1->text(), QStringLiteral("Oui, le loup a faim."));
            EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("Saisie_Question(4)"))->isVisibleTo(d));
            capture(d, QStringLiteral("3_second_passage_commentaires"));
        }
    };
    retour.fin = [&fin](QDialog* d) { fin = etiquette(d, 3); };
    quiz(retour);
    travaille();
    EXPECT_EQ(verifiees, 2);
    EXPECT_EQ(fin, QStringLiteral(" 100% de réussite.\n\nAucune erreur. C'est parfait !\n"
                                  "\nA lire pour la prochaine fois.\nLe retour\npages 11 à 20"));
    EXPECT_EQ(lignes().value(1), QStringLiteral("[_AFA]101oka6_AB12.zip"));
    EXPECT_EQ(lignes().value(4), QStringLiteral("[DT]") + jour + QStringLiteral("|[FC]200oka6_AB12.zip|[DET]j0-j0j2-|[SC]100"));
    EXPECT_EQ(lecture(), QStringLiteral("Vous devez avoir lu :\nLe retour\npages 11 à 20"));

    // The last chapter, right at once: the book is finished.
    Conduite bien;
    bien.fin = [&fin](QDialog* d) {
        fin = etiquette(d, 3);
        capture(d, QStringLiteral("4_fin_du_livre"));
    };
    quiz(bien);
    travaille();
    EXPECT_EQ(fin, QStringLiteral(" 100% de réussite.\n\nAucune erreur. C'est parfait !\n"
                                  "\nTous les questionnaires ont été faits.\n"
                                  "Vous pourrez choisir une nouvelle lecture pour la prochaine fois."));
    EXPECT_EQ(lignes(), QStringList({QStringLiteral("[_NOM]Léa"), QStringLiteral("[_AFA]"), QStringLiteral("[_MOP]"),
                                     QStringLiteral("[DT]") + jour
                                         + QStringLiteral("|[FC]100oka6_AB12.zip|[DET]o0f1-o0f1o2f3-|[SC]0"),
                                     QStringLiteral("[DT]") + jour
                                         + QStringLiteral("|[FC]200oka6_AB12.zip|[DET]j0-j0j2-|[SC]100"),
                                     QStringLiteral("[DT]") + jour
                                         + QStringLiteral("|[FC]101oka6_AB12.zip|[DET]p0j1-|[SC]100")}));
    EXPECT_EQ(w->codeSelectionne(), QString());
    EXPECT_EQ(lecture(), QStringLiteral("Vous allez choisir\nune nouvelle lecture."));
    capture(w.get(), QStringLiteral("5_livre_fini"));
    EXPECT_FALSE(ui.resteAttentes());
}

TEST_F(Lecture, SansSecondPassageChaqueChapitreEstDemandeUneFoisAvecCorrection)
{
    demarre(QStringLiteral("000"), QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_AB12.zip\r\n[_MOP]\r\n"));
    archive(kArchive, texteLivre());
    selectionne();
    Conduite faux;
    faux.juste = false;
    int verifiees = 0;
    faux.apresVerification = [&verifiees](QDialog* d, int) {
        ++verifiees;
        EXPECT_EQ(couleur(d, 1), QColor(128, 0, 0));   // the right answer, forgotten
    };
    quiz(faux);
    travaille();
    EXPECT_EQ(verifiees, 2);
    // Recorded as a single pass, and the pupil moves on despite the score.
    const QStringList l = lignes();
    EXPECT_EQ(l.value(1), QStringLiteral("[_AFA]101oka6_AB12.zip"));
    EXPECT_TRUE(l.value(3).contains(QStringLiteral("|[FC]300oka6_AB12.zip|[DET]o0f1-o0f1o2f3-|[SC]0"))) << l.value(3).toStdString();
    EXPECT_EQ(l.size(), 4);
}

TEST_F(Lecture, UneArchiveAbimeeOuAbsenteNeFaitRienEnregistrer)
{
    demarre(QStringLiteral("080"), QStringLiteral("[_NOM]Léa\r\n[_AFA]101oka6_AB12.zip\r\n[_MOP]\r\n"));
    archive(kArchive, texteLivre());
    archive(QStringLiteral("oka6_EEEE.zip"), texte({"[____otitre]Un autre livre", "[01__titre]Autre", "[0100q]Autre ?",
                                                     "[0100r1]j|Oui"}));
    const QString avant = fiche();
    selectionne();
    EXPECT_EQ(lecture(), QStringLiteral("Vous devez avoir lu :\nLe retour\npages 11 à 20"));

    // Between two visits the archive is replaced by a damaged file.
    QFile f(ctx().dossierExercices + kArchive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("PK\x03\x04 ceci n'est plus une archive");
    f.close();
    selectionne();
    QString message;
    quizFerme(&message);
    travaille();
    EXPECT_EQ(message, kIllisible);
    EXPECT_EQ(fiche(), avant);
    EXPECT_EQ(w->codeSelectionne(), QStringLiteral("101oka6_AB12.zip"));

    // The archive removed, while the buffer holds another novel: its
    // questions are never asked in place of the pupil's.
    QFile::remove(ctx().dossierExercices + kArchive);
    ASSERT_TRUE(ExtraitQuestionnaire(ctx(), QStringLiteral("oka6_EEEE.zip")));
    message.clear();
    quizFerme(&message);
    travaille();
    EXPECT_EQ(message, kIllisible);
    EXPECT_EQ(fiche(), avant);
}

TEST_F(Lecture, UnCodeAuDelaDeLaFinTermineLeLivreSansResultat)
{
    demarre(QStringLiteral("080"), QStringLiteral("[_NOM]Léa\r\n[_AFA]105oka6_AB12.zip\r\n[_MOP]\r\n"));
    archive(kArchive, texteLivre());
    selectionne();
    QString message;
    quizFerme(&message);
    travaille();
    EXPECT_EQ(message, QStringLiteral("Ce livre n'a plus de chapitre à lire.\n\nTous les questionnaires ont été faits.\n"
                                      "Vous pourrez choisir une nouvelle lecture pour la prochaine fois."));
    EXPECT_EQ(fiche(), QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_EQ(lecture(), QStringLiteral("Vous allez choisir\nune nouvelle lecture."));
}

TEST_F(Lecture, UnChapitreSansQuestionsLaisseLElevePlace)
{
    demarre(QStringLiteral("080"), QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_CD34.zip\r\n[_MOP]\r\n"));
    archive(QStringLiteral("oka6_CD34.zip"), texte({"[____otitre]En cours d'écriture", "[00__titre]Le début",
                                                     "[01__titre]La suite"}));
    selectionne();
    QString message;
    quizFerme(&message);
    travaille();
    EXPECT_EQ(message, QStringLiteral("Il n'y a pas encore de questions sur ce chapitre.\n\nPrévenez votre enseignant."));
    EXPECT_EQ(fiche(), QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_CD34.zip\r\n[_MOP]\r\n"));
}

TEST_F(Lecture, UneFicheQuiNePeutPasEtreEcriteResteEntiere)
{
    signal(SIGXFSZ, SIG_IGN);
    demarre(QStringLiteral("080"));
    archive(kArchive, texteLivre());
    const QString avecLivre = QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_AB12.zip\r\n[_MOP]\r\n"
                                             "[DT]20240110|[FC]300oka6_1111.zip|[DET]j0-|[SC]100\r\n");
    const QString dossier = ctx().dossierEtablissement;
    const QString fichier = dossier + QStringLiteral("0000_elv.txt");
    const QString ailleurs = p.d.racine() + QStringLiteral("partage_perdu");
    auto contenuDossier = [&] { return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };

    // Files larger than the pupil file can no longer be written (a full disk
    // or a quota), while the quiz or the book choice is open.
    rlimit ancienne{};
    getrlimit(RLIMIT_FSIZE, &ancienne);
    auto limite = [&](bool active) {
        rlimit r = ancienne;
        if (active)
            r.rlim_cur = static_cast<rlim_t>(QFileInfo(fichier).size() + 8);
        setrlimit(RLIMIT_FSIZE, &r);
    };

    struct Cas {
        const char* nom;
        bool livreEnCours;
        bool partagePerdu;   // otherwise the write fails
        QString message;
    };
    const Cas cas[] = {
        {"quiz, write refused", true, false, kEchecResultat},
        {"quiz, share gone", true, true, kEchecResultat},
        {"book choice, write refused", false, false, kEchecChoix},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        const QString avant = k.livreEnCours ? avecLivre : QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n");
        p.d.ecrit(fichier, avant);
        w->RemplitGrille();
        selectionne();
        const QStringList fichiersAvant = contenuDossier();
        auto panne = [&] {
            if (k.partagePerdu) {
                ASSERT_TRUE(QDir().rename(dossier, ailleurs));
            } else {
                limite(true);
            }
        };
        if (k.livreEnCours) {
            Conduite bien;
            bien.fin = [&](QDialog*) { panne(); };
            quiz(bien);
        } else {
            ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [&](QDialog* d) {
                panne();
                QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("Btn_Choisir")), Qt::LeftButton);
            });
        }
        ui.attendMessage(Contexte::titrePrincipal(), k.message, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        Travaille(*w);   // called directly: the window's refresh unpacks, which needs the limit lifted
        limite(false);
        if (k.partagePerdu) {
            ASSERT_TRUE(QDir().rename(ailleurs, dossier));
        }
        EXPECT_FALSE(ui.resteAttentes());
        EXPECT_EQ(p.d.lit(fichier), avant);
        EXPECT_EQ(contenuDossier(), fichiersAvant);   // no half-written file left beside it
        EXPECT_EQ(w->codeSelectionne(), LitCle(QStringLiteral("[_AFA]"), avant));
    }
}

// While the quiz is open, another workstation's client replaces the pupil's
// record by "delete, then rename": the record is missing for a moment. The
// result is recorded into the record that came back; no message, nothing
// left beside. (A whole copy kept beside a record missing for good is put in
// place by the next start's sweep, not during a session: a copy kept by a
// write reported as failed must not come back as a recorded chapter.)
TEST_F(Lecture, UneFicheAbsenteUnMomentGardeLeResultat)
{
    demarre(QStringLiteral("080"));
    archive(kArchive, texteLivre());
    const QString fichier = ctx().dossierEtablissement + QStringLiteral("0000_elv.txt");
    const QString ailleurs = ctx().dossierEtablissement + QStringLiteral("0000_elv.txt.~oka.autreposte.4242.complet");
    struct Cas {
        const char* nom;
        int retourMs;   // when the record comes back
    };
    for (const Cas& k : {Cas{"back after 80 ms", 80}, Cas{"back after 150 ms", 150}}) {
        SCOPED_TRACE(k.nom);
        const QString avant = QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_AB12.zip\r\n[_MOP]\r\n");
        p.d.ecrit(fichier, avant);
        w->RemplitGrille();
        selectionne();
        std::thread autrePoste;
        Conduite bien;
        bien.fin = [&](QDialog*) {
            ASSERT_TRUE(QFile::rename(fichier, ailleurs));
            if (k.retourMs >= 0)
                autrePoste = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(k.retourMs));
                    QFile::rename(ailleurs, fichier);
                });
        };
        quiz(bien);
        travaille();
        if (autrePoste.joinable())
            autrePoste.join();
        EXPECT_FALSE(ui.resteAttentes());
        const QStringList l = lignes();
        ASSERT_EQ(l.size(), 4) << l.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(l[0], QStringLiteral("[_NOM]Léa"));
        EXPECT_TRUE(l[1].startsWith(QStringLiteral("[_AFA]"))) << l[1].toStdString();
        EXPECT_NE(l[1], QStringLiteral("[_AFA]100oka6_AB12.zip"));
        EXPECT_TRUE(l[3].startsWith(QStringLiteral("[DT]"))) << l[3].toStdString();
        EXPECT_EQ(w->codeSelectionne(), l[1].mid(6));
        EXPECT_FALSE(QFileInfo::exists(ailleurs));
    }
}

// The pupil deleted from another workstation while he answers: he is told
// that his record no longer exists (not that the share is unreachable), no
// record is written again, and his place in the grid shows empty.
TEST_F(Lecture, UnEleveEffaceAilleursPendantLeQuiz)
{
    demarre(QStringLiteral("080"), QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_AB12.zip\r\n[_MOP]\r\n"));
    archive(kArchive, texteLivre());
    selectionne();
    const QString fichier = ctx().dossierEtablissement + QStringLiteral("0000_elv.txt");
    Conduite bien;
    bien.fin = [&](QDialog*) { ASSERT_TRUE(QFile::remove(fichier)); };
    quiz(bien);
    ui.attendMessage(Contexte::titrePrincipal(),
                     QStringLiteral("La fiche de cet élève n'existe plus : il a été effacé depuis un autre poste.\n"
                                    "Son travail n'a pas pu être enregistré."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    travaille();
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_FALSE(QFileInfo::exists(fichier));
    EXPECT_EQ(w->plaque(0)->text(), QString());
    EXPECT_FALSE(c("Btn_Travailler")->isVisibleTo(w.get()));
}

TEST_F(Lecture, UnRomanDExempleDuPremierChapitreAuDernier)
{
    const QString source = oka::test::DossierTest::dossierSources() + QStringLiteral("data/exercices/oka6_1A01/");
    ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral("questions.txt")));
    demarre(QStringLiteral("070"));
    archive(QStringLiteral("oka6_1A01.zip"), QString(), source);
    const Questionnaire q = Questionnaire::depuisFichier(source + QStringLiteral("questions.txt"));
    const QString jour = DateAAAAMMJJ(QDate::currentDate());
    selectionne();
    choisitLivre(q.titre());
    travaille();
    ASSERT_EQ(w->codeSelectionne(), QStringLiteral("100oka6_1A01.zip"));

    // The first chapter answered wrong, then again with feedback; every
    // other chapter right at once.
    QStringList attendus;   // expected codes of the result entries
    Conduite faux;
    faux.juste = false;
    quiz(faux);
    travaille();
    attendus << QStringLiteral("100oka6_1A01.zip");
    EXPECT_EQ(w->codeSelectionne(), QStringLiteral("200oka6_1A01.zip"));
    Conduite bien;
    quiz(bien);
    travaille();
    attendus << QStringLiteral("200oka6_1A01.zip");
    int chapitres = 1;
    for (int c = 1; q.chapitreExiste(c) && chapitres < NB_CHAPITRES; ++c, ++chapitres) {
        ASSERT_EQ(w->codeSelectionne(), CodeProgression(1, c, QStringLiteral("oka6_1A01.zip")));
        EXPECT_EQ(lecture(), QStringLiteral("Vous devez avoir lu :\n") + q.titreChapitre(c) + QLatin1Char('\n')
                                 + q.pagesChapitre(c));
        QString fin;
        bien.fin = [&fin](QDialog* d) { fin = etiquette(d, 3); };
        quiz(bien);
        travaille();
        attendus << CodeProgression(1, c, QStringLiteral("oka6_1A01.zip"));
        if (!q.chapitreExiste(c + 1)) {
            EXPECT_TRUE(fin.endsWith(QStringLiteral("Tous les questionnaires ont été faits.\n"
                                                    "Vous pourrez choisir une nouvelle lecture pour la prochaine fois.")));
        }
    }
    EXPECT_EQ(chapitres, q.nombreChapitres());
    EXPECT_EQ(w->codeSelectionne(), QString());
    EXPECT_EQ(lecture(), QStringLiteral("Vous allez choisir\nune nouvelle lecture."));

    // The pupil file, line by line.
    const QStringList l = lignes();
    ASSERT_EQ(l.size(), 3 + attendus.size());
    EXPECT_EQ(l.mid(0, 3), QStringList({QStringLiteral("[_NOM]Léa"), QStringLiteral("[_AFA]"), QStringLiteral("[_MOP]")}));
    for (int i = 0; i < attendus.size(); ++i) {
        const QString e = l[3 + i];
        SCOPED_TRACE(e.toStdString());
        const QString champs = barresEnLignes(e);
        EXPECT_TRUE(e.startsWith(QStringLiteral("[DT]") + jour + QStringLiteral("|[FC]") + attendus[i] + QStringLiteral("|[DET]")));
        const QString det = LitCle(QStringLiteral("[DET]"), champs);
        const int chapitre = ChapitreDuCode(attendus[i]);
        EXPECT_EQ(det.count(QLatin1Char('-')), q.questionsPosees(chapitre).size());
        EXPECT_TRUE(det.endsWith(QLatin1Char('-')));
        const int score = static_cast<int>(ValEntier(LitCle(QStringLiteral("[SC]"), champs)));
        if (i == 0) {
            EXPECT_LT(score, 70);
            EXPECT_FALSE(det.contains(QLatin1Char('j')));
        } else {
            EXPECT_EQ(score, 100);
            EXPECT_FALSE(det.contains(QLatin1Char('f')) || det.contains(QLatin1Char('o')));
        }
    }
}
