// Download of the update archives: the rules of the received list, the
// prefixes and the sizes, then the whole connection against the real test
// FTP server (new archive, one already received, another prefix, a folder
// that does not exist, a wrong password, a server that stops in the middle
// of a download, a thousand files, signatures), and the window's report.
#include "../ftp/OutilsFTP.h"
#include "InteractionTest.h"
#include "OutilsMAJ.h"
#include "ParametresFTP.h"
#include "SessionFTP.h"
#include "Telechargement.h"
#include "WebImport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>

using namespace oka;
using namespace oka::test;

namespace {

EntreeFTP entree(const QString& nom, qint64 taille, bool dossier = false)
{
    EntreeFTP e;
    e.nom = nom;
    e.nomBrut = nom.toUtf8();
    e.taille = taille;
    e.dossier = dossier;
    return e;
}

TEST(ReglesTelechargement, Koctets)
{
    EXPECT_EQ(Koctets(1999), 2);
    EXPECT_EQ(Koctets(0), 1);
    EXPECT_EQ(Koctets(999), 1);
    EXPECT_EQ(Koctets(1000), 2);
    EXPECT_EQ(Koctets(70000), 71);
    EXPECT_EQ(Koctets((qint64(1) << 32) + 1500), 2);   // the low 32 bits
}

TEST(ReglesTelechargement, ListeDesRecus)
{
    const QStringList recus{"E-0001.zip", "E-0003.zip.old", "e-0004.ZIP"};
    EXPECT_TRUE(DejaRecu(recus, "E-0001.zip"));
    EXPECT_TRUE(DejaRecu(recus, "E-0003.zip"));      // a received name begins with it
    EXPECT_TRUE(DejaRecu(recus, "E-0004.zip"));      // without regard to case
    EXPECT_TRUE(DejaRecu(recus, "E-000"));
    EXPECT_FALSE(DejaRecu(recus, "E-0001.zip.old"));
    EXPECT_FALSE(DejaRecu(recus, "E-0002.zip"));
    EXPECT_FALSE(DejaRecu({}, "E-0001.zip"));
}

TEST(ReglesTelechargement, Prefixes)
{
    EXPECT_TRUE(PrefixeAccepte("E-|", "E-0001.zip"));
    EXPECT_TRUE(PrefixeAccepte("E-|", "e-0002.zip"));
    EXPECT_FALSE(PrefixeAccepte("E-|", "readme.txt"));
    EXPECT_FALSE(PrefixeAccepte("E-|", "XE-0001.zip"));
    EXPECT_FALSE(PrefixeAccepte("E-|", "E0001.zip"));
    EXPECT_TRUE(PrefixeAccepte("A-|B-|", "b-1.zip"));
    EXPECT_FALSE(PrefixeAccepte("", "E-0001.zip"));
}

TEST(ReglesTelechargement, ChoixDansUneListeBizarre)
{
    QList<EntreeFTP> l{entree("readme.txt", 10),     entree("E-dossier", -1, true),
                       entree("E-0001.zip.sig", 64), entree("e-0002.zip", 0),
                       entree("E-0003 mise à jour été.zip", 70000), entree("E-0001.zip", 1999),
                       entree("E-sans-taille.zip", -1), entree("", 5)};
    EXPECT_EQ(ArchivesATelecharger(l, {"E-0001.zip"}, "E-|"),
              (QStringList{"e-0002.zip|1", "E-0003 mise à jour été.zip|71", "E-sans-taille.zip|1"}));
    QList<EntreeFTP> mille;
    QStringList recus;
    for (int i = 0; i < 1000; ++i) {
        mille << entree(QString("E-%1.zip").arg(999 - i, 4, 10, QChar('0')), i);
        if (i % 2)
            recus << mille.last().nom;
    }
    const QStringList items = ArchivesATelecharger(mille, recus, "E-|");
    ASSERT_EQ(items.size(), 500);
    EXPECT_TRUE(items.first().startsWith("E-0001.zip|"));
    EXPECT_TRUE(items.last().startsWith("E-0999.zip|"));
}

// --- Against the real server ------------------------------------------------

struct Ligne {
    QString texte;
    bool journal;
    bool operator==(const Ligne& o) const { return texte == o.texte && journal == o.journal; }
};

class Telecharge : public ::testing::Test {
protected:
    InteractionTest ui;
    DossierMAJ m;
    CoteServeur cote;

