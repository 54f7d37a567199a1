// Stopping a transfer and keeping the windows alive meanwhile, against the
// real test server made to stall, trickle or refuse: the stop button, Escape
// and annule() from another thread end the operation within a second; the
// event loop keeps running; other input stays held back; the overall time
// limit; TLS never dropped silently.
#include "InteractionTest.h"
#include "OutilsFTP.h"
#include "ParametresFTP.h"
#include "SessionFTP.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

using namespace oka;
using namespace oka::test;

namespace {

// A window with the stop button and another button, as a transfer window has.
struct FenetreTransfert {
    QWidget fenetre;
    QPushButton* annuler = nullptr;
    QPushButton* autre = nullptr;
    int clicsAutre = 0;
    FenetreTransfert()
    {
        auto* l = new QVBoxLayout(&fenetre);
        autre = new QPushButton(QStringLiteral("Autre"), &fenetre);
        annuler = new QPushButton(QStringLiteral("&Annuler"), &fenetre);
        l->addWidget(autre);
        l->addWidget(annuler);
        QObject::connect(autre, &QPushButton::clicked, [this] { ++clicsAutre; });
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
        autre->setFocus();
    }
};

enum class Arret { Bouton, Echap, AutreFil };

const char* nom(Arret a)
{
    switch (a) {
    case Arret::Bouton: return "bouton Annuler";
    case Arret::Echap: return "Echap";
    case Arret::AutreFil: return "annule() d'un autre fil";
    }
    return "";
}

struct ArretFTP : ::testing::Test {
    InteractionTest ui;
    CoteServeur cote;
    QTemporaryDir local;

    QString cheminLocal(const QString& n) const { return local.path() + QLatin1Char('/') + n; }

    // Runs `operation` on `f`, stops it after `apresMs` the way `a` says, and
    // checks that it ended within a second of the stop with code 42, the
    // event loop running all along and the other button's click held back.
    void arreteEtVerifie(SessionFTP& f, Arret a, int apresMs, const std::function<bool()>& operation)
    {
        FenetreTransfert w;
        f.fixeControleArret(w.annuler);
        int tics = 0;
        QTimer tic;
        QObject::connect(&tic, &QTimer::timeout, [&] { ++tics; });
        tic.start(50);
        QElapsedTimer depuisArret;
        int ticsAvantArret = -1;
        std::thread fil;
        QTimer::singleShot(apresMs / 2, [&] { QTest::mouseClick(w.autre, Qt::LeftButton); });
        QTimer::singleShot(apresMs, [&] {
            ticsAvantArret = tics;
            depuisArret.start();
            switch (a) {
            case Arret::Bouton: QTest::mouseClick(w.annuler, Qt::LeftButton); break;
            case Arret::Echap: QTest::keyClick(w.autre, Qt::Key_Escape); break;
            case Arret::AutreFil: fil = std::thread([&f] { f.annule(); }); break;
            }
        });
        const bool ok = operation();
        const qint64 duree = depuisArret.isValid() ? depuisArret.elapsed() : -1;
        if (fil.joinable())
            fil.join();
        EXPECT_FALSE(ok);
        EXPECT_EQ(f.codeErreur(), 42) << f.erreur().detail.toStdString();
        EXPECT_EQ(f.descriptionErreur(), QStringLiteral("transfert arrêté"));
        ASSERT_GE(duree, 0) << "the operation ended before the stop";
        EXPECT_LT(duree, 1000);
        // The timers kept firing while the transfer ran (about every 50 ms).
        EXPECT_GE(ticsAvantArret, apresMs / 50 / 2);
        EXPECT_EQ(w.clicsAutre, 0);   // input to other controls held back
        EXPECT_FALSE(f.connectee());
        EXPECT_EQ(ui.sabliers(), 0);
    }
};

// A server that never answers, one that greets then says nothing, a download
// that stalls and one that trickles: each stopped three ways.
TEST_F(ArretFTP, ChaqueTransfertSArreteEnMoinsDUneSeconde)
{
    cote.ecrit(QStringLiteral("maj/E-0007.zip"), octetsAuHasard(300000, 7));
    struct Cas {
        const char* quoi;
        ServeurFTP::Mode mode;
        bool telechargement;   // else the stop comes during the sign-in
    };
    const Cas cas[] = {
        {"serveur muet", ServeurFTP::Mode::Muet, false},
        {"serveur qui salue puis se tait", ServeurFTP::Mode::Salue, false},
        {"téléchargement bloqué", ServeurFTP::Mode::Bloque, true},
        {"téléchargement au compte-gouttes", ServeurFTP::Mode::Lent, true},
    };
    for (const Cas& c : cas) {
        ServeurFTP::Options o;
        o.mode = c.mode;
        o.coupeApres = 20000;
        o.debit = 500;
        ServeurFTP& s = cote.demarre(o);
        ASSERT_TRUE(s.pret());
        for (Arret a : {Arret::Bouton, Arret::Echap, Arret::AutreFil}) {
            SCOPED_TRACE(std::string(c.quoi) + ", " + nom(a));
            SessionFTP f;
            QFile::remove(cheminLocal(QStringLiteral("E-0007.zip")));
            if (c.telechargement) {
                ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
                ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj/")));
                qint64 dernier = 0;
                arreteEtVerifie(f, a, 1200, [&] {
                    return f.telecharge(QStringLiteral("E-0007.zip"), cheminLocal(QStringLiteral("E-0007.zip")),
                                        [&](qint64 faits, qint64) { dernier = faits; });
                });
                EXPECT_GT(dernier, 0);   // bytes had come, and their progress was shown
                EXPECT_FALSE(QFileInfo::exists(cheminLocal(QStringLiteral("E-0007.zip"))));
                EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files).isEmpty());
            } else {
                arreteEtVerifie(f, a, 600, [&] {
                    return f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse"));
                });
            }
        }
    }
}

