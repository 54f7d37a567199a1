// The teacher menu driven offscreen: its buttons and help line, the windows
// it opens, the new school year with the archive of the year, the anonymised
// export, the documentation and the updater start.
#include "Menu_Professeur.h"

#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "NouvelleAnnee.h"
#include "OutilsProf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

const QString kTitre = QStringLiteral("OKA6 - Accès Professeur");
const QString kConfirme = QStringLiteral(
    "Vous allez maintenant effacer tous les groupes, élèves, bilans.\nConfirmez-vous l'effacement ?");
const QString kExport = QStringLiteral(
    "Avant qu'ils ne soient effacés, voulez-vous faire remonter les résultats anonymés à l'auteur du logiciel ?\n"
    "Cela lui permettra d'améliorer le programme et les questionnaires.\n"
    "Il pourra également établir des statistiques d'utilisation (romans les plus lus, questionnaires adaptés ou "
    "non...)\nIl faut que ce poste puisse accéder à Internet.");
const QString kMiseAJour = QStringLiteral(
    "Attention ! En réseau, le programme ne doit pas être actif sur les autres postes.\n"
    "Si c'est le cas, voulez-vous également fermer  le programme sur ce poste pour lancer la mise à jour "
    "automatiquement ?");
const QString kPasDisponible =
    QStringLiteral("Cette fenêtre n'est pas encore disponible dans cette version du logiciel.");
const QString kParamNeuf =
    QStringLiteral("[ASTUCE]1\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]1\r\n[SEPARATEUR]0\r\n");

const char* const kLegendes[] = {
    "&Paramètres généraux", "Gestion du &Groupe", "Gestion des &Questionnaires",
    "&Rallye lecture : bilan du groupe", "Nouvelle &Année", "&Documentation",
    "&Installation du programme", "Mise à &Jour", "&Retour",
};

QString finale(const QString& archive)
{
    QString t = QStringLiteral("La remise à zéro du logiciel a été effectuée.\n");
    if (!archive.isEmpty())
        t += QStringLiteral("Les groupes, élèves et bilans effacés sont conservés dans le fichier :\n")
            + archive + QLatin1Char('\n');
    return t + QStringLiteral("Vous devez maintenant le relancer.");
}

struct Menu : ::testing::Test {
    InteractionTest ui;
    DossierTest d;
    std::unique_ptr<Menu_Professeur> m;

    Contexte& ctx() { return d.ctx(); }
    QString etab(const QString& f = QString()) { return ctx().dossierEtablissement + f; }
    QString docs(const QString& f = QString()) { return ctx().dossierDocuments + f; }

