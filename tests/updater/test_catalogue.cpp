// The signed catalogue of the updates: its reading, its check (key,
// signature, expiry, version), and what the installation does with it:
// nothing without a key, the sequence order, an archive withdrawn or
// offered again under another name, the key of the depot parameters, the
// size bound of the ZIP check, an index rebuild owed by an interrupted run,
// and the lock that lets one updater at a time work on a folder.
#include "Catalogue.h"
#include "Crypte.h"
#include "EtatMAJ.h"
#include "InteractionTest.h"
#include "OutilsMAJ.h"
#include "ParametresFTP.h"
#include "ScriptInstallation.h"
#include "Verrou.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <fcntl.h>
#include <sodium.h>
#include <thread>

using namespace oka;
using namespace oka::test;

namespace {

double jours(int jour)
{
    return JoursDepuis1899(QDateTime(QDate(2026, 3, jour), QTime(12, 0)));
}

const QByteArray kHash(64, 'a');

QByteArray catalogueTexte(const QList<QByteArray>& archives, const QByteArray& version = "3",
                          const QByteArray& expire = "20270101")
{
    QByteArray t = "[CATALOGUE_MAJ]OKA6\r\n[VERSION]" + version + "\r\n[EXPIRE]" + expire + "\r\n";
    for (const QByteArray& a : archives)
        t += "[ARCHIVE]" + a + "\r\n";
    return t;
}

TEST(Catalogue, LectureEtEcriture)
{
    Catalogue c;
    ASSERT_TRUE(litCatalogue(catalogueTexte({"2|100|300|" + kHash + "|E-0002.zip", "1|5|0|" + kHash + "|e-mise \xe0 jour.zip"}), c));
    EXPECT_EQ(c.version, 3);
    EXPECT_EQ(c.expire, QDate(2027, 1, 1));
    ASSERT_EQ(c.archives.size(), 2);
    EXPECT_EQ(c.archives[0].sequence, 2);
    EXPECT_EQ(c.archives[0].taille, 100);
    EXPECT_EQ(c.archives[0].decompresse, 300);
    EXPECT_EQ(c.archives[1].nom, QString("e-mise à jour.zip"));
    ASSERT_NE(c.archive("E-MISE À JOUR.ZIP"), nullptr);
    EXPECT_EQ(c.archive("E-0003.zip"), nullptr);
    Catalogue relu;
    ASSERT_TRUE(litCatalogue(texteCatalogue(c), relu));
    EXPECT_EQ(texteCatalogue(relu), texteCatalogue(c));
    EXPECT_TRUE(litCatalogue(catalogueTexte({}), c));   // every update withdrawn
    EXPECT_TRUE(c.archives.isEmpty());
}

TEST(Catalogue, TextesRefuses)
{
    const QByteArray bon = "1|100|300|" + kHash + "|E-0001.zip";
    const struct {
        const char* quoi;
        QByteArray texte;
    } cas[] = {
        {"vide", ""},
        {"sans en-tête", catalogueTexte({bon}).mid(21)},
        {"autre produit", QByteArray(catalogueTexte({bon})).replace("OKA6", "OKA7")},
        {"fins de ligne LF", QByteArray(catalogueTexte({bon})).replace("\r\n", "\n")},
        {"dernière ligne sans fin", catalogueTexte({bon}).chopped(2)},
        {"version 0", catalogueTexte({bon}, "0")},
        {"version négative", catalogueTexte({bon}, "-2")},
        {"version de 13 chiffres", catalogueTexte({bon}, "1234567890123")},
        {"date impossible", catalogueTexte({bon}, "3", "20270230")},
        {"date courte", catalogueTexte({bon}, "3", "2027011")},
        {"empreinte de 63 chiffres", catalogueTexte({"1|100|300|" + kHash.left(63) + "|E-0001.zip"})},
        {"empreinte en majuscules", catalogueTexte({"1|100|300|" + QByteArray(64, 'A') + "|E-0001.zip"})},
        {"séquence 0", catalogueTexte({"0|100|300|" + kHash + "|E-0001.zip"})},
        {"taille négative", catalogueTexte({"1|-100|300|" + kHash + "|E-0001.zip"})},
        {"champ en trop", catalogueTexte({"1|100|300|" + kHash + "|E-0001.zip|x"})},
        {"nom avec dossier", catalogueTexte({"1|100|300|" + kHash + "|../E-0001.zip"})},
        {"nom avec barre oblique", catalogueTexte({"1|100|300|" + kHash + "|E-a/b.zip"})},
        {"nom d'un autre préfixe", catalogueTexte({"1|100|300|" + kHash + "|F-0001.zip"})},
        {"nom deux fois", catalogueTexte({bon, "2|100|300|" + kHash + "|e-0001.ZIP"})},
        {"séquence deux fois", catalogueTexte({bon, "1|100|300|" + kHash + "|E-0002.zip"})},
        {"ligne inconnue", catalogueTexte({bon}) + "[AUTRE]x\r\n"},
        {"retour chariot dans une ligne", catalogueTexte({"1|100|300|" + kHash + "|E-0\r001.zip"})},
    };
    for (const auto& c : cas) {
        Catalogue lu;
        EXPECT_FALSE(litCatalogue(c.texte, lu)) << c.quoi;
    }
}

// The check, from the key of the settings to the version.
TEST(Catalogue, Verification)
{
    ASSERT_GE(sodium_init(), 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    unsigned char pk2[crypto_sign_PUBLICKEYBYTES], sk2[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    crypto_sign_keypair(pk2, sk2);
    const QString cle = QByteArray(reinterpret_cast<char*>(pk), sizeof pk).toHex();
    const auto signe = [](const QByteArray& t, const unsigned char* cleSecrete) {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(t.constData()), t.size(),
                             cleSecrete);
        return QByteArray(reinterpret_cast<char*>(sig), sizeof sig);
    };
    const QByteArray texte = catalogueTexte({"1|100|300|" + kHash + "|E-0001.zip"}, "5", "20260401");
    QByteArray altere = texte;
    altere[texte.indexOf("100")] = '9';
    const QDate jour(2026, 3, 14);
    const struct {
        const char* quoi;
        QString cle;
        QByteArray texte;
        QByteArray signature;
        QDate jour;
        qint64 versionMin;
        EtatCatalogue attendu;
    } cas[] = {
        {"valide", cle, texte, signe(texte, sk), jour, 0, EtatCatalogue::Valide},
        {"même version que la dernière", cle, texte, signe(texte, sk), jour, 5, EtatCatalogue::Valide},
        {"dernier jour", cle, texte, signe(texte, sk), QDate(2026, 4, 1), 0, EtatCatalogue::Valide},
        {"sans clé", "", texte, signe(texte, sk), jour, 0, EtatCatalogue::CleAbsente},
        {"clé d'un chiffre de moins", cle.left(63), texte, signe(texte, sk), jour, 0, EtatCatalogue::CleInvalide},
        {"clé qui n'est pas hexadécimale", QString(64, 'g'), texte, signe(texte, sk), jour, 0,
         EtatCatalogue::CleInvalide},
        {"sans signature", cle, texte, QByteArray(), jour, 0, EtatCatalogue::Absent},
        {"signature courte", cle, texte, signe(texte, sk).left(63), jour, 0, EtatCatalogue::SignatureInvalide},
        {"autre clé", cle, texte, signe(texte, sk2), jour, 0, EtatCatalogue::SignatureInvalide},
        {"catalogue altéré", cle, altere, signe(texte, sk), jour, 0, EtatCatalogue::SignatureInvalide},
        {"périmé", cle, texte, signe(texte, sk), QDate(2026, 4, 2), 0, EtatCatalogue::Expire},
        {"plus ancien que le dernier accepté", cle, texte, signe(texte, sk), jour, 6, EtatCatalogue::Ancien},
        {"signé mais mal formé", cle, "[CATALOGUE_MAJ]OKA6\r\n", signe("[CATALOGUE_MAJ]OKA6\r\n", sk), jour, 0,
         EtatCatalogue::MalForme},
    };
    for (const auto& c : cas) {
        Catalogue lu;
        EXPECT_EQ(verifieCatalogue(c.cle, c.texte, c.signature, c.jour, c.versionMin, lu), c.attendu) << c.quoi;
    }
}

// --- The installation with its catalogue ------------------------------------

Installation::Issue installe(DossierMAJ& m, QStringList* etats = nullptr, Installation* sortie = nullptr)
{
    Installation locale(m.ctx(), horlogeTest());
    Installation& inst = sortie ? *sortie : locale;
    Installation::Vue vue;
    vue.etat = [etats](const QString& t) {
        if (etats)
            *etats << t;
    };
    return inst.installe(vue);
}

class AvecCatalogue : public ::testing::Test {
protected:
    InteractionTest ui;
    DossierMAJ m;
};

// A fresh installation has no key: nothing is installed, and the reason
// (what to do) is given; a key one digit short is a fault of the setting,
// not of the archives.
TEST_F(AvecCatalogue, SansCleOuCleMalFormeeRienNEstInstalle)
{
    m.archive("E-0001.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    m.signe({"E-0001.zip"});
    const QString cle = m.ctx().config.clePubliqueMaj;
    const struct {
        QString cle;
        Installation::Issue issue;
        QString texte;
    } cas[] = {
        {"", Installation::Issue::SansCle, texteSansCle()},
        {cle.left(63), Installation::Issue::CleInvalide, texteCleMalFormee("ressources/configuration.txt")},
    };
    for (const auto& c : cas) {
        m.ctx().config.clePubliqueMaj = c.cle;
        Installation inst(m.ctx(), horlogeTest());
        QStringList etats;
        EXPECT_EQ(installe(m, &etats, &inst), c.issue);
        ASSERT_EQ(inst.refus().size(), 1);
        EXPECT_EQ(inst.refus().first().raison, c.texte);
        EXPECT_TRUE(etats.isEmpty());
        EXPECT_FALSE(m.d.existe("a.txt"));
        EXPECT_TRUE(m.d.existe("MAJ/E-0001.zip"));
    }
    EXPECT_TRUE(texteSansCle().contains("pas de clé de mise à jour"));
    m.ctx().config.clePubliqueMaj = cle;
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
}

// The key pasted in the depot-server window is used when the installation's
// settings hold none; the installation's own key comes first.
TEST_F(AvecCatalogue, CleDesParametresDuServeur)
{
    m.archive("E-0001.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    m.signe({"E-0001.zip"});
    const QString cle = m.ctx().config.clePubliqueMaj;
    // rw_ftp.dat with the key field, scrambled as the window writes it.
    ParametresFTP p;
    p.hote = "127.0.0.1";
    ASSERT_TRUE(EcritParametresFTP(m.ctx(), p));
    const QString texte = TexteParametresFTP(p) + "[CLE_PUBLIQUE_MAJ]" + cle + "\r\n";
    m.d.ecritOctets(CheminParametresFTP(m.ctx()), vers1252(CrypteTexte(texte, m.ctx().config.cleA)));
    m.ctx().config.clePubliqueMaj = QString(64, 'b');   // another key in configuration.txt wins
    QString origine;
    EXPECT_EQ(CleMiseAJour(m.ctx(), &origine), QString(64, 'b'));
    EXPECT_EQ(origine, "ressources/configuration.txt");
    EXPECT_EQ(installe(m), Installation::Issue::CatalogueRefuse);
    EXPECT_FALSE(m.d.existe("a.txt"));
    m.ctx().config.clePubliqueMaj.clear();
    EXPECT_EQ(CleMiseAJour(m.ctx(), &origine), cle);
    EXPECT_EQ(origine, "ressources/FTP/rw_ftp.dat");
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
}

// The sequence numbers, not the names, give the order.
TEST_F(AvecCatalogue, OrdreDesNumerosDeSequence)
{
    m.archive("E-0002.zip", {{"f.txt", "premier"}}, {ligneEntete("A", "1", ""), ligneFichier("f.txt", "", jours(10))});
    m.signe({"E-0002.zip"});
    m.archive("E-0001.zip", {{"f.txt", "second"}}, {ligneEntete("B", "1", ""), ligneFichier("f.txt", "", jours(11))});
    m.signe({"E-0002.zip", "E-0001.zip"});
    EXPECT_TRUE(m.catalogue().contains("|E-0002.zip\r\n[ARCHIVE]2|")) << m.catalogue().toStdString();
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("f.txt"), "second");
    const QStringList h = m.historique();
    EXPECT_LT(h.indexOf(QRegularExpression("^Mise à jour du A .*")), h.indexOf(QRegularExpression("^Mise à jour du B .*")));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0002.zip\r\nE-0001.zip\r\n");
}

// E-0010 installed, then withdrawn by the next catalogue: its bytes offered
// again under another name, or in the place of a later update, bring
// nothing back; the same bytes listed under a new name are not installed a
// second time.
TEST_F(AvecCatalogue, RetraitRejouerEtEchanger)
{
    m.archive("E-0010.zip", {{"f.txt", "dix"}}, {ligneEntete("10", "1", ""), ligneFichier("f.txt", "", jours(10))});
    m.signe({"E-0010.zip"});
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("f.txt"), "dix");
    const QByteArray dix = litTout(m.maj() + "E-0010.zip");
    QFile::remove(m.racine() + "f.txt");
    QFile::remove(m.maj() + "E-0010.zip");

    m.archive("E-0011.zip", {{"g.txt", "onze"}}, {ligneEntete("11", "1", ""), ligneFichier("g.txt", "", jours(11))});
    const QByteArray onze = litTout(m.maj() + "E-0011.zip");
    m.signe({"E-0011.zip"});   // E-0010 withdrawn
    QFile::remove(m.maj() + "E-0011.zip");
    const struct {
        const char* quoi;
        QString nom;
        QString ligne;
    } cas[] = {
        {"rejouée sous un autre nom", "E-0099.zip", Installation::ligneHorsCatalogue("E-0099.zip")},
        {"rejouée sous son nom retiré (déjà installée : retirée sans un mot)", "E-0010.zip", QString()},
        {"à la place de la suivante", "E-0011.zip", Installation::ligneNonConforme("E-0011.zip")},
    };
    for (const auto& c : cas) {
        m.d.ecritOctets("MAJ/" + c.nom, dix);
        const QStringList avant = m.historique();
        Installation inst(m.ctx(), horlogeTest());
        installe(m, nullptr, &inst);
        EXPECT_FALSE(m.d.existe("f.txt")) << c.quoi;
        EXPECT_FALSE(m.d.existe("MAJ/" + c.nom)) << c.quoi;
        if (c.ligne.isEmpty()) {
            EXPECT_EQ(m.historique(), avant) << c.quoi;
            EXPECT_TRUE(inst.refus().isEmpty()) << c.quoi;
            continue;
        }
        EXPECT_EQ(m.historique().last(), c.ligne) << c.quoi;
        ASSERT_EQ(inst.refus().size(), 1) << c.quoi;
        EXPECT_EQ(inst.refus().first().nom, c.nom);
    }
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0010.zip\r\n");

    // The genuine E-0011 installs; the same bytes as E-0010 listed anew
    // under another name are known by their hash.
    m.d.ecritOctets("MAJ/E-0011.zip", onze);
    m.d.ecritOctets("MAJ/E-0012.zip", dix);
    m.signe({"E-0011.zip", "E-0012.zip"});
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("g.txt"), "onze");
    EXPECT_FALSE(m.d.existe("f.txt"));
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0010.zip\r\nE-0011.zip\r\n");
}

// An expired catalogue, or none, installs nothing and keeps the archives for
// a catalogue that verifies.
TEST_F(AvecCatalogue, CataloguePerimeOuAbsent)
{
    m.archive("E-0001.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    m.signe({"E-0001.zip"}, {"--expire", "20260313"});   // the day before the test's day
    Installation inst(m.ctx(), horlogeTest());
    EXPECT_EQ(installe(m, nullptr, &inst), Installation::Issue::CatalogueRefuse);
    EXPECT_EQ(m.historique().last(),
              "> Aucune archive installée, catalogue des mises à jour refusé : catalogue périmé");
    ASSERT_EQ(inst.refus().size(), 1);
    EXPECT_EQ(inst.refus().first().raison, "catalogue périmé");
    EXPECT_FALSE(m.d.existe("a.txt"));
    EXPECT_TRUE(m.d.existe("MAJ/E-0001.zip"));
    QFile::remove(m.maj() + NOM_CATALOGUE_ACCEPTE);
    EXPECT_EQ(installe(m), Installation::Issue::CatalogueRefuse);
    EXPECT_EQ(m.historique().last(),
              "> Aucune archive installée, catalogue des mises à jour refusé : catalogue ou signature absent du "
              "serveur");
    m.signe({"E-0001.zip"});
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
}

// Files that the catalogue does not list are not kept: a large file that
// is no archive, the signatures of an earlier way of signing.
TEST_F(AvecCatalogue, FichiersHorsCatalogueBalayes)
{
    m.archive("E-0001.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    m.signe({"E-0001.zip"});
    m.d.ecritOctets("MAJ/E-gros.bin", QByteArray(3 * 1024 * 1024, 'x'));
    m.d.ecritOctets("MAJ/E-0001.zip.sig", QByteArray(64, 's'));
    m.d.ecrit("MAJ/garde.txt", "pas une mise à jour");
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(listeFichiers(m.maj(), "E-*"), QStringList{"E-0001.zip"});
    EXPECT_TRUE(m.d.existe("MAJ/garde.txt"));
}

// The ZIP check and the unpacking stop at the size the catalogue declares:
// a catalogue (signed by hand here) that declares less than the entries
// unpack to gets the archive refused as damaged.
TEST_F(AvecCatalogue, TailleDecompresseeBornee)
{
    m.archive("E-0001.zip", {{"z.txt", QByteArray(200000, 'z')}}, {ligneFichier("z.txt", "", jours(10))});
    m.signe({"E-0001.zip"});
    Catalogue c;
    ASSERT_TRUE(litCatalogue(m.catalogue(), c));
    ASSERT_GT(c.archives[0].decompresse, 200000);
    c.archives[0].decompresse = 1000;
    c.version += 1;
    const QByteArray texte = texteCatalogue(c);
    QByteArray hex = litTout(m.editeur().fichierCle()).trimmed();
    const QByteArray sk = QByteArray::fromHex(hex);
    ASSERT_EQ(sk.size(), int(crypto_sign_SECRETKEYBYTES));
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(texte.constData()), texte.size(),
                         reinterpret_cast<const unsigned char*>(sk.constData()));
    ASSERT_TRUE(gardeCatalogue(m.ctx(), texte, QByteArray(reinterpret_cast<char*>(sig), sizeof sig)));
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("z.txt"));
    EXPECT_TRUE(m.historique().contains(Installation::ligneEndommagee("E-0001.zip")));
}

// An index rebuild that an earlier run owed is done by the next one, even
// with nothing new to install.
TEST_F(AvecCatalogue, IndexDuParUneExecutionInterrompue)
{
    m.archive("E-0001.zip", {}, {ligneEntete("1", "0", "")});
    m.signe({"E-0001.zip"});
    m.d.ecrit("MAJ/MAJ_Installees.dat", "E-0001.zip\r\n");
    m.questionnaire("oka6_0001.zip", "Alice");
    m.d.ecritOctets("MAJ/" + NOM_INDEX_A_REFAIRE, "");
    QStringList etats;
    EXPECT_EQ(installe(m, &etats), Installation::Issue::PasDeNouvelle);
    EXPECT_TRUE(m.d.lit("exercices/index.txt").startsWith("[otitre]Alice|"));
    EXPECT_FALSE(m.d.existe("MAJ/" + NOM_INDEX_A_REFAIRE));
    // Nothing owed: the index is left alone.
    m.d.ecrit("exercices/index.txt", "garde\r\n");
    EXPECT_EQ(installe(m), Installation::Issue::PasDeNouvelle);
    EXPECT_EQ(m.d.lit("exercices/index.txt"), "garde\r\n");
}

// A file line whose file the archive held but that left the buffer is an
// error of the installation; a file the archive never held is skipped.
TEST_F(AvecCatalogue, SourceDisparueDuTampon)
{
    Journal h(m.maj(), PREFIXE_HISTORIQUE, horlogeTest());
    ExecuteurScript e(m.racine(), m.tampon(), h, "support@exemple.fr");
    e.fixeEntreesArchive({"Sous/A.txt", "b.txt"});
    e.executeLigne(ligneFichier("sous\\a.txt", "", jours(10)));
    e.executeLigne(ligneFichier("jamais.txt", "", jours(10)));
    EXPECT_EQ(e.sourcesAbsentes(), 1);
    EXPECT_EQ(m.historique(), QStringList{"> Le fichier " + m.tampon() + "sous/a.txt ne peut pas être copié car il est absent"});
}

// --- The lock ---------------------------------------------------------------

TEST(Verrou, UnSeulALaFoisPuisRendu)
{
    DossierMAJ m;
    VerrouMAJ a(m.maj()), b(m.maj());
    ASSERT_TRUE(a.prend());
    EXPECT_FALSE(b.prend());
    EXPECT_TRUE(b.occupant().contains(QSysInfo::machineHostName().left(60))) << b.occupant().toStdString();
    a.rend();
    EXPECT_FALSE(m.d.existe("MAJ/" + NOM_VERROU));
    EXPECT_TRUE(b.prend());
    {
        VerrouMAJ c(m.maj());
        EXPECT_FALSE(c.prend());
    }   // c held nothing: b's lock stays
    EXPECT_TRUE(m.d.existe("MAJ/" + NOM_VERROU));
}

// A lock left by a run that ended without giving it back is taken over
// once it has not been renewed for the delay; a renewed one is not.
TEST(Verrou, VerrouAbandonneRepris)
{
    DossierMAJ m;
    VerrouMAJ ancien(m.maj());
    ASSERT_TRUE(ancien.prend());
    VerrouMAJ nouveau(m.maj());
    nouveau.fixeDelaiPerime(600);
    dateFichier(m.maj() + NOM_VERROU, QDateTime::currentDateTime().addSecs(-300));
    EXPECT_FALSE(nouveau.prend());
    ancien.renouvelle();
    EXPECT_LT(QFileInfo(m.maj() + NOM_VERROU).lastModified().secsTo(QDateTime::currentDateTime()), 5);
    dateFichier(m.maj() + NOM_VERROU, QDateTime::currentDateTime().addSecs(-700));
    EXPECT_TRUE(nouveau.prend());
    ancien.rend();   // no longer its lock: left alone
    EXPECT_TRUE(m.d.existe("MAJ/" + NOM_VERROU));
    EXPECT_TRUE(nouveau.tenu());
    EXPECT_EQ(listeFichiers(m.maj(), "*.perime"), QStringList{});
}

// A lock of this computer whose updater was killed is taken over at once.
TEST(Verrou, VerrouDUnProcessusTermineRepris)
{
    DossierMAJ m;
    QProcess fini;
    fini.start("/bin/true", {});
    ASSERT_TRUE(fini.waitForFinished(5000));
    const qint64 mort = fini.processId() > 0 ? fini.processId() : 999999;
    const auto verrou = [&](const QString& machine, qint64 pid) {
        m.d.ecrit("MAJ/" + NOM_VERROU, "[JETON]ancien\r\n[POSTE]x\r\n[MACHINE]" + machine + "\r\n[PID]"
                                           + QString::number(pid) + "\r\n");
    };
    const struct {
        const char* quoi;
        QString machine;
        qint64 pid;
        bool repris;
    } cas[] = {
        {"processus terminé de ce poste", QSysInfo::machineHostName(), mort, true},
        {"processus vivant de ce poste", QSysInfo::machineHostName(), QCoreApplication::applicationPid(), false},
        {"autre poste", "un-autre-poste", mort, false},
    };
    for (const auto& c : cas) {
        verrou(c.machine, c.pid);
        VerrouMAJ v(m.maj());
        EXPECT_EQ(v.prend(), c.repris) << c.quoi;
        v.rend();
        QFile::remove(m.maj() + NOM_VERROU);
    }
}

// A share client that turns the exclusive creation into "check, then
// create or overwrite", and two workstations that check at the same time:
// both create, the second overwrites; the token read back tells the first
// one that it lost. Exactly one holds the lock.
TEST(Verrou, ClientSansCreationExclusive)
{
    DossierMAJ m;
    AppelsSysteme appels;
    appels.cree = [](const char* chemin) { return ::open(chemin, O_WRONLY | O_CREAT | O_TRUNC, 0664); };
    fixeAppelsSysteme(appels);
    VerrouMAJ a(m.maj()), b(m.maj());
    bool tientA = false;
    std::thread premier([&] { tientA = a.prend(); });
    QThread::msleep(VerrouMAJ::DELAI_RELECTURE_MS / 4);
    const bool tientB = b.prend();
    premier.join();
    fixeAppelsSysteme({});
    EXPECT_NE(tientA, tientB);
    EXPECT_TRUE(tientB);
}

} // namespace

