// What a hostile or broken update server gets from the updater: the start
// window and the download window driven offscreen against the real test
// FTP server, whose folder holds archives and catalogues made by the
// publisher's tool (scripts/signe_maj.sh). Each way of forging, replaying,
// swapping, rolling back or tampering is refused with its line in the log
// and its report on the screen, and nothing is installed.
#include "../ftp/OutilsFTP.h"
#include "Depart_MAJ.h"
#include "InteractionTest.h"
#include "OutilsMAJ.h"
#include "ParametresFTP.h"
#include "Telechargement.h"
#include "Verrou.h"
#include "WebImport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace oka;
using namespace oka::test;

namespace {

double jours(int jour)
{
    return JoursDepuis1899(QDateTime(QDate(2026, 3, jour), QTime(12, 0)));
}

// What the windows showed at the end of a run.
struct Ecran {
    QString rapport;     // the download window's report
    QString etat;        // Etiq
    QString commentaire; // Etiq_Commentaire
    QString refus;       // Etiq_Refus, empty when hidden
};

// An installation and its update server, with two genuine updates of the
// same size: E-0010 brings f.txt, E-0011 g.txt.
class Banc {
public:
    explicit Banc(InteractionTest& ui)
        : ui(ui)
    {
        m.editeur();
        dix = fabrique({{"f.txt", "dix"}}, {ligneFichier("f.txt", "", jours(10))});
        onze = fabrique({{"g.txt", "onz"}}, {ligneFichier("g.txt", "", jours(10))});
        EXPECT_EQ(dix.size(), onze.size());
        EXPECT_NE(dix, onze);
    }
    QByteArray fabrique(const QMap<QString, QByteArray>& fichiers, const QStringList& script)
    {
        const QString chemin = m.archive("E-fab.zip", fichiers, script);
        const QByteArray octets = litTout(chemin);
        QFile::remove(chemin);
        return octets;
    }
    void sert(const QString& nom, const QByteArray& octets) { cote.ecrit("maj/" + nom, octets); }
    void signe(const QStringList& noms, const QStringList& options = {}, Editeur* e = nullptr)
    {
        QStringList chemins;
        for (const QString& n : noms)
            chemins << cote.racine() + "maj/" + n;
        Editeur& editeur = e ? *e : m.editeur();
        ASSERT_EQ(editeur.signe(chemins, options), 0) << editeur.sortie().toStdString();
    }
    void demarre(ServeurFTP::Options o = {})
    {
        ServeurFTP& s = cote.demarre(o);
        ASSERT_TRUE(s.pret());
        ParametresFTP p;
        p.hote = s.hote();
        p.utilisateur = "depot";
        p.motPasse = "motdepasse";
        p.dossierMAJ = "/maj/";
        ASSERT_TRUE(EcritParametresFTP(m.ctx(), p));
    }
    // One whole run of the updater through its windows.
    Ecran lance(const QString& nomCapture = QString())
    {
        Ecran e;
        ui.pilote("WebImport", [&](QDialog* f) {
            enfant<QPushButton>(f, "Btn_Connecter")->click();
            e.rapport = enfant<QPlainTextEdit>(f, "Saisie_état")->toPlainText();
            if (!nomCapture.isEmpty())
                capture(f, "WebImport_" + nomCapture);
            enfant<QPushButton>(f, "Btn_Fermer")->click();
        });
        Depart_MAJ fenetre(m.ctx(), nullptr, horlogeTest());
        EXPECT_TRUE(fenetre.demarre());
        fenetre.show();
        enfant<QPushButton>(&fenetre, "Btn_Rechercher")->click();
        e.etat = enfant<QLabel>(&fenetre, "Etiq")->text();
        e.commentaire = enfant<QLabel>(&fenetre, "Etiq_Commentaire")->text();
        auto* refus = enfant<QLabel>(&fenetre, "Etiq_Refus");
        e.refus = refus->isVisible() ? refus->text() : QString();
        EXPECT_TRUE(enfant<QPushButton>(&fenetre, "Btn_Quitter")->isVisible());
        if (!nomCapture.isEmpty())
            capture(&fenetre, "Depart_MAJ_" + nomCapture);
        return e;
    }
    QString log() { return m.d.lit("MAJ/LOG_Historique_2026.txt"); }

