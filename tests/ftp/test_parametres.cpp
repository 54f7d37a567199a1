// rw_ftp.dat and the window CréationLogFTP that writes it: the file's exact
// form (scrambled with key A, only the non-empty keys, one line without a
// line end), saving and reopening through the real window, bad files.
#include "CreationLogFTP.h"
#include "Crypte.h"
#include "DossierTest.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "OutilsFTP.h"
#include "ParametresFTP.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

const QString kLegende =
    Contexte::titrePrincipal() + QStringLiteral(" - Paramètres de connexion au serveur de dépôt");

// Types `texte` into `w` key by key, accented and foreign characters included.
void tape(QWidget* w, const QString& texte)
{
    for (QChar c : texte) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

struct Parametres : ::testing::Test {
    InteractionTest ui;
    DossierTest d;

    QString fichier() const { return d.racine() + QStringLiteral("ressources/FTP/rw_ftp.dat"); }
    QString clair()
    {
        return DecrypteTexte(depuis1252(litFichier(fichier())), d.ctx().config.cleA);
    }

    // Opens the window modally, types `valeurs` into the boxes (an absent
    // index is left as it is) and presses "&Ok". Returns what the boxes held
    // when the window opened.
    QStringList ouvre(const QMap<int, QString>& valeurs, bool valider = true)
    {
        QStringList lus;
        ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
            for (int i = 0; i < 7; ++i) {
                auto* s = enfant<QLineEdit>(f, QStringLiteral("Saisie(%1)").arg(i));
                if (!s)
                    return;
                lus << s->text();
                if (valeurs.contains(i)) {
                    s->selectAll();
                    QTest::keyClick(s, Qt::Key_Delete);
                    tape(s, valeurs[i]);
                }
            }
            if (valider)
                QTest::mouseClick(enfant<QPushButton>(f, QStringLiteral("Btn_Quitter")), Qt::LeftButton);
        });
        CreationLogFTP w(d.ctx());
        ui.ouvreModal(&w);
        return lus;
    }
};

TEST_F(Parametres, LaFenetreEtSesControles)
{
    CreationLogFTP w(d.ctx());
    EXPECT_EQ(w.objectName(), QStringLiteral("CréationLogFTP"));
    EXPECT_EQ(w.windowTitle(), kLegende);
    const QStringList cles{QStringLiteral("[NOM]"),          QStringLiteral("[DESCRIPTION]"),
                           QStringLiteral("[HOTE]"),         QStringLiteral("[UTILISATEUR]"),
                           QStringLiteral("[MOT_PASSE]"),    QStringLiteral("[DOSSIER_W_DEPOT]"),
                           QStringLiteral("[DOSSIER_R_MAJ]")};
    const QStringList etiquettes{QStringLiteral("Serveur :"),        QStringLiteral("Description :"),
                                 QStringLiteral("*Hôte :"),          QStringLiteral("*Utilisateur :"),
                                 QStringLiteral("*Mot de passe :"),  QStringLiteral("*Chemin de dépôt :"),
                                 QStringLiteral("*Chemin de chargement :")};
    for (int i = 0; i < 7; ++i) {
        auto* s = enfant<QLineEdit>(&w, QStringLiteral("Saisie(%1)").arg(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->property("tag").toString(), cles[i]);
        EXPECT_EQ(s->echoMode(), i == 4 ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_EQ(s->text(), QString());
        auto* e = enfant<QLabel>(&w, QStringLiteral("Etiq_Saisie(%1)").arg(i));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), etiquettes[i]);
        EXPECT_EQ(e->buddy(), s);
        EXPECT_EQ(s->accessibleName(), etiquettes[i]);
    }
    bool titre = false;
    for (QLabel* l : w.findChildren<QLabel*>())
        titre |= l->text() == QStringLiteral("Génération du script de connexion pour le serveur de mises à jour");
    EXPECT_TRUE(titre);
    auto* ok = enfant<QPushButton>(&w, QStringLiteral("Btn_Quitter"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("&Ok"));
    // Tab goes through the seven boxes in order, the TLS check box, the
    // update key, then the button.
    w.show();
    QApplication::setActiveWindow(&w);
    w.saisie(0)->setFocus();
    for (int i = 1; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.saisie(i)) << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.tlsExige());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.clePublique());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    capture(&w, QStringLiteral("CreationLogFTP_vide"));
}

