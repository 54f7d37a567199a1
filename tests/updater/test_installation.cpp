// Installation of the archives of MAJ/: the installed list, the archive
// checks (damaged, not a ZIP, without a script), the signed catalogue, the
// end of the program on a script that cannot be loaded, and the index
// rebuild. Every archive here is listed in a catalogue signed by the
// publisher's tool, as on a real server.
#include "ChargeurScript.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "OutilsMAJ.h"
#include "ScriptInstallation.h"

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
    void SetUp() override { m.editeur(); }
    InteractionTest ui;
    DossierMAJ m;
};

TEST_F(Installer, SeuleLaNouvelleArchiveEstInstallee)
{
    m.archive("E-0001.zip", {{"un.txt", "un"}}, {ligneFichier("un.txt", "", jours(10))});
    m.archive("E-0002.zip", {{"deux.txt", "deux"}}, {ligneEntete("13/03/2026", "1", ""), ligneFichier("deux.txt", "", jours(10))});
    m.signe({"E-0001.zip", "E-0002.zip"});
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
    m.signe({"E-0003.zip"});
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("seul.txt"));
    EXPECT_EQ(liste(m, NOM_INSTALLEES), QStringList{"E-0003.zip"});
    EXPECT_TRUE(m.historique().isEmpty());
}

// A damaged archive that the publisher signed as it was (a CRC that does
// not match), and archives changed after they were signed (not a ZIP, cut
// short), are not installed, are said in the history, and leave MAJ/ and
// the received list; the sound archive beside them is installed.
TEST_F(Installer, ArchiveEndommageeOuPasZipNonInstallee)
{
    m.archive("E-0004.zip", {{"h.txt", "h"}}, {ligneFichier("h.txt", "", jours(10))});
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
    m.archive("E-0006.zip", {{"g.txt", QByteArray(5000, 'g')}}, {ligneFichier("g.txt", "", jours(10))});
    m.archive("E-0007.zip", {{"bon.txt", "bon"}}, {ligneFichier("bon.txt", "", jours(10))});
    m.signe({"E-0004.zip", "E-0005.zip", "E-0006.zip", "E-0007.zip"});
    // After the signature: not a ZIP any more, and cut short.
    m.d.ecritOctets("MAJ/E-0004.zip", "ceci n'est pas une archive");
    m.d.ecritOctets("MAJ/E-0006.zip", litTout(m.maj() + "E-0006.zip").left(200));
    m.d.ecrit("MAJ/MAJ_Telechargees.dat", "E-0004.zip\r\nE-0005.zip\r\nE-0006.zip\r\nE-0007.zip\r\n");

    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("h.txt"));
    EXPECT_FALSE(m.d.existe("f.txt"));
    EXPECT_FALSE(m.d.existe("g.txt"));
    const QStringList h = m.historique();
    EXPECT_EQ(h.mid(0, 4), (QStringList{Installation::ligneNonConforme("E-0004.zip"),
                                         Installation::ligneEndommagee("E-0005.zip"),
                                         Installation::ligneNonConforme("E-0006.zip"),
                                         Installation::ligneEnAttente("E-0007.zip", "E-0004.zip")}));
    // The updates follow their sequence numbers: the sound one waits for
    // the ones before it, which the publisher must withdraw or mend.
    EXPECT_FALSE(m.d.existe("bon.txt"));
    EXPECT_EQ(liste(m, NOM_INSTALLEES), QStringList{});
    EXPECT_EQ(liste(m, NOM_TELECHARGEES), QStringList{"E-0007.zip"});
    EXPECT_EQ(listeFichiers(m.maj(), "*.zip"), QStringList{"E-0007.zip"});

    // Withdrawn by the next catalogue: the sound one is installed.
    m.signe({"E-0007.zip"});
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_EQ(m.d.lit("bon.txt"), "bon");
    EXPECT_EQ(liste(m, NOM_INSTALLEES), QStringList{"E-0007.zip"});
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
    m.signe({"E-0010.zip", "E-0011.zip", "E-0012.zip"});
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
    m.signe({"E-0020.zip"});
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
    m.signe({"E-0021.zip"});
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
    m.signe({"E-0030.zip"});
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
    m.signe({"E-0040.zip", "E-0041.zip"});
    ccZip z;
    z.Init(m.maj() + "E-0040.zip");
    ASSERT_TRUE(z.Col().contains("sous/a.txt"));
    EXPECT_EQ(installe(m), Installation::Issue::Installee);
    EXPECT_FALSE(m.d.existe("a.txt"));
    EXPECT_FALSE(m.d.existe("sous/a.txt"));
    EXPECT_FALSE(m.d.existe("b.txt"));
}

} // namespace
