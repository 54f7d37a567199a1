// The ZIP layer on real archives: packing a folder, unpacking into a folder,
// archives that are not ZIP files, truncated or damaged, entry names that
// would reach outside the folder, encrypted entries and comments.
#include "EncapsulationZIP.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "ccZip.h"
#include "mZipDLLProc.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace oka;
using oka::test::InteractionTest;

namespace {

struct Entree {
    QByteArray nom;
    QByteArray contenu;
    zip_flags_t encodage = ZIP_FL_ENC_UTF_8;
};

// Writes an archive with libzip, entry names stored exactly as given.
void creeArchive(const QString& chemin, const QList<Entree>& entrees)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const Entree& e : entrees) {
        zip_source_t* s = zip_source_buffer(za, e.contenu.constData(), e.contenu.size(), 0);
        ASSERT_NE(s, nullptr);
        ASSERT_GE(zip_file_add(za, e.nom.constData(), s, e.encodage), 0) << e.nom.constData();
    }
    ASSERT_EQ(zip_close(za), 0);
}

struct EntreeLue {
    QString nom;
    int methode;
    quint16 drapeaux;   // general purpose bit flags of the central directory
};

// The entries of an archive as libzip reads them, plus the raw flags of the
// central directory records.
QList<EntreeLue> litArchive(const QString& chemin)
{
    QList<EntreeLue> r;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(chemin).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) {
        ADD_FAILURE() << "archive illisible " << chemin.toStdString() << " code " << err;
        return r;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        r.append({QString::fromUtf8(zip_get_name(za, i, 0)), int(st.comp_method), 0});
    }
    zip_discard(za);

    QFile f(chemin);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    int k = 0;
    for (qsizetype p = b.indexOf("PK\x01\x02"); p >= 0 && k < r.size(); p = b.indexOf("PK\x01\x02", p + 4))
        r[k++].drapeaux = quint16(uchar(b[p + 8]) | (uchar(b[p + 9]) << 8));
    return r;
}

// Every file under `racine`, relative, sorted.
QStringList arbre(const QString& racine)
{
    QStringList r;
    QDirIterator it(racine, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(racine).relativeFilePath(it.next());
    r.sort();
    return r;
}

QByteArray contenu(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<absent>");
    return f.readAll();
}

void ecrit(const QString& chemin, const QByteArray& octets)
{
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
}

// A questionnaire buffer: questions.txt and two pictures.
void remplitTampon(const QString& d)
{
    ecrit(d + "questions.txt", "[____otitre]Le Petit Prince\r\n[00__titre]Chapitre un\r\n");
    ecrit(d + "Couverture.jpg", QByteArray(3000, 'J'));
    ecrit(d + "fin.gif", QByteArray("GIF89a") + QByteArray(500, '\1'));
}

int lance(const QString& dossier, const QString& programme, const QStringList& args, QByteArray* sortie = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dossier);
    p.start(programme, args);
    if (!p.waitForFinished(30000))
        return -1;
    if (sortie)
        *sortie = p.readAllStandardOutput();
    return p.exitCode();
}

class Zip : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    InteractionTest ui;
    QString racine() const { return tmp.path() + '/'; }
};

} // namespace