    void ouvre(const QString& groupe = QStringLiteral("05"))
    {
        ctx().transfert = groupe;
        m = std::make_unique<Menu_Professeur>(ctx());
        m->show();
        QCoreApplication::processEvents();
    }
    QPushButton* b(int i) { return m->bouton(i); }
    void clic(int i)
    {
        QTest::mouseClick(b(i), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QString aide() { return oka::test::enfant<QLabel>(m.get(), QStringLiteral("etiq_libelle"))->text(); }
    void survole(int i)
    {
        QEvent e(QEvent::Enter);
        QCoreApplication::sendEvent(b(i), &e);
    }

    // A school with two groups, results and a selection file.
    void ecole()
    {
        d.ecrit(etab(QStringLiteral("param.txt")), QStringLiteral("[ASTUCE]0\r\n[MOP]ABCDEF\r\n[R]255\r\n[V]255\r\n[B]239\r\n"));
        d.ecrit(etab(QStringLiteral("00___grp.txt")), QStringLiteral("[NOM]CE2|M. Martin\r\n"));
        d.ecrit(etab(QStringLiteral("01___grp.txt")), QStringLiteral("[NOM]CM1\r\n"));
        d.ecrit(etab(QStringLiteral("00_sel.txt")), QStringLiteral(" 3\r\noka6_000A.zip\r\n"));
        d.ecrit(etab(QStringLiteral("0001_elv.txt")),
                QStringLiteral("[_NOM]Léo Dupré\r\n[_AFA]100oka6_000A.zip\r\n"
                               "[DT]20261201|[FC]100oka6_000A.zip|[DET]j0-j1-|[SC]100\r\n"
                               "[DT]20261202|[FC]101oka6_000A.zip|[DET]j0-f1-|[SC]50\r\n"));
        d.ecrit(etab(QStringLiteral("0000_elv.txt")), QStringLiteral("[_NOM]Anna\r\n[_AFA]\r\n"));
        d.ecrit(etab(QStringLiteral("0103_elv.txt")),
                QStringLiteral("[_NOM]Zoé\r\n[DT]20261203|[FC]300oka6_000B.zip|[DET]j0-|[SC]100\r\n"));
        d.ecrit(etab(QStringLiteral("anciens/eleves.txt")), QStringLiteral("ancien format\r\n"));
    }
};

// ------------------------------------------------------------------ loading

TEST_F(Menu, ChaqueBoutonEstLaEtDecritSousLaSouris)
{
    ouvre();
    EXPECT_EQ(m->windowTitle(), kTitre);
    EXPECT_EQ(m->groupe(), QStringLiteral("05"));
    const QString libelles = ChargeFichier(resoutNom(ctx().dossierRessources, QStringLiteral("libelles.txt")));
    for (int i = 0; i < Menu_Professeur::NB_CHOIX; ++i) {
        ASSERT_EQ(b(i)->objectName(), QStringLiteral("Btn_Choix(%1)").arg(i));
        EXPECT_EQ(b(i)->text(), QString::fromUtf8(kLegendes[i]));
        EXPECT_TRUE(b(i)->isEnabled());
        survole(i);
        const QString attendu =
            i == Menu_Professeur::Retour ? QString() : LitCle(QStringLiteral("[menuprof0%1]").arg(i + 1), libelles);
        EXPECT_EQ(aide(), attendu) << i;
        if (i != Menu_Professeur::Retour) {
            EXPECT_FALSE(attendu.isEmpty());
        }
    }
    // The keyboard focus shows the same help.
    b(Menu_Professeur::Documentation)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(aide(), LitCle(QStringLiteral("[menuprof06]"), libelles));
    // Three groups: two thin lines, after the results button and after the new year.
    auto* l0 = oka::test::enfant<QFrame>(m.get(), QStringLiteral("Ligne(0)"));
    auto* l1 = oka::test::enfant<QFrame>(m.get(), QStringLiteral("Ligne(1)"));
    EXPECT_GT(l0->y(), b(Menu_Professeur::BilanGroupe)->y());
    EXPECT_LT(l0->y(), b(Menu_Professeur::NouvelleAnnee)->y());
    EXPECT_GT(l1->y(), b(Menu_Professeur::NouvelleAnnee)->y());
    EXPECT_LT(l1->y(), b(Menu_Professeur::Documentation)->y());
    EXPECT_EQ(l0->frameShape(), QFrame::HLine);
    oka::test::capture(m.get(), QStringLiteral("menu_professeur"));
    clic(Menu_Professeur::Retour);
    EXPECT_FALSE(m->isVisible());
    EXPECT_FALSE(m->finProgramme());
}

TEST_F(Menu, UnFichierDesLibellesAbsentVideOuAbimeLaisseLAideVide)
{
    const QByteArray cas[] = {QByteArray(), QByteArray(""), QByteArray("\x00\xff\x13[menuprof0\r\n\xe9\xe9", 14)};
    for (int k = 0; k < 3; ++k) {
        const QString f = resoutNom(ctx().dossierRessources, QStringLiteral("libelles.txt"));
        QFile::remove(f);
        if (k > 0)
            d.ecritOctets(f, cas[k]);
        ouvre();
        for (int i = 0; i < Menu_Professeur::NB_CHOIX; ++i) {
            survole(i);
            EXPECT_EQ(aide(), QString()) << k << " " << i;
            EXPECT_TRUE(b(i)->isEnabled());
        }
    }
}

// ------------------------------------------------------------ other windows

TEST_F(Menu, LesFenetresDesAutresPartiesRecoiventLeGroupeOuDisentQuEllesManquent)
{
    ouvre(QStringLiteral("07"));
    const int boutons[] = {Menu_Professeur::Groupe, Menu_Professeur::Questionnaires, Menu_Professeur::BilanGroupe};
    for (int k = 0; k < 3; ++k)
        ui.attendMessage(kTitre, kPasDisponible, Icone::Information, Boutons::Ok, Reponse::Ok);
    for (int i : boutons)
        clic(i);
    EXPECT_FALSE(ui.resteAttentes());

    QStringList recus;
    auto ouvreur = [&recus](const char* nom) {
        return [&recus, nom](Contexte& c, QWidget* parent) {
            EXPECT_NE(parent, nullptr);
            recus << QString::fromLatin1(nom) + QLatin1Char('=') + c.transfert;
            c.transfert = QStringLiteral("[FC]laissé par la fenêtre");
        };
    };
    ctx().fenetres.gestionGroupe = ouvreur("groupe");
    ctx().fenetres.gestionQuestionnaires = ouvreur("questionnaires");
    ctx().fenetres.bilanGroupe = ouvreur("bilan");
    for (int i : boutons)
        clic(i);
    EXPECT_EQ(recus, (QStringList{QStringLiteral("groupe=07"), QStringLiteral("questionnaires=07"),
                                  QStringLiteral("bilan=07")}));
    EXPECT_TRUE(m->isVisible());
}

TEST_F(Menu, LesParametresRappliquentLaCouleurAuRetour)
{
    ouvre();
    EXPECT_EQ(m->palette().color(QPalette::Window), QColor(247, 247, 231));
    ui.pilote(QStringLiteral("Parametres_Generaux"), [&](QDialog* w) {
        EXPECT_EQ(ctx().transfert, QStringLiteral("05"));
        // A colour applied, then another one tried and left.
        QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("Palet(4)")), Qt::LeftButton);
        ui.attendMessage(QStringLiteral("Modifications enregistrées !"));
        QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("Btn_Ok")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("Palet(26)")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("Btn_Fermer")), Qt::LeftButton);
    });
    clic(Menu_Professeur::Parametres);
    EXPECT_EQ(m->palette().color(QPalette::Window), QColor(255, 239, 239));
    EXPECT_EQ(b(0)->palette().color(QPalette::Button), QColor(239, 223, 223));
    EXPECT_EQ(m->windowTitle(), kTitre);
    EXPECT_TRUE(ctx().transfert.isEmpty());
}

