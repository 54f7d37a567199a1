// Benchmark of the library's long loops on the generated data, beside a
// baseline made of the command-line tools over the same files:
//   "&Liste" and the F6 count   against  unzip -p of every archive's questions.txt
//   "Inde&xer"                  against  the same unzip -p
//   "&Stat."                    against  grep -c of the archive name over every pupil file
// The management window runs offscreen, its buttons' handlers timed as the
// teacher starts them (progress bar and pending events included). Each figure
// is the best of three runs, after one warm-up run of each side.
//
// Environment (scripts/bench.sh sets it): OKA_BENCH_BIBLIOTHEQUE,
// OKA_BENCH_ETABLISSEMENT, OKA_INSTALLATION. Prints one line per measure:
//   RESULTAT|what|ours|baseline|ratio|goal|oui or non
#include "Bibliotheque.h"
#include "Contexte.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Gestion_Questionnaires.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace oka;

namespace {

// The seam of a run nobody watches: every question is answered No (or Ok),
// modal windows return at once, pending events run.
class InteractionBanc : public Interaction {
public:
    int pas = 0;   // pending-events passes seen
    Reponse message(QWidget*, const QString&, const QString&, Icone, Boutons b) override
    {
        return b == Boutons::Ok ? Reponse::Ok : Reponse::Non;
    }
    bool saisie(QWidget*, const QString&, const QString&, QString&, bool) override { return false; }
    QString choisitFichier(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString choisitDossier(QWidget*, const QString&, const QString&) override { return {}; }
    int lance(const QString&) override { return 42; }
    void sablier(bool) override {}
    void evenements() override
    {
        ++pas;
        QCoreApplication::processEvents();
    }
    int ouvreModal(QDialog*) override { return QDialog::Rejected; }
    void montre(QWidget*) override {}
};

double meilleur(const std::function<void()>& f, int fois = 3)
{
    f();   // warm-up
    double m = 1e300;
    for (int i = 0; i < fois; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        m = std::min(m, t.nsecsElapsed() / 1e9);
    }
    return m;
}

bool lanceCommande(const QString& commande)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commande});
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit;
}

QString cite(const QString& chemin)
{
    QString c = chemin;
    c.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + c + QLatin1Char('\'');
}

