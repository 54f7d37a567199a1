// Speed of the results on the generated establishment (100 groups x 36
// pupils x 200 entries), beside `grep -c '^\[DT\]'` over the same pupil
// files on the same machine in the same run:
//   - opening the group results window for a full group (reading its 36
//     files, the title list, the working list, the first statistic and its
//     page), then each of the seven statistics;
//   - the general export of every pupil file;
//   - the peak memory of the whole run.
//
//   bench_bilans   (folders from OKA_BENCH_ETABLISSEMENT, OKA_BENCH_BIBLIOTHEQUE,
//                   OKA_INSTALLATION; see scripts/bench.sh)
//
// Prints "RESULTAT|what|ours|baseline|ratio|goal|oui or non" lines, best of
// three runs each (the general export and its baseline: best of
// OKA_BENCH_FOIS runs, default 5), and exits 1 when a goal is missed.
#include "Bilan.h"
#include "Bilans.h"
#include "Contexte.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "LigneCSV.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace oka;

namespace {

double meilleur(int fois, const std::function<void()>& f)
{
    double m = 1e300;
    for (int i = 0; i < fois; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        m = std::min(m, t.nsecsElapsed() / 1e6);
    }
    return m;
}

// grep -c '^\[DT\]' over these files: the time of the whole command.
double grep(const QStringList& fichiers, int fois = 3)
{
    return meilleur(fois, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("grep"), QStringList{QStringLiteral("-c"), QStringLiteral("^\\[DT\\]")} + fichiers);
        p.waitForFinished(-1);
    });
}

bool ligne(const QString& quoi, double nous, double reference, const QString& but, bool tenu, const char* unite = "ms")
{
    std::printf("RESULTAT|%s|%.1f %s|%.1f %s|%.2f|%s|%s\n", quoi.toUtf8().constData(), nous, unite, reference, unite,
                reference > 0 ? nous / reference : 0.0, but.toUtf8().constData(), tenu ? "oui" : "non");
    return tenu;
}

QString dossier(const char* variable, const QString& defaut)
{
    const QString v = qEnvironmentVariable(variable, defaut);
    return avecSeparateurFinal(normaliseSeparateurs(QDir(v).absolutePath()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InteractionQt interaction;
    Interaction::installe(&interaction);

    QTemporaryDir documents;
    Contexte ctx;
    ctx.dossierEtablissement = dossier("OKA_BENCH_ETABLISSEMENT", QStringLiteral("/tmp/oka6_bench/etablissement"));
    ctx.dossierExercices = dossier("OKA_BENCH_BIBLIOTHEQUE", QStringLiteral("/tmp/oka6_bench/exercices"));
    ctx.dossierRessources = dossier("OKA_INSTALLATION", QStringLiteral(OKA_INSTALLATION_DIR)) + QStringLiteral("ressources/");
    ctx.dossierDocuments = avecSeparateurFinal(documents.path());
    ctx.config = Configuration::charge(ctx.dossierRessources);

    const QStringList tous = listeFichiers(ctx.dossierEtablissement, QStringLiteral("*elv.txt"));
    if (tous.isEmpty()) {
        std::fprintf(stderr, "Aucune fiche d'élève dans %s\n", qPrintable(ctx.dossierEtablissement));
        return 2;
    }
    // The fullest group: the one with the most pupil files, then the largest.
    QMap<QString, QPair<int, qint64>> groupes;
    for (const QString& f : tous) {
        auto& g = groupes[f.left(2)];
        ++g.first;
        g.second += QFileInfo(ctx.dossierEtablissement + f).size();
    }
    QString groupe = groupes.firstKey();
    for (auto it = groupes.begin(); it != groupes.end(); ++it)
        if (it.value() > groupes[groupe])
            groupe = it.key();
    QStringList fichiersGroupe, cheminsTous;
    for (const QString& f : tous) {
        cheminsTous << ctx.dossierEtablissement + f;
        if (f.startsWith(groupe))
            fichiersGroupe << ctx.dossierEtablissement + f;
    }

    bool ok = true;
    const double grepGroupe = grep(fichiersGroupe);
    int lignesTravail = 0;
    const double ouverture = meilleur(3, [&] {
        ctx.transfert = groupe;
        Bilan fenetre(ctx);
        lignesTravail = int(fenetre.travail().size());
    });
    ok &= ligne(QStringLiteral("Bilan du groupe %1 : ouverture (%2 fiches, %3 entrées)")
                    .arg(groupe).arg(fichiersGroupe.size()).arg(lignesTravail),
                ouverture, grepGroupe, QStringLiteral("< 100 ms"), ouverture < 100);
    {
        ctx.transfert = groupe;
        Bilan fenetre(ctx);
        for (int n = 0; n < NOMBRE_STATISTIQUES; ++n) {
            const double t = meilleur(3, [&] { fenetre.choisitStatistique(n); });
            ok &= ligne(QStringLiteral("Bilan du groupe %1 : statistique %2").arg(groupe).arg(n),
                        t, grepGroupe, QStringLiteral("< 100 ms"), t < 100);
        }
    }

    // Best of OKA_BENCH_FOIS runs (default 5, at least 3) for both, on this noisy kind
    // of machine. Each run writes a new export (the earlier one removed
    // first); replacing an export is measured apart: the system then starts
    // writing the new file out at the rename (a file put over another one),
    // which is the system's own protection of the replaced file.
    const int fois = qEnvironmentVariableIsSet("OKA_BENCH_FOIS") ? std::max(3, qEnvironmentVariableIntValue("OKA_BENCH_FOIS")) : 5;
    const double grepTous = grep(cheminsTous, fois);
    const QString sortie = ctx.dossierDocuments + QStringLiteral("Bilans_Général_OKA6.csv");
    const QString sep = SeparateurCSV(QStringLiteral("2"));
    ResultatExport r = ResultatExport::Echec;
    double general = 1e300;
    for (int i = 0; i < fois; ++i) {
        QFile::remove(sortie);
        general = std::min(general, meilleur(1, [&] { r = ExportGeneral(ctx, sep, sortie); }));
    }
    if (r != ResultatExport::Ecrit) {
        std::fprintf(stderr, "L'export général n'a pas été écrit.\n");
        ok = false;
    }
    ok &= ligne(QStringLiteral("Export général (%1 fiches, %2 Mo)")
                    .arg(tous.size()).arg(QFileInfo(sortie).size() / 1e6, 0, 'f', 0),
                general, grepTous, QStringLiteral("<= 2 x"), general <= 2 * grepTous);
    const double remplace = meilleur(fois, [&] { r = ExportGeneral(ctx, sep, sortie); });
    std::printf("RESULTAT|Export général remplaçant le précédent|%.1f ms|%.1f ms|%.2f|-|-\n", remplace, grepTous,
                remplace / grepTous);

    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    const double mo = u.ru_maxrss / 1024.0;
    ok &= ligne(QStringLiteral("Bilans : mémoire maximale"), mo, 150, QStringLiteral("< 150 Mo"), mo < 150, "Mo");
    return ok ? 0 : 1;
}
