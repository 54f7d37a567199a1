// Start-up and shutdown of the program, on a real sign-in window.
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "Instance.h"
#include "InteractionTest.h"
#include "Poste.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {
// Labels are tried before buttons, so one helper reads both the group title and the name plates. A
// missing control records a failure without stopping the test, and the null string returned
// compares equal to QString(): a caller expecting an empty text is still failed by ADD_FAILURE,
// not by its own comparison.
QString texte(QWidget* w, const QString& nom)
{
    if (auto* l = w->findChild<QLabel*>(nom))
        return l->text();
    if (auto* b = w->findChild<QAbstractButton*>(nom))
        return b->text();
    ADD_FAILURE() << "contrôle introuvable : " << nom.toStdString();
    return QString();
}

// Shared by the accepted and the refused conversion tests, so both expect the same wording, line
// breaks included.
const QString kQuestionConversion = QStringLiteral(
    "Une mise à jour des bases élèves et bilans va être effectuée.\n\n"
    "Sur un réseau, la mise à jour doit être effectuée sur un seul poste et les autres utilisateurs ne doivent "
    "pas utiliser le logiciel.\n\nEtes-vous prêt à lancer cette mise à jour ?");
} // namespace

// Starts on an empty folder and compares the files created with their exact text, CRLF line ends
// included, then follows the window from before its first show until the about box has gone.
TEST(Demarrage, PremierDemarrageSurUneCopieVide)
{
    // The order of these three matters: the window works on the context held by the workstation,
    // and locals are destroyed in reverse order, so the window goes first.
    Poste p;
    InteractionTest ui;
    Choix_Eleve w(p.d.ctx());
    ASSERT_TRUE(w.demarre());
    const Contexte& ctx = p.d.ctx();
    EXPECT_EQ(ctx.dossierEtablissement, p.d.racine() + QStringLiteral("etablissement/"));
    EXPECT_EQ(ctx.dossierTampon, p.documents() + QStringLiteral("NORVELIA/OKA6/tampon/"));
    EXPECT_EQ(ctx.dossierDocuments, p.documents() + QStringLiteral("NORVELIA/OKA6/"));
    EXPECT_TRUE(QDir(ctx.dossierTampon).exists());
    EXPECT_TRUE(QDir(p.d.racine() + QStringLiteral("MAJ")).exists());
    EXPECT_EQ(p.d.lit(QStringLiteral("etablissement/param.txt")),
              QStringLiteral("[ASTUCE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]0\r\n[PLEIN_ECRAN]0\r\n"));
    EXPECT_EQ(p.d.lit(QStringLiteral("etablissement/00___grp.txt")),
              QStringLiteral("[NOM]Groupe 1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"));
    EXPECT_EQ(p.d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]Utilisateur 1\r\n[_AFA]\r\n[_MOP]\r\n"));
    // The three files are param.txt, 00___grp.txt and 0000_elv.txt, compared above; one more
    // visible file left in the folder by the start would break this count.
    EXPECT_EQ(QDir(ctx.dossierEtablissement).entryList(QDir::Files).size(), 3);

    EXPECT_EQ(w.windowTitle(), QStringLiteral("OKA6 - Parcours des Romans"));
    EXPECT_EQ(texte(&w, QStringLiteral("Etiq_NomGroupe")), QStringLiteral("Groupe 1"));
    EXPECT_EQ(texte(&w, QStringLiteral("btn_nom(0)")), QStringLiteral("Utilisateur 1"));
    // Plate 0 carries the default pupil, the 35 others must exist and be blank. Existence is
    // covered too, since texte() fails on a plate it cannot find.
    for (int i = 1; i <= 35; ++i)
        EXPECT_EQ(texte(&w, QStringLiteral("btn_nom(%1)").arg(i)), QString());
    EXPECT_EQ(w.groupeCourant(), 0);
    EXPECT_EQ(w.eleveSelectionne(), -1);
    auto* coche = w.findChild<QCheckBox*>(QStringLiteral("Coche_Deconnexion"));
    ASSERT_TRUE(coche);
    EXPECT_TRUE(coche->isChecked());
    // The window has not been shown yet, so isVisible() would be false for its children whatever
    // their state; isHidden() tells that the box itself was hidden.
    EXPECT_TRUE(coche->isHidden());
    // The about box comes as soon as the window has been painted (without
    // waiting for anything else), and closes itself after two seconds.
    w.show();
    // The macro keeps processing events while it waits, which the painting and the opening of the
    // box need; a plain check right after show() would come too early.
    QTRY_VERIFY_WITH_TIMEOUT(w.findChild<QDialog*>(QStringLiteral("frmSplash")), 1000);
    EXPECT_FALSE(w.windowIcon().isNull());   // set at the same moment
    ASSERT_FALSE(ui.appels().isEmpty());
    // The box deletes itself when it closes: watch it through a guarded pointer.
    QPointer<QDialog> apropos = w.findChild<QDialog*>(QStringLiteral("frmSplash"));
    ASSERT_TRUE(apropos);
    EXPECT_TRUE(apropos->isVisible());
    EXPECT_EQ(apropos->windowTitle(), QStringLiteral("OKA6 - Parcours des Romans - A propos..."));
    EXPECT_TRUE(apropos->windowFlags() & Qt::WindowStaysOnTopHint);
    // Closed but not yet deleted, or already deleted: both count as gone. The null test has to
    // come first, because the guarded pointer turns null once the box is destroyed. 4000 ms leaves
    // double the two seconds the box stays up.
    QTRY_VERIFY_WITH_TIMEOUT(!apropos || !apropos->isVisible(), 4000);
    // Every control of the window exists under its name.
    for (const char* nom : {"Support_Noms", "saisie_nom", "Btn_ClassePrécédente", "Btn_ClasseSuivante", "Btn_Paramétrer",
                            "Btn_Travailler", "Btn_Bilan", "Btn_changer", "Btn_Quitter", "LogoLRD", "Etiq_Commentaire",
                            "CadreIllustration", "Illustration", "apercu", "M_Edition"})
        EXPECT_TRUE(w.findChild<QObject*>(QString::fromUtf8(nom))) << nom;
}

