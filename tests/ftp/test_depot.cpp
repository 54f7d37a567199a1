// The upload to the depot server, with the messages the teacher sees, against
// the real test server: a questionnaire archive to "/oka6q/", a results
// export to "/bilans/", and every failure with its own message in bounded time.
#include "DepotFTP.h"
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "InteractionTest.h"
#include "OutilsFTP.h"
#include "ParametresFTP.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

const QString kProbleme = QStringLiteral("Problème !");
const QString kTermine = QStringLiteral("Transfert terminé");

struct Depot : ::testing::Test {
    InteractionTest ui;
    DossierTest d;
    CoteServeur cote;

    void parametres(const QString& hote, const QString& utilisateur = QStringLiteral("depot"),
                    const QString& motPasse = QStringLiteral("motdepasse"))
    {
        ParametresFTP p;
        p.nom = QStringLiteral("Serveur des auteurs");
        p.hote = hote;
        p.utilisateur = utilisateur;
        p.motPasse = motPasse;
        p.dossierDepot = QStringLiteral("/oka6q/");
        p.dossierMAJ = QStringLiteral("/maj/");
        ASSERT_TRUE(EcritParametresFTP(d.ctx(), p));
    }

    // A questionnaire archive of the exercises folder, packed by the
    // program's own ZIP layer.
    QString archive(const QString& nom)
    {
        const QString source = d.racine() + QStringLiteral("source/");
        QDir().mkpath(source);
        d.ecrit(QStringLiteral("source/questions.txt"),
                QStringLiteral("[____otitre]Le Tour du monde\r\n[00__titre]Le départ\r\n[0000q]Qui part ?\r\n"));
        d.ecritOctets(QStringLiteral("source/image.jpg"), octetsAuHasard(30000, 7));
        const QString chemin = d.ctx().dossierExercices + nom;
        EXPECT_EQ(CompresseDossier(source, chemin), 0);
        return chemin;
    }

