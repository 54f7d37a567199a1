// The updater as a whole against the real test FTP server: the start window
// driven offscreen, then the real Actualiseur program run in its own
// application folder. An update replaces a file, creates a folder, deletes a
// file, leaves a newer file alone and brings two questionnaires; the index
// is rebuilt; a second run installs nothing.
#include "../ftp/OutilsFTP.h"
#include "Depart_MAJ.h"
#include "IndexQuestionnaires.h"
#include "Menu_Professeur.h"
#include "InteractionTest.h"
#include "OutilsMAJ.h"
#include "ParametresFTP.h"
#include "ScriptInstallation.h"
#include "Verrou.h"

#include <QLabel>
#include <QListWidget>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QPushButton>

using namespace oka;
using namespace oka::test;

namespace {

double jours(const QDateTime& t)
{
    return JoursDepuis1899(t);
}

const QDateTime kDateMAJ(QDate(2026, 3, 10), QTime(9, 0));

// A file beside the application folder, which a script tries to delete.
QString nomDehors(DossierMAJ& m)
{
    return QDir(m.racine()).dirName() + "-dehors.txt";
}

// The server's update folder: E-0000.zip (already received), E-0001.zip and
// E-0002.zip (new), F-0003.zip (another prefix, not in the catalogue), and
// the catalogue of the three first signed by the publisher's tool. Archives
// built with the program's ZIP layer.
void remplitServeur(DossierMAJ& m, CoteServeur& cote)
{
    m.questionnaire("oka6_0009.zip", "Zorro");
    m.questionnaire("oka6_0008.zip", "Babar");
    const QString ex = m.ctx().dossierExercices;
    const QByteArray q9 = litTout(ex + "oka6_0009.zip");
    const QByteArray q8 = litTout(ex + "oka6_0008.zip");
    QFile::remove(ex + "oka6_0009.zip");
    QFile::remove(ex + "oka6_0008.zip");
    m.questionnaire("oka6_0001.zip", "Moby Dick");

    const double d = jours(kDateMAJ);
    m.archive("E-0000.zip", {{"jamais.txt", "x"}}, {ligneFichier("jamais.txt", "", d)});
    m.archive("E-0001.zip",
              {{"niveaux.txt", "CP\r\nCE1\r\nCE2\r\nCM1\r\nCM2\r\nCOL\r\n"},
               {"guide.txt", "Guide de l'eleve"},
               {"libelles.txt", "ancienne version"},
               {"oka6_0009.zip", q9}},
              {ligneEntete("10/03/2026", "4", "Nouveau livre|Nouveaux niveaux"),
               ligneFichier("niveaux.txt", "ressources\\", d), ligneFichier("guide.txt", "documentation\\eleves\\", d),
               ligneFichier("libelles.txt", "Ressources\\", d), ligneSuppression("ressources\\perime.txt"),
               ligneFichier("oka6_0009.zip", "exercices\\", d), ligneSuppression("..\\" + nomDehors(m))});
    m.archive("E-0002.zip", {{"oka6_0008.zip", q8}},
              {ligneEntete("11/03/2026", "1", ""), ligneFichier("oka6_0008.zip", "exercices\\", d)});
    m.archive("F-0003.zip", {{"autre.txt", "autre"}}, {ligneFichier("autre.txt", "", d)});
    for (const QString& n : QStringList{"E-0000.zip", "E-0001.zip", "E-0002.zip", "F-0003.zip"}) {
        cote.ecrit("maj/" + n, litTout(m.maj() + n));
        QFile::remove(m.maj() + n);
    }
    // The publisher's catalogue of the three E- archives, and its key in the
    // installation's settings.
    QStringList chemins;
    for (const QString& n : QStringList{"E-0000.zip", "E-0001.zip", "E-0002.zip"})
        chemins << cote.racine() + "maj/" + n;
    ASSERT_EQ(m.editeur().signe(chemins), 0) << m.editeur().sortie().toStdString();
    m.cleDansConfiguration();
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", "E-0000.zip\r\n");

    // The application before the update.
    m.d.ecrit("ressources/niveaux.txt", "CM1\r\n");
    dateFichier(m.racine() + "ressources/niveaux.txt", kDateMAJ.addDays(-30));
    m.d.ecrit("ressources/libelles.txt", "version de l'enseignant");
    dateFichier(m.racine() + "ressources/libelles.txt", kDateMAJ.addDays(2));
    m.d.ecrit("ressources/perime.txt", "à effacer");
}

void parametres(DossierMAJ& m, ServeurFTP& s)
{
    ParametresFTP p;
    p.hote = s.hote();
    p.utilisateur = "depot";
    p.motPasse = "motdepasse";
    p.dossierMAJ = "\\maj\\";
    ASSERT_TRUE(EcritParametresFTP(m.ctx(), p));
}

// What the update leaves, for both ways of running it.
void verifieApresMiseAJour(DossierMAJ& m, const QString& dehors)
{
    EXPECT_EQ(m.d.lit("ressources/niveaux.txt"), "CP\r\nCE1\r\nCE2\r\nCM1\r\nCM2\r\nCOL\r\n");
    EXPECT_EQ(m.d.lit("documentation/eleves/guide.txt"), "Guide de l'eleve");
    EXPECT_EQ(m.d.lit("ressources/libelles.txt"), "version de l'enseignant");
    EXPECT_FALSE(m.d.existe("ressources/perime.txt"));
    EXPECT_FALSE(m.d.existe("jamais.txt"));
    EXPECT_FALSE(m.d.existe("autre.txt"));
    EXPECT_EQ(litTout(dehors), "hors de l'application");
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0000.zip\r\nE-0001.zip\r\nE-0002.zip\r\n");
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0001.zip\r\nE-0002.zip\r\n");
    const QStringList index = lignesIndex(m.ctx());
    ASSERT_EQ(index.size(), 3);
    EXPECT_TRUE(index[0].startsWith("[otitre]Babar|") && index[0].endsWith("oka6_0008.zip"));
    EXPECT_TRUE(index[1].startsWith("[otitre]Moby Dick|") && index[1].endsWith("oka6_0001.zip"));
    EXPECT_TRUE(index[2].startsWith("[otitre]Zorro|") && index[2].endsWith("oka6_0009.zip"));

    const QString a = m.racine();
    const QStringList h = m.historique();
    const auto contient = [&h](const QString& l) { EXPECT_TRUE(h.contains(l)) << l.toStdString(); };
    contient("Nombre de fichiers traités : 4");
    contient("Nouveau livre");
    contient("Nouveaux niveaux");
    contient("> Copie réussie de : " + a + "ressources/niveaux.txt");
    contient("Création réussie du dossier :" + a + "documentation/eleves/");
    contient("> Copie sans remplacement réussie de : " + a + "documentation/eleves/guide.txt");
    contient("> Non concerné car le fichier n'est pas plus récent que l'actuel : " + a + "ressources/libelles.txt");
    contient("> Suppression réussie de : " + a + "ressources/perime.txt");
    contient("> Copie sans remplacement réussie de : " + a + "exercices/oka6_0009.zip");
    contient("> Copie sans remplacement réussie de : " + a + "exercices/oka6_0008.zip");
    contient(ExecuteurScript::ligneRefus("..\\" + nomDehors(m)));
    EXPECT_EQ(h.count(QString(30, '-')), 2);
}

class Programme : public ::testing::Test {
protected:
    InteractionTest ui;
    DossierMAJ m;
    CoteServeur cote;
    QString dehors;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(remplitServeur(m, cote));
        ASSERT_TRUE(cote.demarre().pret());
        parametres(m, *cote.serveur);
        // A file beside the application folder that a script names.
        // (its own name: tests run side by side in the same temporary folder)
        dehors = QFileInfo(m.racine() + "../" + nomDehors(m)).absoluteFilePath();
        m.d.ecritOctets(dehors, "hors de l'application");
    }
    void TearDown() override { QFile::remove(dehors); }
};