// An upload to a server that reads a hundred bytes a second, stopped by the
// button: nothing whole reaches the server.
TEST_F(ArretFTP, UnEnvoiAuCompteGouttesSArrete)
{
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Lent;
    o.debit = 100;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    // Larger than what the sockets' buffers take at once.
    const QByteArray octets = octetsAuHasard(8 * 1024 * 1024, 3);
    ecritFichier(cheminLocal(QStringLiteral("gros.zip")), octets);
    SessionFTP f;
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/oka6q/")));
    arreteEtVerifie(f, Arret::Bouton, 1500, [&] {
        return f.envoie(cheminLocal(QStringLiteral("gros.zip")), QStringLiteral("gros.zip"));
    });
    EXPECT_LT(cote.lit(QStringLiteral("oka6q/gros.zip")).size(), octets.size());
}

// A stop asked between two operations stops the next one at once, and only
// that one; the session then connects again.
TEST_F(ArretFTP, UnArretDemandeEntreDeuxOperationsArreteLaSuivante)
{
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    SessionFTP f;
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    f.annule();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(f.entreDossier(QStringLiteral("/oka6q/")));
    EXPECT_EQ(f.codeErreur(), 42);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(f.connectee());
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    EXPECT_TRUE(f.entreDossier(QStringLiteral("/oka6q/")));
}

