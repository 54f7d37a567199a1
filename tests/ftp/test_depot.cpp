// The upload to the depot server, with the messages the teacher sees, against
// the real test server: a questionnaire archive to "/oka6q/", a results
// export to "/bilans/", and every failure with its own message in bounded time.
#include "DepotFTP.h"
#include "DossierTest.h"
#include "EncapsulationZIP.h"
#include "InteractionTest.h"
#include "OutilsFTP.h"
#include "ParametresFTP.h"

#include <QElapsedTimer>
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
         QStringLiteral("Problème de connexion. Erreur :  67")},
        {"serveur absent", portFerme, QStringLiteral("motdepasse"), QStringLiteral("/oka6q/"),
         QStringLiteral("Problème de connexion. Erreur :  7")},
        {"dossier absent", s.hote(), QStringLiteral("motdepasse"), QStringLiteral("/absent/"),
         QStringLiteral("Problème d'accès au dossier /absent/ Erreur :  9")},
        {"envoi refusé", s.hote(), QStringLiteral("motdepasse"), QStringLiteral("/bilans/"),
         QStringLiteral("Echec de l'envoi de oka6_0123.zip")},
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
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  3"));
    EXPECT_FALSE(DeposeFichier(d.ctx(), nullptr, QStringLiteral("/oka6q/"), zip));
    // An empty file (saved with every box empty) likewise.
    d.ecritOctets(QStringLiteral("ressources/FTP/rw_ftp.dat"), QByteArray());
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  3"));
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
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  67"));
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
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  60"));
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
    attendEchec(QStringLiteral("Problème de connexion. Erreur :  28"));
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