TEST_F(Programme, FenetreDeDepartPuisSecondPassage)
{
    for (int passage = 0; passage < 2; ++passage) {
        SCOPED_TRACE(passage);
        ui.pilote("WebImport", [&](QDialog* f) {
            enfant<QPushButton>(f, "Btn_Connecter")->click();
            enfant<QPushButton>(f, "Btn_Fermer")->click();
        });
        Depart_MAJ fenetre(m.ctx(), nullptr, horlogeTest());
        ASSERT_TRUE(fenetre.demarre());
        fenetre.show();
        EXPECT_EQ(fenetre.windowTitle(), "Mises à jour OKA6 - V1.1");
        auto* rechercher = enfant<QPushButton>(&fenetre, "Btn_Rechercher");
        auto* quitter = enfant<QPushButton>(&fenetre, "Btn_Quitter");
        auto* etiq = enfant<QLabel>(&fenetre, "Etiq");
        auto* commentaire = enfant<QLabel>(&fenetre, "Etiq_Commentaire");
        EXPECT_TRUE(commentaire->text().startsWith("Le programme va se connecter au serveur FTP."));
        EXPECT_TRUE(rechercher->isVisible());
        EXPECT_FALSE(quitter->isVisible());
        if (passage == 0)
            capture(&fenetre, "Depart_MAJ_debut");
        rechercher->click();
        EXPECT_FALSE(rechercher->isVisible());
        EXPECT_TRUE(quitter->isVisible());
        if (passage == 0) {
            capture(&fenetre, "Depart_MAJ_fin");
            EXPECT_EQ(etiq->text(), "Mise à jour terminée.");
            EXPECT_EQ(commentaire->text(), "Mise à jour de l'index des questionnaires");
            EXPECT_EQ(enfant<QListWidget>(&fenetre, "Liste_MAJ")->count(), 2);
            verifieApresMiseAJour(m, dehors);
        } else {
            EXPECT_EQ(etiq->text(), "Pas de nouvelle mise à jour.");
            verifieApresMiseAJour(m, dehors);
        }
        quitter->click();
        EXPECT_FALSE(fenetre.isVisible());
        EXPECT_FALSE(fenetre.arret());
    }
}