TEST_F(Parametres, TroisValeursDonnentTroisLignesBrouillees)
{
    EXPECT_FALSE(QFileInfo::exists(fichier()));
    const QStringList avant = ouvre({{2, QStringLiteral("  ftp.exemple.fr ")},
                                     {3, QStringLiteral("auteur")},
                                     {4, QStringLiteral("Mot de passe été")}});
    EXPECT_EQ(avant, QStringList(7, QString()));
    const QByteArray brut = litFichier(fichier());
    EXPECT_FALSE(brut.contains('\r'));
    EXPECT_FALSE(brut.contains('\n'));
    EXPECT_FALSE(brut.contains("auteur"));
    for (char c : brut)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
    EXPECT_EQ(clair(), QStringLiteral("[HOTE]ftp.exemple.fr\r\n[UTILISATEUR]auteur\r\n[MOT_PASSE]Mot de passe été\r\n"));
    // Reopened: the three values and four empty boxes.
    const QStringList lus = ouvre({}, false);
    EXPECT_EQ(lus, (QStringList{QString(), QString(), QStringLiteral("ftp.exemple.fr"), QStringLiteral("auteur"),
                                QStringLiteral("Mot de passe été"), QString(), QString()}));
    // Closed without "&Ok": the file is unchanged.
    EXPECT_EQ(litFichier(fichier()), brut);
}

TEST_F(Parametres, ToutesLesClesDansLOrdreEtToutVide)
{
    ouvre({{6, QStringLiteral("/maj/")}, {0, QStringLiteral("Dépôt")}, {1, QStringLiteral("Le serveur des auteurs")},
           {5, QStringLiteral("/oka6q/")}, {2, QStringLiteral("h")}, {3, QStringLiteral("u")}, {4, QStringLiteral("p")}});
    EXPECT_EQ(clair(), QStringLiteral("[NOM]Dépôt\r\n[DESCRIPTION]Le serveur des auteurs\r\n[HOTE]h\r\n[UTILISATEUR]u\r\n"
                                      "[MOT_PASSE]p\r\n[DOSSIER_W_DEPOT]/oka6q/\r\n[DOSSIER_R_MAJ]/maj/\r\n"));
    ParametresFTP p;
    ASSERT_TRUE(LitParametresFTP(d.ctx(), p));
    EXPECT_EQ(p.dossierMAJ, QStringLiteral("/maj/"));
    EXPECT_EQ(p.nom, QStringLiteral("Dépôt"));
    // Every box emptied (blanks count as empty): an empty file.
    ouvre({{0, QString()}, {1, QStringLiteral("   ")}, {2, QString()}, {3, QString()}, {4, QString()}, {5, QString()},
           {6, QString()}});
    ASSERT_TRUE(QFileInfo::exists(fichier()));
    EXPECT_EQ(QFileInfo(fichier()).size(), 0);
    EXPECT_TRUE(LitParametresFTP(d.ctx(), p));
    EXPECT_TRUE(p.hote.isEmpty());
    // No temporary file left beside it.
    EXPECT_EQ(QDir(d.racine() + QStringLiteral("ressources/FTP")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("rw_ftp.dat")});
}

