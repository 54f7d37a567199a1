// Installation of the archives of MAJ/: the installed list, the archive
// checks (damaged, not a ZIP, without a script), the signatures, the end of
// the program on a script that cannot be loaded, and the index rebuild.
#include "ChargeurScript.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "OutilsMAJ.h"
#include "ScriptInstallation.h"
#include "Signature.h"

#include <QProcess>
#include <sodium.h>

using namespace oka;
using namespace oka::test;

namespace {

double jours(int jour)
{
    return JoursDepuis1899(QDateTime(QDate(2026, 3, jour), QTime(12, 0)));
}

Installation::Issue installe(DossierMAJ& m, QStringList* etats = nullptr)
{
    Installation inst(m.ctx(), horlogeTest());
    Installation::Vue vue;
    vue.etat = [etats](const QString& t) {
        if (etats)
            *etats << t;
    };
    return inst.installe(vue);
}

QStringList liste(DossierMAJ& m, const QString& nom)
{
    return litListe(m.maj() + nom);
}

class Installer : public ::testing::Test {
protected:
    InteractionTest ui;
    DossierMAJ m;
};

TEST_F(Installer, SeuleLaNouvelleArchiveEstInstallee)
{
    m.archive("E-0001.zip", {{"un.txt", "un"}}, {ligneFichier("un.txt", "", jours(10))});
    m.archive("E-0002.zip", {{"deux.txt", "deux"}}, {ligneEntete("13/03/2026", "1", ""), ligneFichier("deux.txt", "", jours(10))});
    m.d.ecrit("MAJ/MAJ_Installees.dat", "E-0001.zip\r\n");
    QStringList etats;
    EXPECT_EQ(installe(m, &etats), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("un.txt"));
    EXPECT_EQ(m.d.lit("deux.txt"), "deux");
    EXPECT_EQ(m.d.lit("MAJ/MAJ_Installees.dat"), "E-0001.zip\r\nE-0002.zip\r\n");
    EXPECT_EQ(etats, (QStringList{"Installation des mises à jour", "Mise à jour terminée."}));
    EXPECT_EQ(m.historique().first(), "Mise à jour du 13/03/2026 installée le 14/03/2026 10:30");

    // A second run installs nothing.
    const QStringList avant = m.historique();
    etats.clear();
    EXPECT_EQ(installe(m, &etats), Installation::Issue::PasDeNouvelle);
    EXPECT_EQ(etats, QStringList{"Pas de nouvelle mise à jour."});
    EXPECT_EQ(m.historique(), avant);
}

TEST_F(Installer, SansArchiveRienNEstDit)
{
    QStringList etats;
    EXPECT_EQ(installe(m, &etats), Installation::Issue::RienAFaire);
    EXPECT_TRUE(etats.isEmpty());
    QDir(m.maj()).removeRecursively();
    EXPECT_EQ(installe(m, &etats), Installation::Issue::RienAFaire);
    EXPECT_FALSE(m.d.existe("exercices/index.txt"));
}

TEST_F(Installer, ArchiveSansScriptMarqueeInstallee)
{
    m.archive("E-0003.zip", {{"seul.txt", "x"}}, {}, false);
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("seul.txt"));
    EXPECT_EQ(liste(m, NOM_INSTALLEES), QStringList{"E-0003.zip"});
    EXPECT_TRUE(m.historique().isEmpty());
}

// A damaged archive, or a file that is not a ZIP, is not installed, is said
// in the history, and leaves MAJ/ and the received list so that the next
// download fetches it again; the sound archive beside it is installed.
TEST_F(Installer, ArchiveEndommageeOuPasZipNonInstallee)
{
    m.d.ecritOctets("MAJ/E-0004.zip", "ceci n'est pas une archive");
    // Stored (not deflated) so that one byte of the data can be changed: the
    // CRC check catches it.
    const QString src = m.racine() + "src/";
    m.d.ecrit(src + "f.txt", QString(4000, 'a'));
    m.d.ecrit(src + NOM_SCRIPT, ligneFichier("f.txt", "", jours(10)) + "\r\n");
    {
        ccZip z;
        z.Init(m.maj() + "E-0005.zip");
        z.setLevel(0);
        ASSERT_EQ(z.AddFile(src + "*.*", false, true), 0);
    }
    QByteArray octets = litTout(m.maj() + "E-0005.zip");
    const qsizetype p = octets.indexOf(QByteArray(100, 'a'));
    ASSERT_GT(p, 0);
    octets[p + 50] = 'b';
    m.d.ecritOctets("MAJ/E-0005.zip", octets);
    // A truncated archive.
    m.archive("E-0006.zip", {{"g.txt", QByteArray(5000, 'g')}}, {ligneFichier("g.txt", "", jours(10))});
    m.d.ecritOctets("MAJ/E-0006.zip", litTout(m.maj() + "E-0006.zip").left(200));
    m.archive("E-0007.zip", {{"bon.txt", "bon"}}, {ligneFichier("bon.txt", "", jours(10))});
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", "E-0004.zip\r\nE-0005.zip\r\nE-0006.zip\r\nE-0007.zip\r\n");

    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("f.txt"));
    EXPECT_FALSE(m.d.existe("g.txt"));
    EXPECT_EQ(m.d.lit("bon.txt"), "bon");
    const QStringList h = m.historique();
    EXPECT_EQ(h.mid(0, 3), (QStringList{Installation::ligneEndommagee("E-0004.zip"),
                                         Installation::ligneEndommagee("E-0005.zip"),
                                         Installation::ligneEndommagee("E-0006.zip")}));
    EXPECT_EQ(liste(m, NOM_INSTALLEES), QStringList{"E-0007.zip"});
    EXPECT_EQ(liste(m, NOM_TELECHARGEES), QStringList{"E-0007.zip"});
    EXPECT_EQ(listeFichiers(m.maj(), "*.zip"), QStringList{"E-0007.zip"});
}

