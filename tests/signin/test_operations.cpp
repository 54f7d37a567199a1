// What each action asks of the establishment folder, counted by the file
// layer on a small establishment (two groups of 36 pupils): on a school's
// share every request is a round trip, so an action may make at most two per
// record it reads (one open and the size from it), four per record it writes
// (a look at the old file, the new one opened, one rename, the folder synced),
// one per record it deletes, and a few more of its own.
#include "Bibliotheque.h"
#include "Bilan.h"
#include "Bilan_Histogramme.h"
#include "Bilans.h"
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "InteractionTest.h"
#include "NouvelleAnnee.h"
#include "Poste.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

constexpr int kGroupes = 2;
constexpr int kEntrees = 5;
// What an action may ask beyond its records: a listing of the folder, the
// settings, a look at the folder itself, the next group's plate.
constexpr int kConstante = 8;

struct Ecole {
    Poste p;
    InteractionTest ui;
    std::unique_ptr<Choix_Eleve> w;

    Ecole()
    {
        for (int g = 0; g < kGroupes; ++g) {
            p.d.ecrit(etab(NumeroGroupe(g) + QStringLiteral("___grp.txt")),
                      QStringLiteral("[NOM]Classe %1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n").arg(g + 1));
            for (int e = 0; e <= DERNIER_EMPLACEMENT; ++e) {
                QString t = QStringLiteral("[_NOM]Élève %1\r\n[_AFA]100oka6_0001.zip\r\n[_MOP]\r\n").arg(e + 1);
                for (int k = 0; k < kEntrees; ++k)
                    t += QStringLiteral("[DT]2026120%1|[FC]1%2oka6_0001.zip|[DET]j0-f1-|[SC]50\r\n")
                             .arg(k + 1)
                             .arg(k, 2, 10, QLatin1Char('0'));
                p.d.ecrit(etab(IdentifiantEleve(g, e) + QStringLiteral("_elv.txt")), t);
            }
        }
        p.d.ecrit(etab(QStringLiteral("param.txt")),
                  QStringLiteral("[ASTUCE]0\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]0\r\n[PLEIN_ECRAN]0\r\n"));
        observeDossier(dossier());
        ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [](QDialog*) {});
        // The quiz answers one chapter.
        ui.pilote(QStringLiteral("Interrogation"), [this](QDialog*) {
            ctx().transfert = QStringLiteral("[FC]205oka6_0001.zip\r\n[DET]j0-j1-\r\n[SC]100\r\n");
        });
    }
    static QString etab(const QString& f) { return QStringLiteral("etablissement/") + f; }
    QString dossier() const { return p.d.racine() + QStringLiteral("etablissement/"); }
    Contexte& ctx() { return p.d.ctx(); }
    void demarre()
    {
        w = std::make_unique<Choix_Eleve>(ctx());
        ASSERT_TRUE(w->demarre());
    }
};

struct Action {
    const char* nom;
    std::function<void(Ecole&)> avant;   // what the action needs, not counted
    std::function<void(Ecole&)> action;
    int lus;         // records read
    int ecrits;      // records written
    int supprimes;   // records deleted
};

} // namespace

