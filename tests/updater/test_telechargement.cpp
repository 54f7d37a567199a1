// Download of the update archives: the rules of the received list, the
// prefixes and the sizes, then the whole connection against the real test
// FTP server (new archive, one already received, another prefix, a folder
// that does not exist, a wrong password, a server that stops in the middle
// of a download, a thousand files, the catalogue), and the window's report.
// The server's folders hold real ZIP archives and catalogues signed by the
// publisher's tool.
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

ArchiveCatalogue listee(const QString& nom, qint64 taille, qint64 sequence)
{
    ArchiveCatalogue a;
    a.nom = nom;
    a.taille = taille;
    a.sequence = sequence;
    a.sha256 = QByteArray(64, 'a');
    return a;
}

TEST(ReglesTelechargement, ChoixDansUneListeBizarre)
{
    QList<EntreeFTP> l{entree("readme.txt", 10),     entree("E-dossier", -1, true),
                       entree("E-0001.zip.sig", 64), entree("e-0002.zip", 0),
                       entree("E-0003 mise à jour été.zip", 70000), entree("E-0001.zip", 1999),
                       entree("E-sans-taille.zip", -1), entree("", 5),
                       entree("e-0004.zip", 10),     entree("E-0005.zip", 10)};
    Catalogue c;
    c.archives = {listee("E-0001.zip", 1999, 1), listee("e-0002.zip", 0, 2),
                  listee("E-0003 mise à jour été.zip", 70000, 3), listee("E-sans-taille.zip", 5, 4),
                  listee("E-0004.zip", 10, 5), listee("E-dossier", 10, 6)};
    // Listed under another case (E-0004), not listed (E-0005), a folder, a
    // signature: not fetched.
    EXPECT_EQ(ArchivesATelecharger(l, {"E-0001.zip"}, "E-|", c),
              (QStringList{"e-0002.zip|1", "E-0003 mise à jour été.zip|71", "E-sans-taille.zip|1"}));
    EXPECT_EQ(ArchivesATelecharger(l, {}, "E-|", Catalogue()), QStringList{});
    QList<EntreeFTP> mille;
    QStringList recus;
    Catalogue tous;
    for (int i = 0; i < 1000; ++i) {
        mille << entree(QString("E-%1.zip").arg(999 - i, 4, 10, QChar('0')), i);
        tous.archives << listee(mille.last().nom, i, i + 1);
        if (i % 2)
            recus << mille.last().nom;
    }
    const QStringList items = ArchivesATelecharger(mille, recus, "E-|", tous);
    ASSERT_EQ(items.size(), 500);
    EXPECT_TRUE(items.first().startsWith("E-0001.zip|"));
    EXPECT_TRUE(items.last().startsWith("E-0999.zip|"));
}

TEST(ReglesTelechargement, DelaiSelonLaTaille)
{
    EXPECT_EQ(Telechargement::delaiSecondes(0), 300);
    EXPECT_EQ(Telechargement::delaiSecondes(16 * 1024 * 60), 360);
    EXPECT_EQ(Telechargement::delaiSecondes(qint64(1) << 40), 24 * 3600);
}

// --- Against the real server ------------------------------------------------

struct Ligne {
    QString texte;
    bool journal;
    bool operator==(const Ligne& o) const { return texte == o.texte && journal == o.journal; }
};