// A script that the loader cannot take ends the program between two
// archives: the archives before it stay marked installed, this one is not.
TEST_F(Installer, ScriptTropLongArreteLeProgramme)
{
    m.archive("E-0010.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    m.archive("E-0011.zip", {{"b.txt", "b"}}, {ligneFichier("b.txt", "", jours(10))});
    // Compresses to almost nothing, unpacks beyond the loader's limit.
    const QString src = m.racine() + "src/";
    QDir().mkpath(src);
    {
        QFile f(src + NOM_SCRIPT);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bloc(1024 * 1024, ' ');
        for (qint64 i = 0; i <= TAILLE_MAX_SCRIPT / bloc.size(); ++i)
            f.write(bloc);
    }
    CompresseDossier(src, m.maj() + "E-0012.zip");
    QDir(src).removeRecursively();
    ui.attendMessage("Arrêt du programme",
                     "Le fichier " + m.tampon() + NOM_SCRIPT
                         + " est trop long pour être chargé dans une chaîne de script. Erreur sur Fn_ChargeScript",
                     Icone::Erreur, Boutons::Ok, Reponse::Ok);
    EXPECT_EQ(installe(m), Installation::Issue::Arret);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
    EXPECT_EQ(m.d.lit("b.txt"), "b");
    EXPECT_EQ(liste(m, NOM_INSTALLEES), (QStringList{"E-0010.zip", "E-0011.zip"}));
}

// The installed list cannot be written (here a folder stands in its place):
// the general error message with the support address, the history opened,
// and the installation goes on to the index.
TEST_F(Installer, ListeDesInstalleesImpossibleAEcrire)
{
    m.archive("E-0020.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    QDir().mkpath(m.maj() + NOM_INSTALLEES);
    ui.attendMessage(TITRE_MAJ,
                     "Une erreur est survenue lors de l'installation :75 Erreur d'accès Chemin/Fichier\n"
                     "L'historique va s'ouvrir. Vous pouvez l'envoyer à "
                         + m.ctx().config.melSupport,
                     Icone::Erreur, Boutons::Ok, Reponse::Ok);
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
    EXPECT_EQ(ui.lancements(), QStringList{m.maj() + "MAJ_Historique_2026.txt"});
    EXPECT_TRUE(m.d.existe("exercices/index.txt"));
}

TEST_F(Installer, ListeDesInstalleesEndommagee)
{
    m.archive("E-0021.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    m.d.ecritOctets("MAJ/MAJ_Installees.dat", QByteArray("\x00\xff\x01garbage\rE-0021.zi", 19));
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
    EXPECT_EQ(liste(m, NOM_INSTALLEES).last(), "E-0021.zip");
}

// Each rebuilt index line as the main program builds it, sorted by title.
TEST_F(Installer, IndexReconstruitTrieParTitre)
{
    m.questionnaire("oka6_0001.zip", "Zazie");
    m.questionnaire("oka6_0002.zip", "Alice");
    m.questionnaire("OKA6_0003.ZIP", "moby Dick");
    m.d.ecrit("exercices/index.txt", "[otitre]Périmé|[fichier]oka6_9999.zip\r\n");
    m.archive("E-0030.zip", {}, {ligneEntete("1", "0", "")});
    QList<int> pas;
    Installation inst(m.ctx(), horlogeTest());
    Installation::Vue vue;
    vue.progressionIndex = [&pas](int p, int) { pas << p; };
    EXPECT_EQ(inst.installe(vue), Installation::Issue::Installee);
    EXPECT_EQ(pas, (QList<int>{1, 2, 3}));
    // The buffer is left empty.
    EXPECT_TRUE(QDir(m.tampon()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    const QString attendu = LigneIndex(m.ctx(), "oka6_0002.zip") + "\r\n" + LigneIndex(m.ctx(), "OKA6_0003.ZIP")
        + "\r\n" + LigneIndex(m.ctx(), "oka6_0001.zip") + "\r\n";
    EXPECT_EQ(m.d.lit("exercices/index.txt"), attendu);
    EXPECT_TRUE(attendu.startsWith("[otitre]Alice|"));
}

// Nothing of an earlier archive stays in the buffer for the next one.
TEST_F(Installer, TamponVideEntreDeuxArchives)
{
    m.archive("E-0040.zip", {{"sous/a.txt", "a"}, {"b.txt", "b"}}, {});
    m.archive("E-0041.zip", {}, {ligneFichier("sous\\a.txt", "", jours(10)), ligneFichier("b.txt", "", jours(10))});
    ccZip z;
    z.Init(m.maj() + "E-0040.zip");
    ASSERT_TRUE(z.Col().contains("sous/a.txt"));
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("a.txt"));
    EXPECT_FALSE(m.d.existe("sous/a.txt"));
    EXPECT_FALSE(m.d.existe("b.txt"));
}

// --- Signatures ------------------------------------------------------------

class Signatures : public Installer {
protected:
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk_, sk_);
        m.ctx().config.clePubliqueMaj = QByteArray(reinterpret_cast<char*>(pk_), sizeof pk_).toHex();
    }
    void signe(const QString& archive, bool fausse = false)
    {
        QByteArray donnees = litTout(archive);
        if (fausse)
            donnees += 'x';
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(donnees.constData()),
                             donnees.size(), sk_);
        m.d.ecritOctets(archive + ".sig", QByteArray(reinterpret_cast<char*>(sig), sizeof sig));
    }
    unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk_[crypto_sign_SECRETKEYBYTES];
};

TEST_F(Signatures, ValideInvalideAbsente)
{
    signe(m.archive("E-0050.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))}));
    signe(m.archive("E-0051.zip", {{"b.txt", "b"}}, {ligneFichier("b.txt", "", jours(10))}), true);
    m.archive("E-0052.zip", {{"c.txt", "c"}}, {ligneFichier("c.txt", "", jours(10))});
    m.d.ecritOctets("MAJ/E-0053.zip.sig", "court");
    m.archive("E-0053.zip", {{"d.txt", "d"}}, {ligneFichier("d.txt", "", jours(10))});
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", "E-0050.zip\r\nE-0051.zip\r\nE-0052.zip\r\nE-0053.zip\r\n");

    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
    EXPECT_FALSE(m.d.existe("b.txt"));
    EXPECT_FALSE(m.d.existe("c.txt"));
    EXPECT_FALSE(m.d.existe("d.txt"));
    const QStringList h = m.historique();
    EXPECT_TRUE(h.contains(Installation::ligneSignatureInvalide("E-0051.zip")));
    EXPECT_TRUE(h.contains(Installation::ligneSignatureAbsente("E-0052.zip")));
    EXPECT_TRUE(h.contains(Installation::ligneSignatureInvalide("E-0053.zip")));
    EXPECT_EQ(liste(m, NOM_INSTALLEES), QStringList{"E-0050.zip"});
    EXPECT_EQ(liste(m, NOM_TELECHARGEES), QStringList{"E-0050.zip"});
    EXPECT_EQ(listeFichiers(m.maj(), "E-*"), (QStringList{"E-0050.zip", "E-0050.zip.sig"}));
}

TEST_F(Signatures, SansCleConfigureeTout_EstInstalle)
{
    m.ctx().config.clePubliqueMaj.clear();
    m.archive("E-0060.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
}

TEST_F(Signatures, CleMalFormeeRefuseTout)
{
    signe(m.archive("E-0061.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))}));
    m.ctx().config.clePubliqueMaj = "1234";
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("a.txt"));
    EXPECT_TRUE(m.historique().contains(Installation::ligneSignatureInvalide("E-0061.zip")));
}

TEST_F(Signatures, OutilDesEditeurs)
{
    // The publishers' tool makes the key pair and the signature that the
    // updater accepts.
    const QString cle = m.racine() + "editeur.cle";
    QProcess p;
    p.start(SIGNE_MAJ, {"cle", cle});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString sortie = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(sortie.startsWith("[CLE_PUBLIQUE_MAJ]"));
    EXPECT_EQ(QFileInfo(cle).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    m.ctx().config.clePubliqueMaj = sortie.mid(18);
    const QString archive = m.archive("E-0070.zip", {{"a.txt", "a"}}, {ligneFichier("a.txt", "", jours(10))});
    p.start(SIGNE_MAJ, {"signe", cle, archive});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0);
    EXPECT_EQ(verifieSignature(m.ctx().config.clePubliqueMaj, archive), EtatSignature::Valide);
    p.start(SIGNE_MAJ, {"verifie", m.ctx().config.clePubliqueMaj, archive});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("a.txt"), "a");
}

} // namespace
