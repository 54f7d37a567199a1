// Eight workstations, each a process with its own buffer folder, share one
// establishment folder: they reserve the same free slots at the same
// instants, name their pupils or give the slots up, record result entries,
// and one of them corrects names and saves the group. Afterwards: no slot
// went to two pupils, no result entry is missing or extra for any pupil,
// every record reads, and every busy marker left is held by its workstation.
//
// OKA_POSTES_DUREE (seconds, default 20) makes the run longer; past a few
// minutes, give ctest a longer --timeout.
#include "DossierTest.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "InteractionTest.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

namespace {

constexpr int POSTES = 8;
constexpr qint64 TOUJOURS = std::numeric_limits<qint64>::max();

// One pupil's stay in a slot, as its workstation told it.
struct Sejour {
    int poste = 0;
    int place = 0;
    qint64 debut = 0;            // once reserved
    qint64 fin = TOUJOURS;       // before the record was deleted
    QString nom;                 // last name given
    QStringList resultats;       // details recorded, in order
    bool tenu = false;           // still reserved, unnamed, at the end
};

struct Journal {
    QList<Sejour> sejours;
    QStringList anomalies;
    QString dernierGroupe;
    int operations = -1;
};

Journal lisJournal(int poste, const QByteArray& sortie)
{
    Journal j;
    QMap<int, int> ouverts;   // slot -> its open stay
    for (const QString& l : QString::fromUtf8(sortie).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString mot = l.section(QLatin1Char(' '), 0, 0);
        const int s = l.section(QLatin1Char(' '), 1, 1).toInt();
        const QString reste = l.section(QLatin1Char(' '), 2);
        const bool connu = ouverts.contains(s);
        if (mot == QLatin1String("reserve") && !connu) {
            ouverts[s] = int(j.sejours.size());
            j.sejours.append({poste, s, reste.toLongLong(), TOUJOURS, QString(), {}, false});
        } else if (mot == QLatin1String("libere") && connu) {
            j.sejours[ouverts.take(s)].fin = reste.toLongLong();
        } else if (mot == QLatin1String("nomme") && connu) {
            j.sejours[ouverts[s]].nom = reste;
        } else if (mot == QLatin1String("resultat") && connu) {
            j.sejours[ouverts[s]].resultats << reste;
        } else if (mot == QLatin1String("tient") && connu) {
            j.sejours[ouverts[s]].tenu = true;
        } else if (mot == QLatin1String("groupe")) {
            j.dernierGroupe = l.mid(7);
        } else if (mot == QLatin1String("fin")) {
            j.operations = s;
        } else {
            j.anomalies << l;
        }
    }
    return j;
}

int duree()
{
    const int d = qEnvironmentVariableIntValue("OKA_POSTES_DUREE");
    return d > 0 ? d : 20;
}

} // namespace