TEST_F(Parametres, LesCrochetsEtLesCaracteresSans1252SontRefuses)
{
    ouvre({{0, QStringLiteral("Nom [A] ✓ 日本")}, {4, QStringLiteral("œ€…")}});
    EXPECT_EQ(clair(), QStringLiteral("[NOM]Nom A\r\n[MOT_PASSE]œ€…\r\n"));
    // The refusal is explained in the window.
    ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
        auto* aide = enfant<QLabel>(f, QStringLiteral("Etiq_Aide"));
        ASSERT_NE(aide, nullptr);
        EXPECT_TRUE(aide->text().isEmpty());
        auto* s = enfant<QLineEdit>(f, QStringLiteral("Saisie(3)"));
        tape(s, QStringLiteral("a["));
        QCoreApplication::processEvents();
        tape(s, QStringLiteral("bcd"));   // the hint stays while typing goes on
        QCoreApplication::processEvents();
        EXPECT_EQ(s->text(), QStringLiteral("abcd"));
        EXPECT_EQ(aide->text(), QStringLiteral("Ce signe ne peut pas être enregistré ici : les crochets [ ], les "
                                               "émojis et certaines lettres étrangères (comme ł) ne sont pas acceptés."));
        capture(f, QStringLiteral("CreationLogFTP_refus"));
    });
    CreationLogFTP w(d.ctx());
    ui.ouvreModal(&w);
}

TEST_F(Parametres, FichiersAbsentsAbimesOuIllisibles)
{
    ParametresFTP p;
    p.hote = QStringLiteral("reste");
    EXPECT_FALSE(LitParametresFTP(d.ctx(), p));
    EXPECT_TRUE(p.hote.isEmpty());
    // Random bytes: read, nothing meaningful, and the window opens on them.
    ecritFichier(fichier(), octetsAuHasard(4000, 3));
    EXPECT_TRUE(LitParametresFTP(d.ctx(), p));
    EXPECT_TRUE(p.hote.isEmpty());
    const QStringList lus = ouvre({{2, QStringLiteral("h")}});
    EXPECT_EQ(lus.size(), 7);
    EXPECT_EQ(clair(), QStringLiteral("[HOTE]h\r\n"));
    // A line end added by an editor does not spoil the file.
    ecritFichier(fichier(), litFichier(fichier()) + "\r\n");
    EXPECT_TRUE(LitParametresFTP(d.ctx(), p));
    EXPECT_EQ(p.hote, QStringLiteral("h"));
    // A scrambled record that holds brackets in a value: a value read from
    // a file is shown as it is, and the box can still be edited, without a
    // new bracket.
    ecritFichier(fichier(), vers1252(CrypteTexte(QStringLiteral("[NOM]a[b]c\r\n"), d.ctx().config.cleA)));
    EXPECT_EQ(ouvre({}, false)[0], QStringLiteral("a[b]c"));
    QString apres;
    ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
        auto* s = enfant<QLineEdit>(f, QStringLiteral("Saisie(0)"));
        s->setFocus();
        s->end(false);
        tape(s, QStringLiteral("[d"));
        QTest::keyClick(s, Qt::Key_Home);
        QTest::keyClick(s, Qt::Key_Delete);
        apres = s->text();
    });
    CreationLogFTP w(d.ctx());
    ui.ouvreModal(&w);
    EXPECT_EQ(apres, QStringLiteral("[b]cd"));
}

TEST_F(Parametres, UnEnregistrementImpossibleEstSignale)
{
    // The FTP folder cannot be made: a file holds its name.
    QDir(d.racine() + QStringLiteral("ressources/FTP")).removeRecursively();
    ecritFichier(d.racine() + QStringLiteral("ressources/FTP"), "pas un dossier");
    const QString chemin = CheminParametresFTP(d.ctx());
    ui.attendMessage(kLegende,
                     QStringLiteral("Les paramètres de connexion n'ont pas pu être enregistrés dans ") + chemin
                         + QStringLiteral(".\nVérifiez que ce dossier est accessible en écriture, puis recommencez."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    bool resteOuverte = false;
    ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
        tape(enfant<QLineEdit>(f, QStringLiteral("Saisie(2)")), QStringLiteral("h"));
        QTest::mouseClick(enfant<QPushButton>(f, QStringLiteral("Btn_Quitter")), Qt::LeftButton);
        resteOuverte = f->isVisible() && f->result() != QDialog::Accepted;
    });
    CreationLogFTP w(d.ctx());
    ui.ouvreModal(&w);
    EXPECT_TRUE(resteOuverte);
    EXPECT_EQ(litFichier(d.racine() + QStringLiteral("ressources/FTP")), QByteArray("pas un dossier"));
}

