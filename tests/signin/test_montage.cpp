// The mount under the establishment folder: which one holds it, and which
// are known unsafe for several workstations.
#include "MontagePartage.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace oka;

namespace {

const QByteArray kTable =
    "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "65 22 0:43 / /mnt/oka6 rw,nosuid,nodev,relatime - fuse.smbnetfs smbnetfs rw,user_id=0,group_id=0\n"
    "75 22 0:44 / /mnt/partage\\040rclone rw,nosuid,nodev,relatime - fuse.rclone oka:oka rw,user_id=0,group_id=0\n"
    "80 22 0:45 / /mnt/noyau rw,relatime shared:9 - cifs //serveur/oka6 rw,vers=3.0,cache=strict,uid=1000\n"
    "81 22 0:46 / /mnt/lache rw,relatime - cifs //serveur/oka6 rw,vers=3.0,cache=loose,uid=1000\n"
    "tronquée\n";

QByteArray commande(std::initializer_list<const char*> args)
{
    QByteArray c;
    for (const char* a : args) {
        c += a;
        c += '\0';
    }
    return c;
}

} // namespace

TEST(Montage, LeMontageQuiContientLeDossier)
{
    struct Cas {
        const char* dossier;
        const char* point;
        const char* type;
    };
    const Cas cas[] = {
        {"/mnt/oka6/127.0.0.1/oka/etablissement/", "/mnt/oka6", "fuse.smbnetfs"},
        {"/mnt/oka6", "/mnt/oka6", "fuse.smbnetfs"},
        {"/mnt/oka6bis/etablissement", "/", "ext4"},             // a longer name is another folder
        {"/mnt/partage rclone/etablissement", "/mnt/partage rclone", "fuse.rclone"},   // \040 in the table
        {"/mnt/noyau/etablissement", "/mnt/noyau", "cifs"},       // optional fields before the dash
        {"/home/prof", "/", "ext4"},
    };
    for (const Cas& c : cas) {
        const Montage m = MontageDe(QString::fromUtf8(c.dossier), kTable);
        EXPECT_EQ(m.point, QString::fromUtf8(c.point)) << c.dossier;
        EXPECT_EQ(m.type, QString::fromUtf8(c.type)) << c.dossier;
    }
    EXPECT_EQ(MontageDe(QStringLiteral("/mnt/lache/x"), kTable).options, QStringLiteral("rw,vers=3.0,cache=loose,uid=1000"));
    EXPECT_TRUE(MontageDe(QStringLiteral("/x"), QByteArray()).point.isEmpty());
}

TEST(Montage, LesMontagesConnusPourNePasConvenir)
{
    const Montage smbnetfs = MontageDe(QStringLiteral("/mnt/oka6/e"), kTable);
    const Montage rclone = MontageDe(QStringLiteral("/mnt/partage rclone/e"), kTable);
    const Montage strict = MontageDe(QStringLiteral("/mnt/noyau/e"), kTable);
    const Montage lache = MontageDe(QStringLiteral("/mnt/lache/e"), kTable);
    const Montage local = MontageDe(QStringLiteral("/home/e"), kTable);
    struct Cas {
        const Montage* m;
        QByteArray commande;
        bool convient;
        const char* raison;
    };
    const Cas cas[] = {
        {&smbnetfs, {}, true, ""},
        {&strict, {}, true, ""},
        {&local, {}, true, ""},
        {&lache, {}, false, "cache=loose"},
        {&rclone, {}, false, "options n'ont pas pu être lues"},
        {&rclone, commande({"rclone", "mount", "oka:oka", "/mnt/partage rclone"}), false, "--dir-cache-time par défaut"},
        {&rclone, commande({"/usr/bin/rclone", "mount", "oka:oka", "/mnt/partage rclone", "--dir-cache-time", "5m"}), false,
         "--dir-cache-time 5m"},
        {&rclone, commande({"rclone", "mount", "oka:oka", "/mnt/partage rclone", "--vfs-cache-mode=writes", "--dir-cache-time", "0s"}),
         false, "--vfs-cache-mode writes"},
        {&rclone, commande({"rclone", "mount", "oka:oka", "/mnt/partage rclone", "--vfs-cache-mode", "off", "--dir-cache-time", "0s"}),
         true, ""},
        {&rclone, commande({"rclone", "mount", "oka:oka", "/mnt/partage rclone", "--dir-cache-time=0"}), true, ""},
        {&rclone, commande({"rclone", "mount", "oka:oka", "/mnt/partage rclone", "--dir-cache-time=0h0m0s"}), true, ""},
    };
    for (const Cas& c : cas) {
        const QString d = DefautDuMontage(*c.m, c.commande);
        EXPECT_EQ(d.isEmpty(), c.convient) << c.m->point.toStdString() << " " << d.toStdString();
        EXPECT_TRUE(d.contains(QString::fromUtf8(c.raison))) << d.toStdString();
    }
}

// A folder on this machine's own disk: no warning, and the check (one read
// of the table of mounts) costs next to nothing at start.
TEST(Montage, UnDossierLocalNEstPasSignaleEtLaVerificationEstBreve)
{
    EXPECT_EQ(AvertissementMontage(QDir::tempPath() + QStringLiteral("/")), QString());
    EXPECT_EQ(AvertissementMontage(QString()), QString());
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100; ++i)
        AvertissementMontage(QDir::tempPath() + QStringLiteral("/"));
    const double ms = double(t.nsecsElapsed()) / 1e6 / 100;
    std::printf("vérification du montage : %.3f ms\n", ms);
    EXPECT_LT(ms, 5.0);
}