namespace {

// An archive that unpacks far beyond the ZIP layer's general bounds (here
// 130 MiB of zeros from an archive of a few hundred kilobytes, a ratio the
// general rule takes for a bomb) installs when the signed catalogue
// declares that size: it is not called damaged.
TEST_F(AvecCatalogue, GrandeArchiveListeeInstallee)
{
    const QString src = m.racine() + "src_gros/";
    QDir().mkpath(src);
    {
        QFile f(src + "gros.bin");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bloc(1024 * 1024, '\0');
        for (int i = 0; i < 130; ++i)
            ASSERT_EQ(f.write(bloc), bloc.size());
    }
    m.d.ecrit(src + NOM_SCRIPT, ligneFichier("gros.bin", "", jours(10)) + "\r\n");
    ASSERT_EQ(CompresseDossier(src, m.maj() + "E-0001.zip"), 0);
    QDir(src).removeRecursively();
    ASSERT_LT(QFileInfo(m.maj() + "E-0001.zip").size(), 2 * 1024 * 1024);
    {
        // The general bounds refuse it.
        ccZip z;
        z.Init(m.maj() + "E-0001.zip");
        EXPECT_NE(z.Decompress(m.tampon()), 0);
    }
    m.signe({"E-0001.zip"});
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.historique().contains(Installation::ligneEndommagee("E-0001.zip")));
    EXPECT_EQ(QFileInfo(m.racine() + "gros.bin").size(), 130ll * 1024 * 1024);
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0001.zip\r\n");
    QFile::remove(m.racine() + "gros.bin");
}

} // namespace

