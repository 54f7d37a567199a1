// The FTP session against the real test server: sign-in, folders, listings
// (MLSD and LIST), downloads with their progress, interrupted downloads,
// uploads; and the listing readers on lines of every kind.
#include "InteractionTest.h"
#include "OutilsFTP.h"
#include "SessionFTP.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

struct Session : ::testing::Test {
    InteractionTest ui;
    CoteServeur cote;
    QTemporaryDir local;

    QString cheminLocal(const QString& nom) const { return local.path() + QLatin1Char('/') + nom; }

    // The update folder of the examples: two archives, a text, a sub-folder.
    void remplitMaj()
    {
        cote.ecrit(QStringLiteral("maj/E-0001.zip"), octetsAuHasard(1999, 1));
        cote.ecrit(QStringLiteral("maj/e-0002.zip"), QByteArray());
        cote.ecrit(QStringLiteral("maj/readme.txt"), "Lisez-moi\r\n");
        cote.ecrit(QStringLiteral("maj/E-0003 mise à jour été.zip"), octetsAuHasard(70000, 3));
        QDir().mkpath(cote.racine() + QStringLiteral("maj/sous dossier"));
    }
};

QMap<QString, qint64> tailles(const QList<EntreeFTP>& entrees)
{
    QMap<QString, qint64> r;
    for (const EntreeFTP& e : entrees)
        r[e.dossier ? e.nom + QLatin1Char('/') : e.nom] = e.taille;
    return r;
}

TEST_F(Session, ListeLeDossierAvecOuSansMLSD)
{
    remplitMaj();
    for (bool sansMLSD : {false, true}) {
        SCOPED_TRACE(sansMLSD ? "LIST" : "MLSD");
        ServeurFTP::Options o;
        o.sansMLSD = sansMLSD;
        ServeurFTP& s = cote.demarre(o);
        ASSERT_TRUE(s.pret());
        SessionFTP f;
        ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse"))) << f.erreur().detail.toStdString();
        ASSERT_TRUE(f.entreDossier(QStringLiteral("\\maj\\")));
        EXPECT_EQ(f.dossier(), QStringLiteral("/maj/"));
        QList<EntreeFTP> entrees;
        ASSERT_TRUE(f.liste(entrees)) << f.codeErreur();
        const QMap<QString, qint64> attendu{
            {QStringLiteral("E-0001.zip"), 1999},
            {QStringLiteral("e-0002.zip"), 0},
            {QStringLiteral("readme.txt"), 11},
            {QStringLiteral("E-0003 mise à jour été.zip"), 70000},
            {QStringLiteral("sous dossier/"), -1},
        };
        EXPECT_EQ(tailles(entrees), attendu);
        for (const EntreeFTP& e : entrees)
            if (e.nom.contains(QStringLiteral("été"))) {
                EXPECT_EQ(e.nomBrut, e.nom.toUtf8());   // the server's UTF-8 bytes kept
            }
    }
}

TEST_F(Session, TelechargeAvecLaProgressionEtLesNomsAccentues)
{
    remplitMaj();
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    SessionFTP f;
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj")));
    QList<EntreeFTP> entrees;
    ASSERT_TRUE(f.liste(entrees));
    int vus = 0;
    for (const EntreeFTP& e : entrees) {
        if (e.dossier)
            continue;
        ++vus;
        SCOPED_TRACE(e.nom.toStdString());
        QList<qint64> progres;
        qint64 totalVu = -1;
        // The windows keep running while the transfer goes on.
        bool evenementsPendant = false;
        QTimer::singleShot(0, [&] { evenementsPendant = true; });
        ASSERT_TRUE(f.telecharge(e, cheminLocal(e.nom), [&](qint64 faits, qint64 total) {
            progres << faits;
            totalVu = total;
        })) << f.codeErreur() << " " << f.erreur().detail.toStdString();
        EXPECT_EQ(litFichier(cheminLocal(e.nom)), cote.lit(QStringLiteral("maj/") + e.nom));
        EXPECT_TRUE(evenementsPendant);
        if (e.taille > 0) {
            ASSERT_FALSE(progres.isEmpty());
            EXPECT_EQ(progres.last(), e.taille);
            EXPECT_EQ(totalVu, e.taille);
            EXPECT_TRUE(std::is_sorted(progres.begin(), progres.end()));
        }
    }
    EXPECT_EQ(vus, 4);
    EXPECT_EQ(ui.sabliers(), 0);   // every hourglass put away
    // The same connection serves a second folder and a name given as text.
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/")));
    ASSERT_TRUE(f.telecharge(QStringLiteral("maj/readme.txt"), cheminLocal(QStringLiteral("r.txt"))));
    EXPECT_EQ(litFichier(cheminLocal(QStringLiteral("r.txt"))), QByteArray("Lisez-moi\r\n"));
}