// The program file `nom` (a copy of the built updater) in the application
// folder, with the ZIP module and the FTP transport module beside it unless
// told otherwise.
void installeProgramme(DossierMAJ& m, const QString& nom, bool avecModule = true, bool avecModuleZIP = true)
{
    const QString programme = m.racine() + nom;
    ASSERT_TRUE(QFile::copy(ACTUALISEUR, programme));
    QFile::setPermissions(programme, QFile::permissions(ACTUALISEUR));
    if (avecModule) {
        ASSERT_TRUE(QFile::copy(MODULE_FTP, m.racine() + QFileInfo(MODULE_FTP).fileName()));
    }
    if (avecModuleZIP) {
        ASSERT_TRUE(QFile::copy(MODULE_ZIP, m.racine() + QFileInfo(MODULE_ZIP).fileName()));
    }
}

// Runs the real updater `programme` unattended (it presses its own buttons)
// on the offscreen platform, until it ends.
void lanceSansSurveillance(QProcess& p, const QString& programme)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("OKA6_ACTUALISEUR_AUTO", "1");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(programme, {});
    ASSERT_TRUE(p.waitForFinished(90000)) << "l'actualiseur ne s'est pas terminé";
}

// The real program, in its own application folder, run unattended.
TEST_F(Programme, ActualiseurLanceDansSonDossier)
{
    const QString programme = m.racine() + "Actualiseur";
    installeProgramme(m, "Actualiseur");
    QDir(m.racine()).rename("ressources", "Ressources");   // found without regard to case
    QDir(m.tampon()).removeRecursively();
    for (int passage = 0; passage < 2; ++passage) {
        SCOPED_TRACE(passage);
        QProcess p;
        ASSERT_NO_FATAL_FAILURE(lanceSansSurveillance(p, programme));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(QFileInfo(m.racine() + "MAJ/Tampon").isDir());
        m.d.ctx().fixeDossierApplication(m.racine());
        m.d.ctx().dossierTampon = m.racine() + "MAJ/Tampon/";
        const QString ressources = m.racine() + "Ressources/";
        EXPECT_EQ(m.d.lit(ressources + "niveaux.txt"), "CP\r\nCE1\r\nCE2\r\nCM1\r\nCM2\r\nCOL\r\n");
        EXPECT_EQ(m.d.lit(ressources + "libelles.txt"), "version de l'enseignant");
        EXPECT_FALSE(QFileInfo::exists(ressources + "perime.txt"));
        EXPECT_EQ(m.d.lit("documentation/eleves/guide.txt"), "Guide de l'eleve");
        EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0001.zip\r\nE-0002.zip\r\n");
        EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0000.zip\r\nE-0001.zip\r\nE-0002.zip\r\n");
        EXPECT_EQ(lignesIndex(m.ctx()).size(), 3);
        EXPECT_EQ(litTout(dehors), "hors de l'application");
        const QString log = m.d.lit("MAJ/LOG_Historique_" + QString::number(QDate::currentDate().year()) + ".txt");
        EXPECT_EQ(log.count("-------------------------\r\n"), passage + 1);
        const QString hist = m.d.lit("MAJ/MAJ_Historique_" + QString::number(QDate::currentDate().year()) + ".txt");
        EXPECT_EQ(hist.count(QString(30, '-') + "\r\n"), 2) << "une seconde installation";
    }
}

