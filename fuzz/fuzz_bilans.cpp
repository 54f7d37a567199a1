// Pupil files as the results read them: any bytes as two pupil files of a
// group (split at a NUL byte), with the group record and the index: the
// group's results, every statistic, the title list, each pupil's chart for
// every option, their CSV rows, and the general export, which must give one
// row per result entry.
#include "Bilans.h"
#include "Commun.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"

#include <QDir>

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QString racine = dossierVide(QStringLiteral("bilans"));
    Contexte ctx;
    ctx.dossierEtablissement = racine + QStringLiteral("etablissement/");
    ctx.dossierExercices = racine + QStringLiteral("exercices/");
    QDir().mkpath(ctx.dossierEtablissement);
    QDir().mkpath(ctx.dossierExercices);
    const QList<QByteArray> p = parties(octets(data, size), 4);
    ecrit(ctx.dossierEtablissement + QStringLiteral("0000_elv.txt"), p[0]);
    if (!p[1].isEmpty())
        ecrit(ctx.dossierEtablissement + QStringLiteral("0007_ELV.txt"), p[1]);
    ecrit(ctx.dossierEtablissement + QStringLiteral("00___grp.txt"), p[2]);
    ecrit(ctx.dossierExercices + QStringLiteral("index.txt"), p[3]);

    const Titres titres = Titres::charge(ctx);
    const GroupeBilan g = LisGroupeBilan(ctx, QStringLiteral("00"));
    verifie(g.eleves[0].existe, "fiche 0000 non lue");
    int entrees = 0;
    QList<const QStringList*> tous;
    std::array<QString, ELEVES_PAR_GROUPE> noms;
    for (int e = 0; e < ELEVES_PAR_GROUPE; ++e) {
        const FicheBilan& f = g.eleves[size_t(e)];
        noms[size_t(e)] = f.nom;
        tous << &f.resultats;
        entrees += int(f.resultats.size());
        for (const QString& l : f.resultats) {
            verifie(EstResultat(l), "ligne lue comme résultat", l);
            const Resultat r = LisResultat(l);
            const int sc = ScoreFeuille(r.score);
            verifie(sc >= -1 && sc <= 100, "ScoreFeuille", r.score);
            verifie(ChapitreAffiche(r.code) >= 1, "ChapitreAffiche", r.code);
            PassageAffiche(r.code);
            NumeroQuestionnaire(r.code);
            DateAffichee(r.date);
            PremierPassage(r.code);
            ToutJuste(r.detail);
        }
        if (!f.existe)
            continue;
        for (const QString& cle : {CLE_TOUT, QStringLiteral("oka6_1A01.zip")}) {
            const QStringList liste = ListeEleve(f.resultats, cle);
            verifie(liste.size() <= f.resultats.size(), "ListeEleve");
            for (int n = 0; n < 5; ++n) {
                const Histogramme h = CalculeHistogramme(f.resultats, cle, n, titres);
                for (const QString& item : h.items) {
                    LegendeHistogramme(item);
                    DetailHistogramme(item);
                    const int s = ScoreHistogramme(item);
                    verifie(s >= 0 && s <= 100, "ScoreHistogramme", item);
                }
                RangeesHistogrammeCSV(h.items, f.nom, h.total);
            }
        }
    }
    const QStringList titresListe = ListeTitres(tous, titres);
    verifie(!titresListe.isEmpty() && CleElementTitre(titresListe[0]) == CLE_TOUT, "ListeTitres");
    for (const QString& element : titresListe.mid(0, 4)) {
        const QString cle = CleElementTitre(element);
        const QStringList travail = ListeTravail(g, cle);
        if (cle == CLE_TOUT)
            verifie(travail.size() == entrees, "ListeTravail tout");
        for (int n = 0; n < NOMBRE_STATISTIQUES; ++n) {
            const QStringList items = CalculeStatistique(travail, n, noms);
            for (const QString& i : items)
                ValeurClassement(i);
            RangeesBilanCSV(items, n);
        }
    }

    // The general export: one row per entry, whatever the separator.
    for (const QString& sep : {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("\t")}) {
        const QString sortie = racine + QStringLiteral("export.csv");
        const ResultatExport r = ExportGeneral(ctx, sep, sortie);
        verifie(r == ResultatExport::Ecrit, "export non écrit");
        const QByteArray csv = lit(sortie);
        verifie(csv.count("\r\n") == 1 + entrees, "export : une rangée par entrée",
                QStringLiteral("%1 rangées pour %2 entrées").arg(csv.count("\r\n") - 1).arg(entrees));
    }
    return 0;
}