// Folders come from chemins.txt, where {app} stands for the program's folder. "{app}Bilans\" must
// give the root followed by "Bilans/", and "{app}tampon", written without a final separator, must
// still give "tampon/".
TEST(Demarrage, DossiersConfiguresEtPleinEcran)
{
    Poste p;
    // Bilans is there before the start and tampon is not, so a single question is expected, about
    // tampon.
    QDir().mkpath(p.d.racine() + QStringLiteral("Bilans"));
    p.d.ecrit(QStringLiteral("chemins.txt"), QStringLiteral("[etablissement]{app}Bilans\\\r\n[tampon]{app}tampon\r\n"));
    // The full-screen setting is placed in the configured folder, so the maximized state checked
    // at the end also shows that param.txt is read from Bilans and not from the default folder.
    p.d.ecrit(QStringLiteral("Bilans/param.txt"), QStringLiteral("[PLEIN_ECRAN]1\r\n"));
    InteractionTest ui;
    ui.attendMessage(QStringLiteral("Le dossier ") + p.d.racine()
                         + QStringLiteral("tampon/ n'a pas été trouvé.\nUn disque distant n'est peut-être pas accessible.\n"
                                          "Voulez-vous arrêter le programme pour l'instant ?"),
                     Reponse::Non);
    Choix_Eleve w(p.d.ctx());
    ASSERT_TRUE(w.demarre());
    EXPECT_EQ(p.d.ctx().dossierEtablissement, p.d.racine() + QStringLiteral("Bilans/"));
    EXPECT_TRUE(p.d.existe(QStringLiteral("Bilans/00___grp.txt")));
    // Answering Non to "stop the program?" means going on, and the missing folder is then created.
    EXPECT_TRUE(QDir(p.d.racine() + QStringLiteral("tampon")).exists());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

// An old base in eleves.txt is converted at the start once the user agrees. The key [0002nom]
// holds group 00 and pupil 02, so Tom must appear on plate 2, and [00__grp] gives the title CE1.
TEST(Demarrage, ConversionProposeeAcceptee)
{
    Poste p;
    p.d.ecrit(QStringLiteral("etablissement/eleves.txt"), QStringLiteral("[00__grp]CE1\r\n[0002nom]Tom\r\n"));
    {
        // This block ends the first window and its expected messages before the second start,
        // which runs on the folder already converted and has no message announced.
        InteractionTest ui;
        ui.attendMessage(Contexte::titrePrincipal(), kQuestionConversion, Icone::Information, Boutons::OuiNon, Reponse::Oui);
        ui.attendMessage(Contexte::titrePrincipal(), QStringLiteral("Mise à jour terminée."), Icone::Information, Boutons::Ok,
                         Reponse::Ok);
        Choix_Eleve w(p.d.ctx());
        ASSERT_TRUE(w.demarre());
        EXPECT_EQ(texte(&w, QStringLiteral("Etiq_NomGroupe")), QStringLiteral("CE1"));
        EXPECT_EQ(texte(&w, QStringLiteral("btn_nom(2)")), QStringLiteral("Tom"));
    }
    InteractionTest ui;   // the question does not come back
    Choix_Eleve w(p.d.ctx());
    EXPECT_TRUE(w.demarre());
}

// Refusing must leave the old base as it was. The old group file has one underscore (00_grp.txt),
// the current one three (00___grp.txt): the first keeps its exact text and the second must not
// appear. The second round repeats the start on the same folder, so the question has to come back
// after a refusal.
TEST(Demarrage, ConversionRefuseeArreteLeProgramme)
{
    Poste p;
    p.d.ecrit(QStringLiteral("etablissement/00_grp.txt"), QStringLiteral("[nom]CM2\r\n"));
    for (int essai = 0; essai < 2; ++essai) {
        InteractionTest ui;
        ui.attendMessage(kQuestionConversion, Reponse::Non);
        ui.attendMessage(Contexte::titrePrincipal(),
                         QStringLiteral("Vous lancerez la mise à jour plus tard. Le programme va s'arrêter."),
                         Icone::Information, Boutons::Ok, Reponse::Ok);
        Choix_Eleve w(p.d.ctx());
        EXPECT_FALSE(w.demarre());
        EXPECT_EQ(p.d.lit(QStringLiteral("etablissement/00_grp.txt")), QStringLiteral("[nom]CM2\r\n"));
        EXPECT_FALSE(p.d.existe(QStringLiteral("etablissement/00___grp.txt")));
    }
}

// RappelMiseAJourDu both answers and stores: when the reminder is due, it returns true and moves
// the stored date on, so the order of the calls below matters. Each one starts from the date left
// by the one before.
TEST(Arret, DatesDuRappel)
{
    InteractionTest ui;
    oka::test::DossierTest d;
    const QString param = QStringLiteral("etablissement/param.txt");
    // Reads the file again at each call, so the checks see what was really stored and not a value
    // kept in memory.
    auto stocke = [&] { return LitCle(QStringLiteral("[NOTIFICATION_MAJ]"), d.lit(param)); };
    // First run: nothing is due, the next date is stored.
    EXPECT_FALSE(RappelMiseAJourDu(d.ctx(), QDateTime(QDate(2027, 1, 10), QTime(9, 0))));
    EXPECT_EQ(stocke(), QStringLiteral("21-03-2027"));
    EXPECT_FALSE(RappelMiseAJourDu(d.ctx(), QDateTime(QDate(2027, 3, 20), QTime(17, 0))));
    EXPECT_EQ(stocke(), QStringLiteral("21-03-2027"));
    // One day past 21-03-2027: due, and the date moves to 21-09-2027. That is why the call for the
    // next day, 23 March, returns false.
    EXPECT_TRUE(RappelMiseAJourDu(d.ctx(), QDateTime(QDate(2027, 3, 22), QTime(8, 0))));
    EXPECT_EQ(stocke(), QStringLiteral("21-09-2027"));
    EXPECT_FALSE(RappelMiseAJourDu(d.ctx(), QDateTime(QDate(2027, 3, 23), QTime(8, 0))));
    EXPECT_TRUE(RappelMiseAJourDu(d.ctx(), QDateTime(QDate(2027, 10, 1), QTime(8, 0))));
    EXPECT_EQ(stocke(), QStringLiteral("21-03-2028"));
    // The month decides, not the day: 31 August gives 21 September of the same year, while 1
    // September already gives 21 March of the next, although 21 September is still ahead.
    EXPECT_EQ(ProchainRappel(QDate(2027, 2, 28)), QDate(2027, 3, 21));
    EXPECT_EQ(ProchainRappel(QDate(2027, 8, 31)), QDate(2027, 9, 21));
    EXPECT_EQ(ProchainRappel(QDate(2027, 9, 1)), QDate(2028, 3, 21));
}

// Closing the window does two things in turn: ActualiseurB takes the place of Actualiseur, then
// the due reminder is shown and, on Oui, the updater is launched.
TEST(Arret, FermetureRemplaceLActualiseurEtProposeLaMiseAJour)
{
    Poste p;
    InteractionTest ui;
    Choix_Eleve w(p.d.ctx());
    ASSERT_TRUE(w.demarre());
    p.d.ecrit(QStringLiteral("ActualiseurB"), QStringLiteral("nouveau"));
    // EcritCle gives back the text with the key changed, and ecrit stores it. A date in 2020 is
    // past whatever day the test runs, so the reminder is due. It is written after demarre(), so
    // the closing has to take it from the file.
    p.d.ecrit(QStringLiteral("etablissement/param.txt"),
              EcritCle(QStringLiteral("[NOTIFICATION_MAJ]"), p.d.lit(QStringLiteral("etablissement/param.txt")),
                       QStringLiteral("21-03-2020")));
    ui.attendMessage(Contexte::titrePrincipal(),
                     QStringLiteral("Des mises à jour pour le logiciel ou les exercices sont peut-être disponibles. Voulez-vous "
                                    "lancer le logiciel de mise à jour de l'application?\n\nCe message de rappel vous est  "
                                    "proposé en mars et en septembre de chaque année.\nVous pouvez aussi consulter le site "
                                    "de l'auteur sur ")
                         + p.d.ctx().config.auteurWeb + QStringLiteral(" pour être tenu au courant des nouveautés."),
                     Icone::Question, Boutons::OuiNon, Reponse::Oui);
    w.close();
    EXPECT_EQ(p.d.lit(QStringLiteral("Actualiseur")), QStringLiteral("nouveau"));   // no old one: nothing deleted
    EXPECT_FALSE(p.d.existe(QStringLiteral("ActualiseurB")));
    // The launch uses the final name, the one the new updater has after the replacement, not
    // ActualiseurB.
    EXPECT_EQ(ui.lancements(), QStringList{p.d.racine() + QStringLiteral("Actualiseur")});
}

// Calls the replacement directly, without a window. The second call finds no ActualiseurB and must
// leave Actualiseur alone: deleting the old file before looking for a new one would lose the
// updater.
TEST(Arret, UnAncienActualiseurEstRemplace)
{
    InteractionTest ui;
    oka::test::DossierTest d;
    d.ecrit(QStringLiteral("Actualiseur"), QStringLiteral("ancien"));
    d.ecrit(QStringLiteral("ActualiseurB"), QStringLiteral("nouveau"));
    RemplaceActualiseur(d.ctx());
    EXPECT_EQ(d.lit(QStringLiteral("Actualiseur")), QStringLiteral("nouveau"));
    EXPECT_FALSE(d.existe(QStringLiteral("ActualiseurB")));
    RemplaceActualiseur(d.ctx());   // nothing to put in place
    EXPECT_EQ(d.lit(QStringLiteral("Actualiseur")), QStringLiteral("nouveau"));
}

// The lock is contested by separate processes, run through the helper program, because a crash can
// only be tried on a process that can be killed without ending the test.
TEST(Instance, UneSecondeCopieEstRefuseeMaisPasApresUnArret)
{
    Poste p;   // its own runtime folder for the lock
    QProcess premier;
    premier.start(QStringLiteral(AIDE_POSTE), {QStringLiteral("verrou"), QStringLiteral("30")});
    // The helper prints "pris" once it has its answer; start() returns well before that, and
    // without this wait the second copy could reach the lock first.
    ASSERT_TRUE(premier.waitForReadyRead(10000));
    EXPECT_EQ(premier.readLine().trimmed(), QByteArray("pris"));
    // The lock file names its holder.
    const QString fichier = VerrouInstance::dossierVerrou() + QStringLiteral("OKA2012.verrou");
    // Gives an empty array when the file cannot be opened, so a missing lock file shows up as a
    // failed comparison.
    const auto contenu = [&fichier] {
        QFile f(fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(contenu(), QByteArray::number(premier.processId()) + '\n');

    QProcess second;
    second.start(QStringLiteral(AIDE_POSTE), {QStringLiteral("verrou"), QStringLiteral("0")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), QByteArray("refuse"));
    EXPECT_EQ(second.exitCode(), 3);

    // The sign-in window of a second copy says so and ends.
    {
        InteractionTest ui;
        ui.attendMessage(Contexte::titrePrincipal(),
                         QStringLiteral("Une instance du programme est déjà en cours sur cet ordinateur. Appuyez sur "
                                        "Alt-Tab pour la faire passer au prermier plan. Cette instance va se terminer."),
                         Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        Choix_Eleve w(p.d.ctx());
        EXPECT_FALSE(w.demarre());
        // The refusal must come before the data folder is created: a second copy leaves no trace
        // on the disk.
        EXPECT_FALSE(QDir(p.d.racine() + QStringLiteral("etablissement")).exists());   // nothing touched
    }
    EXPECT_EQ(premier.state(), QProcess::Running);   // the first copy is undisturbed

    // A copy that crashed does not block the next start.
    premier.kill();
    premier.waitForFinished(5000);
    // The next holder writes its number over a longer one, nothing of which is left.
    {
        // Thirty digits are longer than any process number, so a holder that wrote over the start
        // without cutting the rest would leave digits behind and fail the last comparison. The
        // block closes the file, and so flushes it, before the next process starts.
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("123456789012345678901234567890\n");
    }
    QProcess troisieme;
    troisieme.start(QStringLiteral(AIDE_POSTE), {QStringLiteral("verrou"), QStringLiteral("0")});
    ASSERT_TRUE(troisieme.waitForStarted(10000));
    // Taken before waitForFinished(), because QProcess gives 0 as the number once the process has
    // ended.
    const qint64 pid = troisieme.processId();
    ASSERT_TRUE(troisieme.waitForFinished(10000));
    EXPECT_EQ(troisieme.readAllStandardOutput().trimmed(), QByteArray("pris"));
    EXPECT_EQ(contenu(), QByteArray::number(pid) + '\n');
}

// Two processes try to take the same free place, with a new place for each of the twelve rounds so
// that no round meets a record left by another.
TEST(Groupes, DeuxPostesReserventLaMemePlace)
{
    oka::test::DossierTest d;
    for (int tour = 0; tour < 12; ++tour) {
        // Both helpers receive the same moment, 300 ms ahead, so that the time each takes to start
        // does not decide the winner.
        const qint64 depart = QDateTime::currentMSecsSinceEpoch() + 300;
        QProcess a, b;
        const QStringList args{QStringLiteral("reserve"), d.ctx().dossierEtablissement, QStringLiteral("0"),
                               QString::number(tour), QString::number(depart)};
        a.start(QStringLiteral(AIDE_POSTE), args);
        b.start(QStringLiteral(AIDE_POSTE), args);
        ASSERT_TRUE(a.waitForFinished(10000));
        ASSERT_TRUE(b.waitForFinished(10000));
        const QByteArray ra = a.readAllStandardOutput().trimmed(), rb = b.readAllStandardOutput().trimmed();
        // True when exactly one of the two won: it fails if both did and also if neither did.
        EXPECT_TRUE((ra == "gagne") != (rb == "gagne")) << "tour " << tour << ": " << ra.constData() << " / " << rb.constData();
        // The reservation token is taken off before comparing, as only the rest of the record is
        // known in advance. The place is padded to two digits: round 3 reads 0003_elv.txt.
        EXPECT_EQ(oka::SansJeton(d.lit(QStringLiteral("etablissement/00%1_elv.txt").arg(tour, 2, 10, QLatin1Char('0')))),
                  QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n"));
    }
}

// Four workstations whose share client creates "only if absent" by checking,
// then creating or overwriting, all click the same free plate: with the
// reservation token exactly one keeps the slot in every round; the creation
// alone gives it to several (the fault the token is there for).
TEST(Groupes, QuatrePostesSansCreationExclusiveNeGardentLaPlaceQuUneFois)
{
    oka::test::DossierTest d;
    constexpr int TOURS = 10, POSTES = 4;
    int doublesSansJeton = 0;
    for (const QString& mode : {QStringLiteral("verifie"), QStringLiteral("sans-jeton")}) {
        for (int tour = 0; tour < TOURS; ++tour) {
            // The two modes use separate places, 0 to 9 with the token and 10 to 19 without, so
            // the second mode does not find places already taken by the first.
            const int place = (mode == QLatin1String("verifie") ? 0 : TOURS) + tour;
            const qint64 depart = QDateTime::currentMSecsSinceEpoch() + 400;
            const QStringList args{QStringLiteral("reserve"), d.ctx().dossierEtablissement, QStringLiteral("0"),
                                   QString::number(place), QString::number(depart), mode};
            // QProcess can be neither copied nor moved, so the vector holds pointers.
            std::vector<std::unique_ptr<QProcess>> postes;
            for (int k = 0; k < POSTES; ++k) {
                postes.push_back(std::make_unique<QProcess>());
                postes.back()->start(QStringLiteral(AIDE_POSTE), args);
            }
            int gagnants = 0;
            for (auto& p : postes) {
                ASSERT_TRUE(p->waitForFinished(10000));
                const QByteArray r = p->readAllStandardOutput().trimmed();
                EXPECT_TRUE(r == "gagne" || r == "perdu") << r.constData();
                gagnants += r == "gagne";
            }
            const QString fiche = d.lit(QStringLiteral("etablissement/00%1_elv.txt").arg(place, 2, 10, QLatin1Char('0')));
            // Whoever won, and even when several believe they did, the record must end up marked
            // as occupied.
            EXPECT_EQ(oka::LitCle(QStringLiteral("[_NOM]"), fiche), oka::MARQUEUR_OCCUPE);
            if (mode == QLatin1String("verifie")) {
                EXPECT_EQ(gagnants, 1) << "tour " << tour;
            } else {
                EXPECT_GE(gagnants, 1) << "tour " << tour;
                // Counts rounds, not winners: three winners in one round add 1.
                doublesSansJeton += gagnants > 1;
            }
        }
    }
    // Shows that the attempts really collide. If no round without the token had several winners,
    // the single winner seen with it would prove nothing.
    EXPECT_GT(doublesSansJeton, 0);
    std::printf("sans jeton : place donnée plusieurs fois dans %d tours sur %d\n", doublesSansJeton, TOURS);
}

// A pupil's record rewritten by another process that is killed at random
// moments: every time the record is whole, the old one or the new one; the
// temporary files the killed writes leave are gone after the next start.
TEST(Demarrage, UneFicheTueeDeuxCentsFoisResteEntiereEtLeDemarrageBalaieLesRestes)
{
    Poste p;
    const QString etablissement = p.d.racine() + QStringLiteral("etablissement/");
    // Created by hand, since no start has run yet to do it.
    ASSERT_TRUE(QDir().mkpath(etablissement));
    const QString fiche = etablissement + QStringLiteral("0000_elv.txt");
    QString versions[2];
    // Two records of equal length, about 12,000 characters, that differ in the name and in the
    // last digit of each date. A mix of both would have the right size, so the text itself is
    // compared.
    for (int k = 0; k < 2; ++k) {
        versions[k] = QStringLiteral("[_NOM]Élève %1\r\n[_AFA]\r\n[_MOP]\r\n").arg(k);
        for (int i = 0; i < 200; ++i)
            versions[k] += QStringLiteral("[DT]2012031%1|[FC]102oka6_3F0A.zip|[DET]j0-f1o2-j0j3-|[SC]75\r\n").arg(k);
    }
    ASSERT_TRUE(EcritFichier(fiche, versions[1]));
    // The fixed seed repeats the same series of delays at each run; the point where the write is
    // cut still depends on the system's scheduling.
    std::mt19937 alea(17);
    std::uniform_int_distribution<int> attente(0, 30000);   // microseconds after the start
    int anciennes = 0;
    for (int essai = 0; essai < 200; ++essai) {
        QProcess ecrivain;
        ecrivain.start(QStringLiteral(AIDE_POSTE), {QStringLiteral("ecrit"), fiche, QStringLiteral("200")});
        // The delay counts from the helper's first output, so its start-up time does not use up
        // the 0 to 30 ms.
        ASSERT_TRUE(ecrivain.waitForReadyRead(10000));
        QThread::usleep(static_cast<unsigned long>(attente(alea)));
        ecrivain.kill();
        // The record is read only once the process has really ended; until then it could still be
        // changing the file.
        ASSERT_TRUE(ecrivain.waitForFinished(5000));
        const QString t = p.d.lit(QStringLiteral("etablissement/0000_elv.txt"));
        ASSERT_TRUE(t == versions[0] || t == versions[1]) << "essai " << essai << " : " << t.size() << " caractères";
        if (t == versions[1])
            ++anciennes;
    }
    // versions[1] is the text in place before the first try, so finding it all 200 times would
    // mean that no write by the helper had ever been seen to complete.
    EXPECT_LT(anciennes, 200);   // the writes were really interrupted at different moments
    auto restes = [&] {
        int n = 0;
        // Hidden files are listed too; otherwise a temporary file with a hidden name would escape
        // the count.
        for (const QString& f : QDir(etablissement).entryList(QDir::Files | QDir::Hidden))
            n += estNomTemporaire(f) ? 1 : 0;
        return n;
    };
    const int avant = restes();
    // The number left over depends on when the kills fell, so it goes into the test report and is
    // not checked.
    RecordProperty("temporaires_avant_demarrage", avant);
    {
        InteractionTest ui;
        Choix_Eleve w(p.d.ctx());
        ASSERT_TRUE(w.demarre());
    }
    EXPECT_EQ(restes(), 0) << avant << " avant le démarrage";
    const QString t = p.d.lit(QStringLiteral("etablissement/0000_elv.txt"));
    // The sweep must take the temporary files only: the pupil's record is still one of the two
    // whole versions after the start.
    EXPECT_TRUE(t == versions[0] || t == versions[1]);
}