void resultat(const char* quoi, double nous, double ref, double but)
{
    const double ratio = ref > 0 ? nous / ref : 0;
    std::printf("RESULTAT|%s|%.3f s|%.3f s|%.2f|<= %.1f x|%s\n", quoi, nous, ref, ratio, but,
                ratio <= but ? "oui" : "non");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InteractionBanc banc;
    Interaction::installe(&banc);

    const QString bibliotheque = avecSeparateurFinal(qEnvironmentVariable("OKA_BENCH_BIBLIOTHEQUE"));
    const QString etablissement = avecSeparateurFinal(qEnvironmentVariable("OKA_BENCH_ETABLISSEMENT"));
    const QString installation = avecSeparateurFinal(qEnvironmentVariable("OKA_INSTALLATION"));
    if (bibliotheque.isEmpty() || etablissement.isEmpty() || !QDir(bibliotheque).exists()
        || !QDir(etablissement).exists()) {
        std::fprintf(stderr, "OKA_BENCH_BIBLIOTHEQUE et OKA_BENCH_ETABLISSEMENT doivent nommer les données générées\n");
        return 2;
    }

    // The library is read in place; the index rebuild writes into a copy.
    QTemporaryDir tmp;
    const QString racine = tmp.path() + QLatin1Char('/');
    Contexte ctx;
    ctx.fixeDossierApplication(installation.isEmpty() ? racine : installation);
    ctx.dossierExercices = bibliotheque;
    ctx.dossierEtablissement = etablissement;
    ctx.dossierTampon = racine + QStringLiteral("tampon/");
    ctx.dossierDocuments = racine + QStringLiteral("documents/");
    QDir().mkpath(ctx.dossierTampon);
    QDir().mkpath(ctx.dossierDocuments);
    const QStringList archives = listeFichiers(bibliotheque, QStringLiteral("oka6_????.zip"));
    if (archives.isEmpty()) {
        std::fprintf(stderr, "aucune archive dans %s\n", qPrintable(bibliotheque));
        return 2;
    }

    const QString unzip = QStringLiteral("unzip -p ") + cite(bibliotheque) + QStringLiteral("'oka6_????.zip' questions.txt");
    const double refUnzip = meilleur([&] { lanceCommande(unzip); });

    int echecs = 0;
    {
        Gestion_Questionnaires w(ctx);
        w.show();
        QCoreApplication::processEvents();
        auto* liste = w.findChild<QListWidget*>(QStringLiteral("Liste_Questionnaires"));

        // "&Liste": every listed novel.
        const int pasAvant = banc.pas;
        const double liste_ = meilleur([&] { w.exporteListe(); });
        const QString csv = ChargeFichier(ctx.dossierDocuments + QStringLiteral("OKA6_Liste_Romans.csv"));
        if (csv.count(CRLF) != liste->count()) {
            std::fprintf(stderr, "&Liste : %lld lignes pour %d romans\n", (long long)csv.count(CRLF), liste->count());
            ++echecs;
        }
        if (banc.pas - pasAvant < 4 * liste->count()) {
            std::fprintf(stderr, "&Liste : la fenêtre n'a pas été repeinte pendant la boucle\n");
            ++echecs;
        }
        resultat("&Liste (1 000 questionnaires) / unzip -p", liste_, refUnzip, 1.5);

        // F6: the chapter and question count.
        const double compte = meilleur([&] { w.compte(); });
        resultat("F6, compte des chapitres / unzip -p", compte, refUnzip, 1.5);

        // "&Stat.": the first listed novel's archive over every pupil file.
        liste->setCurrentRow(0);
        liste->item(0)->setSelected(true);
        const QString a = w.archiveSelectionnee();
        const double stat = meilleur([&] { w.statistiques(); });
        const QString grep = QStringLiteral("grep -c -F ") + cite(a) + QLatin1Char(' ') + cite(etablissement)
            + QStringLiteral("*_elv.txt");
        const double refGrep = meilleur([&] { lanceCommande(grep); });
        resultat("&Stat. (3 600 élèves) / grep -c", stat, refGrep, 2.0);
    }

    // "Inde&xer" on a copy of the library: the same index.txt bytes.
    {
        const QString copie = racine + QStringLiteral("exercices/");
        QDir().mkpath(copie);
        for (const QString& f : archives)
            QFile::copy(bibliotheque + f, copie + f);
        QFile::copy(bibliotheque + QStringLiteral("index.txt"), copie + QStringLiteral("index.txt"));
        ctx.dossierExercices = copie;
        QByteArray attendu;
        // The index as the extraction-based line of each archive gives it.
        for (const QString& f : archives)
            attendu += vers1252(LigneIndex(ctx, f) + CRLF);
        Gestion_Questionnaires w(ctx);
        w.show();
        QCoreApplication::processEvents();
        const double indexer = meilleur([&] { w.indexe(); });
        QByteArray obtenu;
        litOctets(copie + QStringLiteral("index.txt"), obtenu);
        if (obtenu != attendu) {
            std::fprintf(stderr, "Inde&xer : index.txt diffère des lignes tirées des archives dépaquetées\n");
            ++echecs;
        }
        const QString unzipCopie =
            QStringLiteral("unzip -p ") + cite(copie) + QStringLiteral("'oka6_????.zip' questions.txt");
        const double ref = meilleur([&] { lanceCommande(unzipCopie); });
        resultat("Inde&xer (1 000 questionnaires) / unzip -p", indexer, ref, 1.3);
    }
    Interaction::installe(nullptr);
    return echecs == 0 ? 0 : 1;
}
