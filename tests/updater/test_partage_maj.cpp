// The updaters' lock through a real share: run by hand inside
// `scripts/partage_smb.sh --shell` (OKA_PARTAGE_POSTES names one folder of
// the share as seen by two different clients, "path1|path2"); skipped
// without it. Two workstations take the lock of one MAJ/ folder at the
// same moment, round after round: exactly one holds it each time.
#include "Verrou.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace oka;

namespace {

TEST(PartageMAJ, UnSeulVerrouParDeuxClients)
{
    const QStringList postes = qEnvironmentVariable("OKA_PARTAGE_POSTES").split('|', Qt::SkipEmptyParts);
    if (postes.size() != 2)
        GTEST_SKIP() << "OKA_PARTAGE_POSTES absent : lancez ce test dans scripts/partage_smb.sh --shell";
    const QString nom = "maj-" + QUuid::createUuid().toString(QUuid::Id128) + "/";
    ASSERT_TRUE(QDir().mkpath(postes[0] + "/" + nom));
    const QString un = postes[0] + "/" + nom, deux = postes[1] + "/" + nom;
    for (int tour = 0; tour < 15; ++tour) {
        SCOPED_TRACE(tour);
        VerrouMAJ a(un), b(deux);
        std::atomic<int> partez{0};
        bool tientA = false, tientB = false;
        std::thread ta([&] {
            ++partez;
            while (partez.load() < 2) {
            }
            tientA = a.prend();
        });
        std::thread tb([&] {
            ++partez;
            while (partez.load() < 2) {
            }
            tientB = b.prend();
        });
        ta.join();
        tb.join();
        EXPECT_NE(tientA, tientB) << "poste 1 : " << tientA << ", poste 2 : " << tientB;
        a.rend();
        b.rend();
        for (int i = 0; i < 50 && QFile::exists(un + NOM_VERROU); ++i)
            QThread::msleep(20);
    }
    QDir(un).removeRecursively();
}

} // namespace