class Telecharge : public ::testing::Test {
protected:
    void SetUp() override { m.editeur(); }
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
    // A ZIP archive holding `fichiers`, made with the program's ZIP layer.
    QByteArray zip(const QMap<QString, QByteArray>& fichiers)
    {
        const QString chemin = m.archive("E-fabrique.zip", fichiers, {}, false);
        const QByteArray octets = litTout(chemin);
        QFile::remove(chemin);
        return octets;
    }
    // An archive on the server, at `relatif` under its root.
    QByteArray archive(const QString& relatif, const QByteArray& contenu)
    {
        const QByteArray octets = zip({{"contenu.bin", contenu}});
        cote.ecrit(relatif, octets);
        return octets;
    }
    // The catalogue of archives of one server folder, signed by the
    // publisher's tool in that folder.
    void signe(const QString& dossier, const QStringList& noms, const QStringList& options = {})
    {
        QStringList chemins;
        for (const QString& n : noms)
            chemins << cote.racine() + dossier + n;
        ASSERT_EQ(m.editeur().signe(chemins, options), 0) << m.editeur().sortie().toStdString();
    }
    QString ligneCatalogue(const QString& dossier = "maj/")
    {
        Catalogue c;
        EXPECT_TRUE(litCatalogue(cote.lit(dossier + NOM_CATALOGUE), c));
        return "> Catalogue des mises à jour vérifié : version " + QString::number(c.version)
            + ", valable jusqu'au " + c.expire.toString("dd/MM/yyyy") + " ;";
    }
    // Runs the steps; the report lines in order, and the flag.
    bool execute(QStringList& montrees, QStringList& journal, QList<RefusMAJ>* refus = nullptr)
    {
        Telechargement t(m.ctx(), ParametresTelechargement(m.ctx()),
                         [&](const QString& l, bool j) {
                             montrees << l;
                             if (j)
                                 journal << l;
                         },
                         horlogeTest());
        const bool ok = t.execute();
        if (refus)
            *refus = t.refus();
        return ok;
    }
    QStringList fichiersMAJ() { return QDir(m.maj()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(Telecharge, SeuleLaNouvelleArchiveEstRecue)
{
    archive("maj/E-0001.zip", octetsAuHasard(1999, 1));
    const QByteArray deux = archive("maj/e-0002.zip", octetsAuHasard(1999, 2));
    cote.ecrit("maj/readme.txt", "Lisez-moi");
    cote.ecrit("maj/F-0004.zip", "autre préfixe");
    signe("maj/", {"E-0001.zip", "e-0002.zip"});
    const QString k = QString::number(Koctets(deux.size()));
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", "E-0001.zip\r\n");
    QStringList montrees, journal;
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_EQ(montrees, (QStringList{"> Ouverture de transfert FTP ;", "> Connexion établie avec le serveur ;",
                                     "> Entrée dans le dossier source ;",
                                     "> Chargement de la liste des fichiers déjà reçus ;",
                                     "> Recherche des fichiers à télécharger ;", ligneCatalogue(),
                                     "> Nombre de fichiers à télécharger : 1",
                                     "> Réception de e-0002.zip (" + k + " Koctets) => En cours",
                                     "> Réception de e-0002.zip (" + k + " Koctets) => Réussi", "> Téléchargement Terminé.",
                                     "> Les mises à jour ont été téléchargée et vont être installées."}));
    EXPECT_EQ(journal, (QStringList{"> Ouverture de transfert FTP ;", "> Connexion établie avec le serveur ;",
                                    "> Entrée dans le dossier source ;", "> Recherche des fichiers à télécharger ;",
                                    ligneCatalogue(), "> Nombre de fichiers à télécharger : 1",
                                    "> Réception de e-0002.zip (" + k + " Koctets) => Réussi", "> Téléchargement Terminé."}));
    EXPECT_EQ(litTout(m.maj() + "e-0002.zip"), deux);
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0001.zip\r\ne-0002.zip\r\n");
    EXPECT_EQ(fichiersMAJ(), (QStringList{NOM_CATALOGUE_ACCEPTE, "MAJ_Telechargees.dat", "e-0002.zip"}));

    // Nothing new the second time; the received list is left as it is.
    montrees.clear();
    journal.clear();
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_EQ(montrees.last(), "> Aucun nouveau fichier à télécharger.");
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0001.zip\r\ne-0002.zip\r\n");
}

TEST_F(Telecharge, DossierDuServeurAbsent)
{
    const QByteArray racine = archive("E-0005.zip", "a la racine");
    signe("", {"E-0005.zip"});
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote(), "/absent/");
    QStringList montrees, journal;
    EXPECT_FALSE(execute(montrees, journal));
    ASSERT_GE(montrees.size(), 3);
    EXPECT_EQ(montrees[2], "> Problème d'accès au dossier. Erreur :  9");
    // The listing runs in the server's default folder all the same.
    EXPECT_TRUE(montrees.contains("> Réception de E-0005.zip (1 Koctets) => Réussi"));
    EXPECT_EQ(litTout(m.maj() + "E-0005.zip"), racine);
}

TEST_F(Telecharge, MauvaisMotDePasse)
{
    archive("maj/E-0001.zip", "x");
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
    const QByteArray huit = archive("maj/E-0008.zip", QByteArray(500, 'a'));
    ASSERT_LT(huit.size(), 1000);
    const QByteArray neuf = archive("maj/E-0009.zip", octetsAuHasard(50000, 9));
    signe("maj/", {"E-0008.zip", "E-0009.zip"});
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
    EXPECT_TRUE(montrees.contains("> Réception de E-0009.zip (" + QString::number(Koctets(neuf.size()))
                                  + " Koctets) => Echec"));
    EXPECT_EQ(fichiersMAJ(), (QStringList{"E-0008.zip", NOM_CATALOGUE_ACCEPTE, "MAJ_Telechargees.dat"}));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0008.zip\r\n");
}

TEST_F(Telecharge, MilleFichiersEtNomsBizarres)
{
    QString recus;
    QStringList noms;
    const QByteArray cinqCents = zip({{"n.txt", "500"}});
    const QByteArray petite = zip({{"v.txt", "v"}});
    for (int i = 0; i < 1000; ++i) {
        const QString nom = QString("E-%1.zip").arg(i, 4, 10, QChar('0'));
        // The same small archive under every name but one (the catalogue
        // allows it; only names and sequence numbers must differ).
        cote.ecrit("maj/" + nom, i == 500 ? cinqCents : petite);
        noms << nom;
        if (i != 500)
            recus += nom + "\r\n";
    }
    const QByteArray accents = archive("maj/E-mise à jour été.zip", "accents");
    const QByteArray espaces = archive("maj/e-avec  deux espaces.zip", "espaces");
    noms << "E-mise à jour été.zip" << "e-avec  deux espaces.zip";
    QDir().mkpath(cote.racine() + "maj/E-un dossier");
    signe("maj/", noms);
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", recus);
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    QStringList montrees, journal;
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_TRUE(montrees.contains("> Nombre de fichiers à télécharger : 3"));
    EXPECT_EQ(litTout(m.maj() + "E-0500.zip"), cinqCents);
    EXPECT_EQ(litTout(m.maj() + "E-mise à jour été.zip"), accents);
    EXPECT_EQ(litTout(m.maj() + "e-avec  deux espaces.zip"), espaces);
    EXPECT_EQ(litListe(m.maj() + NOM_TELECHARGEES).size(), 1002);
}

TEST_F(Telecharge, ListeDesRecusEnLectureSeule)
{
    archive("maj/E-0001.zip", "x");
    signe("maj/", {"E-0001.zip"});
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    QDir().mkpath(m.maj() + NOM_TELECHARGEES);   // cannot be written
    QStringList montrees, journal;
    EXPECT_FALSE(execute(montrees, journal));
    EXPECT_TRUE(journal.contains("> Problème d'écriture de la liste des fichiers déjà reçus : " + m.maj()
                                 + NOM_TELECHARGEES));
}

// The catalogue and its signature are not archives: they are not received
// names, and only the accepted catalogue is kept in MAJ/.
TEST_F(Telecharge, LeCatalogueNEstPasUneArchive)
{
    archive("maj/E-0001.zip", "archive");
    signe("maj/", {"E-0001.zip"});
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    QStringList montrees, journal;
    EXPECT_TRUE(execute(montrees, journal));
    EXPECT_EQ(fichiersMAJ(), (QStringList{"E-0001.zip", NOM_CATALOGUE_ACCEPTE, "MAJ_Telechargees.dat"}));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Telechargees.dat"), "E-0001.zip\r\n");
    EXPECT_EQ(litTout(m.maj() + NOM_CATALOGUE_ACCEPTE),
              cote.lit("maj/" + NOM_SIGNATURE_CATALOGUE) + cote.lit("maj/" + NOM_CATALOGUE));
}

// Files of the server's folder that the catalogue does not list: an
// archive is refused (it may be one withdrawn, offered again), another file
// (the signature of an older way of signing) is only said; neither is
// fetched.
TEST_F(Telecharge, FichiersHorsCatalogue)
{
    archive("maj/E-0001.zip", "archive");
    signe("maj/", {"E-0001.zip"});
    cote.ecrit("maj/E-0001.zip.sig", QByteArray(64, 's'));
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    parametres(s.hote());
    QStringList montrees, journal;
    QList<RefusMAJ> refus;
    EXPECT_TRUE(execute(montrees, journal, &refus));
    EXPECT_TRUE(journal.contains("> Fichier du serveur absent du catalogue signé, non téléchargé : E-0001.zip.sig"));
    EXPECT_TRUE(refus.isEmpty());
    archive("maj/E-0002.zip", "rejouée");
    montrees.clear();
    journal.clear();
    EXPECT_FALSE(execute(montrees, journal, &refus));
    EXPECT_TRUE(journal.contains("> Fichier du serveur absent du catalogue signé, non téléchargé : E-0002.zip"));
    ASSERT_EQ(refus.size(), 1);
    EXPECT_EQ(refus.first().nom, "E-0002.zip");
    EXPECT_EQ(fichiersMAJ(), (QStringList{"E-0001.zip", NOM_CATALOGUE_ACCEPTE, "MAJ_Telechargees.dat"}));
}

// The window: its report, its buttons, its log with the closing dashes.
TEST_F(Telecharge, FenetreWebImport)
{
    const QByteArray un = archive("maj/E-0001.zip", octetsAuHasard(1999, 1));
    signe("maj/", {"E-0001.zip"});
    const QString k = QString::number(Koctets(un.size()));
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
                       "\n> Recherche des fichiers à télécharger ;\n" + ligneCatalogue() + "\n> Nombre de fichiers à télécharger : 1"
                       "\n> Réception de E-0001.zip (" + k + " Koctets) => En cours"
                       "\n> Réception de E-0001.zip (" + k + " Koctets) => Réussi\n> Téléchargement Terminé."
                       "\n> Les mises à jour ont été téléchargée et vont être installées."
                       "\n> Processus effectué sans incident.");
    EXPECT_EQ(m.d.lit("MAJ/LOG_Historique_2026.txt"),
              "> Le logiciel va tenter de se connecter en lecture au 14/03/2026 10:30:00 ;\r\n"
              "> Ouverture de transfert FTP ;\r\n> Connexion établie avec le serveur ;\r\n"
              "> Entrée dans le dossier source ;\r\n> Recherche des fichiers à télécharger ;\r\n" + ligneCatalogue() + "\r\n"
              "> Nombre de fichiers à télécharger : 1\r\n> Réception de E-0001.zip (" + k + " Koctets) => Réussi\r\n"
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