    void attendEchec(const QString& texte)
    {
        ui.attendMessage(kProbleme, texte, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    }
};

TEST_F(Depot, UneArchiveVersOka6qEtUnBilanVersBilans)
{
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    const QString zip = archive(QStringLiteral("oka6_0123.zip"));
    const QString bilan = d.ctx().dossierDocuments + QStringLiteral("B9F3_4A7C.txt");
    d.ecrit(bilan, QStringLiteral("[GE]1|03|2|101oka6_0123.zip|20250612|75\r\n[GE]1|03|2|102oka6_0123.zip|20250613|100\r\n"));
    struct Cas {
        QString dossier;
        QString local;
        QString distant;
    };
    for (const Cas& c : {Cas{QStringLiteral("/oka6q/"), zip, QStringLiteral("oka6q/oka6_0123.zip")},
                         Cas{QStringLiteral("/bilans/"), bilan, QStringLiteral("bilans/B9F3_4A7C.txt")}}) {
        SCOPED_TRACE(c.distant.toStdString());
        const QString nom = QFileInfo(c.local).fileName();
        ui.attendMessage(kTermine, QStringLiteral("Dépôt du fichier ") + nom + QStringLiteral(" effectué"),
                         Icone::Information, Boutons::Ok, Reponse::Ok);
        // While the transfer runs: hourglass on, pending events served.
        int sablierPendant = -1;
        QTimer::singleShot(0, [&] { sablierPendant = ui.sabliers(); });
        EXPECT_TRUE(DeposeFichier(d.ctx(), nullptr, c.dossier, c.local));
        EXPECT_GT(sablierPendant, 0);
        EXPECT_EQ(ui.sabliers(), 0);
        EXPECT_EQ(cote.lit(c.distant), litFichier(c.local));
    }
    EXPECT_EQ(cote.fichiers(), (QStringList{QStringLiteral("bilans/B9F3_4A7C.txt"), QStringLiteral("oka6q/oka6_0123.zip")}));
}

TEST_F(Depot, ChaqueEchecASonMessage)
{
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    const QString zip = archive(QStringLiteral("oka6_0123.zip"));
    const QString portFerme = QStringLiteral("127.0.0.1:%1").arg(ServeurFTP::portFerme());
    // On the server a folder holds the name of the file: the server refuses it.
    QDir().mkpath(cote.racine() + QStringLiteral("bilans/oka6_0123.zip"));
    struct Cas {
        const char* quoi;
        QString hote;
        QString motPasse;
        QString dossier;
        QString message;
    };
    const Cas cas[] = {
        {"mauvais mot de passe", s.hote(), QStringLiteral("faux"), QStringLiteral("/oka6q/"),
         QStringLiteral("Problème de connexion. Erreur :  67\nUtilisateur ou mot de passe refusé par le serveur.")},
        {"serveur absent", portFerme, QStringLiteral("motdepasse"), QStringLiteral("/oka6q/"),
         QStringLiteral("Problème de connexion. Erreur :  7\nLe serveur refuse la connexion ou ne peut être joint.")},
        {"dossier absent", s.hote(), QStringLiteral("motdepasse"), QStringLiteral("/absent/"),
         QStringLiteral("Problème d'accès au dossier /absent/ Erreur :  9\nDossier absent ou accès refusé sur le serveur.")},
        {"envoi refusé", s.hote(), QStringLiteral("motdepasse"), QStringLiteral("/bilans/"),
         QStringLiteral("Echec de l'envoi de oka6_0123.zip\nLe serveur refuse le fichier envoyé.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        parametres(c.hote, QStringLiteral("depot"), c.motPasse);
        attendEchec(c.message);
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, c.dossier, zip));
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_EQ(ui.sabliers(), 0);
        EXPECT_TRUE(cote.fichiers().isEmpty()) << cote.fichiers().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Depot, ParametresAbsentsOuAbimes)
{
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    const QString zip = archive(QStringLiteral("oka6_0123.zip"));
    attendEchec(QStringLiteral("Paramètres de connexion non trouvés. Une réinstallation du logiciel est nécessaire."));
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    // Random bytes unscramble to a text without the keys: the connection is
    // attempted with empty values, and an empty host is no host.
    d.ecritOctets(QStringLiteral("ressources/FTP/rw_ftp.dat"), octetsAuHasard(517, 42));
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  3\nParamètres de connexion invalides (hôte, utilisateur ou dossier)."));
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    // An empty file (saved with every box empty) likewise.
    d.ecritOctets(QStringLiteral("ressources/FTP/rw_ftp.dat"), QByteArray());
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  3\nParamètres de connexion invalides (hôte, utilisateur ou dossier)."));
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    EXPECT_TRUE(cote.fichiers().isEmpty());
    // The file is found whatever the case of its name and folder.
    QDir(d.racine() + QStringLiteral("ressources/FTP")).removeRecursively();
    ParametresFTP p;
    p.hote = s.hote();
    p.utilisateur = QStringLiteral("depot");
    p.motPasse = QStringLiteral("motdepasse");
    ASSERT_TRUE(EcritParametresFTP(d.racine() + QStringLiteral("ressources/ftp/RW_FTP.DAT"), d.ctx().config.cleA, p));
    ui.attendMessage(kTermine, QStringLiteral("Dépôt du fichier oka6_0123.zip effectué"), Icone::Information,
                     Boutons::Ok, Reponse::Ok);
    EXPECT_TRUE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
}

TEST_F(Depot, UnFichierDisparuNEstPasEnvoye)
{
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    const QString zip = archive(QStringLiteral("oka6_0777.zip"));
    QFile::remove(zip);
    attendEchec(QStringLiteral("Echec de l'envoi de oka6_0777.zip\nLe fichier n'existe plus sur cet ordinateur : ") + zip);
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    EXPECT_TRUE(cote.fichiers().isEmpty());
}

TEST_F(Depot, MotDePasseAccentueEnWindows1252)
{
    // The server reads its commands as Windows-1252, as the depot's server
    // accounts were made for the program's Windows-1252 bytes.
    const QString motPasse = QStringLiteral("Élève§été€");
    ServeurFTP::Options o;
    o.encodage = QStringLiteral("cp1252");
    o.utilisateur = QStringLiteral("dépôt");
    o.motPasse = motPasse;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    parametres(s.hote(), QStringLiteral("dépôt"), motPasse);
    const QString zip = archive(QStringLiteral("oka6_0123.zip"));
    ui.attendMessage(kTermine, QStringLiteral("Dépôt du fichier oka6_0123.zip effectué"), Icone::Information,
                     Boutons::Ok, Reponse::Ok);
    EXPECT_TRUE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    EXPECT_EQ(cote.lit(QStringLiteral("oka6q/oka6_0123.zip")), litFichier(zip));
    // The same password without its last character is refused.
    parametres(s.hote(), QStringLiteral("dépôt"), motPasse.chopped(1));
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  67\nUtilisateur ou mot de passe refusé par le serveur."));
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
}

TEST_F(Depot, UnCertificatInverifiableEstRefuse)
{
    if (!ServeurFTP::tlsDisponible())
        GTEST_SKIP() << "pyOpenSSL absent : pas de serveur TLS de test";
    ServeurFTP::Options o;
    o.tls = true;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    const QString zip = archive(QStringLiteral("oka6_0123.zip"));
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  60\nCertificat du serveur non reconnu."));
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    EXPECT_TRUE(cote.fichiers().isEmpty());
}

// The slow one: a server that takes the connection and never says a word.
TEST_F(Depot, UnServeurMuetEchoueEnMoinsDe20Secondes)
{
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Muet;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    const QString zip = archive(QStringLiteral("oka6_0123.zip"));
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  28\nLe serveur ne répond pas (délai dépassé)."));
    int passages = 0;
    QTimer repeint;
    QObject::connect(&repeint, &QTimer::timeout, [&] { ++passages; });
    repeint.start(500);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    EXPECT_LE(t.elapsed(), 20000);
    EXPECT_GE(t.elapsed(), 10000);   // not an immediate failure: the server was waited for
    EXPECT_GE(passages, 15);         // the windows were served all along
}

} // namespace

namespace {

// Counts the paint events a window receives.
class CompteurPeinture : public QObject {
public:
    int peintures = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++peintures;
        return false;
    }
};

Transfert_FTP* fenetreTransfert()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("Transfert_FTP") && w->isVisible())
            return qobject_cast<Transfert_FTP*>(w);
    return nullptr;
}

} // namespace