// An application folder whose FTP transport module is missing: the updater
// starts all the same (the module is loaded only when a transfer begins),
// says why nothing could be downloaded, and installs nothing.
TEST_F(Programme, ActualiseurSansSonModuleFTP)
{
    const QString programme = m.racine() + "Actualiseur";
    installeProgramme(m, "Actualiseur", false);
    QProcess p;
    ASSERT_NO_FATAL_FAILURE(lanceSansSurveillance(p, programme));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    const QString log = m.d.lit("MAJ/LOG_Historique_" + QString::number(QDate::currentDate().year()) + ".txt");
    EXPECT_TRUE(log.contains("> Problème d'ouverture de session Internet. Erreur :  2 (le module des transferts FTP "
                             "(TransfertsFTP) est absent du dossier du programme ou ne peut être chargé)\r\n"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("> Connexion établie")) << log.toStdString();
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "");
    EXPECT_FALSE(m.d.existe("MAJ/E-0001.zip"));
    EXPECT_FALSE(m.d.existe("documentation/eleves/guide.txt"));
}

// An application folder whose ZIP module is missing: the updater starts all
// the same (the module is loaded only when an archive is first opened), says
// in its warnings why no archive could be read, and installs nothing.
TEST_F(Programme, ActualiseurSansSonModuleZIP)
{
    const QString programme = m.racine() + "Actualiseur";
    installeProgramme(m, "Actualiseur", true, false);
    QProcess p;
    ASSERT_NO_FATAL_FAILURE(lanceSansSurveillance(p, programme));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    const QString erreurs = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(erreurs.count("le module des archives ZIP (ArchivesZIP) est absent du dossier du programme ou ne "
                            "peut être chargé ("),
              1)
        << erreurs.toStdString();
    const QString log = m.d.lit("MAJ/LOG_Historique_" + QString::number(QDate::currentDate().year()) + ".txt");
    EXPECT_TRUE(log.contains("> Connexion établie")) << log.toStdString();
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "");
    EXPECT_FALSE(m.d.existe("documentation/eleves/guide.txt"));
    EXPECT_TRUE(m.d.existe("ressources/perime.txt"));
    // The downloaded archives are not called damaged: they stay, to be
    // installed once the program is whole again.
    const QString historique =
        m.d.lit("MAJ/MAJ_Historique_" + QString::number(QDate::currentDate().year()) + ".txt");
    EXPECT_FALSE(historique.contains("Archive endommagée")) << historique.toStdString();
    EXPECT_EQ(historique.count("le module des archives ZIP (ArchivesZIP) est absent"), 2) << historique.toStdString();
    EXPECT_TRUE(m.d.existe("MAJ/E-0001.zip"));
    EXPECT_TRUE(m.d.existe("MAJ/E-0002.zip"));
}

