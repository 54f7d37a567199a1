// Atomic and durable writes, the temporary files they leave when interrupted,
// and case-insensitive lookups with one folder listing per operation.
#include "DossierTest.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "InteractionTest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

using namespace oka;
using oka::test::DossierTest;

namespace {

// Runs a shell command in another process (another workstation's program,
// as far as this one can tell).
void autreProcessus(const QString& commande)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commande});
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << commande.toStdString();
}

QStringList temporaires(const QString& dossier)
{
    QStringList r;
    for (const QString& n : QDir(dossier).entryList(QDir::Files | QDir::Hidden))
        if (estNomTemporaire(n))
            r << n;
    return r;
}

void vieillit(const QString& chemin, int secondes)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondes), QFileDevice::FileModificationTime));
}

// A process id that ran here and has ended.
qint64 processusTermine()
{
    QProcess p;
    p.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.05")});
    p.waitForStarted(5000);
    const qint64 pid = p.processId();
    p.waitForFinished(5000);
    return pid;
}

} // namespace

TEST(Lookups, UnNomEcritOuRetireParUnAutreProcessusEntreDeuxOperations)
{
    DossierTest d(false);
    const QString e = d.ctx().dossierEtablissement;
    const QString q = QStringLiteral("'") + e;
    {
        OperationDossiers op;
        EXPECT_FALSE(FichierExiste(e + QStringLiteral("PARAM.TXT")));
    }
    autreProcessus(QStringLiteral("printf '[ASTUCE]0\\r\\n' > %1param.txt'").arg(q));
    {
        OperationDossiers op;
        EXPECT_EQ(resoutNom(e, QStringLiteral("PARAM.TXT")), e + QStringLiteral("param.txt"));
        EXPECT_EQ(LitCleFichier(QStringLiteral("[ASTUCE]"), e + QStringLiteral("Param.txt")), QStringLiteral("0"));
    }
    autreProcessus(QStringLiteral("rm %1param.txt'").arg(q));
    {
        OperationDossiers op;
        EXPECT_FALSE(FichierExiste(e + QStringLiteral("PARAM.TXT")));
        EXPECT_EQ(resoutNom(e, QStringLiteral("PARAM.TXT")), e + QStringLiteral("PARAM.TXT"));
    }
    // Outside an operation nothing is remembered either.
    autreProcessus(QStringLiteral("printf x > %1Index.TXT'").arg(q));
    EXPECT_EQ(resoutNom(e, QStringLiteral("index.txt")), e + QStringLiteral("Index.TXT"));
    autreProcessus(QStringLiteral("rm %1Index.TXT'").arg(q));
    EXPECT_FALSE(FichierExiste(e + QStringLiteral("index.txt")));
}

