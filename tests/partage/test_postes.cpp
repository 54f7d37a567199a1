// Eight workstations, each a process with its own buffer folder, share one
// establishment folder: they reserve the same free slots at the same
// instants, name their pupils or give the slots up, record result entries,
// and one of them corrects names and saves the group. Afterwards: no slot
// went to two pupils, no result entry is missing or extra for any pupil,
// every record reads, and every busy marker left is held by its workstation.
//
// OKA_POSTES_DUREE (seconds, default 20) makes the run longer; past a few
// minutes, give ctest a longer --timeout.
//
// OKA_PARTAGE_POSTES="DOSSIER1|DOSSIER2..." runs the workstations on those
// folders instead of a local one: the mounts of one share by different
// clients (scripts/partage_smb.sh), workstation k on folder k modulo their
// number. Each test works in its own sub-folder of the share.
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

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>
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

// The establishment folder of each workstation (one per mount of the share,
// or the local one), the test's sub-folder emptied and created.
QStringList dossiersPostes(const QString& local, const QString& sousDossier)
{
    const QString env = qEnvironmentVariable("OKA_PARTAGE_POSTES");
    if (env.isEmpty())
        return {local};
    QStringList d;
    for (const QString& base : env.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        d << avecSeparateurFinal(base) + sousDossier + QLatin1Char('/');
    QDir(d.first()).removeRecursively();
    QDir().mkpath(d.first());
    return d;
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
    const QStringList dossiers = dossiersPostes(ctx.dossierEtablissement, QStringLiteral("huit_postes"));
    ctx.dossierEtablissement = dossiers.first();
    QDir().mkpath(ctx.dossierEtablissement);
    ChargeGroupe(ctx, 1);   // group 01 and its first pupil, owned by no workstation

    const qint64 depart = QDateTime::currentMSecsSinceEpoch() + 3000;
    const qint64 fin = depart + qint64(duree()) * 1000;
    // A share answers each file access in milliseconds, and some clients
    // look the folder up again for every name: a workstation there also goes
    // on until it has done enough to meet the others, whatever the speed.
    const bool surPartage = qEnvironmentVariableIsSet("OKA_PARTAGE_POSTES");
    const int minimum = surPartage ? 25 : 0;
    std::vector<std::unique_ptr<QProcess>> postes;
    for (int k = 0; k < POSTES; ++k) {
        const QString tampon = d.racine() + QStringLiteral("tampon%1/").arg(k);
        QDir().mkpath(tampon);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(POSTE_PARTAGE),
                 {QStringLiteral("postes"), ctx.dossierApplication, dossiers[k % dossiers.size()], tampon,
                  QString::number(k), QString::number(depart), QString::number(fin), QString::number(minimum)});
        ASSERT_TRUE(p->waitForStarted(10000));
        postes.push_back(std::move(p));
    }
    std::vector<Journal> journaux;
    for (auto& p : postes) {
        ASSERT_TRUE(p->waitForFinished(int(fin - QDateTime::currentMSecsSinceEpoch()) + 240000));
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
                            || l.startsWith(QLatin1String("[_MOP]"))
                            || (x.tenu && l.startsWith(JETON_RESERVATION)))   // unnamed: its reservation token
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
    // (A share answers each access in 10 to 50 ms: fewer in the same time.)
    EXPECT_GE(sejours.size(), surPartage ? 15 : 40);
    EXPECT_GE(resultats, surPartage ? 30 : 100);
    std::printf("%d séjours dans %d places, %d résultats enregistrés, %d opérations au poste 0\n",
                int(sejours.size()), int(actuels.size()), resultats, journaux[0].operations);
}