TEST_F(Menu, LInstallationOuvreLaFenetreDesDossiers)
{
    ouvre();
    bool vu = false;
    ui.pilote(QStringLiteral("DossiersInstall"), [&](QDialog*) { vu = true; });
    clic(Menu_Professeur::Installation);
    EXPECT_TRUE(vu);
}

// The guide is written later: until then the launcher's own message is the
// outcome, and the menu stays.
TEST_F(Menu, LaDocumentationAbsenteDonneLeMessageDuLanceur)
{
    ouvre();
    const QString guide = d.racine() + QStringLiteral("oka6_documentation.pdf");
    ui.codeLancement(diagnosticLancement(guide));
    ui.attendMessage(QStringLiteral("OKA6 - Problème"), QStringLiteral("Fichier non trouvé"), Icone::Avertissement,
                     Boutons::Ok, Reponse::Ok);
    clic(Menu_Professeur::Documentation);
    EXPECT_EQ(ui.lancements(), QStringList{guide});
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(m->finProgramme());
}

// ------------------------------------------------------------ new school year

TEST_F(Menu, NonALaPremiereQuestionNeChangeRien)
{
    ecole();
    const auto avant = oka::test::arbre(d.racine());
    ouvre();
    ui.attendMessage(kTitre, kConfirme, Icone::Erreur, Boutons::OuiNonDefautNon, Reponse::Non);
    clic(Menu_Professeur::NouvelleAnnee);
    EXPECT_EQ(oka::test::arbre(d.racine()), avant);
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(m->finProgramme());
}