    InteractionTest& ui;
    DossierMAJ m;
    CoteServeur cote;
    QByteArray dix, onze;
};

class Serveur : public ::testing::Test {
protected:
    InteractionTest ui;
};

TEST_F(Serveur, SigneEtInstalle)
{
    Banc t(ui);
    t.sert("E-0010.zip", t.dix);
    t.signe({"E-0010.zip"});
    ASSERT_NO_FATAL_FAILURE(t.demarre());
    const Ecran e = t.lance("signe");
    EXPECT_EQ(t.m.d.lit("f.txt"), "dix");
    EXPECT_EQ(e.etat, "Mise à jour terminée.");
    EXPECT_TRUE(e.refus.isEmpty());
    EXPECT_TRUE(e.rapport.endsWith("> Processus effectué sans incident.")) << e.rapport.toStdString();
    EXPECT_EQ(t.m.d.lit("MAJ/MAJ_Installees.dat"), "E-0010.zip\r\n");
}

// Every way of offering something the publisher did not sign, or not for
// this place: nothing installed, the log says why, and so do both windows.
TEST_F(Serveur, RefusTable)
{
    struct Cas {
        const char* quoi;
        std::function<void(Banc&)> prepare;
        QString ligneLog;      // in the download log
        QString ecranRefus;    // in Etiq_Refus of the start window
        QString capture = QString();
    };
    const QList<Cas> cas = {
        {"sans catalogue (archive non signée)", [](Banc& t) { t.sert("E-0010.zip", t.dix); },
         "> Catalogue des mises à jour refusé : catalogue ou signature absent du serveur ; aucune archive n'est "
         "téléchargée.",
         "MAJ_Catalogue.txt : catalogue ou signature absent du serveur", "refus_sans_catalogue"},
        {"archive altérée après sa signature",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             t.signe({"E-0010.zip"});
             QByteArray altere = t.dix;
             altere[altere.size() / 2] = char(altere[altere.size() / 2] ^ 0x55);
             t.sert("E-0010.zip", altere);
         },
         "> Archive refusée car son contenu ne correspond pas au catalogue signé (empreinte SHA-256) : E-0010.zip",
         "E-0010.zip : contenu différent de celui du catalogue (empreinte)"},
        {"catalogue altéré",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             t.signe({"E-0010.zip"});
             QByteArray c = t.cote.lit("maj/" + NOM_CATALOGUE);
             c.replace("[VERSION]1\r\n", "[VERSION]9\r\n");
             t.cote.ecrit("maj/" + NOM_CATALOGUE, c);
         },
         "> Catalogue des mises à jour refusé : signature du catalogue non valide ; aucune archive n'est téléchargée.",
         "MAJ_Catalogue.txt : signature du catalogue non valide"},
        {"signé par une autre clé",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             Editeur autre(t.m.racine() + "autre-");
             t.signe({"E-0010.zip"}, {}, &autre);
         },
         "> Catalogue des mises à jour refusé : signature du catalogue non valide ; aucune archive n'est téléchargée.",
         "MAJ_Catalogue.txt : signature du catalogue non valide"},
        {"catalogue périmé",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             t.signe({"E-0010.zip"}, {"--expire", "20260313"});
         },
         "> Catalogue des mises à jour refusé : catalogue périmé ; aucune archive n'est téléchargée.",
         "MAJ_Catalogue.txt : catalogue périmé"},
        {"catalogue plus ancien que le dernier accepté",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             t.signe({"E-0010.zip"});
             const QByteArray v1 = t.cote.lit("maj/" + NOM_CATALOGUE);
             const QByteArray s1 = t.cote.lit("maj/" + NOM_SIGNATURE_CATALOGUE);
             t.signe({"E-0010.zip"});   // version 2, accepted earlier
             ASSERT_TRUE(gardeCatalogue(t.m.ctx(), t.cote.lit("maj/" + NOM_CATALOGUE),
                                        t.cote.lit("maj/" + NOM_SIGNATURE_CATALOGUE)));
             t.cote.ecrit("maj/" + NOM_CATALOGUE, v1);
             t.cote.ecrit("maj/" + NOM_SIGNATURE_CATALOGUE, s1);
         },
         "> Catalogue des mises à jour refusé : catalogue plus ancien que le dernier accepté ; aucune archive n'est "
         "téléchargée.",
         "MAJ_Catalogue.txt : catalogue plus ancien que le dernier accepté"},
        {"archive retirée rejouée sous un autre nom",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             t.signe({"E-0010.zip"});
             t.sert("E-0011.zip", t.onze);
             t.signe({"E-0011.zip"});   // E-0010 withdrawn
             QFile::remove(t.cote.racine() + "maj/E-0010.zip");
             QFile::remove(t.cote.racine() + "maj/E-0011.zip");
             t.sert("E-0099.zip", t.dix);
         },
         "> Fichier du serveur absent du catalogue signé, non téléchargé : E-0099.zip",
         "E-0099.zip : absente du catalogue signé"},
        {"deux archives échangées",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             t.sert("E-0011.zip", t.onze);
             t.signe({"E-0010.zip", "E-0011.zip"});
             t.sert("E-0010.zip", t.onze);
             t.sert("E-0011.zip", t.dix);
         },
         "> Archive refusée car son contenu ne correspond pas au catalogue signé (empreinte SHA-256) : E-0011.zip",
         "E-0010.zip : contenu différent de celui du catalogue (empreinte)", "refus_echange"},
        {"archive plus grande que listée",
         [](Banc& t) {
             t.sert("E-0010.zip", t.dix);
             t.signe({"E-0010.zip"});
             t.sert("E-0010.zip", t.dix + QByteArray(5000, 'x'));
         },
         "> Archive refusée car sa taille sur le serveur ({taille+5000} octets) n'est pas celle du catalogue "
         "({taille} octets), non téléchargée : E-0010.zip",
         "E-0010.zip : taille différente de celle du catalogue"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        Banc t(ui);   // a fresh installation and server for each case
        ASSERT_NO_FATAL_FAILURE(c.prepare(t));
        ASSERT_NO_FATAL_FAILURE(t.demarre());
        const Ecran e = t.lance(c.capture);
        EXPECT_FALSE(t.m.d.existe("f.txt"));
        EXPECT_FALSE(t.m.d.existe("g.txt"));
        EXPECT_EQ(t.m.d.lit("MAJ/MAJ_Installees.dat"), "");
        EXPECT_EQ(listeFichiers(t.m.maj(), "*.zip"), QStringList{});
        const QString ligneLog = QString(c.ligneLog)
                                     .replace("{taille+5000}", QString::number(t.dix.size() + 5000))
                                     .replace("{taille}", QString::number(t.dix.size()));
        EXPECT_TRUE(t.log().contains(ligneLog + "\r\n")) << t.log().toStdString();
        EXPECT_TRUE(e.rapport.contains(ligneLog)) << e.rapport.toStdString();
        EXPECT_TRUE(e.rapport.contains("> Refusé :\n")) << e.rapport.toStdString();
        EXPECT_FALSE(e.rapport.contains("sans incident")) << e.rapport.toStdString();
        EXPECT_EQ(e.etat, "Des mises à jour ont été refusées :");
        EXPECT_TRUE(e.refus.contains(c.ecranRefus)) << e.refus.toStdString();
    }
}