// One workstation records a pupil's results while another keeps reading that
// pupil's record (on a share: through another client, which holds the file
// open while the first replaces it). The record is never lost: every entry
// reported recorded is there, in order, under the pupil's name, and a start
// leaves no temporary file.
// OKA_SANS_REPRISE=1 records as if a missing record were gone at once (for
// measuring what the retries are for); the test then only reports.
TEST(Postes, UnPosteEnregistrePendantQuUnAutreLit)
{
    InteractionTest ui;
    DossierTest d;
    Contexte& ctx = d.ctx();
    const QStringList dossiers = dossiersPostes(ctx.dossierEtablissement, QStringLiteral("lecteur_ecrivain"));
    ctx.dossierEtablissement = dossiers.first();
    QDir().mkpath(ctx.dossierEtablissement);
    const QString fichier = CheminEleve(ctx, 1, 1);
    ASSERT_TRUE(EcritFichier(fichier, EnregistrementEleve(QStringLiteral("Léa"))));
    const bool sansReprise = qEnvironmentVariableIntValue("OKA_SANS_REPRISE") == 1;
    const int entrees = qEnvironmentVariableIsSet("OKA_PARTAGE_POSTES") ? 15 * duree() : 2000;

    QProcess lecteur, ecrivain;
    lecteur.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ecrivain.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lecteur.start(QStringLiteral(POSTE_PARTAGE), {QStringLiteral("lecteur"), dossiers[1 % dossiers.size()]});
    ASSERT_TRUE(lecteur.waitForStarted(10000));
    QStringList args{QStringLiteral("ecrivain"), dossiers.first(), QString::number(entrees)};
    if (sansReprise)
        args << QStringLiteral("sans-reprise");
    ecrivain.start(QStringLiteral(POSTE_PARTAGE), args);
    ASSERT_TRUE(ecrivain.waitForFinished(600000));
    lecteur.closeWriteChannel();
    ASSERT_TRUE(lecteur.waitForFinished(30000));
    const QByteArray lu = lecteur.readAllStandardOutput();

    QStringList attendus;
    int recrees = 0, absentes = 0, echecs = 0;
    bool fin = false;
    for (const QString& l : QString::fromUtf8(ecrivain.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString mot = l.section(QLatin1Char(' '), 0, 0), i = l.section(QLatin1Char(' '), 1, 1);
        if (mot == QLatin1String("resultat")) {
            attendus << QStringLiteral("e%1-").arg(i);
        } else if (mot == QLatin1String("recree")) {
            ++recrees;
            attendus = {QStringLiteral("e%1-").arg(i)};   // the entries before are lost with the record
        } else if (mot == QLatin1String("absente")) {
            ++absentes;
        } else if (mot == QLatin1String("echec")) {
            ++echecs;
            if (echecs <= 3)
                std::printf("%s\n", qPrintable(l));
        } else if (mot == QLatin1String("fin")) {
            fin = true;
        } else {
            ADD_FAILURE() << l.toStdString();
        }
    }
    EXPECT_TRUE(fin);
    QStringList trouves;
    const bool existe = FichierExiste(fichier);
    const QString t = existe ? ChargeFichier(fichier) : QString();
    for (const QString& l : t.split(CRLF, Qt::SkipEmptyParts))
        if (l.startsWith(QLatin1String("[DT]")))
            trouves << LitCle(QStringLiteral("[DET]"), barresEnLignes(l));
    int perdues = 0;
    for (int k = 1; k <= entrees; ++k)
        perdues += !trouves.contains(QStringLiteral("e%1-").arg(k));
    const int balayes = BalayeTemporaires(ctx.dossierEtablissement);
    int restes = 0;
    for (const QString& f : QDir(ctx.dossierEtablissement).entryList(QDir::Files | QDir::Hidden))
        restes += estNomTemporaire(f);
    std::printf("lecteur et écrivain : %d entrées, %d enregistrées, %d perdues, fiche %s, %d fois recréée, "
                "%d fois absente, %d échecs, lecteur %s ; %d restes balayés au démarrage, %d laissés\n",
                entrees, int(attendus.size()), perdues, existe ? "présente" : "PERDUE", recrees, absentes, echecs,
                lu.trimmed().constData(), balayes, restes);
    if (sansReprise)
        return;
    ASSERT_TRUE(existe);
    EXPECT_EQ(LitCle(QStringLiteral("[_NOM]"), t), QStringLiteral("Léa"));
    EXPECT_EQ(trouves, attendus);
    EXPECT_EQ(recrees, 0);
    EXPECT_EQ(perdues, echecs);
    EXPECT_EQ(restes, 0);
}

// Eight workstations click the same free plate at the same instant, round
// after round (on a share: through two different clients): exactly one of
// them keeps the slot each time. OKA_PARTAGE_TOURS rounds (default 30).
// OKA_SANS_JETON=1 reserves by the exclusive creation alone (for measuring
// what the token is for); the test then only reports.
TEST(Postes, HuitPostesReserventLaMemePlaceAuMemeInstant)
{
    InteractionTest ui;
    DossierTest d;
    Contexte& ctx = d.ctx();
    const QStringList dossiers = dossiersPostes(ctx.dossierEtablissement, QStringLiteral("reservations"));
    QDir().mkpath(dossiers.first());
    const bool sansJeton = qEnvironmentVariableIntValue("OKA_SANS_JETON") == 1;
    const int tours = qEnvironmentVariableIntValue("OKA_PARTAGE_TOURS") > 0 ? qEnvironmentVariableIntValue("OKA_PARTAGE_TOURS") : 30;
    const qint64 pas = 250;
    const qint64 depart = QDateTime::currentMSecsSinceEpoch() + 2000;
    std::vector<std::unique_ptr<QProcess>> postes;
    for (int k = 0; k < POSTES; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("reserve"), dossiers[k % dossiers.size()], QString::number(tours),
                         QString::number(depart), QString::number(pas)};
        if (sansJeton)
            args << QStringLiteral("sans-jeton");
        p->start(QStringLiteral(POSTE_PARTAGE), args);
        ASSERT_TRUE(p->waitForStarted(10000));
        postes.push_back(std::move(p));
    }
    QMap<int, int> gagnants;
    for (auto& p : postes) {
        ASSERT_TRUE(p->waitForFinished(int(tours * pas) + 120000));
        EXPECT_EQ(p->exitCode(), 0);
        bool fin = false;
        for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (l.startsWith(QLatin1String("gagne ")))
                ++gagnants[l.mid(6).toInt()];
            else if (l.startsWith(QLatin1String("fin ")))
                fin = true;
            else
                ADD_FAILURE() << l.toStdString();
        }
        EXPECT_TRUE(fin);
    }
    int doubles = 0, personne = 0, enTrop = 0;
    for (int r = 0; r < tours; ++r) {
        const int g = gagnants.value(r);
        doubles += g > 1;
        enTrop += std::max(0, g - 1);
        personne += g == 0;
    }
    std::printf("%d tours à %d postes%s : %d places données plusieurs fois (%d réservations en trop), %d à personne\n",
                tours, POSTES, sansJeton ? " sans jeton" : "", doubles, enTrop, personne);
    if (sansJeton)
        return;
    EXPECT_EQ(doubles, 0);
    // A slot given to nobody is no loss (the pupil clicks again), but it
    // must stay rare.
    EXPECT_LE(personne, tours / 10);
}