namespace {

// An installation that installed its archives before catalogues existed:
// with every archive of MAJ/ installed, no catalogue is needed to say that
// there is nothing new.
TEST_F(AvecCatalogue, ArchivesDejaInstalleesSansCatalogue)
{
    m.editeur();
    m.archive("E-0001.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    m.d.ecrit("MAJ/MAJ_Installees.dat", "E-0001.zip\r\n");
    Installation inst(m.ctx(), horlogeTest());
    QStringList etats;
    EXPECT_EQ(installe(m, &etats, &inst), Installation::Issue::PasDeNouvelle);
    EXPECT_EQ(etats, QStringList{"Pas de nouvelle mise à jour."});
    EXPECT_TRUE(inst.refus().isEmpty());
    EXPECT_TRUE(m.d.existe("MAJ/E-0001.zip"));
}

} // namespace

namespace {

// A file of the application dated far in the future is replaced by a
// genuine update of it, instead of keeping every later update out.
TEST_F(AvecCatalogue, FichierDateDansLeFuturRemplace)
{
    m.d.ecrit("libelles.txt", "ancien");
    dateFichier(m.racine() + "libelles.txt", QDateTime(QDate(2099, 1, 1), QTime(0, 0)));
    m.d.ecrit("garde.txt", "récent");
    dateFichier(m.racine() + "garde.txt", QDateTime::currentDateTime().addSecs(-60));
    m.d.ecrit("MAJ/Tampon/libelles.txt", "nouveau");
    m.d.ecrit("MAJ/Tampon/garde.txt", "plus ancien");
    Journal h(m.maj(), PREFIXE_HISTORIQUE, horlogeTest());
    ExecuteurScript e(m.racine(), m.tampon(), h, "support@exemple.fr");
    e.executeLigne(ligneFichier("libelles.txt", "", jours(10)));
    e.executeLigne(ligneFichier("garde.txt", "", jours(10)));
    EXPECT_EQ(m.d.lit("libelles.txt"), "nouveau");
    EXPECT_EQ(m.d.lit("garde.txt"), "récent");
    EXPECT_TRUE(m.historique().contains("> Date du fichier postérieure à aujourd'hui, il est remplacé : " + m.racine()
                                        + "libelles.txt"));
    EXPECT_TRUE(m.historique().contains("> Non concerné car le fichier n'est pas plus récent que l'actuel : "
                                        + m.racine() + "garde.txt"));
}

} // namespace