TEST_F(Zip, PackingStoresBareNamesDeflated)
{
    const QString t = racine() + "tampon/";
    remplitTampon(t);
    const QString a = racine() + "oka6_1A2B.zip";
    CompresseDossier(t, a);

    const QList<EntreeLue> e = litArchive(a);
    ASSERT_EQ(e.size(), 3);
    QStringList noms;
    for (const EntreeLue& x : e) {
        noms << x.nom;
        EXPECT_EQ(x.methode, ZIP_CM_DEFLATE) << x.nom.toStdString();
    }
    noms.sort(Qt::CaseInsensitive);
    EXPECT_EQ(noms, QStringList({"Couverture.jpg", "fin.gif", "questions.txt"}));

    QByteArray liste;
    ASSERT_EQ(lance(racine(), "unzip", {"-l", a}, &liste), 0);
    EXPECT_TRUE(liste.contains("3 files")) << liste.constData();
    EXPECT_FALSE(liste.contains("tampon")) << liste.constData();
    ASSERT_EQ(lance(racine(), "unzip", {"-tq", a}), 0);

    // The names met are collected once each.
    ccZip z;
    z.Init(a);
    EXPECT_EQ(z.count(), 3);
    EXPECT_TRUE(z.Col().contains("questions.txt"));
    EXPECT_EQ(z.GetFile(0), QString());
    EXPECT_EQ(z.GetFile(4), QString());
    EXPECT_FALSE(z.GetFile(3).isEmpty());
}

TEST_F(Zip, PackingFlattensSubFoldersSkipsHiddenAndFlagsUtf8Names)
{
    const QString t = racine() + "tampon/";
    remplitTampon(t);
    ecrit(t + "images/Été.jpg", "photo");
    ecrit(t + "images/fin.gif", "a second fin.gif, below");
    ecrit(t + ".cache", "hidden");
    const QString a = racine() + "oka6_0001.zip";

    ccZip z;
    z.Init(a);
    const int code = z.AddFile(t + "*.*", true, true);
    EXPECT_NE(code, 0);   // the duplicate name is reported
    EXPECT_EQ(z.count(), 4);

    QStringList noms;
    for (const EntreeLue& x : litArchive(a)) {
        noms << x.nom;
        const bool utf8 = x.drapeaux & 0x0800;
        EXPECT_EQ(utf8, x.nom == QString("Été.jpg")) << x.nom.toStdString();
    }
    noms.sort();
    EXPECT_EQ(noms, QStringList({"Couverture.jpg", "fin.gif", "questions.txt", "Été.jpg"}));

    // The top folder's fin.gif is the one kept.
    const QString d = racine() + "sortie/";
    ExtraitArchive(d, a);
    EXPECT_TRUE(contenu(d + "fin.gif").startsWith("GIF89a"));
    EXPECT_EQ(contenu(d + "Été.jpg"), QByteArray("photo"));
}

TEST_F(Zip, PackingIntoAnExistingArchiveReplacesSameNamesAndKeepsOthers)
{
    const QString a = racine() + "oka6_0002.zip";
    creeArchive(a, {{"questions.txt", "ancien"}, {"ancienne.jpg", "vieux"}});
    const QString t = racine() + "tampon/";
    ecrit(t + "questions.txt", "nouveau");
    CompresseDossier(t, a);
    const QString d = racine() + "sortie/";
    ExtraitArchive(d, a);
    EXPECT_EQ(arbre(d), QStringList({"ancienne.jpg", "questions.txt"}));
    EXPECT_EQ(contenu(d + "questions.txt"), QByteArray("nouveau"));
}

TEST_F(Zip, PackingAnEmptyFolderCreatesNoArchive)
{
    const QString t = racine() + "vide/";
    QDir().mkpath(t);
    const QString a = racine() + "oka6_0003.zip";
    EXPECT_NE(CompresseDossier(t, a), 0);
    EXPECT_FALSE(QFileInfo::exists(a));
}

TEST_F(Zip, UnpackingEmptiesTheFolderFirstAndReplacesFiles)
{
    const QString t = racine() + "source/";
    remplitTampon(t);
    const QString a = racine() + "oka6_1A2B.zip";
    CompresseDossier(t, a);

    const QString d = racine() + "tampon/";
    ecrit(d + "ancien.txt", "reste d'un autre questionnaire");
    ecrit(d + "questions.txt", "ancienne version");
    ecrit(d + "garde/dedans.txt", "sous-dossier laissé tel quel");
    EXPECT_EQ(ExtraitArchive(d, a), 0);

    EXPECT_EQ(arbre(d), QStringList({"Couverture.jpg", "fin.gif", "garde/dedans.txt", "questions.txt"}));
    EXPECT_EQ(contenu(d + "questions.txt"), contenu(t + "questions.txt"));
    EXPECT_EQ(contenu(d + "Couverture.jpg"), contenu(t + "Couverture.jpg"));
    EXPECT_EQ(ui.sabliers(), 0);
}