// The teacher's road: "Mise à Jour" in the teacher menu puts the newly
// downloaded ActualiseurB in place, starts the real updater through the
// document launcher and ends the program; the updater then downloads the two
// new archives from the real server and installs them.
TEST_F(Programme, LeMenuDuProfesseurLanceLActualiseur)
{
    const QString programme = m.racine() + "Actualiseur";
    m.d.ecrit("Actualiseur", "#!/bin/sh\nexit 3\n");   // the old updater, replaced by the new one
    installeProgramme(m, "ActualiseurB");
    QDir(m.tampon()).removeRecursively();

    m.ctx().transfert = "00";
    Menu_Professeur menu(m.ctx());
    menu.show();
    ui.attendMessage("Attention ! En réseau, le programme ne doit pas être actif sur les autres postes.\n"
                     "Si c'est le cas, voulez-vous également fermer  le programme sur ce poste pour lancer la mise "
                     "à jour automatiquement ?",
                     Reponse::Oui);
    QTest::mouseClick(menu.bouton(Menu_Professeur::MiseAJour), Qt::LeftButton);
    ASSERT_EQ(ui.lancements(), QStringList{programme});
    EXPECT_TRUE(menu.finProgramme());
    EXPECT_FALSE(QFileInfo::exists(m.racine() + "ActualiseurB"));

    // The launch itself, as the program makes it, of the program now in place.
    qputenv("OKA6_ACTUALISEUR_AUTO", "1");
    InteractionQt reel;
    const int code = reel.lance(ui.lancements().first());
    qunsetenv("OKA6_ACTUALISEUR_AUTO");
    ASSERT_GT(code, 32);
    QElapsedTimer t;
    t.start();
    while (m.d.lit("MAJ/MAJ_Installees.dat").isEmpty() && t.elapsed() < 60000)
        QThread::msleep(50);
    // The installed list is written after each archive, the index at the end.
    while (lignesIndex(m.ctx()).size() < 3 && t.elapsed() < 60000)
        QThread::msleep(50);
    QThread::msleep(300);
    m.d.ctx().dossierTampon = m.racine() + "MAJ/Tampon/";
    verifieApresMiseAJour(m, dehors);
}

} // namespace

namespace {

// At start the buffer is created and the temporary names of downloads cut
// by an earlier run are swept (a download under way, less than a minute
// old, is left alone).
TEST(Depart, CreeLeTamponEtBalaieLesTelechargementsInterrompus)
{
    InteractionTest ui;
    DossierMAJ m;
    QDir(m.tampon()).removeRecursively();
    m.d.ecrit("MAJ/E-0001.zip.part", "vieux");
    dateFichier(m.maj() + "E-0001.zip.part", QDateTime::currentDateTime().addSecs(-3600));
    m.d.ecrit("MAJ/E-0002.zip.part", "récent");
    Depart_MAJ fenetre(m.ctx(), nullptr, horlogeTest());
    EXPECT_TRUE(fenetre.demarre());
    EXPECT_TRUE(QFileInfo(m.tampon()).isDir());
    EXPECT_FALSE(m.d.existe("MAJ/E-0001.zip.part"));
    EXPECT_TRUE(m.d.existe("MAJ/E-0002.zip.part"));
}

} // namespace