TEST(Lookups, UnDossierEstListeUneFoisParOperationEtDeNouveauApresUneEcriture)
{
    DossierTest d(false);
    const QString e = d.ctx().dossierEtablissement;
    for (int i = 0; i < 50; ++i)
        d.ecrit(QStringLiteral("etablissement/01%1_elv.txt").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("[_NOM]x\r\n"));
    d.ecrit(QStringLiteral("etablissement/00___GRP.TXT"), QStringLiteral("[NOM]a\r\n"));

    // Outside an operation: one listing per name that is not there as given.
    qint64 avant = nombreListages();
    for (int i = 0; i < 36; ++i)
        FichierExiste(e + QStringLiteral("00%1_elv.txt").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(nombreListages() - avant, 36);

    OperationDossiers op;
    avant = nombreListages();
    for (int i = 0; i < 36; ++i)
        EXPECT_FALSE(FichierExiste(e + QStringLiteral("00%1_elv.txt").arg(i, 2, 10, QLatin1Char('0'))));
    EXPECT_EQ(resoutNom(e, QStringLiteral("00___grp.txt")), e + QStringLiteral("00___GRP.TXT"));
    EXPECT_EQ(nombreListages() - avant, 1);
    // Names that exist as given are found without any listing.
    avant = nombreListages();
    EXPECT_TRUE(FichierExiste(e + QStringLiteral("0107_elv.txt")));
    EXPECT_EQ(nombreListages() - avant, 0);
    // A write of this operation into the folder: listed again, and seen.
    ASSERT_TRUE(EcritFichier(e + QStringLiteral("0005_ELV.TXT"), QStringLiteral("[_NOM]y\r\n")));
    EXPECT_EQ(resoutNom(e, QStringLiteral("0005_elv.txt")), e + QStringLiteral("0005_ELV.TXT"));
    ASSERT_TRUE(creeExclusif(e + QStringLiteral("0006_Elv.txt"), "[_NOM]z\r\n"));
    EXPECT_EQ(resoutNom(e, QStringLiteral("0006_elv.txt")), e + QStringLiteral("0006_Elv.txt"));
    ASSERT_TRUE(supprimeFichier(e + QStringLiteral("0006_Elv.txt")));
    EXPECT_FALSE(FichierExiste(e + QStringLiteral("0006_elv.txt")));
    // A name written as given by another process during the operation is found.
    autreProcessus(QStringLiteral("printf x > '") + e + QStringLiteral("0007_elv.txt'"));
    EXPECT_TRUE(FichierExiste(e + QStringLiteral("0007_elv.txt")));
}

// A folder of a few thousand names, some only in another case, some in two
// cases at once, some not ASCII: every lookup of one operation gives what a
// search of the whole folder gives (the name as given when it is there, else
// the first in list order of those equal without regard to case, else none).
TEST(Lookups, UnGrandDossierDonneCeQueDonneUneRechercheDeTousLesNoms)
{
    DossierTest d(false);
    const QString e = d.ctx().dossierEtablissement;
    QStringList noms;
    for (int i = 0; i < 1500; ++i) {
        const QString n = QStringLiteral("%1_elv.txt").arg(i, 4, 10, QLatin1Char('0'));
        switch (i % 7) {
        case 0: noms << n; break;
        case 1: noms << n.toUpper(); break;
        case 2: noms << QStringLiteral("%1_Elv.TXT").arg(i, 4, 10, QLatin1Char('0')); break;
        case 3:   // two spellings of one name
            noms << n.toUpper() << QStringLiteral("%1_eLV.txt").arg(i, 4, 10, QLatin1Char('0'));
            break;
        case 4: noms << QStringLiteral("élève %1.txt").arg(i); break;
        case 5: noms << QStringLiteral("ÉLÈVE %1.TXT").arg(i) << QStringLiteral("Élève %1.txt").arg(i); break;
        default: break;   // not there in any case
        }
    }
    for (const QString& n : std::as_const(noms)) {
        QFile f(e + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << n.toStdString();
    }
    auto cle = [](const QString& n) {
        for (const QChar c : n)
            if (c.unicode() >= 0x80)
                return n.toCaseFolded();
        return n.toLower();
    };
    QStringList cles;
    for (const QString& n : std::as_const(noms))
        cles << cle(n);
    auto attendu = [&](const QString& q) {
        if (noms.contains(q))
            return e + q;
        const QString k = cle(q);
        QString meilleur;
        for (qsizetype i = 0; i < noms.size(); ++i)
            if (cles[i] == k && (meilleur.isEmpty() || ordreListe(noms[i], meilleur)))
                meilleur = noms[i];
        return e + (meilleur.isEmpty() ? q : meilleur);
    };
    QStringList questions;
    for (int i = 0; i < 1500; ++i) {
        const QString n = QStringLiteral("%1_elv.txt").arg(i, 4, 10, QLatin1Char('0'));
        questions << n << n.toUpper() << QStringLiteral("élève %1.txt").arg(i) << QStringLiteral("ÉLÈVE %1.txt").arg(i);
    }
    OperationDossiers op;
    const qint64 avant = nombreListages();
    int trouves = 0;
    for (const QString& q : std::as_const(questions)) {
        const QString r = resoutNom(e, q);
        ASSERT_EQ(r, attendu(q)) << q.toStdString();
        trouves += r != e + q || noms.contains(q);
    }
    EXPECT_EQ(nombreListages() - avant, 1);
    EXPECT_GT(trouves, 2500);   // 6 places in 7 have a name, in one case or another
}

TEST(Ecritures, LesDonneesSontSynchroniseesLeBrouillonJamais)
{
    DossierTest d(false);
    const QString tampon = d.ctx().dossierTampon;
    QDir().mkpath(tampon);
    declareDossierBrouillon(tampon);
    const QString fiche = d.ctx().dossierEtablissement + QStringLiteral("0000_elv.txt");

    Synchronisations avant = nombreSynchronisations();
    ASSERT_TRUE(EcritFichier(fiche, QStringLiteral("[_NOM]Léa\r\n")));
    Synchronisations apres = nombreSynchronisations();
    EXPECT_EQ(apres.donnees - avant.donnees, 1);
    EXPECT_EQ(apres.dossiers - avant.dossiers, 1);
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]Léa\r\n"));

    avant = nombreSynchronisations();
    ASSERT_TRUE(creeExclusif(d.ctx().dossierEtablissement + QStringLiteral("0001_elv.txt"), "[_NOM]x\r\n"));
    apres = nombreSynchronisations();
    EXPECT_EQ(apres.donnees - avant.donnees, 1);
    EXPECT_EQ(apres.dossiers - avant.dossiers, 1);

    // Scratch: the buffer folder, whatever writes there.
    avant = nombreSynchronisations();
    ASSERT_TRUE(EcritFichier(tampon + QStringLiteral("questions.txt"), QStringLiteral("[____otitre]x\r\n")));
    ASSERT_TRUE(SauveEnregistrement(tampon + QStringLiteral("questions.txt"), QStringLiteral("[____otitre]y\r\n")));
    ASSERT_TRUE(creeExclusif(tampon + QStringLiteral("image.jpg"), "x"));
    apres = nombreSynchronisations();
    EXPECT_EQ(apres.donnees, avant.donnees);
    EXPECT_EQ(apres.dossiers, avant.dossiers);
    EXPECT_EQ(d.lit(QStringLiteral("tampon/questions.txt")).isEmpty(), false);
    declareDossierBrouillon(QString());
    EXPECT_FALSE(estBrouillon(tampon + QStringLiteral("questions.txt")));
}

TEST(Ecritures, UneEcritureQuiEchoueLaisseLaCibleEtAucunTemporaire)
{
    DossierTest d(false);
    const QString e = d.ctx().dossierEtablissement;
    const QString fiche = e + QStringLiteral("0000_elv.txt");
    ASSERT_TRUE(EcritFichier(fiche, QStringLiteral("[_NOM]ancien\r\n")));
    ::chmod(QFile::encodeName(fiche).constData(), 0640);
    {
        EcritureAtomique w(fiche);
        ASSERT_TRUE(w.ouverte());
        ASSERT_TRUE(w.ecrit(QByteArray("[_NOM]neuf")));
        EXPECT_EQ(temporaires(e).size(), 1);
        // Abandoned (destroyed without termine): the old file stays.
    }
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]ancien\r\n"));
    EXPECT_TRUE(temporaires(e).isEmpty());
    // A successful rewrite keeps the file's permissions.
    ASSERT_TRUE(EcritFichier(fiche, QStringLiteral("[_NOM]neuf\r\n")));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fiche).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(temporaires(e).isEmpty());
    // A folder that is missing: nothing written, nothing left.
    EXPECT_FALSE(ecritOctetsAtomique(d.racine() + QStringLiteral("absent/x.txt"), "x"));
    EXPECT_FALSE(QDir(d.racine() + QStringLiteral("absent")).exists());
}