TEST(Operations, ChaqueActionResteDansSonBudget)
{
    auto rien = [](Ecole&) {};
    auto demarre = [](Ecole& e) { e.demarre(); };
    const int tous = kGroupes * (DERNIER_EMPLACEMENT + 1);
    const Action actions[] = {
        // 36 pupils, the group record and the settings.
        {"démarrage", rien, demarre, DERNIER_EMPLACEMENT + 1 + 2, 0, 0},
        {"changement de groupe", demarre,
         [](Ecole& e) { QTest::mouseClick(oka::test::enfant<QWidget>(e.w.get(), QStringLiteral("Btn_ClasseSuivante")),
                                          Qt::LeftButton); },
         DERNIER_EMPLACEMENT + 1 + 1, 0, 0},
        {"grille des noms", demarre, [](Ecole& e) { e.w->RemplitGrille(); }, DERNIER_EMPLACEMENT + 1, 0, 0},
        // Selecting the pupil fills the grid again; the work reads his record
        // once and writes it once, with the result.
        {"bouton de travail et résultat enregistré", demarre,
         [](Ecole& e) {
             QTest::mouseClick(e.w->plaque(3), Qt::LeftButton);
             QTest::mouseClick(oka::test::enfant<QWidget>(e.w.get(), QStringLiteral("Btn_Travailler")),
                               Qt::LeftButton);
         },
         DERNIER_EMPLACEMENT + 1 + 1, 1, 0},
        {"bilan du groupe", demarre,
         [](Ecole& e) {
             e.ctx().transfert = QStringLiteral("00");
             Bilan b(e.ctx());
         },
         DERNIER_EMPLACEMENT + 1 + 1, 0, 0},
        {"histogramme d'un élève", demarre,
         [](Ecole& e) {
             e.ctx().transfert = QStringLiteral("[NOMFIC_BILAN]") + e.dossier() + QStringLiteral("0003_elv.txt\r\n")
                 + QStringLiteral("[NOM_ELEVE]Élève 4\r\n");
             Bilan_Histogramme h(e.ctx());
         },
         1, 0, 0},
        {"&Stat.", demarre, [](Ecole& e) { CompteStatistiques(e.ctx(), QStringLiteral("oka6_0001.zip")); }, tous, 0, 0},
        {"export général", demarre,
         [](Ecole& e) {
             EXPECT_EQ(ExportGeneral(e.ctx(), QStringLiteral("\t"), e.ctx().dossierDocuments + QStringLiteral("g.csv")),
                       ResultatExport::Ecrit);
         },
         tous + kGroupes, 0, 0},
        // Every file read twice, packed then checked against the archive;
        // the marker written twice and removed, the fresh settings written.
        {"nouvelle année", demarre,
         [](Ecole& e) {
             EXPECT_EQ(FaitNouvelleAnnee(e.ctx(), QDate::currentDate()).etat, ResultatNouvelleAnnee::Faite);
         },
         2 * (tous + kGroupes + 1), 3, tous + kGroupes + 1 + 1},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.nom);
        Ecole e;
        a.avant(e);
        const CompteFichiers avant = compteFichiers(true);
        a.action(e);
        const CompteFichiers fait = compteFichiers(true) - avant;
        const qint64 budget = 2 * a.lus + 4 * a.ecrits + a.supprimes + kConstante;
        std::printf("%-45s %5lld opérations pour %3d lus, %d écrits, %3d effacés (budget %lld) : %s\n", a.nom,
                    static_cast<long long>(fait.total()), a.lus, a.ecrits, a.supprimes,
                    static_cast<long long>(budget), qPrintable(fait.texte()));
        // For scripts/bench.sh: one line per action.
        std::printf("OPERATIONS|%s|%lld|%d|%d|%d|%lld\n", a.nom, static_cast<long long>(fait.total()), a.lus, a.ecrits,
                    a.supprimes, static_cast<long long>(budget));
        EXPECT_LE(fait.total(), budget) << fait.texte().toStdString();
        // A folder listed at most twice per action (the new year lists it
        // for its archive and for each pass of its erasure).
        EXPECT_LE(fait.listages, 3) << fait.texte().toStdString();
        // Every record read was read: the counts are of real work.
        EXPECT_GE(fait.ouvertures, a.lus) << fait.texte().toStdString();
        EXPECT_LE(fait.renommages, a.ecrits);
        EXPECT_FALSE(e.ui.resteAttentes());
    }
}

// The counter itself against the system: a read is one open and one look
// at the open file; a lookup inside an operation asks nothing of the folder
// after its one listing; a free slot costs nothing.
TEST(Operations, LeCompteurCompteCeQueLeSystemeFait)
{
    oka::test::DossierTest d(false);
    const QString dossier = d.racine() + QStringLiteral("compte/");
    d.ecrit(QStringLiteral("compte/0000_elv.txt"), QStringLiteral("[_NOM]A\r\n"));
    d.ecrit(QStringLiteral("compte/0001_ELV.TXT"), QStringLiteral("[_NOM]B\r\n"));
    observeDossier(dossier);
    struct Cas {
        const char* nom;
        std::function<void()> fait;
        CompteFichiers attendu;
    };
    auto compte = [](qint64 o, qint64 e, qint64 l) {
        CompteFichiers c;
        c.ouvertures = o;
        c.etats = e;
        c.listages = l;
        return c;
    };
    const Cas cas[] = {
        {"lecture", [&] { QByteArray b; EXPECT_TRUE(litOctets(dossier + QStringLiteral("0000_elv.txt"), b)); },
         compte(1, 1, 0)},
        {"fichier absent", [&] { QByteArray b; EXPECT_FALSE(litOctets(dossier + QStringLiteral("0002_elv.txt"), b)); },
         compte(1, 0, 0)},
        {"nom exact hors opération", [&] { resoutNom(dossier, QStringLiteral("0000_elv.txt")); }, compte(0, 1, 0)},
        {"autre casse hors opération",
         [&] { EXPECT_EQ(resoutNom(dossier, QStringLiteral("0001_elv.txt")), dossier + QStringLiteral("0001_ELV.TXT")); },
         compte(0, 1, 1)},
        {"36 noms dans une opération",
         [&] {
             OperationDossiers op;
             int presents = 0;
             for (int i = 0; i <= DERNIER_EMPLACEMENT; ++i) {
                 const QString nom = IdentifiantEleve(0, i) + QStringLiteral("_elv.txt");
                 presents += presentDansDossier(dossier, nom);
                 resoutNom(dossier, nom);
             }
             EXPECT_EQ(presents, 2);
         },
         compte(0, 0, 1)},
        {"deux fiches lues dans une opération",
         [&] {
             OperationDossiers op;
             for (const QString& n : listeFichiers(dossier, QStringLiteral("*elv.txt"))) {
                 QByteArray b;
                 EXPECT_TRUE(litOctets(resoutNom(dossier, n), b));
             }
         },
         compte(2, 2, 1)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const CompteFichiers avant = compteFichiers(true);
        c.fait();
        const CompteFichiers fait = compteFichiers(true) - avant;
        EXPECT_EQ(fait.ouvertures, c.attendu.ouvertures) << fait.texte().toStdString();
        EXPECT_EQ(fait.etats, c.attendu.etats) << fait.texte().toStdString();
        EXPECT_EQ(fait.listages, c.attendu.listages) << fait.texte().toStdString();
    }
}