namespace {

// At start the leftovers of interrupted writes (temporary names of the
// record layer) are swept from every folder of the application, as the main
// program does at its start: older than a minute, gone; a younger one
// (another workstation's write under way) left alone; other files kept.
TEST(Depart, BalaieLesEcrituresInterrompuesDeSesDossiers)
{
    InteractionTest ui;
    DossierMAJ m;
    const Contexte& c = m.ctx();
    const QString dossiers[] = {c.dossierApplication, c.dossierRessources, c.dossierExercices, c.dossierMAJ};
    QStringList vieux, jeunes, autres;
    for (const QString& d : dossiers) {
        ASSERT_FALSE(d.isEmpty());
        QDir().mkpath(d);
        const QString v = nomTemporaire(d + "index.txt", "vieux1");
        const QString j = nomTemporaire(d + "niveaux.txt", "jeune1");
        const QString a = d + "garde.txt";
        for (const QString& f : {v, j, a}) {
            QFile fichier(f);
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly)) << f.toStdString();
            fichier.write("x");
        }
        ASSERT_TRUE(estNomTemporaire(QFileInfo(v).fileName())) << v.toStdString();
        dateFichier(v, QDateTime::currentDateTime().addSecs(-3600));
        vieux << v;
        jeunes << j;
        autres << a;
    }
    Depart_MAJ fenetre(m.ctx(), nullptr, horlogeTest());
    EXPECT_TRUE(fenetre.demarre());
    for (const QString& f : vieux)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : jeunes + autres)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

// A script the loader cannot take ends the updater from its start window;
// the download window closed without connecting still logs its dashes.
TEST(Depart, ScriptTropLongTermineLeProgramme)
{
    InteractionTest ui;
    DossierMAJ m;
    const QString src = m.racine() + "src/";
    QDir().mkpath(src);
    {
        QFile f(src + NOM_SCRIPT);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bloc(1024 * 1024, '\n');
        for (int i = 0; i <= 64; ++i)
            f.write(bloc);
    }
    CompresseDossier(src, m.maj() + "E-0001.zip");
    m.signe({"E-0001.zip"});
    ui.pilote("WebImport", [](QDialog* f) { f->reject(); });
    ui.attendMessage("Arrêt du programme",
                     "Le fichier " + m.tampon() + NOM_SCRIPT
                         + " est trop long pour être chargé dans une chaîne de script. Erreur sur Fn_ChargeScript",
                     Icone::Erreur, Boutons::Ok, Reponse::Ok);
    Depart_MAJ fenetre(m.ctx(), nullptr, horlogeTest());
    ASSERT_TRUE(fenetre.demarre());
    fenetre.show();
    enfant<QPushButton>(&fenetre, "Btn_Rechercher")->click();
    EXPECT_TRUE(fenetre.arret());
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_FALSE(m.d.existe("MAJ/MAJ_Installees.dat"));
    EXPECT_TRUE(m.d.lit("MAJ/LOG_Historique_2026.txt").endsWith(";\r\n-------------------------\r\n"));
}

} // namespace