TEST(Temporaires, LeNomEstReconnaissable)
{
    const QString n = nomTemporaire(QStringLiteral("/e/0000_elv.txt"), QStringLiteral("a1B2c3")).mid(3);
    EXPECT_TRUE(n.startsWith(QStringLiteral("0000_elv.txt.~oka.")));
    EXPECT_TRUE(estNomTemporaire(n));
    for (const char* autre : {"0000_elv.txt", "index.tmp", "index.txt", "oka6_1A01.zip", "param.txt.~oka", "x.~oka.1234567.1.abcdef",
                              "x.~oka.0123abcd.12.abcde", "x.~oka.0123abcd..abcdef"})
        EXPECT_FALSE(estNomTemporaire(QString::fromLatin1(autre))) << autre;
}

TEST(Temporaires, LesRestesSontBalayesCeuxDUnAutrePosteEnCoursSontGardes)
{
    DossierTest d(false);
    const QString e = d.ctx().dossierEtablissement;
    const QString fiche = e + QStringLiteral("0000_elv.txt");
    ASSERT_TRUE(EcritFichier(fiche, QStringLiteral("[_NOM]Léa\r\n")));

    // This workstation, a process that has ended: removed at once.
    QString ici = nomTemporaire(fiche, QStringLiteral("AAAAAA"));
    const qint64 moi = QCoreApplication::applicationPid();
    const qint64 mort = processusTermine();
    ici.replace(QStringLiteral(".%1.").arg(moi), QStringLiteral(".%1.").arg(mort));
    // This workstation, a process still running: kept while young.
    QProcess vivant;
    vivant.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(vivant.waitForStarted());
    QString enCours = nomTemporaire(fiche, QStringLiteral("BBBBBB"));
    enCours.replace(QStringLiteral(".%1.").arg(moi), QStringLiteral(".%1.").arg(vivant.processId()));
    QString vieuxEnCours = nomTemporaire(fiche, QStringLiteral("CCCCCC"));
    vieuxEnCours.replace(QStringLiteral(".%1.").arg(moi), QStringLiteral(".%1.").arg(vivant.processId()));
    // Another workstation: kept while younger than a minute, removed after.
    const QString ailleurs = fiche + QStringLiteral(".~oka.0badf00d.%1.DDDDDD").arg(mort);
    const QString vieuxAilleurs = fiche + QStringLiteral(".~oka.0badf00d.77.EEEEEE");
    // An interrupted archive packing, young and old.
    const QString zipJeune = d.ctx().dossierExercices + QStringLiteral("oka6_1A01.zip.Xy12Zt");
    const QString zipVieux = d.ctx().dossierExercices + QStringLiteral("oka6_1A02.zip.Ab34Cd");
    for (const QString& f : {ici, enCours, vieuxEnCours, ailleurs, vieuxAilleurs, zipJeune, zipVieux})
        d.ecritOctets(f, "[_NOM]moi");
    vieillit(vieuxEnCours, 120);
    vieillit(vieuxAilleurs, 61);
    vieillit(zipVieux, 3600);
    // The program's own files are never taken for leftovers, however old.
    d.ecrit(QStringLiteral("exercices/index.tmp"), QStringLiteral("x"));
    vieillit(d.ctx().dossierExercices + QStringLiteral("index.tmp"), 3600);
    vieillit(fiche, 3600);

    EXPECT_EQ(BalayeTemporaires(e), 3);
    EXPECT_EQ(BalayeTemporaires(d.ctx().dossierExercices), 1);
    EXPECT_FALSE(QFile::exists(ici));
    EXPECT_TRUE(QFile::exists(enCours));
    EXPECT_FALSE(QFile::exists(vieuxEnCours));
    EXPECT_TRUE(QFile::exists(ailleurs));
    EXPECT_FALSE(QFile::exists(vieuxAilleurs));
    EXPECT_TRUE(QFile::exists(zipJeune));
    EXPECT_FALSE(QFile::exists(zipVieux));
    EXPECT_TRUE(QFile::exists(d.ctx().dossierExercices + QStringLiteral("index.tmp")));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]Léa\r\n"));
    vivant.kill();
    vivant.waitForFinished(5000);
    // Its writer gone, the young one goes too at the next sweep.
    EXPECT_EQ(BalayeTemporaires(e), 1);
    EXPECT_TRUE(QFile::exists(ailleurs));
}