// The overall limit ends a trickling download that the other delays let
// live (bytes keep coming), and a connection to a server that never answers.
TEST_F(ArretFTP, LeDelaiTotalBorneChaqueOperation)
{
    cote.ecrit(QStringLiteral("maj/E-0008.zip"), octetsAuHasard(100000, 8));
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Lent;
    o.debit = 1000;   // 100 s for the whole file
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    SessionFTP f;
    f.fixeDelaiTotal(2);
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj/")));
    QElapsedTimer t;
    t.start();
    qint64 dernier = 0;
    EXPECT_FALSE(f.telecharge(QStringLiteral("E-0008.zip"), cheminLocal(QStringLiteral("E-0008.zip")),
                              [&](qint64 faits, qint64) { dernier = faits; }));
    EXPECT_EQ(f.codeErreur(), 28);
    EXPECT_EQ(f.descriptionErreur(), QStringLiteral("le serveur ne répond pas (délai dépassé)"));
    EXPECT_GE(t.elapsed(), 1900);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_GT(dernier, 0);
    EXPECT_LT(dernier, 100000);
    EXPECT_FALSE(QFileInfo::exists(cheminLocal(QStringLiteral("E-0008.zip"))));

    ServeurFTP::Options m;
    m.mode = ServeurFTP::Mode::Muet;
    ServeurFTP& muet = cote.demarre(m);
    ASSERT_TRUE(muet.pret());
    SessionFTP g;
    g.fixeDelaiTotal(1);
    t.restart();
    EXPECT_FALSE(g.connecte(muet.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    EXPECT_EQ(g.codeErreur(), 28);
    EXPECT_LT(t.elapsed(), 2000);
    // 0: no overall limit again; a normal transfer goes through.
    ServeurFTP& normal = cote.demarre();
    ASSERT_TRUE(normal.pret());
    g.fixeDelaiTotal(0);
    ASSERT_TRUE(g.connecte(normal.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(g.entreDossier(QStringLiteral("/maj/")));
    EXPECT_TRUE(g.telecharge(QStringLiteral("E-0008.zip"), cheminLocal(QStringLiteral("E-0008.zip"))));
}

// TLS required by the parameters, against a server without TLS: refused,
// code 64. Without the requirement the same server is used in clear.
TEST_F(ArretFTP, TLSExigeFaceAUnServeurSansTLS)
{
    ServeurFTP& s = cote.demarre();
    ASSERT_TRUE(s.pret());
    ParametresFTP p;
    p.hote = s.hote();
    p.utilisateur = QStringLiteral("depot");
    p.motPasse = QStringLiteral("motdepasse");
    p.tlsExige = true;
    SessionFTP f;
    EXPECT_FALSE(f.connecte(p));
    EXPECT_EQ(f.codeErreur(), 64);
    EXPECT_EQ(f.descriptionErreur(), QStringLiteral("le serveur refuse le chiffrement (TLS) exigé"));
    p.tlsExige = false;
    SessionFTP g;
    ASSERT_TRUE(g.connecte(p));
    EXPECT_FALSE(g.tlsUtilise());
    EXPECT_TRUE(g.entreDossier(QStringLiteral("/oka6q/")));
}

// A server seen using TLS is remembered; the same address later answering
// without TLS (an offer removed on the way) is refused. A server never seen
// with TLS stays usable in clear.
TEST_F(ArretFTP, UnServeurQuiAvaitTLSNeSePasseJamaisDeChiffrement)
{
    if (!ServeurFTP::tlsDisponible())
        GTEST_SKIP() << "pyOpenSSL absent : pas de serveur TLS de test";
    const QString memoire = cheminLocal(QStringLiteral("MAJ/hotes_tls.dat"));
    QDir().mkpath(QFileInfo(memoire).path());
    ServeurFTP::Options o;
    o.tls = true;
    auto tls = std::make_unique<ServeurFTP>([&] {
        ServeurFTP::Options t = o;
        t.racine = cote.racine();
        return t;
    }());
    ASSERT_TRUE(tls->pret());
    const int port = tls->port();
    const QString hote = tls->hote();
    {
        SessionFTP f;
        f.fixeAutorites(tls->certificat());
        f.fixeMemoireTLS(memoire);
        ASSERT_TRUE(f.connecte(hote, QStringLiteral("depot"), QStringLiteral("motdepasse")))
            << f.codeErreur() << " " << f.erreur().detail.toStdString();
        EXPECT_TRUE(f.tlsUtilise());
        EXPECT_TRUE(f.entreDossier(QStringLiteral("/oka6q/")));
    }
    EXPECT_EQ(litFichier(memoire), (QStringLiteral("127.0.0.1:%1\r\n").arg(port)).toLatin1());
    tls.reset();
    // The same address, now without TLS.
    ServeurFTP::Options clair;
    clair.port = port;
    ServeurFTP& s = cote.demarre(clair);
    ASSERT_TRUE(s.pret());
    ASSERT_EQ(s.port(), port);
    {
        SessionFTP f;
        f.fixeMemoireTLS(memoire);
        EXPECT_FALSE(f.connecte(hote, QStringLiteral("depot"), QStringLiteral("motdepasse")));
        EXPECT_EQ(f.codeErreur(), 64);
        EXPECT_TRUE(f.descriptionErreur().contains(QStringLiteral("acceptait auparavant")))
            << f.descriptionErreur().toStdString();
        EXPECT_FALSE(f.connectee());
    }
    // The address written otherwise (upper case) is the same server.
    {
        SessionFTP f;
        f.fixeMemoireTLS(memoire);
        EXPECT_FALSE(f.connecte(QStringLiteral("127.0.0.1:%1").arg(port).toUpper(), QStringLiteral("depot"),
                                QStringLiteral("motdepasse")));
        EXPECT_EQ(f.codeErreur(), 64);
    }
    // Another memory (a server never seen with TLS): plain FTP.
    SessionFTP f;
    f.fixeMemoireTLS(cheminLocal(QStringLiteral("autre_memoire.dat")));
    ASSERT_TRUE(f.connecte(hote, QStringLiteral("depot"), QStringLiteral("motdepasse")));
    EXPECT_FALSE(f.tlsUtilise());
    EXPECT_FALSE(QFileInfo::exists(cheminLocal(QStringLiteral("autre_memoire.dat"))));
}

} // namespace

namespace {

// An operation asked from a timer while another runs (the transport serves
// one request at a time) fails at once and leaves the first one running.
TEST_F(ArretFTP, UneOperationDemandeePendantUneAutreEstRefusee)
{
    cote.ecrit(QStringLiteral("maj/E-0009.zip"), octetsAuHasard(100000, 9));
    ServeurFTP::Options o;
    o.mode = ServeurFTP::Mode::Lent;
    o.debit = 2000;
    ServeurFTP& s = cote.demarre(o);
    ASSERT_TRUE(s.pret());
    SessionFTP f;
    ASSERT_TRUE(f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse")));
    ASSERT_TRUE(f.entreDossier(QStringLiteral("/maj/")));
    bool refusee = false, connexionRefusee = false;
    int codeImbrique = -1;
    QString descriptionImbriquee;
    qint64 dureeImbriquee = -1;
    QTimer::singleShot(500, [&] {
        QElapsedTimer t;
        t.start();
        QList<EntreeFTP> e;
        refusee = !f.liste(e);
        codeImbrique = f.codeErreur();
        descriptionImbriquee = f.descriptionErreur();
        connexionRefusee = !f.connecte(s.hote(), QStringLiteral("depot"), QStringLiteral("motdepasse"));
        f.ferme();   // nothing while the download runs
        dureeImbriquee = t.elapsed();
    });
    QTimer::singleShot(1200, [&] { f.annule(); });
    EXPECT_FALSE(f.telecharge(QStringLiteral("E-0009.zip"), cheminLocal(QStringLiteral("E-0009.zip"))));
    EXPECT_EQ(f.codeErreur(), 42);   // the first one ran on until stopped
    EXPECT_TRUE(refusee);
    EXPECT_TRUE(connexionRefusee);
    EXPECT_EQ(codeImbrique, 81);
    EXPECT_EQ(descriptionImbriquee, QStringLiteral("un autre transfert est déjà en cours"));
    EXPECT_GE(dureeImbriquee, 0);
    EXPECT_LT(dureeImbriquee, 200);
}

} // namespace