TEST_F(Parametres, LeTexteDuFichier)
{
    ParametresFTP p;
    EXPECT_EQ(TexteParametresFTP(p), QString());
    p.description = QStringLiteral("  deux  mots  ");
    p.dossierMAJ = QStringLiteral("\\maj\\");
    EXPECT_EQ(TexteParametresFTP(p), QStringLiteral("[DESCRIPTION]deux  mots\r\n[DOSSIER_R_MAJ]\\maj\\\r\n"));
    const ParametresFTP q = ParametresDepuisTexte(TexteParametresFTP(p));
    EXPECT_EQ(q.description, QStringLiteral("deux  mots"));
    EXPECT_EQ(q.dossierMAJ, QStringLiteral("\\maj\\"));
    EXPECT_TRUE(q.hote.isEmpty());
}

} // namespace

namespace {

const QString kCle = QStringLiteral("3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29");

} // namespace

// "TLS exigé" and the update key: stored after the seven boxes' keys, read
// back, and shown again by the window.
TEST_F(Parametres, TLSExigeEtCleDesMisesAJour)
{
    ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
        tape(enfant<QLineEdit>(f, QStringLiteral("Saisie(2)")), QStringLiteral("h"));
        auto* tls = enfant<QCheckBox>(f, QStringLiteral("Coche_TLSExige"));
        ASSERT_NE(tls, nullptr);
        EXPECT_FALSE(tls->isChecked());
        QTest::mouseClick(tls, Qt::LeftButton);
        auto* cle = enfant<QLineEdit>(f, QStringLiteral("Saisie_ClePubliqueMaj"));
        ASSERT_NE(cle, nullptr);
        EXPECT_FALSE(cle->isReadOnly());
        tape(cle, kCle);
        QTest::mouseClick(enfant<QPushButton>(f, QStringLiteral("Btn_Quitter")), Qt::LeftButton);
    });
    {
        CreationLogFTP w(d.ctx());
        ui.ouvreModal(&w);
    }
    EXPECT_EQ(clair(), QStringLiteral("[HOTE]h\r\n[TLS_EXIGE]1\r\n[CLE_PUBLIQUE_MAJ]") + kCle + QStringLiteral("\r\n"));
    ParametresFTP p;
    ASSERT_TRUE(LitParametresFTP(d.ctx(), p));
    EXPECT_TRUE(p.tlsExige);
    EXPECT_EQ(p.clePubliqueMaj, kCle);
    // Reopened: both shown; unticked and emptied, both keys go.
    ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
        auto* tls = enfant<QCheckBox>(f, QStringLiteral("Coche_TLSExige"));
        auto* cle = enfant<QLineEdit>(f, QStringLiteral("Saisie_ClePubliqueMaj"));
        EXPECT_TRUE(tls->isChecked());
        EXPECT_EQ(cle->text(), kCle);
        QTest::mouseClick(tls, Qt::LeftButton);
        cle->selectAll();
        QTest::keyClick(cle, Qt::Key_Delete);
        QTest::mouseClick(enfant<QPushButton>(f, QStringLiteral("Btn_Quitter")), Qt::LeftButton);
    });
    {
        CreationLogFTP w(d.ctx());
        ui.ouvreModal(&w);
    }
    EXPECT_EQ(clair(), QStringLiteral("[HOTE]h\r\n"));
}