// A fresh installation has no key: nothing is asked of the server,
// nothing is installed, and the window says what to do; a key one digit
// short is reported as a fault of that setting.
TEST_F(Serveur, InstallationNeuveSansCle)
{
    Banc t(ui);
    t.sert("E-0010.zip", t.dix);
    t.signe({"E-0010.zip"});
    ASSERT_NO_FATAL_FAILURE(t.demarre());
    const QString cle = t.m.ctx().config.clePubliqueMaj;
    const struct {
        QString cle;
        QString texte;
        QString capture;
    } cas[] = {
        {"", texteSansCle(), "sans_cle"},
        {cle.left(63), texteCleMalFormee("ressources/configuration.txt"), "cle_mal_formee"},
    };
    for (const auto& c : cas) {
        t.m.ctx().config.clePubliqueMaj = c.cle;
        const Ecran e = t.lance(c.capture);
        EXPECT_FALSE(t.m.d.existe("f.txt"));
        EXPECT_FALSE(t.m.d.existe("MAJ/E-0010.zip"));
        EXPECT_EQ(e.etat, "Aucune mise à jour n'a été téléchargée ni installée.");
        EXPECT_EQ(e.commentaire, c.texte);
        EXPECT_FALSE(e.rapport.contains("> Ouverture de transfert FTP")) << e.rapport.toStdString();
        EXPECT_TRUE(e.rapport.contains("> " + c.texte)) << e.rapport.toStdString();
        EXPECT_FALSE(e.rapport.contains("sans incident"));
        EXPECT_TRUE(t.log().contains("> " + c.texte + "\r\n"));
    }
}

