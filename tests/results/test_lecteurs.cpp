// Every reader of the result entries agrees: the questionnaire statistics
// (&Stat.), the group results window, the general export and the anonymised
// export, over one table of pupil files written with CR LF, lone CR and
// lone LF line ends, with codes whose chapter number is blank-padded.
#include "Bibliotheque.h"
#include "Bilan.h"
#include "Donnees.h"
#include "EntreesResultats.h"
#include "Fichiers.h"
#include "InteractionTest.h"
#include "NouvelleAnnee.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>

using namespace oka;
using namespace oka::test;

namespace {

const QString kA = QStringLiteral("oka6_00C4.zip");

struct Entree {
    QString code;     // [FC]
    QString detail;   // [DET]
    int score;
    int chapitre;     // the chapter index every reader must find
    bool premier;     // first (or single) pass
};

// Three pupils of group 03; the second pupil's entries have blank-padded
// chapter numbers, as older files hold them.
const QList<QList<Entree>> kEleves = {
    {{QStringLiteral("100") + kA, QStringLiteral("j0-f1-"), 50, 0, true},
     {QStringLiteral("101") + kA, QStringLiteral("j0-j1-"), 100, 1, true},
     {QStringLiteral("201") + kA, QStringLiteral("j0-p1-"), 90, 1, false}},
    {{QStringLiteral("1 2") + kA, QStringLiteral("j0-o1-"), 50, 2, true},
     {QStringLiteral("3 6") + kA, QStringLiteral("f0-j1-"), 50, 6, true},
     {QStringLiteral("2 2") + kA, QStringLiteral("j0-j1-"), 100, 2, false}},
    {{QStringLiteral("311") + kA, QStringLiteral("j0-j1-j2-"), 100, 11, true}},
};

QString texteEleve(const QString& nom, const QList<Entree>& entrees, const QString& fin)
{
    QString t = QStringLiteral("[_NOM]") + nom + fin + QStringLiteral("[PWD]x") + fin;
    int jour = 1;
    for (const Entree& e : entrees)
        t += entree(QStringLiteral("201203%1").arg(jour++, 2, 10, QLatin1Char('0')), e.code, e.detail,
                    QString::number(e.score))
            + fin;
    return t;
}

TEST(LecteursDesResultats, MemesComptesPourChaqueFinDeLigne)
{
    struct Fin {
        const char* quoi;
        QString texte;
    };
    const Fin fins[] = {{"CR LF", QStringLiteral("\r\n")}, {"CR seul", QStringLiteral("\r")}, {"LF seul", QStringLiteral("\n")}};
    // What every reader must find.
    int nombre = 0;
    std::map<int, int> parChapitre;   // chapter index -> entries
    int justesPremier = 0;            // "j" letters of first passes
    for (const QList<Entree>& l : kEleves)
        for (const Entree& e : l) {
            ++nombre;
            ++parChapitre[e.chapitre];
            if (e.premier)
                justesPremier += int(e.detail.count(QLatin1Char('j')));
        }

    for (const Fin& fin : fins) {
        SCOPED_TRACE(fin.quoi);
        InteractionTest ui;
        DossierTest d;
        Contexte& ctx = d.ctx();
        ecritGroupe(d, QStringLiteral("03"), QStringLiteral("CM1"));
        ecritIndex(d, {{kA, QStringLiteral("Le chat")}});
        const QStringList noms{QStringLiteral("Ana"), QStringLiteral("Bo"), QStringLiteral("Cy")};
        for (int i = 0; i < kEleves.size(); ++i)
            ASSERT_TRUE(ecritOctetsAtomique(ctx.dossierEtablissement + QStringLiteral("03%1_elv.txt").arg(i, 2, 10, QLatin1Char('0')),
                                            vers1252(texteEleve(noms[i], kEleves[i], fin.texte))));

        // &Stat.
        const StatistiquesQuestionnaire s = CompteStatistiques(ctx, kA);
        EXPECT_EQ(s.lignesComptees, nombre);
        std::map<int, int> statChapitres;
        int statJustes = 0;
        for (int passe = 0; passe < 2; ++passe)
            for (int c = 0; c < NB_CHAPITRES_STAT; ++c) {
                int cellules = 0;
                for (int q = 0; q < NB_QUESTIONS_STAT; ++q) {
                    cellules += s.justes[passe][q][c] + s.fausses[passe][q][c] + s.possibles[passe][q][c]
                        + s.oublis[passe][q][c];
                    if (passe == 0)
                        statJustes += s.justes[0][q][c];
                }
                if (cellules > 0)
                    statChapitres[c] += 1;
            }
        EXPECT_EQ(statJustes, justesPremier);
        for (const auto& [c, n] : parChapitre)
            EXPECT_EQ(statChapitres.count(c), 1u) << "chapter " << c;
        EXPECT_EQ(statChapitres.size(), parChapitre.size());

        // The group results window, opened for group 03.
        ctx.transfert = QStringLiteral("03");
        {
            Bilan w(ctx);
            EXPECT_EQ(w.travail().size(), nombre);
            // "Nombre de chapitres lus": first-pass entries per pupil.
            w.choisitStatistique(6);
            ASSERT_EQ(w.items().size(), 3);
            for (int i = 0; i < kEleves.size(); ++i) {
                int premiers = 0;
                for (const Entree& e : kEleves[i])
                    premiers += e.premier ? 1 : 0;
                bool vu = false;
                for (const QString& item : w.items())
                    vu |= item.contains(QStringLiteral("(soit %1 quest. contre").arg(premiers)) && item.endsWith(noms[i]);
                EXPECT_TRUE(vu) << noms[i].toStdString();
            }
            // "Moyennes générales": every entry counted.
            w.choisitStatistique(0);
            for (int i = 0; i < kEleves.size(); ++i) {
                bool vu = false;
                for (const QString& item : w.items())
                    vu |= item.contains(QStringLiteral(" possibles - ") + noms[i])
                        && item.contains(QStringLiteral("sur %1 possibles").arg(kEleves[i].size() * 10));
                EXPECT_TRUE(vu) << noms[i].toStdString();
            }
        }

        // The general export: one row an entry, the chapter column read as
        // &Stat. reads it.
        const QString csv = ctx.dossierDocuments + QStringLiteral("general.csv");
        ASSERT_EQ(ExportGeneral(ctx, QStringLiteral(";"), csv), ResultatExport::Ecrit);
        const QList<QStringList> rangees = litCSV(csv, QStringLiteral(";"));
        ASSERT_EQ(rangees.size(), nombre + 1);
        std::map<int, int> exportChapitres;
        for (int i = 1; i < rangees.size(); ++i) {
            ASSERT_GE(rangees[i].size(), 5);
            EXPECT_EQ(rangees[i][3], QStringLiteral("Le chat"));
            ++exportChapitres[rangees[i][4].toInt() - 1];
        }
        EXPECT_EQ(exportChapitres, parChapitre);

        // The anonymised export: one line an entry.
        const QString anonyme = TexteExportAnonyme(ctx, FichiersEleves(ctx));
        int lignes = 0;
        PourChaqueLigne(anonyme, [&](QStringView l) {
            EXPECT_TRUE(l.startsWith(QLatin1String("[GE]03")) && l.mid(8).startsWith(QLatin1String("[DT]")))
                << l.toString().toStdString();
            ++lignes;
        });
        EXPECT_EQ(lignes, nombre);
        EXPECT_TRUE(anonyme.endsWith(QStringLiteral("\r\n")));
        EXPECT_FALSE(anonyme.contains(QStringLiteral("Ana")));
    }
}

// The shared reader itself on the three line ends and on padded fields.
TEST(LecteursDesResultats, LignesEtChamps)
{
    for (const QString& fin : {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")}) {
        const QString t = QStringLiteral("[_NOM]A") + fin + QStringLiteral("[DT]1|[FC]1 2x") + fin + fin
            + QStringLiteral("[DT]2|[FC]203x");
        EXPECT_EQ(LignesResultats(t), (QStringList{QStringLiteral("[DT]1|[FC]1 2x"), QStringLiteral("[DT]2|[FC]203x")}));
    }
    const Resultat r = LisResultat(u"[DT] 20120301 |[FC] 1 5oka6_0001.zip |[DET]j0-|[SC] 75 |[SC]12");
    EXPECT_EQ(r.date, QStringLiteral("20120301"));
    EXPECT_EQ(r.code, QStringLiteral("1 5oka6_0001.zip"));
    EXPECT_EQ(r.score, QStringLiteral("75"));   // the first of a key counts
    struct Cas {
        QString code;
        int chapitre;
    };
    for (const Cas& c : {Cas{QStringLiteral("105x"), 5}, Cas{QStringLiteral("1 5x"), 5}, Cas{QStringLiteral("15 x"), 5},
                         Cas{QStringLiteral("124x"), 24}, Cas{QStringLiteral("1"), 0}, Cas{QStringLiteral("1x1"), 0},
                         Cas{QStringLiteral("1-1"), -1}}) {
        EXPECT_EQ(ChapitreResultat(c.code), c.chapitre) << c.code.toStdString();
        EXPECT_EQ(ChapitreAffiche(c.code), c.chapitre + 1) << c.code.toStdString();
    }
}

} // namespace