// A server that greets and then says nothing, one that never answers, and
// one that takes the upload a hundred bytes a second: meanwhile the
// teacher's window repaints and its timers run, the transfer window shows
// its busy or filling bar, and "Annuler" ends the transfer within a second
// with the reason in French.
TEST_F(Depot, AnnulerArreteLeTransfertEtLaFenetreVitPendant)
{
    struct Cas {
        const char* quoi;
        ServeurFTP::Mode mode;
        bool pendantLEnvoi;
        QString message;
    };
    const Cas cas[] = {
        {"serveur qui salue puis se tait", ServeurFTP::Mode::Salue, false,
         QStringLiteral("Problème de connexion. Erreur :  42\nTransfert arrêté.")},
        {"serveur muet", ServeurFTP::Mode::Muet, false,
         QStringLiteral("Problème de connexion. Erreur :  42\nTransfert arrêté.")},
        {"envoi au compte-gouttes", ServeurFTP::Mode::Lent, true,
         QStringLiteral("Echec de l'envoi de gros.zip\nTransfert arrêté.")},
    };
    const QString gros = d.ctx().dossierDocuments + QStringLiteral("gros.zip");
    d.ecritOctets(gros, octetsAuHasard(8 * 1024 * 1024, 5));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ServeurFTP::Options o;
        o.mode = c.mode;
        o.debit = 100;
        ServeurFTP& s = cote.demarre(o);
        ASSERT_TRUE(s.pret());
        parametres(s.hote());
        QDialog enseignant;
        enseignant.setWindowTitle(QStringLiteral("OKA6 - Parcours des Romans - Gestion des questionnaires"));
        enseignant.resize(600, 400);
        enseignant.show();
        CompteurPeinture compteur;
        enseignant.installEventFilter(&compteur);
        int tics = 0;
        QTimer tic;
        QObject::connect(&tic, &QTimer::timeout, [&] {
            ++tics;
            enseignant.update();
        });
        tic.start(50);
        QElapsedTimer depuisClic;
        int peinturesAvant = -1;
        bool fenetreVue = false;
        bool barreAttendue = false;
        QString titreTransfert;
        QTimer::singleShot(1500, [&] {
            Transfert_FTP* t = fenetreTransfert();
            ASSERT_NE(t, nullptr);
            fenetreVue = true;
            titreTransfert = t->windowTitle();
            // Busy while connecting; a bar of the file's size while sending.
            barreAttendue = c.pendantLEnvoi ? t->barre()->maximum() == 8 * 1024 : t->barre()->maximum() == 0;
            capture(t, QStringLiteral("Transfert_FTP_") + QString::number(int(c.mode)));
            peinturesAvant = compteur.peintures;
            depuisClic.start();
            QTest::mouseClick(t->annuler(), Qt::LeftButton);
        });
        attendEchec(c.message);
        EXPECT_FALSE(DeposeFichier(d.ctx(), &enseignant, QStringLiteral("/oka6q/"), gros));
        const qint64 duree = depuisClic.isValid() ? depuisClic.elapsed() : -1;
        EXPECT_TRUE(fenetreVue);
        EXPECT_TRUE(barreAttendue);
        EXPECT_EQ(titreTransfert, enseignant.windowTitle());
        ASSERT_GE(duree, 0);
        EXPECT_LT(duree, 1000);
        EXPECT_GE(tics, 20);              // 1.5 s of timers served
        EXPECT_GE(peinturesAvant, 10);    // and of repaints of the teacher's window
        EXPECT_EQ(fenetreTransfert(), nullptr);
        EXPECT_EQ(ui.sabliers(), 0);
        EXPECT_NE(cote.lit(QStringLiteral("oka6q/gros.zip")).size(), 8 * 1024 * 1024);
    }
}

// Escape stops the transfer as the button does.
TEST_F(Depot, EchapArreteAussiLeTransfert)
{
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Salue;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    const QString zip = archive(QStringLiteral("oka6_0123.zip"));
    QElapsedTimer depuis;
    QTimer::singleShot(600, [&] {
        Transfert_FTP* t = fenetreTransfert();
        ASSERT_NE(t, nullptr);
        depuis.start();
        QTest::keyClick(t->annuler(), Qt::Key_Escape);
    });
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  42\nTransfert arrêté."));
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    ASSERT_TRUE(depuis.isValid());
    EXPECT_LT(depuis.elapsed(), 1000);
}