TEST_F(Session, UnTelechargementInterrompuEchoueSansLaisserDeFichier)
{
    cote.ecrit(QStringLiteral("maj/E-0009.zip"), octetsAuHasard(50000, 9));
    // A server that says "226" after cutting the data, and one that says "426".
    for (const QString& reponse : {QString(), QStringLiteral("426 Connection closed; transfer aborted.")}) {
        SCOPED_TRACE(reponse.toStdString());
        ServeurFTP::Options o;
        o.mode = ServeurFTP::Mode::Coupe;
        o.coupeApres = 20000;
        o.reponseCoupe = reponse;
        ServeurFTP& s = cote.demarre(o);
        ASSERT_TRUE(s.pret());
        SessionFTP f;
        ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
        ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj/")));
        // An older copy stays as it was; no partial file is left beside it.
        ecritFichier(cheminLocal(QStringLiteral("E-0009.zip")), "ancien");
        qint64 dernier = 0;
        EXPECT_FALSE(f.telecharge(QStringLiteral("E-0009.zip"), cheminLocal(QStringLiteral("E-0009.zip")),
                                  [&](qint64 faits, qint64) { dernier = faits; }));
        EXPECT_EQ(f.codeErreur(), 18) << f.erreur().detail.toStdString();
        EXPECT_EQ(f.descriptionErreur(), QStringLiteral("transfert interrompu avant la fin"));
        EXPECT_LE(dernier, 20000);
        EXPECT_EQ(litFichier(cheminLocal(QStringLiteral("E-0009.zip"))), QByteArray("ancien"));
        EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("E-0009.zip")});
        // Without an older copy: nothing at all.
        QFile::remove(cheminLocal(QStringLiteral("E-0009.zip")));
        EXPECT_FALSE(f.telecharge(QStringLiteral("E-0009.zip"), cheminLocal(QStringLiteral("E-0009.zip"))));
        EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(Session, LesEchecsOntLeurCode)
{
    remplitMaj();
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    {
        SessionFTP f;
        EXPECT_FALSE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("faux")));
        EXPECT_EQ(f.codeErreur(), 67);
        EXPECT_EQ(f.erreur().reponse, 530);
        EXPECT_EQ(f.descriptionErreur(), QStringLiteral("utilisateur ou mot de passe refusé par le serveur"));
        EXPECT_FALSE(f.connectee());
        QList<EntreeFTP> e;
        EXPECT_FALSE(f.liste(e));
    }
    {
        SessionFTP f;
        EXPECT_FALSE(f.connecte(QStringLiteral("127.0.0.1:%1").arg(ServeurFTP::portFerme()), QStringLiteral("depot"),
                                QStringLiteral("motdepasse")));
        EXPECT_EQ(f.codeErreur(), 7);
    }
    // Host texts that are not a host never reach the network.
    for (const QString& h : {QString(), QStringLiteral("a b"), QStringLiteral("h/../x"), QStringLiteral("h:99999"),
                             QStringLiteral("h:"), QStringLiteral("h@autre")}) {
        SessionFTP f;
        EXPECT_FALSE(f.connecte(h, QStringLiteral("depot"), QStringLiteral("motdepasse"))) << h.toStdString();
        EXPECT_EQ(f.codeErreur(), 3);
    }
    {
        // A line end in the password would be a second command.
        SessionFTP f;
        EXPECT_FALSE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse\r\nDELE x")));
        EXPECT_EQ(f.codeErreur(), 3);
    }
    {
        // A folder that cannot be entered leaves the session in the
        // server's default folder, where a listing still runs.
        SessionFTP f;
        ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
        EXPECT_FALSE(f.entreDossier(QStringLiteral("/absent/")));
        EXPECT_EQ(f.dossier(), QString());
        QList<EntreeFTP> e;
        ASSERT_TRUE(f.liste(e));
        EXPECT_EQ(tailles(e), (QMap<QString, qint64>{{QStringLiteral("bilans/"), -1},
                                                     {QStringLiteral("maj/"), -1},
                                                     {QStringLiteral("oka6q/"), -1}}));
    }
    SessionFTP f;
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj/")));
    EXPECT_FALSE(f.entreDossier(QStringLiteral("/absent/")));
    EXPECT_EQ(f.codeErreur(), 9);
    EXPECT_EQ(f.erreur().reponse, 550);
    EXPECT_EQ(f.dossier(), QStringLiteral("/maj/"));   // still where it was
    EXPECT_FALSE(f.telecharge(QStringLiteral("E-9999.zip"), cheminLocal(QStringLiteral("x.zip"))));
    EXPECT_EQ(f.codeErreur(), 78);
    EXPECT_FALSE(QFileInfo::exists(cheminLocal(QStringLiteral("x.zip"))));
    EXPECT_FALSE(f.telecharge(QStringLiteral("readme.txt"), local.path() + QStringLiteral("/absent/readme.txt")));
    EXPECT_EQ(f.codeErreur(), 23);
    EXPECT_FALSE(f.envoie(local.path() + QStringLiteral("/absent.zip"), QStringLiteral("absent.zip")));
    EXPECT_EQ(f.codeErreur(), 37);
    // After failures the connection still serves.
    QList<EntreeFTP> e;
    EXPECT_TRUE(f.liste(e));
    EXPECT_EQ(e.size(), 5);
}