TEST_F(Menu, OuiPuisNonEfface_SansExporter_ApresAvoirArchiveLAnnee)
{
    ecole();
    const auto annee = oka::test::arbre(etab());
    ouvre();
    const QString archive = docs(QStringLiteral("Annee_scolaire_") + AnneeScolaire(QDate::currentDate())
                                 + QStringLiteral(".zip"));
    ui.attendMessage(kTitre, kConfirme, Icone::Erreur, Boutons::OuiNonDefautNon, Reponse::Oui);
    ui.attendMessage(kTitre, kExport, Icone::Question, Boutons::OuiNon, Reponse::Non);
    ui.attendMessage(kTitre, finale(archive), Icone::Information, Boutons::Ok, Reponse::Ok);
    clic(Menu_Professeur::NouvelleAnnee);
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_TRUE(m->finProgramme());
    EXPECT_FALSE(m->isVisible());

    // Nothing left but the fresh settings (and the old-format folder, which
    // holds no record of this year's format).
    EXPECT_EQ(oka::test::noms(etab()), QStringList{QStringLiteral("param.txt")});
    QByteArray param;
    ASSERT_TRUE(litOctets(etab(QStringLiteral("param.txt")), param));
    EXPECT_EQ(param, kParamNeuf.toLatin1());
    // No export.
    EXPECT_EQ(oka::test::noms(docs()), QStringList{QFileInfo(archive).fileName()});

    // The archive holds the whole year, byte for byte, sub-folders included.
    const QString sortie = d.racine() + QStringLiteral("relu/");
    ASSERT_TRUE(oka::test::dezippe(archive, sortie));
    EXPECT_EQ(oka::test::arbre(sortie), annee);
    EXPECT_EQ(annee.size(), 8);
}

TEST_F(Menu, UneAnneeDejaArchiveeNEstPasEcrasee)
{
    ecole();
    const QString base = docs(QStringLiteral("Annee_scolaire_") + AnneeScolaire(QDate::currentDate()));
    d.ecrit(base + QStringLiteral(".zip"), QStringLiteral("l'année d'avant"));
    d.ecrit(base + QStringLiteral("_2.ZIP"), QStringLiteral("et encore avant"));
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Non);
    ui.attendMessage(finale(base + QStringLiteral("_3.zip")), Reponse::Ok);
    clic(Menu_Professeur::NouvelleAnnee);
    EXPECT_EQ(d.lit(base + QStringLiteral(".zip")), QStringLiteral("l'année d'avant"));
    EXPECT_EQ(d.lit(base + QStringLiteral("_2.ZIP")), QStringLiteral("et encore avant"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("_3.zip")).isFile());
}

TEST_F(Menu, SansArchiveCompleteRienNEstEfface)
{
    ecole();
    const auto avant = oka::test::arbre(etab());
    // The documents folder is not a folder that can receive the archive.
    d.ecrit(QStringLiteral("pas_un_dossier"), QStringLiteral("x"));
    ctx().dossierDocuments = d.racine() + QStringLiteral("pas_un_dossier/");
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Non);
    ui.attendMessage(kTitre,
                     QStringLiteral("Les données de l'année n'ont pas pu être archivées complètement avant "
                                    "l'effacement.\nRien n'a été effacé.\nLe dossier des documents n'existe pas : ")
                         + ctx().dossierDocuments
                         + QStringLiteral("\nVérifiez que le dossier des documents est accessible en écriture et "
                                          "qu'il reste de la place sur le disque, puis recommencez."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    clic(Menu_Professeur::NouvelleAnnee);
    EXPECT_EQ(oka::test::arbre(etab()), avant);
    EXPECT_FALSE(m->finProgramme());
    EXPECT_TRUE(m->isVisible());
}

TEST_F(Menu, UnFichierIllisibleEmpecheUneArchiveIncomplete)
{
    ecole();
    // A pupil file the archive cannot read: the archive would lack it.
    const QString f = etab(QStringLiteral("0103_elv.txt"));
    QFile::setPermissions(f, QFileDevice::Permissions());
    QFile h(f);
    if (h.open(QIODevice::ReadOnly)) {
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GTEST_SKIP() << "les droits des fichiers ne s'appliquent pas à ce compte";
    }
    const auto avant = oka::test::noms(etab());
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Non);
    ui.attendMessage(QString(), Reponse::Ok);   // the archive message (its text is checked above)
    clic(Menu_Professeur::NouvelleAnnee);
    QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(oka::test::noms(etab()), avant);
    EXPECT_TRUE(ui.messages().last().contains(QStringLiteral("Rien n'a été effacé.")));
    EXPECT_TRUE(oka::test::noms(docs()).isEmpty());   // the partial archive is gone
}