namespace {
// Makes the next `n` calls of a system function fail with EBUSY, as a share
// does while another workstation holds the file open.
struct Refus {
    int restants;
    int vus = 0;
    explicit Refus(int n) : restants(n) {}
};
} // namespace

TEST(Partage, UnRenommageRefuseEstReessayeEtLaSeuleCopieNestJamaisPerdue)
{
    DossierTest d(false);
    const QString e = d.ctx().dossierEtablissement;
    const QString fiche = e + QStringLiteral("0000_elv.txt");
    auto refus = std::make_shared<Refus>(3);
    AppelsSysteme a;
    a.reprisesMs = 200;
    a.renomme = [refus](const char* de, const char* vers) {
        if (std::strstr(vers, ".~oka."))
            return ::rename(de, vers);   // a new name beside: the server has no reason to refuse
        ++refus->vus;
        if (refus->restants != 0) {
            if (refus->restants > 0)
                --refus->restants;
            errno = EBUSY;
            return -1;
        }
        return ::rename(de, vers);
    };
    fixeAppelsSysteme(a);

    // Refused three times, then accepted: the write succeeds.
    ASSERT_TRUE(EcritFichier(fiche, QStringLiteral("[_NOM]Léa\r\n")));
    EXPECT_EQ(refus->vus, 4);
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]Léa\r\n"));
    EXPECT_TRUE(temporaires(e).isEmpty());

    // Refused for good while the old file is there: the old file stays whole.
    refus->restants = -1;
    EXPECT_FALSE(EcritFichier(fiche, QStringLiteral("[_NOM]Paul\r\n")));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]Léa\r\n"));
    EXPECT_TRUE(temporaires(e).isEmpty());

    // Refused for good while the target is missing (a client that deleted it
    // before renaming): the new data stay whole beside it, and the question
    // comes after the retries.
    QFile::remove(fiche);
    {
        oka::test::InteractionTest ui;
        ui.attendMessage(QStringLiteral("Problème temporaire réseau."),
                         QStringLiteral("Le réseau est occupé. Voulez-vous tenter une nouvelle sauvegarde des modifications ?"),
                         Icone::Avertissement, Boutons::OuiNon, Reponse::Non);
        EXPECT_FALSE(SauveEnregistrement(fiche, QStringLiteral("[_NOM]Paul\r\n[_AFA]\r\n")));
    }
    const QStringList gardees = temporaires(e);
    ASSERT_EQ(gardees.size(), 1);
    EXPECT_TRUE(gardees[0].endsWith(QStringLiteral(".complet")));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/") + gardees[0]), QStringLiteral("[_NOM]Paul\r\n"));
    // Not even an old one goes while its target is missing: the next sweep
    // puts it in place.
    fixeAppelsSysteme(AppelsSysteme{});
    vieillit(e + gardees[0], 3600);
    EXPECT_EQ(BalayeTemporaires(e), 1);
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0000_elv.txt")), QStringLiteral("[_NOM]Paul\r\n"));
    EXPECT_TRUE(temporaires(e).isEmpty());
}