TEST_F(Session, EnvoieEtRemplace)
{
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    SessionFTP f;
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/oka6q/")));
    const QByteArray premier = octetsAuHasard(300000, 5);
    ecritFichier(cheminLocal(QStringLiteral("a.bin")), premier);
    qint64 dernier = 0;
    ASSERT_TRUE(f.envoie(cheminLocal(QStringLiteral("a.bin")), QStringLiteral("a.bin"),
                         [&](qint64 faits, qint64) { dernier = faits; }));
    EXPECT_EQ(dernier, premier.size());
    EXPECT_EQ(cote.lit(QStringLiteral("oka6q/a.bin")), premier);
    ecritFichier(cheminLocal(QStringLiteral("a.bin")), "court");
    ASSERT_TRUE(f.envoie(cheminLocal(QStringLiteral("a.bin")), QStringLiteral("a.bin")));
    EXPECT_EQ(cote.lit(QStringLiteral("oka6q/a.bin")), QByteArray("court"));
    ecritFichier(cheminLocal(QStringLiteral("vide.txt")), QByteArray());
    ASSERT_TRUE(f.envoie(cheminLocal(QStringLiteral("vide.txt")), QStringLiteral("vide.txt")));
    EXPECT_EQ(cote.lit(QStringLiteral("oka6q/vide.txt")), QByteArray());
}

TEST_F(Session, TLSQuandLeServeurLOffre)
{
    if (!ServeurFTP::tlsDisponible())
        GTEST_SKIP() << "pyOpenSSL absent : pas de serveur TLS de test";
    cote.ecrit(QStringLiteral("maj/E-0001.zip"), octetsAuHasard(40000, 11));
    ServeurFTP::Options o;
    o.tls = true;   // the server refuses plain sign-in and plain data
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    ASSERT_FALSE(s.certificat().isEmpty());
    {
        // Its certificate is its own: not trusted, refused, never used plain.
        SessionFTP f;
        EXPECT_FALSE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
        EXPECT_EQ(f.codeErreur(), 60);
    }
    SessionFTP f;
    f.fixeAutorites(s.certificat());
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")))
        << f.codeErreur() << " " << f.erreur().detail.toStdString();
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj/")));
    QList<EntreeFTP> e;
    ASSERT_TRUE(f.liste(e)) << f.codeErreur() << " " << f.erreur().detail.toStdString();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].taille, 40000);
    ASSERT_TRUE(f.telecharge(e[0], cheminLocal(QStringLiteral("E-0001.zip"))));
    EXPECT_EQ(litFichier(cheminLocal(QStringLiteral("E-0001.zip"))), cote.lit(QStringLiteral("maj/E-0001.zip")));
    ASSERT_TRUE(f.envoie(cheminLocal(QStringLiteral("E-0001.zip")), QStringLiteral("retour.zip")));
    EXPECT_EQ(cote.lit(QStringLiteral("maj/retour.zip")), cote.lit(QStringLiteral("maj/E-0001.zip")));
}

// Servers that stop answering: each step fails on its own delay (short here;
// the real delays are tried once, in the upload's tests).
TEST_F(Session, UnServeurQuiSeTaitEchoueDansLesDelais)
{
    {
        ServeurFTP::Options o;
        o.mode = ServeurFTP::Mode::Salue;   // greets, then nothing
        ServeurFTP& s = cote.demarre(o);
        ASSERT_TRUE(s.pret());
        SessionFTP f;
        f.fixeDelais(2, 2, 2);
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
        EXPECT_EQ(f.codeErreur(), 28);
        EXPECT_EQ(f.descriptionErreur(), QStringLiteral("le serveur ne répond pas (délai dépassé)"));
        EXPECT_LT(t.elapsed(), 5000);
        t.restart();
        f.ferme();
        EXPECT_LT(t.elapsed(), 1000);
    }
    // A download that stops moving: no byte for the inactivity delay.
    cote.ecrit(QStringLiteral("maj/E-0005.zip"), octetsAuHasard(200000, 5));
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Bloque;
    o.coupeApres = 30000;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    SessionFTP f;
    f.fixeDelais(2, 2, 2);
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj/")));
    QElapsedTimer t;
    t.start();
    qint64 dernier = 0;
    EXPECT_FALSE(f.telecharge(QStringLiteral("E-0005.zip"), cheminLocal(QStringLiteral("E-0005.zip")),
                              [&](qint64 faits, qint64) { dernier = faits; }));
    EXPECT_EQ(f.codeErreur(), 28);
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_GT(dernier, 0);
    EXPECT_LT(dernier, 200000);
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files).isEmpty());
}

