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
    bool perdue = false;         // found out to be another's before a name was taken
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
        } else if (mot == QLatin1String("perdue") && connu) {
            // Reserved twice at the click, found out before the name: the
            // slot was never this workstation's pupil's.
            j.sejours[ouverts.take(s)].perdue = true;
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
    int resultats = 0, perdues = 0;
    for (int k = 0; k < POSTES; ++k) {
        const Journal& j = journaux[k];
        EXPECT_GT(j.operations, 0) << "poste " << k;
        EXPECT_TRUE(j.anomalies.isEmpty()) << "poste " << k << " : " << j.anomalies.mid(0, 5).join(" / ").toStdString();
        for (const Sejour& x : j.sejours) {
            perdues += x.perdue;
            if (!x.perdue)
                sejours << x;
            resultats += int(x.resultats.size());
        }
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
    std::printf("%d séjours dans %d places, %d résultats enregistrés, %d opérations au poste 0 ; "
                "%d places réservées deux fois au clic, reconnues avant le nom\n",
                int(sejours.size()), int(actuels.size()), resultats, journaux[0].operations, perdues);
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

// Eight workstations click the same free plate, round after round (on a
// share: through two different clients), some at the same instant, others a
// few milliseconds later, when the record has just been created: exactly one
// of them names the slot each time, the record holds that name, and no
// record is overwritten. A reservation made twice at the click (a client
// whose creation is not exclusive) must be found out before the name is
// taken. OKA_PARTAGE_TOURS rounds (default 30). OKA_SANS_JETON=1 reserves by
// the exclusive creation alone (for measuring what the token is for),
// OKA_LECTURE_UNIQUE=1 by the token read back once (for measuring what the
// checks by opening and the confirmation are for); the test then only
// reports.
TEST(Postes, HuitPostesReserventLaMemePlaceAuMemeInstant)
{
    InteractionTest ui;
    DossierTest d;
    Contexte& ctx = d.ctx();
    const QStringList dossiers = dossiersPostes(ctx.dossierEtablissement, QStringLiteral("reservations"));
    ctx.dossierEtablissement = dossiers.first();
    QDir().mkpath(dossiers.first());
    const bool sansJeton = qEnvironmentVariableIntValue("OKA_SANS_JETON") == 1;
    const bool lectureUnique = qEnvironmentVariableIntValue("OKA_LECTURE_UNIQUE") == 1;
    const int tours = qEnvironmentVariableIntValue("OKA_PARTAGE_TOURS") > 0 ? qEnvironmentVariableIntValue("OKA_PARTAGE_TOURS") : 30;
    const qint64 pas = 250, decalage = 20;
    const qint64 depart = QDateTime::currentMSecsSinceEpoch() + 2000;
    std::vector<std::unique_ptr<QProcess>> postes;
    for (int k = 0; k < POSTES; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList args{QStringLiteral("reserve"), dossiers[k % dossiers.size()], QString::number(tours),
                               QString::number(depart), QString::number(pas),
                               sansJeton      ? QStringLiteral("sans-jeton")
                               : lectureUnique ? QStringLiteral("lecture-unique")
                                               : QStringLiteral("avec-jeton"),
                               QString::number(k), QString::number(decalage)};
        p->start(QStringLiteral(POSTE_PARTAGE), args);
        ASSERT_TRUE(p->waitForStarted(10000));
        postes.push_back(std::move(p));
    }
    QMap<int, int> gagnants, reserves, detectes;
    QMap<int, int> gagnant;   // round -> the workstation that named it
    for (int k = 0; k < POSTES; ++k) {
        auto& p = postes[k];
        ASSERT_TRUE(p->waitForFinished(int(tours * pas) + 180000));
        EXPECT_EQ(p->exitCode(), 0);
        bool fin = false;
        for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int r = l.section(QLatin1Char(' '), 1, 1).toInt();
            if (l.startsWith(QLatin1String("gagne "))) {
                ++gagnants[r];
                gagnant[r] = k;
            } else if (l.startsWith(QLatin1String("reserve "))) {
                ++reserves[r];
            } else if (l.startsWith(QLatin1String("detecte "))) {
                ++detectes[r];
            } else if (l.startsWith(QLatin1String("fin "))) {
                fin = true;
            } else {
                ADD_FAILURE() << "poste " << k << " : " << l.toStdString();
            }
        }
        EXPECT_TRUE(fin);
    }
    int doubles = 0, personne = 0, enTrop = 0, auClic = 0, reconnus = 0, ecrasees = 0;
    for (int r = 0; r < tours; ++r) {
        const int g = gagnants.value(r);
        doubles += g > 1;
        enTrop += std::max(0, g - 1);
        personne += g == 0;
        auClic += reserves.value(r) > 1;
        reconnus += detectes.value(r);
        if (sansJeton || g != 1)
            continue;   // (the records of several winners are counted above)
        // The record is the named one of the workstation that won, whole:
        // no later reservation wrote its busy marker over it.
        const QString t = ChargeFichier(CheminEleve(ctx, r / DERNIER_EMPLACEMENT + 2, r % DERNIER_EMPLACEMENT + 1));
        if (t != EnregistrementEleve(QStringLiteral("P%1-%2").arg(gagnant[r]).arg(r))) {
            if (ecrasees++ < 5)
                ADD_FAILURE() << "tour " << r << " : fiche " << t.toStdString();
        }
    }
    std::printf("%d tours à %d postes%s%s : %d places données plusieurs fois (%d en trop), %d à personne, "
                "%d fiches écrasées ; %d places réservées plusieurs fois au clic, %d reconnues avant le nom\n",
                tours, POSTES, sansJeton ? " sans jeton" : "", lectureUnique ? " (jeton relu une fois)" : "", doubles, enTrop, personne, ecrasees, auClic, reconnus);
    if (sansJeton || lectureUnique)
        return;
    EXPECT_EQ(doubles, 0);
    EXPECT_EQ(ecrasees, 0);
    // A slot given to nobody is no loss (the pupil clicks again), but it
    // must stay rare.
    EXPECT_LE(personne, tours / 10);
}

// Thirty workstations through a school morning (OKA_POSTES_MATIN of them,
// 30 by default), each a process with its own buffer folder, on group 02 of
// one establishment folder (on a share: on its mounts in turn): at the bell
// they all start and their new pupils click the first free plate at once;
// then every few seconds each starts again, its pupil signs in, answers a
// chapter and the result is recorded. Afterwards: each pupil has one slot
// of his own, his record holds exactly his entries, in order, no temporary
// file is left once a start has swept, and the 95th percentile of a
// result's recording is under a second. OKA_POSTES_DUREE seconds (10 on a
// local disk by default).
TEST(Postes, TrentePostesUneMatinee)
{
    InteractionTest ui;
    DossierTest d;
    Contexte& ctx = d.ctx();
    const QStringList dossiers = dossiersPostes(ctx.dossierEtablissement, QStringLiteral("matinee"));
    ctx.dossierEtablissement = dossiers.first();
    QDir().mkpath(ctx.dossierEtablissement);
    const bool surPartage = qEnvironmentVariableIsSet("OKA_PARTAGE_POSTES");
    const int nombre = qEnvironmentVariableIntValue("OKA_POSTES_MATIN") > 0 ? qEnvironmentVariableIntValue("OKA_POSTES_MATIN") : 30;
    ASSERT_LE(nombre, DERNIER_EMPLACEMENT);
    const int secondes = qEnvironmentVariableIntValue("OKA_POSTES_DUREE") > 0 ? qEnvironmentVariableIntValue("OKA_POSTES_DUREE") : 10;
    const qint64 periode = surPartage ? 3000 : 1500;
    ChargeGroupe(ctx, 2);   // group 02 and its first pupil, owned by no workstation

    const qint64 depart = QDateTime::currentMSecsSinceEpoch() + 5000;
    const qint64 fin = depart + qint64(secondes) * 1000;
    std::vector<std::unique_ptr<QProcess>> postes;
    for (int k = 0; k < nombre; ++k) {
        const QString tampon = d.racine() + QStringLiteral("tampon%1/").arg(k);
        QDir().mkpath(tampon);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(POSTE_PARTAGE),
                 {QStringLiteral("matinee"), QStringLiteral(OKA_INSTALLATION_DIR), dossiers[k % dossiers.size()], tampon,
                  QString::number(k), QString::number(depart), QString::number(fin), QString::number(periode)});
        ASSERT_TRUE(p->waitForStarted(10000));
        postes.push_back(std::move(p));
    }
    QMap<int, int> places;          // slot -> workstation
    QMap<int, QStringList> entrees; // workstation -> details recorded, in order
    std::vector<qint64> durees, inscriptions;
    int perdues = 0, doubles = 0, refuses = 0, manquees = 0;
    for (int k = 0; k < nombre; ++k) {
        auto& p = postes[k];
        ASSERT_TRUE(p->waitForFinished(int(fin - QDateTime::currentMSecsSinceEpoch()) + 300000));
        EXPECT_EQ(p->exitCode(), 0);
        bool termine = false;
        int place = -1;
        for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString mot = l.section(QLatin1Char(' '), 0, 0);
            if (mot == QLatin1String("eleve")) {
                place = l.section(QLatin1Char(' '), 1, 1).toInt();
                if (places.contains(place) && doubles++ < 5)
                    ADD_FAILURE() << "place " << place << " donnée aux postes " << places[place] << " et " << k;
                places[place] = k;
                EXPECT_EQ(l.section(QLatin1Char(' '), 2, 2), QStringLiteral("M%1").arg(k));
                inscriptions.push_back(l.section(QLatin1Char(' '), 3, 3).toLongLong());
            } else if (l.startsWith(QLatin1String("echec connexion "))) {
                // The record did not read at sign-in (missing for longer
                // than the brief retries): the plate shows empty for a moment.
                if (manquees++ < 3)
                    std::printf("poste %d : %s\n", k, qPrintable(l));
            } else if (mot == QLatin1String("refuse")) {
                // Not recorded, and said so: no entry is expected.
                if (refuses++ < 3)
                    std::printf("poste %d : %s\n", k, qPrintable(l));
            } else if (mot == QLatin1String("perdue")) {
                ++perdues;
            } else if (mot == QLatin1String("resultat")) {
                entrees[k] << l.section(QLatin1Char(' '), 2, 2);
                durees.push_back(l.section(QLatin1Char(' '), 3, 3).toLongLong());
            } else if (mot == QLatin1String("fin")) {
                termine = true;
            } else {
                ADD_FAILURE() << "poste " << k << " : " << l.toStdString();
            }
        }
        EXPECT_TRUE(termine) << "poste " << k;
        EXPECT_GE(place, 1) << "poste " << k;
    }
    EXPECT_EQ(doubles, 0);
    EXPECT_EQ(int(places.size()), nombre);

    // Every pupil's record holds his name and exactly his entries.
    int perduesEntrees = 0, enTrop = 0;
    for (auto it = places.constBegin(); it != places.constEnd(); ++it) {
        const QString t = ChargeFichier(CheminEleve(ctx, 2, it.key()));
        EXPECT_EQ(LitCle(QStringLiteral("[_NOM]"), t), QStringLiteral("M%1").arg(it.value())) << "place " << it.key();
        QStringList trouves;
        for (const QString& l : t.split(CRLF, Qt::SkipEmptyParts))
            if (l.startsWith(QLatin1String("[DT]")))
                trouves << LitCle(QStringLiteral("[DET]"), barresEnLignes(l));
        const QStringList& attendus = entrees[it.value()];
        for (const QString& e : attendus)
            perduesEntrees += !trouves.contains(e);
        for (const QString& e : trouves)
            enTrop += !attendus.contains(e);
        EXPECT_EQ(trouves, attendus) << "place " << it.key();
    }
    // No temporary file once a start has swept.
    auto temporaires = [&] {
        int n = 0;
        for (const QString& f : QDir(ctx.dossierEtablissement).entryList(QDir::Files | QDir::Hidden))
            n += estNomTemporaire(f);
        return n;
    };
    const int avant = temporaires();
    BalayeTemporaires(ctx.dossierEtablissement);
    const int apres = temporaires();
    EXPECT_EQ(apres, 0);

    auto centile = [](std::vector<qint64> v, double c) {
        std::sort(v.begin(), v.end());
        return v.empty() ? qint64(0) : v[std::min(v.size() - 1, size_t(c * double(v.size())))];
    };
    const qint64 p95 = centile(durees, 0.95);
    std::printf("%d postes, %d résultats enregistrés, %d refusés (dits à l'élève), %d fiches non lues à la connexion : "
                "%d places données deux fois, "
                "%d réservées deux fois au clic et reconnues avant le nom, %d entrées perdues, %d en trop ; "
                "inscription à la sonnerie : médiane %lld ms, maximum %lld ms ; enregistrement d'un résultat : "
                "médiane %lld ms, 95e centile %lld ms, maximum %lld ms ; temporaires : %d après la matinée, %d après un démarrage\n",
                nombre, int(durees.size()), refuses, manquees, doubles, perdues, perduesEntrees, enTrop,
                (long long)centile(inscriptions, 0.5), (long long)centile(inscriptions, 1.0), (long long)centile(durees, 0.5),
                (long long)p95, (long long)centile(durees, 1.0), avant, apres);
    EXPECT_EQ(perduesEntrees, 0);
    EXPECT_EQ(enTrop, 0);
    // Recording did happen, and was refused rarely.
    EXPECT_GE(int(durees.size()), nombre * (secondes * 1000 / int(periode)) / 3);
    EXPECT_LE(refuses * 50, int(durees.size()));
    EXPECT_LE(manquees * 50, int(durees.size()));
    EXPECT_LT(p95, 1000);
}