namespace {

// A copy cut before its rename, as an earlier way of copying named it
// beside the program, is swept at start once it is older than a minute;
// nothing else that merely looks like one is touched.
TEST(Depart, BalaieLesCopiesInterrompuesDUnProgramme)
{
    InteractionTest ui;
    DossierMAJ m;
    const QString a = m.racine();
    for (const QString& f : QStringList{"OKA2012", "OKA2012.aB3xZ9", "OKA2012.Zz9911", "orphelin.Ab12Cd",
                                        "notes.txt", "notes.txt.sauvegarde"})
        m.d.ecrit(f, "x");
    for (const QString& f : QStringList{"OKA2012.aB3xZ9", "orphelin.Ab12Cd", "notes.txt.sauvegarde"})
        dateFichier(a + f, QDateTime::currentDateTime().addSecs(-3600));
    Depart_MAJ fenetre(m.ctx(), nullptr, horlogeTest());
    EXPECT_TRUE(fenetre.demarre());
    EXPECT_FALSE(m.d.existe("OKA2012.aB3xZ9"));
    for (const QString& f :
         QStringList{"OKA2012", "OKA2012.Zz9911", "orphelin.Ab12Cd", "notes.txt", "notes.txt.sauvegarde"})
        EXPECT_TRUE(m.d.existe(f)) << f.toStdString();
}

// A program replaced by an update keeps its rights (it stays executable),
// and the copy leaves no file beside it.
TEST(Depart, UnProgrammeRemplaceResteExecutable)
{
    InteractionTest ui;
    DossierMAJ m;
    m.d.ecrit("OKA2012", "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(m.racine() + "OKA2012", QFile::permissions(m.racine() + "OKA2012")
                                                      | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
    dateFichier(m.racine() + "OKA2012", QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    const QFileDevice::Permissions avant = QFile::permissions(m.racine() + "OKA2012");
    m.d.ecrit("MAJ/Tampon/OKA2012", "#!/bin/sh\nexit 0\n");
    Journal h(m.maj(), PREFIXE_HISTORIQUE, horlogeTest());
    ExecuteurScript e(m.racine(), m.tampon(), h, "support@exemple.fr");
    e.executeLigne(ligneFichier("OKA2012", "", JoursDepuis1899(QDateTime(QDate(2026, 3, 1), QTime(8, 0)))));
    EXPECT_EQ(m.d.lit("OKA2012"), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(QFile::permissions(m.racine() + "OKA2012"), avant);
    EXPECT_TRUE(QFile::permissions(m.racine() + "OKA2012") & QFileDevice::ExeOwner);
    EXPECT_EQ(QFileInfo(m.racine() + "OKA2012").lastModified(), QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    EXPECT_EQ(QDir(m.racine()).entryList({"OKA2012*"}, QDir::Files | QDir::Hidden), QStringList{"OKA2012"});
    EXPECT_TRUE(m.historique().contains("> Copie réussie de : " + m.racine() + "OKA2012"));
}

} // namespace

namespace {

// Two real updaters started at once on one application folder (two
// workstations of a network, or a double click): one runs the update, the
// other says that an update is already running and does nothing; every
// file of the update is installed at the end, and a run after them finds
// nothing new.
TEST(DeuxActualiseurs, UnSeulTravailleEtToutEstInstalle)
{
    InteractionTest ui;
    DossierMAJ m;
    CoteServeur cote;
    QMap<QString, QByteArray> fichiers;
    QStringList script{ligneEntete("10/03/2026", "60", "Soixante fichiers")};
    for (int i = 0; i < 60; ++i) {
        const QString nom = QString("f%1.txt").arg(i, 2, 10, QChar('0'));
        fichiers.insert(nom, QByteArray::number(i));
        script << ligneFichier(nom, "donnees\\", JoursDepuis1899(kDateMAJ));
    }
    fichiers.insert("bruit.bin", octetsAuHasard(150000, 7));   // a download of a few seconds
    const QString archive = m.archive("E-0001.zip", fichiers, script);
    cote.ecrit("maj/E-0001.zip", litTout(archive));
    QFile::remove(archive);
    ASSERT_EQ(m.editeur().signe({cote.racine() + "maj/E-0001.zip"}), 0) << m.editeur().sortie().toStdString();
    ASSERT_NO_FATAL_FAILURE(m.cleDansConfiguration());
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Lent;
    o.debit = 50000;
    ASSERT_TRUE(cote.demarre(o).pret());
    parametres(m, *cote.serveur);
    installeProgramme(m, "Actualiseur");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("OKA6_ACTUALISEUR_AUTO", "1");
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(QDir::tempPath());
    }
    a.start(m.racine() + "Actualiseur", {});
    b.start(m.racine() + "Actualiseur", {});
    ASSERT_TRUE(a.waitForFinished(90000));
    ASSERT_TRUE(b.waitForFinished(90000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);

    const QString hist = m.d.lit("MAJ/MAJ_Historique_" + QString::number(QDate::currentDate().year()) + ".txt");
    EXPECT_EQ(hist.count("> Mise à jour non lancée, une autre est déjà en cours ("), 1) << hist.toStdString();
    EXPECT_EQ(hist.count("Mise à jour du 10/03/2026 installée le "), 1) << hist.toStdString();
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(m.d.lit(QString("donnees/f%1.txt").arg(i, 2, 10, QChar('0'))), QString::number(i)) << i;
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0001.zip\r\n");
    EXPECT_FALSE(m.d.existe("MAJ/" + NOM_VERROU));

    // A third run, alone: nothing new, nothing installed twice.
    QProcess c;
    ASSERT_NO_FATAL_FAILURE(lanceSansSurveillance(c, m.racine() + "Actualiseur"));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Historique_" + QString::number(QDate::currentDate().year()) + ".txt")
                  .count("Mise à jour du 10/03/2026 installée le "),
              1);
}

} // namespace

namespace {

// The real updater killed in the middle of an installation: the next run
// takes over its lock at once (its process is gone), installs the archive
// again to its end and rebuilds the index; the archive is listed once.
TEST(Interruption, UnActualiseurTueEnCoursDInstallationEstTermineParLeSuivant)
{
    InteractionTest ui;
    DossierMAJ m;
    CoteServeur cote;
    constexpr int kFichiers = 1200;
    QMap<QString, QByteArray> fichiers;
    QStringList script{ligneEntete("10/03/2026", QString::number(kFichiers), "")};
    for (int i = 0; i < kFichiers; ++i) {
        const QString nom = QString("f%1.txt").arg(i, 4, 10, QChar('0'));
        fichiers.insert(nom, QByteArray::number(i));
        script << ligneFichier(nom, "donnees\\", JoursDepuis1899(kDateMAJ));
    }
    m.questionnaire("oka6_0001.zip", "Alice");
    const QString archive = m.archive("E-0001.zip", fichiers, script);
    cote.ecrit("maj/E-0001.zip", litTout(archive));
    QFile::remove(archive);
    ASSERT_EQ(m.editeur().signe({cote.racine() + "maj/E-0001.zip"}), 0) << m.editeur().sortie().toStdString();
    ASSERT_NO_FATAL_FAILURE(m.cleDansConfiguration());
    ASSERT_TRUE(cote.demarre().pret());
    parametres(m, *cote.serveur);
    installeProgramme(m, "Actualiseur");
    const QString annee = QString::number(QDate::currentDate().year());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("OKA6_ACTUALISEUR_AUTO", "1");
    p.setProcessEnvironment(env);
    p.start(m.racine() + "Actualiseur", {});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    while (m.d.lit("MAJ/MAJ_Historique_" + annee + ".txt").count("> Copie sans remplacement réussie") < 150
           && p.state() == QProcess::Running && t.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_EQ(p.state(), QProcess::Running) << "fini avant d'être interrompu";
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(m.d.existe("MAJ/" + NOM_VERROU));
    EXPECT_FALSE(m.d.lit("MAJ/MAJ_Installees.dat").contains("E-0001.zip"));
    EXPECT_LT(QDir(m.racine() + "donnees").entryList(QDir::Files).size(), kFichiers);

    QProcess suite;
    ASSERT_NO_FATAL_FAILURE(lanceSansSurveillance(suite, m.racine() + "Actualiseur"));
    EXPECT_EQ(suite.exitCode(), 0);
    const QStringList installes = QDir(m.racine() + "donnees").entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(installes.size(), kFichiers) << installes.filter(QRegularExpression("~|\\.[^t]")).join(' ').toStdString();
    EXPECT_EQ(m.d.lit("donnees/f1199.txt"), "1199");
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0001.zip\r\n");
    EXPECT_FALSE(m.d.existe("MAJ/" + NOM_VERROU));
    EXPECT_FALSE(m.d.existe("MAJ/" + NOM_INDEX_A_REFAIRE));
    EXPECT_TRUE(m.d.lit("exercices/index.txt").startsWith("[otitre]Alice|"));
    EXPECT_FALSE(m.d.lit("MAJ/MAJ_Historique_" + annee + ".txt").contains("une autre est déjà en cours"));
}

} // namespace
