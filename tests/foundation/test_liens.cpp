// Shared folders: the modes of what is made there, and the symbolic links
// another account may plant in them, which no write follows.
#include "DossierTest.h"
#include "Dossiers.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "Partage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace oka;

namespace {

QByteArray n(const QString& c)
{
    return QFile::encodeName(c);
}

unsigned mode(const QString& chemin)
{
    struct stat st;
    if (::lstat(n(chemin).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QByteArray contenu(const QString& chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

void ecrit(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(octets), octets.size());
}

// The account's umask for the length of a test.
class Umask {
public:
    explicit Umask(mode_t m) : ancien_(::umask(m)) {}
    ~Umask() { ::umask(ancien_); }

private:
    mode_t ancien_;
};

// Records every refused link.
class Signalements {
public:
    Signalements()
    {
        fixeSignalementLien([this](const QString& c) { liens << c; });
    }
    ~Signalements() { fixeSignalementLien({}); }
    QStringList liens;
};

// A shared folder (setgid, 02775) and, outside it, the other account's file
// a link planted there points at.
struct Banc {
    QTemporaryDir tmp;
    QString partage;
    QString autre;   // the other account's file

    Banc()
    {
        const QString r = tmp.path() + QLatin1Char('/');
        partage = r + QStringLiteral("partage/");
        EXPECT_TRUE(QDir().mkpath(partage));
        EXPECT_EQ(::chmod(n(partage).constData(), 02775), 0);
        EXPECT_TRUE(QDir().mkpath(r + QStringLiteral("maison")));
        autre = r + QStringLiteral("maison/notes.txt");
    }
    // Plants `nom` in the shared folder as a link to the other account's
    // file (which exists or not).
    QString plante(const QString& nom, bool cibleExiste)
    {
        if (cibleExiste)
            ecrit(autre, "les notes de l'enseignant\n");
        const QString l = partage + nom;
        EXPECT_EQ(::symlink(n(autre).constData(), n(l).constData()), 0);
        return l;
    }
};

struct CasLien {
    const char* nom;
    bool cibleExiste;
    std::function<bool(const QString& lien, Banc& b)> ecriture;
};

} // namespace

// Every primitive that creates, appends to or replaces a file, on a link
// planted under the file's name: refused, reported once, the link left as it
// was, nothing written or created through it, no temporary file left.
TEST(Liens, AucuneEcritureNeSuitUnLienPlante)
{
    const CasLien cas[] = {
        {"ecriture atomique, cible presente", true,
         [](const QString& l, Banc&) { return ecritOctetsAtomique(l, "neuf"); }},
        {"ecriture atomique, cible absente", false,
         [](const QString& l, Banc&) { return ecritOctetsAtomique(l, "neuf"); }},
        {"ecriture en flot", true,
         [](const QString& l, Banc&) {
             EcritureAtomique e(l);
             const bool ecrit = e.ecrit(QByteArray("neuf"));
             return e.ouverte() || ecrit || e.termine();
         }},
        {"enregistrement", true,
         [](const QString& l, Banc&) { return SauveEnregistrement(l, QStringLiteral("[_NOM]neuf\r\n")); }},
        {"creation exclusive, cible absente", false,
         [](const QString& l, Banc&) { return creeExclusif(l, "neuf"); }},
        {"ajout, cible presente", true, [](const QString& l, Banc&) { return ajouteOctets(l, "ajout\r\n"); }},
        {"ajout, cible absente", false, [](const QString& l, Banc&) { return ajouteOctets(l, "ajout\r\n"); }},
        {"remplacement par renommage", true,
         [](const QString& l, Banc& b) {
             const QString source = b.partage + QStringLiteral("recu.tmp");
             ecrit(source, "neuf");
             const bool r = remplaceFichier(source, l);
             EXPECT_TRUE(QFileInfo::exists(source)) << "la source reste quand rien n'est remplacé";
             return r;
         }},
    };
    for (const CasLien& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        test::InteractionTest ui;   // any message box would fail the test
        Signalements s;
        const QString lien = b.plante(QStringLiteral("param.txt"), c.cibleExiste);
        const QByteArray avant = contenu(b.autre);
        EXPECT_FALSE(c.ecriture(lien, b));
        EXPECT_EQ(contenu(b.autre), avant);
        EXPECT_EQ(QFileInfo::exists(b.autre), c.cibleExiste);
        EXPECT_TRUE(QFileInfo(lien).isSymLink());
        EXPECT_EQ(QFileInfo(lien).symLinkTarget(), b.autre);
        EXPECT_EQ(s.liens, QStringList{lien});
        const QStringList restes = QDir(b.partage).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& r : restes)
            EXPECT_FALSE(estNomTemporaire(r)) << r.toStdString();
    }
}

// A folder planted as a link in a shared folder: nothing is made through it.
TEST(Liens, UnDossierPlanteEnLienNEstPasSuivi)
{
    Banc b;
    test::InteractionTest ui;
    Signalements s;
    const QString dehors = b.tmp.path() + QStringLiteral("/maison/dossier");
    ASSERT_TRUE(QDir().mkpath(dehors));
    const QString lien = b.partage + QStringLiteral("Tampon");
    ASSERT_EQ(::symlink(n(dehors).constData(), n(lien).constData()), 0);
    EXPECT_FALSE(CreeDossier(lien + QStringLiteral("/sous/")));
    EXPECT_FALSE(QFileInfo::exists(dehors + QStringLiteral("/sous")));
    EXPECT_EQ(s.liens, QStringList{lien});
}

// The installation's own links (the application folder's chemins.txt, its
// exercices/ and MAJ/) lie in a folder no other account can write: they are
// followed, and the write lands beside the file behind them. The same link
// in a folder the group can write is refused.
TEST(Liens, UnLienDeLInstallationEstSuiviUnLienDansUnDossierOuvertNon)
{
    QTemporaryDir tmp;
    const QString app = tmp.path() + QStringLiteral("/app/");
    const QString etc = tmp.path() + QStringLiteral("/etc/");
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(QDir().mkpath(etc));
    ecrit(etc + QStringLiteral("chemins.txt"), "[etablissement]/ancien/\r\n");
    const QString lien = app + QStringLiteral("chemins.txt");
    ASSERT_EQ(::symlink(n(etc + QStringLiteral("chemins.txt")).constData(), n(lien).constData()), 0);

    ASSERT_EQ(::chmod(n(app).constData(), 0755), 0);
    EXPECT_TRUE(lienDeConfiance(lien));
    EXPECT_TRUE(ecritureEssayable(lien));
    {
        Signalements s;
        EXPECT_TRUE(ecritOctetsAtomique(lien, "[etablissement]/neuf/\r\n"));
        EXPECT_TRUE(s.liens.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(lien).isSymLink());
    EXPECT_EQ(contenu(etc + QStringLiteral("chemins.txt")), QByteArray("[etablissement]/neuf/\r\n"));

    for (const unsigned ouvert : {0775u, 0757u, 02775u}) {
        SCOPED_TRACE(ouvert);
        ASSERT_EQ(::chmod(n(app).constData(), ouvert), 0);
        EXPECT_FALSE(lienDeConfiance(lien));
        EXPECT_FALSE(ecritureEssayable(lien));
        Signalements s;
        EXPECT_FALSE(ecritOctetsAtomique(lien, "[etablissement]/autre/\r\n"));
        EXPECT_EQ(s.liens, QStringList{lien});
        EXPECT_EQ(contenu(etc + QStringLiteral("chemins.txt")), QByteArray("[etablissement]/neuf/\r\n"));
    }
    // A plain file is no link at all.
    EXPECT_FALSE(lienDeConfiance(etc + QStringLiteral("chemins.txt")));
}

// What is made in a shared folder is open to the group and closed to the
// others whatever the umask; elsewhere the account's umask decides.
TEST(Partages, LesModesDesFichiersEtDossiersFaits)
{
    struct Cas {
        const char* nom;
        mode_t umask;
        bool partage;
        unsigned fichier;   // expected mode of each new file
        unsigned dossier;   // expected mode of a new folder
    };
    const Cas cas[] = {
        {"partagé, umask 022", 022, true, 0664, 02775},
        {"partagé, umask 077", 077, true, 0664, 02775},
        {"partagé, umask 000", 000, true, 0664, 02775},
        {"personnel, umask 022", 022, false, 0644, 0755},
        {"personnel, umask 077", 077, false, 0600, 0700},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir tmp;
        const QString d = tmp.path() + QStringLiteral("/d/");
        ASSERT_TRUE(QDir().mkpath(d));
        ASSERT_EQ(::chmod(n(d).constData(), c.partage ? 02775 : 0755), 0);
        EXPECT_EQ(estDossierPartage(d), c.partage);
        Umask u(c.umask);
        ASSERT_TRUE(ecritOctetsAtomique(d + QStringLiteral("atomique.txt"), "a"));
        ASSERT_TRUE(creeExclusif(d + QStringLiteral("exclusif.txt"), "b"));
        ASSERT_TRUE(ajouteOctets(d + QStringLiteral("journal.txt"), "c\r\n"));
        ASSERT_TRUE(ajouteOctets(d + QStringLiteral("journal.txt"), "d\r\n"));
        ASSERT_TRUE(CreeDossier(d + QStringLiteral("Tampon/")));
        for (const char* f : {"atomique.txt", "exclusif.txt", "journal.txt"})
            EXPECT_EQ(mode(d + QLatin1String(f)), c.fichier) << f;
        EXPECT_EQ(contenu(d + QStringLiteral("journal.txt")), QByteArray("c\r\nd\r\n"));
        EXPECT_EQ(mode(d + QStringLiteral("Tampon")), c.dossier);
    }
}

// A file replaced in a shared folder keeps its mode, but loses the others'
// write bit and gets the group's; elsewhere it keeps its mode as it was.
// A file made by other means (a download, a packed archive) is given the
// shared mode by remplaceFichier.
TEST(Partages, UnFichierRemplaceGardeSonModeFermeAuxAutres)
{
    const struct {
        unsigned ancien;
        bool partage;
        unsigned attendu;
    } cas[] = {
        {0666, true, 0664}, {0644, true, 0664}, {0640, true, 0660}, {0666, false, 0666}, {0640, false, 0640},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << std::oct << c.ancien << (c.partage ? " partagé" : " personnel"));
        QTemporaryDir tmp;
        const QString d = tmp.path() + QStringLiteral("/d/");
        ASSERT_TRUE(QDir().mkpath(d));
        ASSERT_EQ(::chmod(n(d).constData(), c.partage ? 02775 : 0755), 0);
        const QString f = d + QStringLiteral("index.txt");
        ecrit(f, "ancien");
        ASSERT_EQ(::chmod(n(f).constData(), c.ancien), 0);
        ASSERT_TRUE(ecritOctetsAtomique(f, "neuf"));
        EXPECT_EQ(mode(f), c.attendu);
        EXPECT_EQ(contenu(f), QByteArray("neuf"));
    }
    QTemporaryDir tmp;
    const QString d = tmp.path() + QStringLiteral("/d/");
    ASSERT_TRUE(QDir().mkpath(d));
    ASSERT_EQ(::chmod(n(d).constData(), 02775), 0);
    Umask u(022);
    ecrit(d + QStringLiteral("E-1.zip.part"), "archive");
    ASSERT_EQ(mode(d + QStringLiteral("E-1.zip.part")), 0644u);
    ASSERT_TRUE(remplaceFichier(d + QStringLiteral("E-1.zip.part"), d + QStringLiteral("E-1.zip")));
    EXPECT_EQ(mode(d + QStringLiteral("E-1.zip")), 0664u);
}