// A refused archive is not fetched again while the catalogue is the same;
// a new catalogue from the publisher gives it its chance again.
TEST_F(Serveur, RefuseeNonRetelechargeeAvantUnNouveauCatalogue)
{
    Banc t(ui);
    t.sert("E-0010.zip", t.dix);
    t.signe({"E-0010.zip"});
    QByteArray altere = t.dix;
    altere[10] = char(altere[10] ^ 1);
    t.sert("E-0010.zip", altere);
    ASSERT_NO_FATAL_FAILURE(t.demarre());
    t.lance();
    EXPECT_EQ(t.log().count("> Réception de E-0010.zip"), 1);
    const Ecran e = t.lance("refus");
    EXPECT_EQ(t.log().count("> Réception de E-0010.zip"), 1) << t.log().toStdString();
    EXPECT_TRUE(e.rapport.contains("> Archive déjà refusée sous ce catalogue, non téléchargée : E-0010.zip"));
    EXPECT_TRUE(e.refus.contains("E-0010.zip : déjà refusée sous ce catalogue")) << e.refus.toStdString();
    EXPECT_FALSE(t.m.d.existe("f.txt"));
    // The publisher puts the right archive back and signs again.
    t.sert("E-0010.zip", t.dix);
    t.signe({"E-0010.zip"});
    const Ecran apres = t.lance();
    EXPECT_EQ(t.m.d.lit("f.txt"), "dix");
    EXPECT_EQ(apres.etat, "Mise à jour terminée.");
    EXPECT_TRUE(apres.refus.isEmpty());
}

// The check the issue of the updates is about: E-0010 installed, then
// withdrawn by a later signed catalogue that brings E-0011; the bytes of
// E-0010 offered again under another name bring nothing back.
TEST_F(Serveur, RetraitPuisRejeuNeRamenentRien)
{
    Banc t(ui);
    t.sert("E-0010.zip", t.dix);
    t.signe({"E-0010.zip"});
    ASSERT_NO_FATAL_FAILURE(t.demarre());
    t.lance();
    ASSERT_EQ(t.m.d.lit("f.txt"), "dix");
    QFile::remove(t.m.racine() + "f.txt");   // what E-0011 would undo, say
    QFile::remove(t.cote.racine() + "maj/E-0010.zip");
    t.sert("E-0011.zip", t.onze);
    t.signe({"E-0011.zip"});
    t.sert("E-0099.zip", t.dix);
    t.sert("E-0010.zip", t.dix);
    t.lance();
    EXPECT_EQ(t.m.d.lit("g.txt"), "onz");
    EXPECT_FALSE(t.m.d.existe("f.txt"));
    EXPECT_EQ(t.m.d.lit("MAJ/MAJ_Installees.dat"), "E-0010.zip\r\nE-0011.zip\r\n");
    EXPECT_FALSE(t.m.d.existe("MAJ/E-0099.zip"));
}

