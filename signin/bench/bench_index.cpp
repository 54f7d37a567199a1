// The full rebuild of the questionnaire index (ReconstruitIndex), measured
// beside one `unzip -p` of every archive's questions.txt (run by
// scripts/bench.sh):
//
//   - 1 000 archives: the generated library of OKA_BENCH_BIBLIOTHEQUE;
//   - 10 000 archives: the same archives ten times over, under other names
//     (hard links), so that the rebuild is shown to grow linearly.
//
// Each figure is the median of OKA_BENCH_TOURS_INDEX runs (default 3). The
// baseline is `unzip -p "DOSSIER/oka6_*.zip" questions.txt > /dev/null`,
// one process reading every archive, the least any rebuild must do.
#include "Mesure.h"

#include "Contexte.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

using namespace oka::bench;

namespace {

double tempsUnzip(const QString& dossier)
{
    const double debut = maintenantMs();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("unzip -p \"$1\"'/oka6_*.zip' questions.txt"), QStringLiteral("sh"), dossier});
    p.waitForFinished(-1);
    return maintenantMs() - debut;
}

double tempsReconstruction(oka::Contexte& ctx)
{
    const double debut = maintenantMs();
    oka::ReconstruitIndex(ctx);
    return maintenantMs() - debut;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    oka::InteractionQt interaction;
    oka::Interaction::installe(&interaction);
    const QString bibliotheque = qEnvironmentVariable("OKA_BENCH_BIBLIOTHEQUE");
    const QString installation = qEnvironmentVariable("OKA_INSTALLATION");
    if (bibliotheque.isEmpty() || installation.isEmpty()) {
        std::fprintf(stderr, "OKA_BENCH_BIBLIOTHEQUE et OKA_INSTALLATION sont nécessaires\n");
        return 2;
    }
    const int tours = qEnvironmentVariableIsSet("OKA_BENCH_TOURS_INDEX") ? qEnvironmentVariableIntValue("OKA_BENCH_TOURS_INDEX") : 3;
    const QString racine = QDir::tempPath() + QStringLiteral("/oka6_bench_index_%1/").arg(QCoreApplication::applicationPid());
    QDir(racine).removeRecursively();

    // Two libraries: 1 000 archives, then 10 000.
    const QStringList archives = oka::listeFichiers(oka::avecSeparateurFinal(bibliotheque), QStringLiteral("oka6_????.zip"));
    if (archives.size() < 1000) {
        std::fprintf(stderr, "moins de 1 000 archives dans %s\n", qPrintable(bibliotheque));
        return 2;
    }
    const QString mille = racine + QStringLiteral("mille/exercices/");
    const QString dixMille = racine + QStringLiteral("dixmille/exercices/");
    QDir().mkpath(mille);
    QDir().mkpath(dixMille);
    int numero = 0;
    for (int copie = 0; copie < 10; ++copie) {
        for (int i = 0; i < 1000; ++i) {
            const QString source = bibliotheque + QLatin1Char('/') + archives[i];
            const QString nom = QStringLiteral("oka6_") + QStringLiteral("%1").arg(++numero, 4, 16, QLatin1Char('0')).toUpper()
                + QStringLiteral(".zip");
            if (copie == 0)
                ::link(QFile::encodeName(source).constData(), QFile::encodeName(mille + archives[i]).constData());
            ::link(QFile::encodeName(source).constData(), QFile::encodeName(dixMille + nom).constData());
        }
    }

    bool tenu = true;
    double par1000[2] = {0, 0};
    int k = 0;
    for (const QString& dossier : {mille, dixMille}) {
        const QString app = dossier.left(dossier.size() - QStringLiteral("exercices/").size());
        oka::Contexte ctx;
        ctx.fixeDossierApplication(app);
        copieArbre(installation + QStringLiteral("/ressources"), app + QStringLiteral("ressources"));
        ctx.dossierTampon = app + QStringLiteral("tampon/");
        ctx.dossierEtablissement = app + QStringLiteral("etablissement/");
        ctx.dossierDocuments = app + QStringLiteral("documents/");
        for (const QString& d : {ctx.dossierTampon, ctx.dossierEtablissement, ctx.dossierDocuments})
            QDir().mkpath(d);
        oka::declareDossierBrouillon(ctx.dossierTampon);
        std::vector<double> nous, unzip;
        tempsUnzip(dossier);   // warm the page cache
        for (int t = 0; t < tours; ++t) {
            unzip.push_back(tempsUnzip(dossier));
            nous.push_back(tempsReconstruction(ctx));
        }
        const double n = mediane(nous), u = mediane(unzip);
        const int nombre = k == 0 ? 1000 : 10000;
        par1000[k] = n / (nombre / 1000.0);
        tenu &= resultat(QStringLiteral("reconstruction de l'index, %1 archives (ReconstruitIndex / unzip -p)").arg(nombre),
                         secondes(n), secondes(u), n / u, QStringLiteral("<= 1.3 x"), n <= 1.3 * u);
        ++k;
    }
    // Linear: 10 000 archives cost at most 15 % more per archive than 1 000.
    tenu &= resultat(QStringLiteral("reconstruction de l'index, par 1 000 archives (10 000 / 1 000)"),
                     secondes(par1000[1]), secondes(par1000[0]), par1000[1] / par1000[0], QStringLiteral("<= 1.15 x"),
                     par1000[1] <= 1.15 * par1000[0]);
    QDir(racine).removeRecursively();
    return tenu ? 0 : 1;
}