// A file written beside by other means (an archive, an export, a download)
// takes its place the same way: a rename refused for a moment is tried again,
// one refused for good leaves both files as they were.
TEST(Partage, UnRemplacementRefuseEstReessaye)
{
    DossierTest d(false);
    const QString ex = d.ctx().dossierExercices;
    d.ecrit(QStringLiteral("exercices/index.txt"), QStringLiteral("ancien\r\n"));
    d.ecrit(QStringLiteral("exercices/index.tmp"), QStringLiteral("nouveau\r\n"));
    auto refus = std::make_shared<Refus>(2);
    AppelsSysteme a;
    a.reprisesMs = 200;
    a.renomme = [refus](const char* de, const char* vers) {
        ++refus->vus;
        if (refus->restants != 0) {
            if (refus->restants > 0)
                --refus->restants;
            errno = EBUSY;
            return -1;
        }
        return ::rename(de, vers);
    };
    fixeAppelsSysteme(a);
    EXPECT_TRUE(remplaceFichier(ex + QStringLiteral("index.tmp"), ex + QStringLiteral("index.txt")));
    EXPECT_EQ(refus->vus, 3);
    EXPECT_EQ(d.lit(QStringLiteral("exercices/index.txt")), QStringLiteral("nouveau\r\n"));
    EXPECT_FALSE(d.existe(QStringLiteral("exercices/index.tmp")));

    d.ecrit(QStringLiteral("exercices/index.tmp"), QStringLiteral("encore\r\n"));
    refus->restants = -1;
    EXPECT_FALSE(remplaceFichier(ex + QStringLiteral("index.tmp"), ex + QStringLiteral("index.txt")));
    EXPECT_EQ(d.lit(QStringLiteral("exercices/index.txt")), QStringLiteral("nouveau\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("exercices/index.tmp")), QStringLiteral("encore\r\n"));
    fixeAppelsSysteme(AppelsSysteme{});
}

TEST(Partage, UneSuppressionRefuseeEstReessayee)
{
    DossierTest d(false);
    const QString fiche = d.ctx().dossierEtablissement + QStringLiteral("0005_elv.txt");
    d.ecrit(QStringLiteral("etablissement/0005_elv.txt"), QStringLiteral("[_NOM]##occupé##\r\n"));
    auto refus = std::make_shared<Refus>(2);
    AppelsSysteme a;
    a.reprisesMs = 200;
    a.supprime = [refus](const char* c) {
        ++refus->vus;
        if (refus->restants != 0) {
            if (refus->restants > 0)
                --refus->restants;
            errno = EBUSY;
            return -1;
        }
        return ::unlink(c);
    };
    fixeAppelsSysteme(a);
    EXPECT_TRUE(supprimeFichier(fiche));
    EXPECT_EQ(refus->vus, 3);
    EXPECT_FALSE(QFile::exists(fiche));
    EXPECT_TRUE(supprimeFichier(fiche));   // already gone: nothing to do
    // Refused for good: reported.
    d.ecrit(QStringLiteral("etablissement/0005_elv.txt"), QStringLiteral("[_NOM]##occupé##\r\n"));
    refus->restants = -1;
    EXPECT_FALSE(supprimeFichier(fiche));
    EXPECT_TRUE(QFile::exists(fiche));
    fixeAppelsSysteme(AppelsSysteme{});
}