    void parametres(const QString& hote, const QString& dossier = "/maj/", const QString& mdp = "motdepasse")
    {
        ParametresFTP p;
        p.hote = hote;
        p.utilisateur = "depot";
        p.motPasse = mdp;
        p.dossierMAJ = dossier;
        ASSERT_TRUE(EcritParametresFTP(m.ctx(), p));
    }
    // Runs the steps; the report lines in order, and the flag.
    bool execute(QStringList& montrees, QStringList& journal)
    {
        Telechargement t(ParametresTelechargement(m.ctx()), m.ctx().config.clePubliqueMaj,
                         [&](const QString& l, bool j) {
                             montrees << l;
                             if (j)
                                 journal << l;
                         });
        return t.execute();
    }
    QStringList fichiersMAJ() { return QDir(m.maj()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(Telecharge, SeuleLaNouvelleArchiveEstRecue)
{
    cote.ecrit("maj/E-0001.zip", octetsAuHasard(1999, 1));
    cote.ecrit("maj/e-0002.zip", octetsAuHasard(1999, 2));
    cote.ecrit("maj/readme.txt", "Lisez-moi");
    cote.ecrit("maj/F-0004.zip", "autre préfixe");
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", "E-0001.zip\r\n");
    QStringList montrees, journal;
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_EQ(montrees, (QStringList{"> Ouverture de transfert FTP ;", "> Connexion établie avec le serveur ;",
                                     "> Entrée dans le dossier source ;",
                                     "> Chargement de la liste des fichiers déjà reçus ;",
                                     "> Recherche des fichiers à télécharger ;", "> Nombre de fichiers à télécharger : 1",
                                     "> Réception de e-0002.zip (2 Koctets) => En cours",
                                     "> Réception de e-0002.zip (2 Koctets) => Réussi", "> Téléchargement Terminé.",
                                     "> Les mises à jour ont été téléchargée et vont être installées."}));
    EXPECT_EQ(journal, (QStringList{"> Ouverture de transfert FTP ;", "> Connexion établie avec le serveur ;",
                                    "> Entrée dans le dossier source ;", "> Recherche des fichiers à télécharger ;",
                                    "> Nombre de fichiers à télécharger : 1",
                                    "> Réception de e-0002.zip (2 Koctets) => Réussi", "> Téléchargement Terminé."}));
    EXPECT_EQ(litTout(m.maj() + "e-0002.zip"), octetsAuHasard(1999, 2));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0001.zip\r\ne-0002.zip\r\n");
    EXPECT_EQ(fichiersMAJ(), (QStringList{"MAJ_Telechargees.dat", "e-0002.zip"}));

    // Nothing new the second time; the received list is left as it is.
    montrees.clear();
    journal.clear();
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_EQ(montrees.last(), "> Aucun nouveau fichier à télécharger.");
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0001.zip\r\ne-0002.zip\r\n");
}

TEST_F(Telecharge, DossierDuServeurAbsent)
{
    cote.ecrit("E-0005.zip", "a la racine");
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote(), "/absent/");
    QStringList montrees, journal;
    EXPECT_FALSE(execute(montrees, journal));
    ASSERT_GE(montrees.size(), 3);
    EXPECT_EQ(montrees[2], "> Problème d'accès au dossier. Erreur :  9");
    // The listing runs in the server's default folder all the same.
    EXPECT_TRUE(montrees.contains("> Réception de E-0005.zip (1 Koctets) => Réussi"));
    EXPECT_EQ(m.d.lit("MAJ/E-0005.zip"), "a la racine");
}

TEST_F(Telecharge, MauvaisMotDePasse)
{
    cote.ecrit("maj/E-0001.zip", "x");
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote(), "/maj/", "faux");
    QStringList montrees, journal;
    EXPECT_FALSE(execute(montrees, journal));
    EXPECT_EQ(montrees, (QStringList{"> Ouverture de transfert FTP ;", "> Problème de connexion. Erreur :  67"}));
    EXPECT_EQ(journal, montrees);
    EXPECT_EQ(fichiersMAJ(), QStringList{});
}

TEST_F(Telecharge, SansParametres)
{
    QStringList montrees, journal;
    EXPECT_FALSE(execute(montrees, journal));
    ASSERT_EQ(montrees.size(), 2);
    EXPECT_TRUE(montrees[1].startsWith("> Problème de connexion. Erreur : ")) << montrees[1].toStdString();
}

// A server that stops in the middle of a download and still says the
// transfer is complete: nothing of that archive stays in MAJ/, its name is
// not received, the other archive is.
TEST_F(Telecharge, ServeurQuiCoupeAuMilieu)
{
    cote.ecrit("maj/E-0008.zip", QByteArray(500, 'a'));
    cote.ecrit("maj/E-0009.zip", octetsAuHasard(50000, 9));
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Coupe;
    o.coupeApres = 1000;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    m.d.ecrit("MAJ/E-0009.zip", "ancienne copie partielle");
    QStringList montrees, journal;
    EXPECT_FALSE(execute(montrees, journal));
    EXPECT_TRUE(montrees.contains("> Réception de E-0008.zip (1 Koctets) => Réussi"));
    EXPECT_TRUE(montrees.contains("> Réception de E-0009.zip (51 Koctets) => Echec"));
    EXPECT_EQ(fichiersMAJ(), (QStringList{"E-0008.zip", "MAJ_Telechargees.dat"}));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0008.zip\r\n");
}

TEST_F(Telecharge, MilleFichiersEtNomsBizarres)
{
    QString recus;
    for (int i = 0; i < 1000; ++i) {
        const QString nom = QString("E-%1.zip").arg(i, 4, 10, QChar('0'));
        cote.ecrit("maj/" + nom, QByteArray::number(i));
        if (i != 500)
            recus += nom + "\r\n";
    }
    cote.ecrit("maj/E-mise à jour été.zip", "accents");
    cote.ecrit("maj/e-avec  deux espaces.zip", "espaces");
    QDir().mkpath(cote.racine() + "maj/E-un dossier");
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", recus);
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    QStringList montrees, journal;
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_TRUE(montrees.contains("> Nombre de fichiers à télécharger : 3"));
    EXPECT_EQ(m.d.lit("MAJ/E-0500.zip"), "500");
    EXPECT_EQ(m.d.lit("MAJ/E-mise à jour été.zip"), "accents");
    EXPECT_EQ(m.d.lit("MAJ/e-avec  deux espaces.zip"), "espaces");
    EXPECT_EQ(litListe(m.maj() + NOM_TELECHARGEES).size(), 1002);
}

TEST_F(Telecharge, ListeDesRecusEnLectureSeule)
{
    cote.ecrit("maj/E-0001.zip", "x");
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    QDir().mkpath(m.maj() + NOM_TELECHARGEES);   // cannot be written
    QStringList montrees, journal;
    EXPECT_FALSE(execute(montrees, journal));
    EXPECT_TRUE(journal.contains("> Problème d'écriture de la liste des fichiers déjà reçus : " + m.maj()
                                 + NOM_TELECHARGEES));
}

// With a key configured, the signature travels with its archive; it is not
// a received name of its own.
TEST_F(Telecharge, SignatureRecueAvecSonArchive)
{
    cote.ecrit("maj/E-0001.zip", "archive");
    cote.ecrit("maj/E-0001.zip.sig", QByteArray(64, 's'));
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    m.ctx().config.clePubliqueMaj = QString(64, 'a');
    QStringList montrees, journal;
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_EQ(fichiersMAJ(), (QStringList{"E-0001.zip", "E-0001.zip.sig", "MAJ_Telechargees.dat"}));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0001.zip\r\n");
}

// The window: its report, its buttons, its log with the closing dashes.
TEST_F(Telecharge, FenetreWebImport)
{
    cote.ecrit("maj/E-0001.zip", octetsAuHasard(1999, 1));
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    QString rapport;
    ui.pilote("WebImport", [&](QDialog* f) {
        EXPECT_EQ(f->windowTitle(), "Download FTP");
        auto* connecter = enfant<QPushButton>(f, "Btn_Connecter");
        auto* fermer = enfant<QPushButton>(f, "Btn_Fermer");
        auto* etiq = enfant<QLabel>(f, "etiq");
        EXPECT_TRUE(connecter->isVisible());
        EXPECT_FALSE(fermer->isVisible());
        EXPECT_TRUE(etiq->isVisible());
        capture(f, "WebImport_attente");
        connecter->click();
        EXPECT_FALSE(connecter->isVisible());
        EXPECT_TRUE(fermer->isVisible());
        EXPECT_FALSE(etiq->isVisible());
        EXPECT_EQ(fermer->text(), "&Retour");
        rapport = enfant<QPlainTextEdit>(f, "Saisie_état")->toPlainText();
        capture(f, "WebImport_fin");
        fermer->click();
    });
    MontreTelechargement(m.ctx(), nullptr, horlogeTest());
    EXPECT_EQ(rapport, "\n> Le logiciel va tenter de se connecter en lecture au 14/03/2026 10:30:00 ;"
                       "\n> Une connexion Internet active doit être disponible ;"
                       "\n> Cliquez sur Connecter pour commencer la recherche."
                       "\n> Ouverture de transfert FTP ;\n> Connexion établie avec le serveur ;"
                       "\n> Entrée dans le dossier source ;\n> Chargement de la liste des fichiers déjà reçus ;"
                       "\n> Recherche des fichiers à télécharger ;\n> Nombre de fichiers à télécharger : 1"
                       "\n> Réception de E-0001.zip (2 Koctets) => En cours"
                       "\n> Réception de E-0001.zip (2 Koctets) => Réussi\n> Téléchargement Terminé."
                       "\n> Les mises à jour ont été téléchargée et vont être installées."
                       "\n> Processus effectué sans incident.");
    EXPECT_EQ(m.d.lit("MAJ/LOG_Historique_2026.txt"),
              "> Le logiciel va tenter de se connecter en lecture au 14/03/2026 10:30:00 ;\r\n"
              "> Ouverture de transfert FTP ;\r\n> Connexion établie avec le serveur ;\r\n"
              "> Entrée dans le dossier source ;\r\n> Recherche des fichiers à télécharger ;\r\n"
              "> Nombre de fichiers à télécharger : 1\r\n> Réception de E-0001.zip (2 Koctets) => Réussi\r\n"
              "> Téléchargement Terminé.\r\n-------------------------\r\n");
}

TEST_F(Telecharge, FenetreApresUnEchec)
{
    parametres("127.0.0.1:" + QString::number(ServeurFTP::portFerme()));
    QString rapport;
    ui.pilote("WebImport", [&](QDialog* f) {
        enfant<QPushButton>(f, "Btn_Connecter")->click();
        rapport = enfant<QPlainTextEdit>(f, "Saisie_état")->toPlainText();
        capture(f, "WebImport_echec");
        enfant<QPushButton>(f, "Btn_Fermer")->click();
    });
    MontreTelechargement(m.ctx(), nullptr, horlogeTest());
    EXPECT_TRUE(rapport.endsWith("\n> Problème de connexion. Erreur :  7"
                                 "\n> Un problème est survenu, consultez le script de déroulement ;"
                                 "\n> Fermez ensuite cette fenêtre."))
        << rapport.toStdString();
    EXPECT_TRUE(m.d.lit("MAJ/LOG_Historique_2026.txt").endsWith("-------------------------\r\n"));
}

} // namespace