// A folder where no file can be created (the kernel's /proc): the archive
// fails at its writing, and nothing is erased.
TEST_F(Menu, UneArchiveQuiNePeutEtreEcriteArreteTout)
{
    if (!QFileInfo(QStringLiteral("/proc/self")).exists())
        GTEST_SKIP() << "pas de /proc ici";
    ecole();
    const auto avant = oka::test::arbre(etab());
    ctx().dossierDocuments = QStringLiteral("/proc/");
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Non);
    ui.attendMessage(kTitre,
                     QStringLiteral("Les données de l'année n'ont pas pu être archivées complètement avant "
                                    "l'effacement.\nRien n'a été effacé.\nArchive : /proc/Annee_scolaire_")
                         + AnneeScolaire(QDate::currentDate())
                         + QStringLiteral(".zip\nL'archive n'a pas pu être écrite.\nVérifiez que le dossier des "
                                          "documents est accessible en écriture et qu'il reste de la place sur le "
                                          "disque, puis recommencez."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    clic(Menu_Professeur::NouvelleAnnee);
    EXPECT_EQ(oka::test::arbre(etab()), avant);
    EXPECT_FALSE(m->finProgramme());
}

TEST_F(Menu, SansAucunFichierLAnneeNeuveSeFaitSansArchive)
{
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Oui);
    ui.attendMessage(kTitre, QStringLiteral("Aucun bilan n'a été trouvé"), Icone::Information, Boutons::Ok, Reponse::Ok);
    ui.attendMessage(finale(QString()), Reponse::Ok);
    clic(Menu_Professeur::NouvelleAnnee);
    EXPECT_EQ(d.lit(etab(QStringLiteral("param.txt"))), kParamNeuf);
    EXPECT_TRUE(oka::test::noms(docs()).isEmpty());
    EXPECT_TRUE(m->finProgramme());
}

// A file that cannot be deleted is named, everything else still goes, and
// the reset is not called done: the program ends, and its next start
// finishes the erasure from the year's archive.
TEST_F(Menu, UnFichierIndelebileEstSignaleEtLeResteSuit)
{
    ecole();
    const QString f = etab(QStringLiteral("01___grp.txt"));
    QProcess p;
    p.start(QStringLiteral("chattr"), {QStringLiteral("+i"), f});
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        GTEST_SKIP() << "chattr +i n'est pas permis ici";
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Non);
    const QString archive = docs() + QStringLiteral("Annee_scolaire_") + AnneeScolaire(QDate::currentDate())
        + QStringLiteral(".zip");
    ui.attendMessage(kTitre,
                     QStringLiteral("La remise à zéro du logiciel n'a pas pu être terminée : ces fichiers n'ont pas pu "
                                    "être effacés (ils sont peut-être protégés en écriture ou ouverts sur un autre "
                                    "poste) :\n01___grp.txt\nLe logiciel va s'arrêter ; l'effacement sera repris à son "
                                    "prochain démarrage.\nLes groupes, élèves et bilans effacés sont conservés dans le "
                                    "fichier :\n")
                         + archive,
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    clic(Menu_Professeur::NouvelleAnnee);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), f});
    EXPECT_EQ(oka::test::noms(etab()), (QStringList{QStringLiteral("01___grp.txt"), QStringLiteral("param.txt")}));
    EXPECT_TRUE(QFileInfo::exists(etab(TEMOIN_NOUVELLE_ANNEE)));   // kept for the next start
    EXPECT_EQ(d.lit(etab(QStringLiteral("param.txt"))), kParamNeuf);
    EXPECT_TRUE(m->finProgramme());
    // The next start finishes it.
    const RepriseNouvelleAnnee r = ReprendNouvelleAnnee(ctx());
    EXPECT_EQ(r.etat, RepriseNouvelleAnnee::Terminee);
    EXPECT_EQ(r.archive, archive);
    EXPECT_EQ(oka::test::noms(etab()), QStringList{QStringLiteral("param.txt")});
    EXPECT_FALSE(QFileInfo::exists(etab(TEMOIN_NOUVELLE_ANNEE)));
    EXPECT_EQ(d.lit(etab(QStringLiteral("param.txt"))), kParamNeuf);
}

// Another workstation writes a pupil file while the erasure runs: it goes
// too, and the new year starts empty.
TEST_F(Menu, UnFichierEcritParUnAutrePostePendantLEffacementEstEfface)
{
    ecole();
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Non);
    bool ecrit = false;
    // The first pending-events pass after the archive runs it.
    auto* minuteur = new QTimer(m.get());
    minuteur->setSingleShot(true);
    QObject::connect(minuteur, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(etab(QStringLiteral("00___grp.txt"))) && !ecrit) {
            d.ecrit(etab(QStringLiteral("0002_elv.txt")), QStringLiteral("[_NOM]Nouveau\r\n"));
            ecrit = true;
        } else if (!ecrit) {
            minuteur->start(0);
        }
    });
    ui.attendMessage(QString(), Reponse::Ok);
    // Starts the watch once the erasure has begun (after both questions).
    QTimer::singleShot(0, [&] { minuteur->start(0); });
    clic(Menu_Professeur::NouvelleAnnee);
    EXPECT_TRUE(ecrit);
    EXPECT_EQ(oka::test::noms(etab()), QStringList{QStringLiteral("param.txt")});
}