// The listing readers on the lines servers really send, and on damaged ones.
TEST(ListesFTP, LignesLIST)
{
    static const char lignes[] =
        "total 24\r\n"
        "-rw-r--r--    1 ftp      ftp          1999 Jan 12 10:15 E-0001.zip\r\n"
        "-rw-r--r--    1 ftp      ftp             0 Dec  3  2023 e-0002.zip\r\n"
        "-rw-r--r--    1 1000     1000       123456 Feb 29 23:59 nom  avec  espaces.zip\r\n"
        "-rw-r--r--    1 ftp        70000 Mar  1 08:00 sans groupe.zip\r\n"
        "drwxr-xr-x    2 ftp      ftp          4096 Jan 12 10:15 sous dossier\n"
        "drwxr-xr-x    2 ftp      ftp          4096 Jan 12 10:15 .\n"
        "drwxr-xr-x    2 ftp      ftp          4096 Jan 12 10:15 ..\n"
        "lrwxrwxrwx    1 ftp      ftp            10 Jan 12 10:15 lien -> E-0001.zip\n"
        "01-12-23  10:15AM       <DIR>          Dossier DOS\r\n"
        "01-12-23  10:15PM                 2500 E-0004 DOS.zip\r\n"
        "-rw-r--r--    1 ftp      ftp      99999999999999999999 Jan 12 10:15 trop.zip\r\n"
        "n'importe quoi\r\n"
        "-rw-r--r-- 1 ftp\r\n"
        "\r\n"
        "\xff\xfe\x00\x01\r\n"
        "-rw-r--r--    1 ftp      ftp            12 Jan 12 10:15 caf\xe9.zip\r\n";
    const QList<EntreeFTP> e = LitListeLIST(QByteArray(lignes, sizeof lignes - 1));
    const QMap<QString, qint64> attendu{
        {QStringLiteral("E-0001.zip"), 1999},
        {QStringLiteral("e-0002.zip"), 0},
        {QStringLiteral("nom  avec  espaces.zip"), 123456},
        {QStringLiteral("sans groupe.zip"), 70000},
        {QStringLiteral("sous dossier/"), -1},
        {QStringLiteral("lien"), -1},
        {QStringLiteral("Dossier DOS/"), -1},
        {QStringLiteral("E-0004 DOS.zip"), 2500},
        {QStringLiteral("café.zip"), 12},   // not UTF-8: read as Windows-1252
    };
    EXPECT_EQ(tailles(e), attendu);
    for (const EntreeFTP& x : e)
        if (x.nom == QStringLiteral("café.zip")) {
            EXPECT_EQ(x.nomBrut, QByteArray("caf\xe9.zip"));
        }
}

TEST(ListesFTP, LignesMLSD)
{
    const QByteArray reponse =
        "type=cdir;modify=20230101101500; .\r\n"
        "type=pdir;modify=20230101101500; ..\r\n"
        "type=file;size=1999;modify=20230101101500; E-0001.zip\r\n"
        "Type=File;Size=0; e-0002.zip\r\n"
        "modify=20230101101500;perm=el;type=dir; sous dossier\r\n"
        "type=file;modify=20230101101500; sans taille.zip\r\n"
        "type=file;size=12; nom; avec; points-virgules.zip\r\n"
        "type=file;size=abc; taille illisible.zip\r\n"
        "ligne sans faits\r\n"
        "type=file;size=5;\r\n"
        "type=file;size=7; \xc3\xa9t\xc3\xa9.zip\r\n";
    const QMap<QString, qint64> attendu{
        {QStringLiteral("E-0001.zip"), 1999},
        {QStringLiteral("e-0002.zip"), 0},
        {QStringLiteral("sous dossier/"), -1},
        {QStringLiteral("sans taille.zip"), -1},
        {QStringLiteral("nom; avec; points-virgules.zip"), 12},
        {QStringLiteral("taille illisible.zip"), -1},
        {QStringLiteral("été.zip"), 7},
    };
    EXPECT_EQ(tailles(LitListeMLSD(reponse)), attendu);
    EXPECT_TRUE(LitListeMLSD(QByteArray()).isEmpty());
    EXPECT_TRUE(LitListeLIST(QByteArray(100000, '\n')).isEmpty());
}

} // namespace
