// Group and pupil records.
#include "DossierTest.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "InteractionTest.h"

#include <QProcess>
#include <QThread>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;

TEST(Groupes, UnNouveauGroupeNaitAvecSonPremierEleve)
{
    InteractionTest ui;
    DossierTest d;
    const Groupe g = ChargeGroupe(d.ctx(), 3);
    EXPECT_EQ(g.nom, QStringLiteral("Groupe 4"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/03___grp.txt")),
              QStringLiteral("[NOM]Groupe 4\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0300_elv.txt")), QStringLiteral("[_NOM]Utilisateur 1\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_FALSE(g.motPasseEleve);
    EXPECT_EQ(g.seuil, QStringLiteral("000"));
}

TEST(Groupes, UnGroupeRecreeGardeSonPremierEleve)
{
    InteractionTest ui;
    DossierTest d;
    const QString fiche = QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n[DT]20261201|[FC]100oka6_1A01.zip|[DET]j0-|[SC]100\r\n");
    d.ecrit(QStringLiteral("etablissement/0200_elv.txt"), fiche);
    EXPECT_EQ(ChargeGroupe(d.ctx(), 2).nom, QStringLiteral("Groupe 3"));
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0200_elv.txt")), fiche);
}

TEST(Groupes, LectureDesReglages)
{
    InteractionTest ui;
    DossierTest d;
    d.ecrit(QStringLiteral("etablissement/07___grp.txt"),
            QStringLiteral("[ABANDON]1\r\n[MOT_PASSE_ELEVE] 1\r\n[NBP]50\r\n[NOM]CM1|Mme Durand\r\n"));
    Groupe g = ChargeGroupe(d.ctx(), 7);
    EXPECT_EQ(g.nom, QStringLiteral("CM1\nMme Durand"));
    EXPECT_EQ(g.seuil, QStringLiteral("000"));   // shorter than three characters
    EXPECT_TRUE(g.motPasseEleve);
    EXPECT_TRUE(g.sansAbandon);
    EXPECT_FALSE(d.existe(QStringLiteral("etablissement/0700_elv.txt")));   // an existing group gets no pupil
    d.ecrit(QStringLiteral("etablissement/07___grp.txt"), QStringLiteral("[NBP]080\r\n"));
    g = ChargeGroupe(d.ctx(), 7);
    EXPECT_EQ(g.seuil, QStringLiteral("080"));
    EXPECT_EQ(g.nom, QString());
}

TEST(Groupes, FermetureDUneSaisieDeNom)
{
    InteractionTest ui;
    DossierTest d;
    const QString eleve = QStringLiteral("etablissement/0005_elv.txt");
    // Blanks typed into a reserved slot: the reservation goes.
    ASSERT_TRUE(ReserveEmplacement(d.ctx(), 0, 5));
    EXPECT_EQ(SansJeton(d.lit(eleve)), QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_EQ(LitCle(JETON_RESERVATION, d.lit(eleve)).size(), 32);
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 5, QStringLiteral("   ")), FinSaisie::Supprime);
    EXPECT_FALSE(d.existe(eleve));
    // A name typed: written as typed; the reservation token goes.
    ASSERT_TRUE(ReserveEmplacement(d.ctx(), 0, 5));
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 5, QStringLiteral(" Léa ")), FinSaisie::Ecrit);
    EXPECT_EQ(d.lit(eleve), QStringLiteral("[_NOM] Léa \r\n[_AFA]\r\n[_MOP]\r\n"));
    // Blanks over an existing name change nothing; an empty text deletes.
    d.ecrit(eleve, QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_1A01.zip\r\n[_MOP]\r\n[DT]20120315|[FC]100oka6_1A01.zip|[DET]j0-|[SC]100\r\n"));
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 5, QStringLiteral("  ")), FinSaisie::Inchange);
    EXPECT_TRUE(d.existe(eleve));
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 5, QStringLiteral("Léa B.")), FinSaisie::Ecrit);
    EXPECT_TRUE(d.lit(eleve).endsWith(QStringLiteral("[_MOP]\r\n[DT]20120315|[FC]100oka6_1A01.zip|[DET]j0-|[SC]100\r\n")));
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 5, QString()), FinSaisie::Supprime);
    EXPECT_FALSE(d.existe(eleve));
}