// Another run holds the folder's lock: this one says so and does nothing.
TEST_F(Serveur, UneMiseAJourDejaEnCours)
{
    Banc t(ui);
    t.sert("E-0010.zip", t.dix);
    t.signe({"E-0010.zip"});
    ASSERT_NO_FATAL_FAILURE(t.demarre());
    VerrouMAJ autre(t.m.maj());
    ASSERT_TRUE(autre.prend());
    Depart_MAJ fenetre(t.m.ctx(), nullptr, horlogeTest());
    ASSERT_TRUE(fenetre.demarre());
    fenetre.show();
    enfant<QPushButton>(&fenetre, "Btn_Rechercher")->click();   // no download window opens
    EXPECT_EQ(enfant<QLabel>(&fenetre, "Etiq")->text(), "Une mise à jour est déjà en cours sur cette installation.");
    EXPECT_TRUE(enfant<QLabel>(&fenetre, "Etiq_Commentaire")->text().startsWith("Elle est faite par "));
    EXPECT_TRUE(enfant<QPushButton>(&fenetre, "Btn_Quitter")->isVisible());
    capture(&fenetre, "Depart_MAJ_deja_en_cours");
    EXPECT_FALSE(t.m.d.existe("f.txt"));
    EXPECT_TRUE(t.m.historique().last().startsWith("> Mise à jour non lancée, une autre est déjà en cours ("));
    autre.rend();
}

} // namespace

namespace {

// --- A server that trickles ---------------------------------------------------

// E-0010 made large and served at 2 000 bytes a second: it would take a
// minute; the run is bounded.
class Goutte : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = std::make_unique<Banc>(ui);
        gros = t->fabrique({{"f.txt", "dix"}, {"bruit.bin", octetsAuHasard(120000, 3)}},
                           {ligneFichier("f.txt", "", jours(10))});
        t->sert("E-0010.zip", gros);
        t->signe({"E-0010.zip"});
        ServeurFTP::Options o;
        o.mode = ServeurFTP::Mode::Lent;
        o.debit = 2000;
        ASSERT_NO_FATAL_FAILURE(t->demarre(o));
    }
    void verifieRienGarde()
    {
        EXPECT_FALSE(t->m.d.existe("MAJ/E-0010.zip"));
        EXPECT_EQ(listeFichiers(t->m.maj(), "*.part"), QStringList{});
        EXPECT_FALSE(t->m.d.lit("MAJ/MAJ_Telechargees.dat").contains("E-0010.zip"));
    }
    InteractionTest ui;
    std::unique_ptr<Banc> t;
    QByteArray gros;
};

TEST_F(Goutte, ArreteParLeDelaiDuFichierEtParCeluiDuTout)
{
    const struct {
        int parFichier, total;
        QString ligne;
    } cas[] = {
        {3, 0, "> Temps de réception dépassé pour E-0010.zip (3 s)."},
        {0, 4, "> Temps de téléchargement dépassé : le téléchargement s'arrête."},
    };
    for (const auto& c : cas) {
        QStringList lignes;
        Telechargement d(t->m.ctx(), ParametresTelechargement(t->m.ctx()),
                         [&](const QString& l, bool) { lignes << l; }, horlogeTest());
        d.fixeDelais(c.parFichier, c.total);
        QElapsedTimer chrono;
        chrono.start();
        EXPECT_FALSE(d.execute());
        EXPECT_LT(chrono.elapsed(), 15000);
        EXPECT_TRUE(lignes.contains(c.ligne)) << lignes.join("\n").toStdString();
        EXPECT_TRUE(lignes.contains("> Réception de E-0010.zip (" + QString::number(Koctets(gros.size()))
                                    + " Koctets) => Echec"))
            << lignes.join("\n").toStdString();
        verifieRienGarde();
    }
}