TEST_F(Zip, BrokenArchivesLeaveTheFolderEmpty)
{
    const QString t = racine() + "source/";
    remplitTampon(t);
    const QString bon = racine() + "bon.zip";
    CompresseDossier(t, bon);
    const QByteArray octets = contenu(bon);

    const struct {
        const char* cas;
        QByteArray octets;
    } cas[] = {
        {"texte", "Ceci n'est pas une archive.\r\n"},
        {"vide", QByteArray()},
        {"moitie", octets.left(octets.size() / 2)},
        {"sans fin", octets.left(octets.size() - 10)},
        {"debut seul", octets.left(40)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const QString a = racine() + "casse.zip";
        ecrit(a, c.octets);
        const QString d = racine() + "tampon/";
        ecrit(d + "questions.txt", "ancien");
        ecrit(d + "autre.jpg", "ancien");
        ExtraitArchive(d, a);
        EXPECT_EQ(arbre(d), QStringList());
    }

    // A missing archive too.
    const QString d = racine() + "tampon/";
    ecrit(d + "questions.txt", "ancien");
    EXPECT_NE(ExtraitArchive(d, racine() + "absente.zip"), 0);
    EXPECT_EQ(arbre(d), QStringList());
}

TEST_F(Zip, ADamagedEntryLeavesNoPartialFile)
{
    // questions.txt stored uncompressed, so that its bytes can be damaged in
    // place; the other entry stays good.
    const QString a = racine() + "abime.zip";
    const QByteArray texte = QByteArray("[____otitre]Titre\r\n").repeated(200);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(a).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    zip_int64_t i = zip_file_add(za, "questions.txt", zip_source_buffer(za, texte.constData(), texte.size(), 0), 0);
    zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
    zip_file_add(za, "image.jpg", zip_source_buffer(za, "JPEG", 4, 0), 0);
    ASSERT_EQ(zip_close(za), 0);

    QByteArray octets = contenu(a);
    const qsizetype p = octets.indexOf(texte.left(40));
    ASSERT_GT(p, 0);
    octets[p + 1000] = 'X';
    ecrit(a, octets);

    const QString d = racine() + "tampon/";
    EXPECT_NE(ExtraitArchive(d, a), 0);
    EXPECT_EQ(arbre(d), QStringList({"image.jpg"}));
}

TEST_F(Zip, EntriesReachingOutsideAreRefusedAndTheOthersExtracted)
{
    const QString dehors = racine() + "dehors.txt";
    const QList<Entree> entrees = {
        {"../dehors.txt", "x"},
        {"a/../../dehors.txt", "x"},
        {"..\\dehors.txt", "x"},
        {QFile::encodeName(dehors), "x"},
        {"C:\\dehors.txt", "x"},
        {"C:dehors.txt", "x"},
        {"questions.txt", "bon"},
        {"chapitres/un.jpg", "image"},
    };
    const QString a = racine() + "piege.zip";
    creeArchive(a, entrees);
    const QString d = racine() + "tampon/";
    EXPECT_NE(ExtraitArchive(d, a), 0);

    EXPECT_FALSE(QFileInfo::exists(dehors));
    EXPECT_EQ(arbre(racine()), QStringList({"piege.zip", "tampon/chapitres/un.jpg", "tampon/questions.txt"}));
    ccZip z;
    z.Init(a);
    z.Decompress(d);
    EXPECT_TRUE(z.GetZipInfo().contains("refusé : ../dehors.txt")) << z.GetZipInfo().toStdString();
}

TEST(ZipNoms, SafeRelativePaths)
{
    const struct {
        const char* nom;
        const char* attendu;
    } cas[] = {
        {"questions.txt", "questions.txt"},
        {"a/b.jpg", "a/b.jpg"},
        {"a\\b.jpg", "a/b.jpg"},
        {"./a//b.jpg", "a/b.jpg"},
        {"images/", "images/"},
        {"Chap..1.jpg", "Chap..1.jpg"},
        {"..", ""},
        {"../x", ""},
        {"a/../../x", ""},
        {"a/..", ""},
        {"/etc/x", ""},
        {"\\\\serveur\\x", ""},
        {"C:\\x", ""},
        {"c:x", ""},
        {"a/b:c", ""},
        {"./", ""},
        {"", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(cheminEntreeSur(QString::fromUtf8(c.nom)), QString::fromUtf8(c.attendu)) << c.nom;
}

TEST_F(Zip, NamesInCp437OrUtf8BecomeThePlatformsNames)
{
    const QString a = racine() + "noms.zip";
    creeArchive(a, {{"\x82t\x82.jpg", "cp437", ZIP_FL_ENC_CP437}, {"Noël.gif", "utf8", ZIP_FL_ENC_UTF_8}});
    const QString d = racine() + "tampon/";
    EXPECT_EQ(ExtraitArchive(d, a), 0);
    EXPECT_EQ(contenu(d + QString("été.jpg")), QByteArray("cp437"));
    EXPECT_EQ(contenu(d + QString("Noël.gif")), QByteArray("utf8"));
}

TEST_F(Zip, EncryptedEntriesAskTheirPassword)
{
    const QString s = racine() + "source/";
    ecrit(s + "secret.txt", "le contenu secret");
    ecrit(s + "secret2.txt", "un autre secret");
    ecrit(s + "clair.txt", "en clair");
    const QString a = racine() + "chiffre.zip";
    ASSERT_EQ(lance(s, "zip", {"-q", "-P", "secret", a, "secret.txt", "secret2.txt"}), 0);
    ASSERT_EQ(lance(s, "zip", {"-q", a, "clair.txt"}), 0);
    const QString invite = "Please Enter The Password!";
    const QString d = racine() + "tampon/";

    {
        SCOPED_TRACE("empty answer: both encrypted entries skipped");
        ui.attendSaisie(invite, "").attendSaisie(invite, "");
        ExtraitArchive(d, a);
        EXPECT_EQ(arbre(d), QStringList({"clair.txt"}));
        EXPECT_FALSE(ui.resteAttentes());
    }
    {
        SCOPED_TRACE("cancelled, then the right password for the second entry");
        ui.attendSaisie(invite, "", true).attendSaisie(invite, "secret");
        ExtraitArchive(d, a);
        EXPECT_EQ(arbre(d), QStringList({"clair.txt", "secret2.txt"}));
        EXPECT_FALSE(ui.resteAttentes());
    }
    {
        SCOPED_TRACE("a wrong password asks again; the right one serves the next entry too");
        ui.attendSaisie(invite, "faux").attendSaisie(invite, "secret");
        ExtraitArchive(d, a);
        EXPECT_EQ(arbre(d), QStringList({"clair.txt", "secret.txt", "secret2.txt"}));
        EXPECT_EQ(contenu(d + "secret.txt"), QByteArray("le contenu secret"));
        EXPECT_EQ(contenu(d + "secret2.txt"), QByteArray("un autre secret"));
        EXPECT_FALSE(ui.resteAttentes());
    }
}

TEST_F(Zip, InitOnAMissingPath)
{
    ccZip z;
    z.setComm("reste d'avant");
    z.setLevel(9);
    const QString a = racine() + "absente.zip";
    z.Init(a);
    EXPECT_EQ(z.Name(), a);
    EXPECT_EQ(z.count(), 0);
    EXPECT_EQ(z.GetFile(1), QString());
    EXPECT_EQ(z.Comm(), QString());
    EXPECT_EQ(z.Level(), 5);
    EXPECT_FALSE(QFileInfo::exists(a));
}

TEST_F(Zip, CommentRoundTripAndLevels)
{
    const QString t = racine() + "tampon/";
    remplitTampon(t);
    const QString commentaire = "Questionnaire d'essai, créé à l'école";

    const struct {
        int niveau;
        int methode;
    } niveaux[] = {{0, ZIP_CM_STORE}, {9, ZIP_CM_DEFLATE}};
    for (const auto& n : niveaux) {
        SCOPED_TRACE(n.niveau);
        const QString a = racine() + QString("niveau%1.zip").arg(n.niveau);
        ccZip z;
        z.Init(a);
        z.setComm(commentaire);
        z.setLevel(n.niveau);
        EXPECT_EQ(z.AddFile(t + "*.*", true, true), 0);
        for (const EntreeLue& e : litArchive(a))
            EXPECT_EQ(e.methode, n.methode) << e.nom.toStdString();

        ccZip relu;
        relu.Init(a);
        EXPECT_EQ(relu.Comm(), commentaire);
        EXPECT_EQ(relu.count(), 3);
        QByteArray z2;
        ASSERT_EQ(lance(racine(), "unzip", {"-z", a}, &z2), 0);
        EXPECT_TRUE(QString::fromUtf8(z2).contains(commentaire)) << z2.constData();
    }

    // No comment written when Comm is empty.
    const QString a = racine() + "sans.zip";
    CompresseDossier(t, a);
    ccZip relu;
    relu.Init(a);
    EXPECT_EQ(relu.Comm(), QString());
}

TEST_F(Zip, DecompressWithAnEmptyTargetDoesNothing)
{
    const QString t = racine() + "source/";
    remplitTampon(t);
    const QString a = racine() + "a.zip";
    CompresseDossier(t, a);
    const QStringList avant = arbre(racine());
    ccZip z;
    z.Init(a);
    EXPECT_EQ(z.Decompress(QString()), 1);
    EXPECT_EQ(arbre(racine()), avant);
    EXPECT_EQ(arbre(QDir::currentPath()).filter("questions.txt"), QStringList());
}

TEST_F(Zip, DecompressOfOneNamedEntry)
{
    const QString a = racine() + "a.zip";
    creeArchive(a, {{"questions.txt", "q"}, {"Image.JPG", "i"}});
    ccZip z;
    z.Init(a);
    const QString d = racine() + "sortie/";
    EXPECT_EQ(z.Decompress(d, "image.jpg"), 0);
    EXPECT_EQ(arbre(d), QStringList({"Image.JPG"}));
}

namespace {
// Runs a nested ZIP operation from the first pending-events pass.
class InteractionImbriquee : public InteractionTest {
public:
    QString archive;
    int compteImbrique = -1;
    void evenements() override
    {
        if (compteImbrique >= 0 || archive.isEmpty())
            return;
        ccZip z;
        z.Init(archive);
        compteImbrique = z.count();
    }
};
} // namespace

TEST(ZipModule, AZipOperationStartedDuringAnotherIsRefused)
{
    QTemporaryDir tmp;
    const QString r = tmp.path() + '/';
    remplitTampon(r + "source/");
    InteractionImbriquee ui;
    const QString a = r + "a.zip";
    CompresseDossier(r + "source/", a);
    ui.archive = a;
    ui.compteImbrique = -1;
    ExtraitArchive(r + "tampon/", a);
    EXPECT_EQ(ui.compteImbrique, 0);
    EXPECT_EQ(arbre(r + "tampon/"), QStringList({"Couverture.jpg", "fin.gif", "questions.txt"}));
    ccZip z;
    z.Init(a);
    EXPECT_EQ(z.count(), 3);
}

// An archive that would write far more than any questionnaire or update
// (here 3 entries of 50 MiB of zeros, about 150 KB packed) is refused before
// anything is written; a small file that packs very well still goes through.
TEST_F(Zip, UneArchiveQuiEcriraitBienPlusQuElleNeContientEstRefusee)
{
    const QByteArray zeros(50 * 1024 * 1024, '\0');
    const QString a = racine() + "bombe.zip";
    creeArchive(a, {{"questions.txt", "bon"}, {"a.bin", zeros}, {"b.bin", zeros}, {"c.bin", zeros}});
    ASSERT_LT(QFileInfo(a).size(), 1024 * 1024);
    const QString d = racine() + "tampon/";
    EXPECT_NE(ExtraitArchive(d, a), 0);
    EXPECT_EQ(arbre(d), QStringList());

    const QString petite = racine() + "petite.zip";
    creeArchive(petite, {{"questions.txt", "bon"}, {"blanc.bmp", QByteArray(2 * 1024 * 1024, '\0')}});
    const QString d2 = racine() + "tampon2/";
    EXPECT_EQ(ExtraitArchive(d2, petite), 0);
    EXPECT_EQ(arbre(d2), QStringList({"blanc.bmp", "questions.txt"}));
}

// An entry name that says it is UTF-8 and is not: the archive stays
// readable, that entry is read under its raw bytes (Windows-1252 here) and
// the other entries are extracted as usual.
TEST_F(Zip, UnNomQuiNEstPasDeLUtf8NEmpechePasLesAutres)
{
    const QString a = racine() + "noms.zip";
    creeArchive(a, {{"questions.txt", "bon"}, {"caf\xE9.txt", "raw", ZIP_FL_ENC_RAW}, {"images/fin.jpg", "jpg"}});
    // The UTF-8 flag (bit 11) set on every entry, local and central headers.
    QByteArray b = contenu(a);
    for (const char* sig : {"PK\x03\x04", "PK\x01\x02"}) {
        const int decalage = sig[2] == '\x03' ? 6 : 8;
        for (qsizetype p = b.indexOf(sig); p >= 0; p = b.indexOf(sig, p + 4))
            b[p + decalage + 1] = char(uchar(b[p + decalage + 1]) | 0x08);
    }
    ecrit(a, b);
    const QString d = racine() + "tampon/";
    EXPECT_EQ(ExtraitArchive(d, a), 0);
    EXPECT_EQ(arbre(d), QStringList({QString::fromUtf8("café.txt"), "images/fin.jpg", "questions.txt"}));
    EXPECT_EQ(contenu(d + "questions.txt"), QByteArray("bon"));
    ccZip z;
    z.Init(a);
    EXPECT_EQ(z.Col(), QStringList({"questions.txt", QString::fromUtf8("café.txt"), "images/fin.jpg"}));
    QByteArray lu;
    EXPECT_EQ(ccZip::LitEntree(a, "questions.txt", lu), 0);
    EXPECT_EQ(lu, QByteArray("bon"));
}

// Reading one entry in memory: a small archive is read whole from one
// opening and unpacked from memory, a large one in place; either way the
// code, the bytes and the presence are those of the reading by path, for
// sound, damaged and missing archives alike, and from several threads at
// once.
TEST_F(Zip, ReadingAnEntryInMemoryGivesWhatTheReadingByPathGives)
{
    const QByteArray questions = "[____otitre]Le Petit Prince\r\n[00__titre]Un\r\n";
    QByteArray bruit;
    quint32 x = 12345;
    for (int i = 0; i < 1300 * 1024; ++i) {
        x = x * 1103515245u + 12345u;
        bruit += char(x >> 24);
    }
    const QString r = racine();
    creeArchive(r + "petite.zip", {{"questions.txt", questions}, {"Couv.jpg", QByteArray(2000, 'J')}});
    creeArchive(r + "grande.zip", {{"Couv.jpg", bruit}, {"questions.txt", questions}});
    ASSERT_GT(QFileInfo(r + "grande.zip").size(), 1 << 20);
    creeArchive(r + "majuscules.zip", {{"QUESTIONS.TXT", questions}});
    creeArchive(r + "sans.zip", {{"Couv.jpg", "J"}});
    creeArchive(r + "dossier.zip", {{"sous/questions.txt", questions}});
    const QByteArray petite = contenu(r + "petite.zip");
    ecrit(r + "tronquee.zip", petite.left(petite.size() / 2));
    ecrit(r + "vide.zip", QByteArray());
    ecrit(r + "fin_seule.zip", QByteArray("PK\x05\x06", 4));
    ecrit(r + "texte.zip", "pas une archive");
    QDir().mkpath(r + "repertoire.zip");
    creeArchive(r + "faux_utf8.zip", {{"questions.txt", questions}, {"caf\xE9.txt", "raw", ZIP_FL_ENC_RAW}});
    {
        QByteArray b = contenu(r + "faux_utf8.zip");
        for (const char* sig : {"PK\x03\x04", "PK\x01\x02"}) {
            const int decalage = sig[2] == '\x03' ? 6 : 8;
            for (qsizetype p = b.indexOf(sig); p >= 0; p = b.indexOf(sig, p + 4))
                b[p + decalage + 1] = char(uchar(b[p + decalage + 1]) | 0x08);
        }
        ecrit(r + "faux_utf8.zip", b);
    }
    // Damage the compressed data of questions.txt in a copy: its CRC fails.
    {
        QByteArray b = petite;
        const qsizetype p = b.indexOf("questions.txt") + 13 + 10;
        for (qsizetype k = p; k < p + 8 && k < b.size(); ++k)
            b[k] = char(~uchar(b[k]));
        ecrit(r + "abimee.zip", b);
    }

    const struct {
        const char* nom;
        int code;
        bool presente;
        bool lue;
    } cas[] = {
        {"petite.zip", 0, true, true},      {"grande.zip", 0, true, true},    {"majuscules.zip", 0, true, true},
        {"faux_utf8.zip", 0, true, true},   {"sans.zip", 1, true, false},     {"dossier.zip", 1, true, false},
        {"tronquee.zip", 2, true, false},   {"vide.zip", 2, true, false},     {"fin_seule.zip", -1, true, false},
        {"texte.zip", 2, true, false},      {"abimee.zip", -1, true, false},  {"repertoire.zip", 9, false, false},
        {"absente.zip", 9, false, false},
    };
    for (const auto& c : cas) {
        const QString a = r + c.nom;
        QByteArray parChemin;
        const int attendu = mZipDLLProc::litEntree(a, "questions.txt", parChemin);
        QByteArray lu = "avant";
        bool presente = !c.presente;
        const int code = ccZip::LitEntree(a, "questions.txt", lu, &presente);
        EXPECT_EQ(code, attendu) << c.nom;
        if (c.code >= 0) {
            EXPECT_EQ(code, c.code) << c.nom;
        } else {
            EXPECT_NE(code, 0) << c.nom;
        }
        EXPECT_EQ(lu, parChemin) << c.nom;
        EXPECT_EQ(presente, c.presente) << c.nom;
        EXPECT_EQ(lu == questions, c.lue) << c.nom;
        if (!c.lue) {
            EXPECT_TRUE(lu.isEmpty()) << c.nom;
        }
    }

    // Several threads at once, each on its own archives.
    std::atomic<int> ecarts{0};
    std::vector<std::thread> fils;
    for (int t = 0; t < 6; ++t)
        fils.emplace_back([&, t] {
            for (int k = 0; k < 40; ++k) {
                const auto& c = cas[size_t(t + k) % std::size(cas)];
                QByteArray lu;
                bool presente = false;
                const int code = ccZip::LitEntree(r + c.nom, "questions.txt", lu, &presente);
                if ((code == 0) != c.lue || presente != c.presente || (c.lue && lu != questions))
                    ++ecarts;
            }
        });
    for (std::thread& f : fils)
        f.join();
    EXPECT_EQ(ecarts.load(), 0);
}