TEST(Groupes, UneSaisieQuiNePeutEtreEnregistreeOuEffaceeLeDit)
{
    InteractionTest ui;
    DossierTest d;
    const QString eleve = QStringLiteral("etablissement/0007_elv.txt");
    ASSERT_TRUE(ReserveEmplacement(d.ctx(), 0, 7));
    // The share refuses every delete: the slot is not reported free.
    AppelsSysteme a;
    a.reprisesMs = 50;
    a.supprime = [](const char*) {
        errno = EBUSY;
        return -1;
    };
    fixeAppelsSysteme(a);
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 7, QString()), FinSaisie::EchecSuppression);
    EXPECT_TRUE(d.existe(eleve));
    // It refuses every replacement: the name is not reported written, the
    // record is left as it was.
    a.supprime = nullptr;
    a.renomme = [](const char* de, const char* vers) {
        if (std::strstr(vers, ".~oka."))
            return ::rename(de, vers);
        errno = EBUSY;
        return -1;
    };
    fixeAppelsSysteme(a);
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 7, QStringLiteral("Léa")), FinSaisie::Inchange);
    EXPECT_EQ(SansJeton(d.lit(eleve)), QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n"));
    fixeAppelsSysteme(AppelsSysteme{});
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 7, QString()), FinSaisie::Supprime);
    EXPECT_FALSE(d.existe(eleve));
}