// "Arrêter", or Escape, in the download window: the transfer stops within
// a second or two, nothing partial is kept, and the window says so.
TEST_F(Goutte, ArreteParLeBoutonOuEchap)
{
    for (const bool echap : {false, true}) {
        SCOPED_TRACE(echap ? "Échap" : "Arrêter");
        QString rapport;
        qint64 duree = 0;
        ui.pilote("WebImport", [&](QDialog* f) {
            auto* arreter = enfant<QPushButton>(f, "Btn_Arreter");
            EXPECT_FALSE(arreter->isVisible());
            QTimer::singleShot(2500, f, [f, arreter, echap] {
                EXPECT_TRUE(arreter->isVisible());
                capture(f, "WebImport_transfert");
                if (echap)
                    QTest::keyClick(f, Qt::Key_Escape);
                else
                    QTest::mouseClick(arreter, Qt::LeftButton);
            });
            QElapsedTimer chrono;
            chrono.start();
            enfant<QPushButton>(f, "Btn_Connecter")->click();
            duree = chrono.elapsed();
            EXPECT_FALSE(arreter->isVisible());
            rapport = enfant<QPlainTextEdit>(f, "Saisie_état")->toPlainText();
            enfant<QPushButton>(f, "Btn_Fermer")->click();
        });
        const BilanTelechargement b = MontreTelechargement(t->m.ctx(), nullptr, horlogeTest());
        EXPECT_FALSE(b.succes);
        EXPECT_LT(duree, 8000);
        EXPECT_TRUE(rapport.contains("> Téléchargement arrêté à la demande de l'utilisateur.")) << rapport.toStdString();
        EXPECT_FALSE(rapport.contains("sans incident"));
        verifieRienGarde();
    }
}

} // namespace

namespace {

// A server that no longer offers TLS (an attacker stripping the offer)
// where this installation requires it, or where an earlier run saw it
// used: refused (the session sends no password then), nothing fetched;
// the message says why.
TEST_F(Serveur, OffreTLSRetireeRefusee)
{
    for (const bool exige : {true, false}) {
        SCOPED_TRACE(exige ? "TLS exigé" : "serveur vu avec TLS");
        Banc t(ui);
        t.sert("E-0010.zip", t.dix);
        t.signe({"E-0010.zip"});
        ASSERT_NO_FATAL_FAILURE(t.demarre());
        ParametresFTP p;
        ASSERT_TRUE(LitParametresFTP(t.m.ctx(), p));
        if (exige) {
            p.tlsExige = true;
            ASSERT_TRUE(EcritParametresFTP(t.m.ctx(), p));
        } else {
            t.m.d.ecrit("MAJ/hotes_tls.dat", p.hote + "\r\n");   // written by an earlier run over TLS
        }
        const Ecran e = t.lance();
        EXPECT_TRUE(e.rapport.contains("> Problème de connexion. Erreur :  64 (")) << e.rapport.toStdString();
        EXPECT_FALSE(e.rapport.contains("> Connexion établie"));
        EXPECT_FALSE(t.m.d.existe("MAJ/E-0010.zip"));
        EXPECT_FALSE(t.m.d.existe("f.txt"));
        EXPECT_EQ(e.etat, "Le téléchargement des mises à jour a échoué : rien de nouveau n'a été installé.");
    }
}

} // namespace

namespace {

// "Pas de nouvelle mise à jour." only when the download went through and
// every archive of MAJ/ is installed; never after a failed download, and
// nothing at all when MAJ/ holds no archive.
TEST_F(Serveur, PasDeNouvelleSeulementApresUnTelechargementReussi)
{
    Banc t(ui);
    t.sert("E-0010.zip", t.dix);
    t.signe({"E-0010.zip"});
    ASSERT_NO_FATAL_FAILURE(t.demarre());
    EXPECT_EQ(t.lance().etat, "Mise à jour terminée.");
    EXPECT_EQ(t.lance().etat, "Pas de nouvelle mise à jour.");
    t.cote.serveur.reset();   // the server gone
    const Ecran e = t.lance();
    EXPECT_EQ(e.etat, "Le téléchargement des mises à jour a échoué : rien de nouveau n'a été installé.");
    EXPECT_TRUE(e.rapport.contains("> Problème de connexion. Erreur : ")) << e.rapport.toStdString();

    Banc vide(ui);
    vide.sert("E-0010.zip", vide.dix);
    vide.signe({"E-0010.zip"});
    vide.m.d.ecrit("MAJ/MAJ_Telechargees.dat", "E-0010.zip\r\n");   // received before, gone from MAJ/
    ASSERT_NO_FATAL_FAILURE(vide.demarre());
    const Ecran rien = vide.lance();
    EXPECT_EQ(rien.etat, "");
    EXPECT_TRUE(rien.refus.isEmpty());
    EXPECT_TRUE(rien.rapport.endsWith("> Processus effectué sans incident.")) << rien.rapport.toStdString();
}

} // namespace