// The real message box of the new year's first question: Enter answers No.
TEST(Confirmation, EntreeRepondNonALaQuestionDArret)
{
    InteractionQt reel;
    bool vu = false;
    QTimer::singleShot(0, [&] {
        auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(b, nullptr);
        vu = true;
        EXPECT_EQ(b->defaultButton(), b->button(QMessageBox::No));
        QTest::keyClick(b, Qt::Key_Return);
    });
    EXPECT_EQ(reel.message(nullptr, kTitre, kConfirme, Icone::Erreur, Boutons::OuiNonDefautNon), Reponse::Non);
    EXPECT_TRUE(vu);
}

// ------------------------------------------------------------ export

TEST(ExportAnonyme, NomDuFichier)
{
    const QDate jour(2012, 3, 12);
    EXPECT_EQ(NomExportAnonyme(QStringLiteral("OKA6"), QDateTime(jour, QTime(9, 0)), {0.0, 0.999, 0.5, 0.25}),
              QStringLiteral("Bilans_OKA6_A014_1F84.txt"));
    // After noon the day count rounds up; 1 + 14 x 0.75 = 11.5 rounds to the even 12.
    EXPECT_EQ(NomExportAnonyme(QStringLiteral("OKA6"), QDateTime(jour, QTime(15, 0)), {0.75, 0.1, 0.0, 0.9999}),
              QStringLiteral("Bilans_OKA6_A015_C21F.txt"));
    const QRegularExpression forme(QStringLiteral("^Bilans_OKA6_[0-9A-F]+_[1-9A-F]{4}\\.txt$"));
    for (int i = 0; i < 200; ++i) {
        const QString n = NomExportAnonyme(QStringLiteral("OKA6"), QDateTime(jour, QTime(9, 0)));
        ASSERT_TRUE(forme.match(n).hasMatch()) << n.toStdString();
        EXPECT_TRUE(n.startsWith(QStringLiteral("Bilans_OKA6_A014_")));
    }
}