// A client without true exclusive creation ("check, then create or
// overwrite"): several reservations of one slot at once all create the
// record; the token read back leaves it to exactly one of them.
TEST(Groupes, SansCreationExclusiveLeJetonLaisseLaPlaceAUnSeul)
{
    InteractionTest ui;
    DossierTest d;
    AppelsSysteme a;
    std::atomic<int> creations{0};
    a.cree = [&](const char* chemin) {
        if (::access(chemin, F_OK) == 0) {
            errno = EEXIST;
            return -1;
        }
        QThread::msleep(10);
        ++creations;
        return ::open(chemin, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    };
    fixeAppelsSysteme(a);
    for (int place = 1; place <= 5; ++place) {
        creations = 0;
        std::atomic<int> gagnants{0};
        std::vector<std::thread> postes;
        for (int k = 0; k < 4; ++k)
            postes.emplace_back([&] { gagnants += ReserveEmplacement(d.ctx(), 0, place); });
        for (auto& t : postes)
            t.join();
        EXPECT_GT(creations, 1) << "place " << place;   // the fault happened
        EXPECT_EQ(gagnants, 1) << "place " << place;
        const QString fiche = d.lit(QStringLiteral("etablissement/00%1_elv.txt").arg(place, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(SansJeton(fiche), QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n"));
    }
    fixeAppelsSysteme(AppelsSysteme{});
    // Every reader of the record ignores the token; naming removes it.
    EXPECT_EQ(LitCleFichier(QStringLiteral("[_NOM]"), d.chemin(QStringLiteral("etablissement/0001_elv.txt"))), MARQUEUR_OCCUPE);
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 1, QStringLiteral("Zoé")), FinSaisie::Ecrit);
    EXPECT_EQ(d.lit(QStringLiteral("etablissement/0001_elv.txt")), QStringLiteral("[_NOM]Zoé\r\n[_AFA]\r\n[_MOP]\r\n"));
    // A token from another workstation already there: the slot is not taken
    // again, the record is left alone.
    EXPECT_FALSE(ReserveEmplacement(d.ctx(), 0, 2));
    // The token line goes wherever it stands.
    EXPECT_EQ(SansJeton(QStringLiteral("[_NOM]a\r\n[_JETON]x\r\n[_AFA]\r\n")), QStringLiteral("[_NOM]a\r\n[_AFA]\r\n"));
    EXPECT_EQ(SansJeton(QStringLiteral("[_NOM]a\r\n[_JETON]x")), QStringLiteral("[_NOM]a\r\n"));
    EXPECT_EQ(SansJeton(QStringLiteral("[_NOM]a\r\n")), QStringLiteral("[_NOM]a\r\n"));
    EXPECT_NE(NouveauJeton(), NouveauJeton());
}

TEST(Groupes, UneReservationNeGagneQuUneFois)
{
    InteractionTest ui;
    DossierTest d;
    d.ecrit(QStringLiteral("etablissement/0009_elv.txt"), QStringLiteral("[_NOM]Paul\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_FALSE(ReserveEmplacement(d.ctx(), 0, 9));
    EXPECT_EQ(LitCleFichier(QStringLiteral("[_NOM]"), d.chemin(QStringLiteral("etablissement/0009_elv.txt"))), QStringLiteral("Paul"));
}

TEST(Groupes, UneFicheEleveNestJamaisEcriteAMoitie)
{
    DossierTest d;
    const QString f = d.chemin(QStringLiteral("etablissement/0000_elv.txt"));
    for (int essai = 0; essai < 8; ++essai) {
        QProcess p;
        p.start(QStringLiteral(AIDE_POSTE), {QStringLiteral("ecrit"), f});
        ASSERT_TRUE(p.waitForReadyRead(10000));
        QThread::msleep(20 + 13 * essai);
        p.kill();
        p.waitForFinished(5000);
        const QString t = d.lit(QStringLiteral("etablissement/0000_elv.txt"));
        ASSERT_TRUE(t.startsWith(QStringLiteral("[_NOM]Élève ")));
        EXPECT_EQ(t.count(QStringLiteral("[DT]")), 20000) << "essai " << essai;
        EXPECT_TRUE(t.endsWith(QStringLiteral("[SC]75\r\n")));
    }
}

// A flag holds a number: any number that is not zero is true.
TEST(Groupes, UnDrapeauNonNulEstVrai)
{
    InteractionTest ui;
    DossierTest d;
    const char* const valeurs[] = {"0.5", ".5", "-1", "2"};
    for (const char* v : valeurs) {
        SCOPED_TRACE(v);
        d.ecrit(QStringLiteral("etablissement/05___grp.txt"),
                QStringLiteral("[NOM]CM2\r\n[MOT_PASSE_ELEVE]%1\r\n[NBP]000\r\n[ABANDON]%1\r\n").arg(QLatin1String(v)));
        const Groupe g = ChargeGroupe(d.ctx(), 5);
        EXPECT_TRUE(g.motPasseEleve);
        EXPECT_TRUE(g.sansAbandon);
    }
    d.ecrit(QStringLiteral("etablissement/05___grp.txt"), QStringLiteral("[NOM]CM2\r\n[MOT_PASSE_ELEVE]0.0\r\n[ABANDON]\r\n"));
    EXPECT_FALSE(ChargeGroupe(d.ctx(), 5).motPasseEleve);
    EXPECT_FALSE(ChargeGroupe(d.ctx(), 5).sansAbandon);
}

// The reservation is confirmed before the name is taken: a record that
// holds anything but this reservation's token is another workstation's and
// is left as it is, whatever the text typed; a record gone meanwhile is
// created again with the name only where none exists.
TEST(Groupes, UneReservationEstConfirmeeAvantQueLeNomSoitPris)
{
    InteractionTest ui;
    DossierTest d;
    const QString eleve = QStringLiteral("etablissement/0004_elv.txt");
    const QString autre = QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n[_JETON]ffffffff00000001000000010000abcd\r\n");
    EXPECT_FALSE(ConfirmeReservation(d.ctx(), 0, 4));   // nothing reserved here
    for (const QString& texte : {QStringLiteral("Léa"), QString(), QStringLiteral("  ")}) {
        ASSERT_TRUE(ReserveEmplacement(d.ctx(), 0, 4));
        EXPECT_TRUE(ConfirmeReservation(d.ctx(), 0, 4));
        d.ecrit(eleve, autre);   // another workstation's creation, landed late
        EXPECT_FALSE(ConfirmeReservation(d.ctx(), 0, 4));
        EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 4, texte), FinSaisie::PlacePrise) << texte.toStdString();
        EXPECT_EQ(d.lit(eleve), autre);
        // Closed: the reservation is no longer this process's.
        EXPECT_FALSE(ConfirmeReservation(d.ctx(), 0, 4));
        ASSERT_TRUE(QFile::remove(d.chemin(eleve)));
    }
    // Named by the other workstation: the same.
    ASSERT_TRUE(ReserveEmplacement(d.ctx(), 0, 4));
    d.ecrit(eleve, QStringLiteral("[_NOM]Inès\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 4, QStringLiteral("Léa")), FinSaisie::PlacePrise);
    EXPECT_EQ(d.lit(eleve), QStringLiteral("[_NOM]Inès\r\n[_AFA]\r\n[_MOP]\r\n"));
    // Gone: the name is written where no record exists.
    ASSERT_TRUE(QFile::remove(d.chemin(eleve)));
    ASSERT_TRUE(ReserveEmplacement(d.ctx(), 0, 4));
    ASSERT_TRUE(QFile::remove(d.chemin(eleve)));
    EXPECT_EQ(FermeSaisieNom(d.ctx(), 0, 4, QStringLiteral("Léa")), FinSaisie::Ecrit);
    EXPECT_EQ(d.lit(eleve), QStringLiteral("[_NOM]Léa\r\n[_AFA]\r\n[_MOP]\r\n"));
    // A local folder is no share; the table of mounts says so too.
    EXPECT_FALSE(DossierSurPartage(d.ctx().dossierEtablissement));
}