TEST(Postes, HuitPostesSurUnMemeEtablissement)
{
    InteractionTest ui;
    DossierTest d;
    Contexte& ctx = d.ctx();
    QDir().mkpath(ctx.dossierEtablissement);
    ChargeGroupe(ctx, 1);   // group 01 and its first pupil, owned by no workstation

    const qint64 depart = QDateTime::currentMSecsSinceEpoch() + 3000;
    const qint64 fin = depart + qint64(duree()) * 1000;
    std::vector<std::unique_ptr<QProcess>> postes;
    for (int k = 0; k < POSTES; ++k) {
        const QString tampon = d.racine() + QStringLiteral("tampon%1/").arg(k);
        QDir().mkpath(tampon);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(POSTE_PARTAGE),
                 {QStringLiteral("postes"), ctx.dossierApplication, ctx.dossierEtablissement, tampon,
                  QString::number(k), QString::number(depart), QString::number(fin)});
        ASSERT_TRUE(p->waitForStarted(10000));
        postes.push_back(std::move(p));
    }
    std::vector<Journal> journaux;
    for (auto& p : postes) {
        ASSERT_TRUE(p->waitForFinished(int(fin - QDateTime::currentMSecsSinceEpoch()) + 120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        journaux.push_back(lisJournal(int(journaux.size()), p->readAllStandardOutput()));
    }

    // Each workstation ran to the end and saw nothing wrong.
    QList<Sejour> sejours;
    int resultats = 0;
    for (int k = 0; k < POSTES; ++k) {
        const Journal& j = journaux[k];
        EXPECT_GT(j.operations, 0) << "poste " << k;
        EXPECT_TRUE(j.anomalies.isEmpty()) << "poste " << k << " : " << j.anomalies.mid(0, 5).join(" / ").toStdString();
        sejours += j.sejours;
        for (const Sejour& x : j.sejours)
            resultats += int(x.resultats.size());
    }

    // No slot went to two pupils: a stay begins after the previous one in
    // that slot ended. At most one stay per slot is still open.
    QMap<int, Sejour> actuels;
    int doubles = 0;
    for (int a = 0; a < sejours.size(); ++a) {
        const Sejour& x = sejours[a];
        EXPECT_NE(x.place, 0);   // the group's first pupil was there before
        for (int b = a + 1; b < sejours.size(); ++b) {
            const Sejour& y = sejours[b];
            if (x.place == y.place && y.debut < x.fin && x.debut < y.fin && doubles++ < 5)
                ADD_FAILURE() << "place " << x.place << " donnée à la fois au poste " << x.poste << " ("
                              << x.nom.toStdString() << ") et au poste " << y.poste << " (" << y.nom.toStdString() << ")";
        }
        if (x.fin == TOUJOURS)
            actuels[x.place] = x;
    }
    EXPECT_EQ(doubles, 0);

    // Every record reads; a slot's record is its last pupil's, with exactly
    // the entries recorded for that pupil, in order; a busy marker is held.
    const QStringList fichiers = QDir(ctx.dossierEtablissement).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : fichiers)
        EXPECT_TRUE(f.endsWith(QLatin1String("_elv.txt")) || f == QLatin1String("01___grp.txt"))
            << "fichier en trop : " << f.toStdString();
    for (int s = 0; s <= DERNIER_EMPLACEMENT; ++s) {
        const QString chemin = CheminEleve(ctx, 1, s);
        if (!actuels.contains(s)) {
            EXPECT_EQ(FichierExiste(chemin), s == 0) << "place " << s;
            continue;
        }
        const Sejour& x = actuels[s];
        ASSERT_TRUE(FichierExiste(chemin)) << "place " << s;
        const QString t = ChargeFichier(chemin);
        EXPECT_EQ(LitCle(QStringLiteral("[_NOM]"), t), x.tenu ? MARQUEUR_OCCUPE : x.nom) << "place " << s;
        QStringList trouves;
        for (const QString& l : t.split(CRLF, Qt::SkipEmptyParts)) {
            if (l.startsWith(QLatin1String("[DT]")))
                trouves << LitCle(QStringLiteral("[DET]"), barresEnLignes(l));
            else
                EXPECT_TRUE(l.startsWith(QLatin1String("[_NOM]")) || l.startsWith(QLatin1String("[_AFA]"))
                            || l.startsWith(QLatin1String("[_MOP]")))
                    << "place " << s << " : " << l.toStdString();
        }
        EXPECT_EQ(trouves, x.resultats) << "place " << s;
        EXPECT_TRUE(t.endsWith(CRLF)) << "place " << s;
    }

    const QString groupe = ChargeFichier(CheminGroupe(ctx, 1));
    EXPECT_FALSE(LitCle(QStringLiteral("[NOM]"), groupe).isEmpty());
    if (!journaux[0].dernierGroupe.isEmpty()) {
        EXPECT_EQ(LitCle(QStringLiteral("[NOM]"), groupe), journaux[0].dernierGroupe);
    }
    // The run did what it is for: slots taken and freed again, entries recorded.
    EXPECT_GE(sejours.size(), 40);
    EXPECT_GE(resultats, 100);
    std::printf("%d séjours dans %d places, %d résultats enregistrés, %d opérations au poste 0\n",
                int(sejours.size()), int(actuels.size()), resultats, journaux[0].operations);
}