TEST(ExportAnonyme, AnneeScolaire)
{
    const struct {
        QDate jour;
        const char* annee;
    } cas[] = {
        {QDate(2026, 6, 30), "2025-2026"}, {QDate(2026, 9, 30), "2025-2026"},
        {QDate(2026, 10, 1), "2026-2027"}, {QDate(2027, 1, 5), "2026-2027"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(AnneeScolaire(c.jour), QString::fromLatin1(c.annee));
}

TEST_F(Menu, OuiPuisOuiExporteLesResultatsSansLesNoms)
{
    ecole();
    ouvre();
    ui.attendMessage(kConfirme, Reponse::Oui);
    ui.attendMessage(kExport, Reponse::Oui);
    ui.attendMessage(QString(), Reponse::Non);   // the upload question, checked below
    ui.attendMessage(QString(), Reponse::Ok);    // the final message
    const QDateTime avant = QDateTime::currentDateTime();
    clic(Menu_Professeur::NouvelleAnnee);
    QStringList exports = oka::test::noms(docs()).filter(QStringLiteral("Bilans_"));
    ASSERT_EQ(exports.size(), 1);
    const QString nom = exports.first();
    const QString jours = NomExportAnonyme(QStringLiteral("OKA6"), avant, {0, 0, 0, 0}).mid(12, 4);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Bilans_OKA6_") + jours + QStringLiteral("_[1-9A-F]{4}\\.txt$"))
                    .match(nom)
                    .hasMatch())
        << nom.toStdString();
    const QString chemin = docs(nom);
    const QStringList m2 = ui.messages();
    ASSERT_GE(m2.size(), 3);
    EXPECT_EQ(m2[2], QStringLiteral("Les bilans anonymés ont été exportés dans le fichier :\n") + chemin
                         + QStringLiteral("\nVoulez-vous maintenant les déposer sur le serveur ?"));
    EXPECT_EQ(ui.appels()[2].icone, Icone::Question);
    EXPECT_EQ(ui.appels()[2].boutons, Boutons::OuiNon);
    QByteArray octets;
    ASSERT_TRUE(litOctets(chemin, octets));
    EXPECT_EQ(octets, QByteArray("[GE]0001[DT]20261201|[FC]100oka6_000A.zip|[DET]j0-j1-|[SC]100\r\n"
                                 "[GE]0001[DT]20261202|[FC]101oka6_000A.zip|[DET]j0-f1-|[SC]50\r\n"
                                 "[GE]0103[DT]20261203|[FC]300oka6_000B.zip|[DET]j0-|[SC]100\r\n"));
    EXPECT_FALSE(octets.contains("Zo") || octets.contains("Anna") || octets.contains("_NOM"));
    EXPECT_EQ(ui.sabliers(), 0);
    EXPECT_TRUE(m->finProgramme());
}

// ------------------------------------------------------------ updater

TEST_F(Menu, NonALaMiseAJourNeFaitRien)
{
    d.ecrit(QStringLiteral("Actualiseur"), QStringLiteral("ancien"));
    d.ecrit(QStringLiteral("ActualiseurB"), QStringLiteral("nouveau"));
    ouvre();
    ui.attendMessage(kTitre, kMiseAJour, Icone::Question, Boutons::OuiNon, Reponse::Non);
    clic(Menu_Professeur::MiseAJour);
    EXPECT_EQ(d.lit(QStringLiteral("Actualiseur")), QStringLiteral("ancien"));
    EXPECT_TRUE(d.existe(QStringLiteral("ActualiseurB")));
    EXPECT_TRUE(ui.lancements().isEmpty());
    EXPECT_FALSE(m->finProgramme());
}

TEST_F(Menu, LaMiseAJourMetLeNouvelActualiseurEnPlaceEtLeLance)
{
    // A stand-in updater: a real program that leaves a mark where it runs.
    const QString marque = d.racine() + QStringLiteral("lance.txt");
    d.ecrit(QStringLiteral("Actualiseur"), QStringLiteral("#!/bin/sh\necho ancien > \"") + marque + QStringLiteral("\"\n"));
    d.ecrit(QStringLiteral("ActualiseurB"), QStringLiteral("#!/bin/sh\necho nouveau > \"") + marque + QStringLiteral("\"\n"));
    for (const char* f : {"Actualiseur", "ActualiseurB"})
        QFile::setPermissions(d.chemin(QString::fromLatin1(f)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray nouveau = vers1252(d.lit(QStringLiteral("ActualiseurB")));
    ouvre();
    ui.attendMessage(kMiseAJour, Reponse::Oui);
    clic(Menu_Professeur::MiseAJour);
    const QString cible = d.racine() + QStringLiteral("Actualiseur");
    EXPECT_EQ(ui.lancements(), QStringList{cible});
    EXPECT_TRUE(m->finProgramme());
    EXPECT_FALSE(d.existe(QStringLiteral("ActualiseurB")));
    QByteArray octets;
    ASSERT_TRUE(litOctets(cible, octets));
    EXPECT_EQ(octets, nouveau);
    EXPECT_TRUE(QFileInfo(cible).isExecutable());
    // What was launched is the new program, and it runs.
    InteractionQt reel;
    EXPECT_GT(reel.lance(ui.lancements().first()), 32);
    QElapsedTimer t;
    t.start();
    while (d.lit(QStringLiteral("lance.txt")).isEmpty() && t.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(d.lit(QStringLiteral("lance.txt")), QStringLiteral("nouveau\n"));
}

TEST_F(Menu, UnActualiseurAbsentEstSignaleEtLeProgrammeSArreteQuandMeme)
{
    ouvre();
    ui.attendMessage(kMiseAJour, Reponse::Oui);
    const QString cible = d.racine() + QStringLiteral("Actualiseur");
    ui.codeLancement(diagnosticLancement(cible));
    ui.attendMessage(QStringLiteral("OKA6 - Problème"), QStringLiteral("Fichier non trouvé"), Icone::Avertissement,
                     Boutons::Ok, Reponse::Ok);
    clic(Menu_Professeur::MiseAJour);
    EXPECT_EQ(ui.lancements(), QStringList{cible});
    EXPECT_TRUE(m->finProgramme());
}

} // namespace