// The key is 64 hexadecimal digits or nothing: other characters are not
// taken as they are typed, and a key too short is refused with a message,
// the window staying open and the file unchanged.
TEST_F(Parametres, UneCleIncompleteOuFausseEstRefusee)
{
    struct Cas {
        QString tape;
        QString garde;   // what the box holds after typing
        bool accepte;
    };
    const Cas cas[] = {
        {kCle.chopped(1), kCle.chopped(1), false},
        {QStringLiteral("xyz-") + kCle, kCle, true},
        {kCle.toUpper(), kCle.toUpper(), true},
        {QStringLiteral("12 34"), QStringLiteral("1234"), false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tape.toStdString());
        QFile::remove(fichier());
        if (!c.accepte)
            ui.attendMessage(kLegende,
                             QStringLiteral("La clé des mises à jour doit compter exactement 64 chiffres hexadécimaux "
                                            "(0-9, a-f) ; elle en compte ")
                                 + QString::number(c.garde.size())
                                 + QStringLiteral(".\nCollez la clé complète fournie par l'éditeur, ou videz le champ."),
                             Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        QString tenu;
        bool resteOuverte = false;
        ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
            auto* cle = enfant<QLineEdit>(f, QStringLiteral("Saisie_ClePubliqueMaj"));
            tape(cle, c.tape);
            tenu = cle->text();
            QTest::mouseClick(enfant<QPushButton>(f, QStringLiteral("Btn_Quitter")), Qt::LeftButton);
            resteOuverte = f->result() != QDialog::Accepted;
            if (resteOuverte)
                f->reject();
        });
        CreationLogFTP w(d.ctx());
        ui.ouvreModal(&w);
        EXPECT_EQ(tenu, c.garde);
        EXPECT_EQ(resteOuverte, !c.accepte);
        EXPECT_EQ(QFileInfo::exists(fichier()), c.accepte);
        if (c.accepte) {
            EXPECT_EQ(clair(), QStringLiteral("[CLE_PUBLIQUE_MAJ]") + c.garde + QStringLiteral("\r\n"));
        }
    }
}

// The installation's key (configuration.txt) is shown read-only with its
// note; saving keeps whatever key rw_ftp.dat held.
TEST_F(Parametres, LaCleDeLInstallationSAfficheSansSeModifier)
{
    ParametresFTP p;
    p.hote = QStringLiteral("h");
    p.clePubliqueMaj = QString(64, QLatin1Char('a'));
    ASSERT_TRUE(EcritParametresFTP(d.ctx(), p));
    d.ctx().config.clePubliqueMaj = kCle;
    ui.pilote(QStringLiteral("CréationLogFTP"), [&](QDialog* f) {
        auto* cle = enfant<QLineEdit>(f, QStringLiteral("Saisie_ClePubliqueMaj"));
        EXPECT_EQ(cle->text(), kCle);
        EXPECT_TRUE(cle->isReadOnly());
        auto* note = enfant<QLabel>(f, QStringLiteral("Etiq_NoteCle"));
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->isHidden());
        EXPECT_EQ(note->text(), QStringLiteral("Cette clé est fixée par l'installation (ressources/configuration.txt) "
                                               "et ne se modifie pas ici."));
        // Within a 1024 x 600 screen, frame included.
        EXPECT_LE(f->sizeHint().width(), 1000);
        EXPECT_LE(f->sizeHint().height(), 560);
        capture(f, QStringLiteral("CreationLogFTP_cle_installation"));
        QTest::mouseClick(enfant<QPushButton>(f, QStringLiteral("Btn_Quitter")), Qt::LeftButton);
    });
    CreationLogFTP w(d.ctx());
    ui.ouvreModal(&w);
    EXPECT_EQ(clair(), QStringLiteral("[HOTE]h\r\n[CLE_PUBLIQUE_MAJ]") + QString(64, QLatin1Char('a')) + QStringLiteral("\r\n"));
}
