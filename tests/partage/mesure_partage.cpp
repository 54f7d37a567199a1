// The program's actions on an establishment folder of a share, beside `cat`
// of the same files through the same mount, in one run (scripts/partage_smb.sh
// --ecole, over a delayed link):
//   - the start-up of the real OKA2012 to its painted sign-in window (the
//     files it reads there are those it opens under the establishment folder,
//     as `strace` sees them in a first start);
//   - the same start with the whole installation on the share as well (the
//     program, its modules, ressources/ and exercices/ copied beside the
//     establishment folder, the program started from there), beside `cat` of
//     every file that start opens on the share, the program included;
//   - opening the group results window of group 00 (36 records), beside
//     `cat` of those 36 records;
//   - the general export of every record, beside `cat` of every record.
//
//   mesure_partage CLIENT INSTALLATION ETABLISSEMENT SCRATCH [FOIS]
//
// CLIENT names the mount in the lines printed; INSTALLATION is
// build/installation; ETABLISSEMENT the folder on the share (ending with
// '/'); SCRATCH a local folder made and removed here. Medians of FOIS runs
// (default 3), the action and `cat` in turn. Prints one line per measure:
//   PARTAGE|client|what|ours ms|cat ms|ratio|goal|oui or non
// and exits 1 when a goal is missed.
#include "Bilan.h"
#include "Bilans.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "LigneCSV.h"
#include "Mesure.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace oka;
using namespace oka::bench;

namespace {

constexpr double BUT = 1.3;

double chrono(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// `cat` of the files, its output thrown away: the time of the whole command.
double cat(const QStringList& fichiers)
{
    return chrono([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("cat"), fichiers);
        p.waitForFinished(-1);
    });
}

bool ligne(const QString& client, const QString& quoi, double nous, double reference)
{
    const double ratio = reference > 0 ? nous / reference : 0;
    const bool tenu = ratio <= BUT;
    std::printf("PARTAGE|%s|%s|%.0f ms|%.0f ms|%.2f|<= %.1f x|%s\n", qPrintable(client), qPrintable(quoi), nous,
                reference, ratio, BUT, tenu ? "oui" : "non");
    std::fflush(stdout);
    return tenu;
}

// The files under one of `dossiers` that a start of the program opens (and
// finds), from `strace` of one start.
QStringList fichiersDuDemarrage(const QString& programme, const QStringList& env, const QStringList& dossiers,
                                const QString& trace)
{
    QProcess p;
    p.setEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("strace"), {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                                       QStringLiteral("trace=open,openat,openat2"), QStringLiteral("-o"), trace,
                                       programme});
    if (!p.waitForFinished(60000))
        p.kill();
    QFile f(trace);
    QStringList r;
    if (!f.open(QIODevice::ReadOnly))
        return r;
    static const QRegularExpression re(QStringLiteral("open(?:at2?)?\\((?:[^,]*, )?\"([^\"]*)\".*= ([0-9]+)"));
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = re.match(l);
        if (!m.hasMatch())
            continue;
        const QString chemin = m.captured(1);
        const bool dedans = std::any_of(dossiers.begin(), dossiers.end(),
                                        [&](const QString& d) { return chemin.startsWith(d); });
        if (dedans && QFileInfo(chemin).isFile() && !r.contains(chemin))
            r << chemin;
    }
    return r;
}

// The start-up of `programme` to its painted window beside `cat` of the
// files of `dossiers` its first (traced) start opens, plus `aussi`; one line.
// With `surCeMontage`, a program the mount will not start (a client that
// gives no right to execute) is said in a line and is no goal missed.
bool mesureDemarrage(const QString& client, const QString& quoi, const QString& programme, const QStringList& env,
                     const QStringList& dossiers, const QStringList& aussi, const QString& trace, int fois,
                     bool surCeMontage = false)
{
    QStringList lus = aussi + fichiersDuDemarrage(programme, env, dossiers, trace);
    lus.removeDuplicates();
    std::vector<double> nous, ref;
    for (int i = 0; i < fois; ++i) {
        const double t = tempsJusquALigne(programme, env, 120000);
        if (t < 0 && surCeMontage && i == 0) {
            std::printf("PARTAGE|%s|%s : le programme ne démarre pas depuis ce montage|-|-|-|-|-\n",
                        qPrintable(client), qPrintable(quoi.arg(lus.size())));
            return true;
        }
        if (t < 0) {
            std::fprintf(stderr, "%s n'a pas affiché sa fenêtre\n", qPrintable(programme));
            return false;
        }
        nous.push_back(t);
        ref.push_back(cat(lus));
    }
    return ligne(client, quoi.arg(lus.size()), mediane(nous), mediane(ref));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5) {
        std::fprintf(stderr, "usage : mesure_partage CLIENT INSTALLATION ETABLISSEMENT SCRATCH [FOIS]\n");
        return 2;
    }
    const QString client = a[1], installation = QDir(a[2]).absolutePath();
    const QString etablissement = avecSeparateurFinal(a[3]);
    const QString racine = avecSeparateurFinal(a[4]) + client + QLatin1Char('/');
    const int fois = a.size() >= 6 ? std::max(1, a[5].toInt()) : 3;
    InteractionQt interaction;
    Interaction::installe(&interaction);

    // An application folder of its own, whose establishment is the share's.
    QDir(racine).removeRecursively();
    const QString appli = racine + QStringLiteral("appli/");
    QDir().mkpath(appli);
    QDir().mkpath(racine + QStringLiteral("tampon"));
    QDir().mkpath(racine + QStringLiteral("documents"));
    QDir().mkpath(racine + QStringLiteral("maison"));
    QDir().mkpath(racine + QStringLiteral("run"));
    QFile::setPermissions(racine + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    bool pret = QFile::copy(installation + QStringLiteral("/OKA2012"), appli + QStringLiteral("OKA2012"));
    for (const QString& m : QDir(installation).entryList({QStringLiteral("*.so")}, QDir::Files))
        pret &= QFile::copy(installation + QLatin1Char('/') + m, appli + m);
    pret &= copieArbre(installation + QStringLiteral("/ressources"), appli + QStringLiteral("ressources"))
        && copieArbre(installation + QStringLiteral("/exercices"), appli + QStringLiteral("exercices"));
    pret &= EcritFichier(appli + QStringLiteral("chemins.txt"),
                         QStringLiteral("[etablissement]") + etablissement + QStringLiteral("\r\n[tampon]") + racine
                             + QStringLiteral("tampon/\r\n[documents]") + racine + QStringLiteral("documents/\r\n"));
    if (!pret) {
        std::fprintf(stderr, "préparation impossible dans %s\n", qPrintable(racine));
        return 2;
    }
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pe.insert(QStringLiteral("OKA_FIN_A_L_AFFICHAGE"), QStringLiteral("1"));
    pe.insert(QStringLiteral("HOME"), racine + QStringLiteral("maison"));
    pe.insert(QStringLiteral("XDG_RUNTIME_DIR"), racine + QStringLiteral("run"));
    const QStringList env = pe.toStringList();
    const QString programme = appli + QStringLiteral("OKA2012");

    bool ok = true;
    // 1. The start-up. The first start (traced) also creates what a first
    // start creates; the files it opened are `cat`'s.
    ok &= mesureDemarrage(client, QStringLiteral("démarrage jusqu'à la fenêtre peinte (%1 fichiers lus)"), programme,
                          env, {etablissement}, {}, racine + QStringLiteral("trace"), fois);
    // The start of a bare Qt dialog on this machine, for reading the figure
    // above: what the start costs without the share.
    const QString nu = QFileInfo(installation + QStringLiteral("/../signin/dialogue_nu")).absoluteFilePath();
    if (QFileInfo(nu).isExecutable()) {
        std::vector<double> d;
        for (int i = 0; i < fois; ++i)
            d.push_back(tempsJusquALigne(nu, env));
        std::printf("PARTAGE|%s|démarrage d'un dialogue Qt nu (sans partage), pour comparaison|%.0f ms|-|-|-|-\n",
                    qPrintable(client), mediane(d));
    }

    // 1b. The whole installation on the share, started from there (as a
    // school that installs it once on its server): its ressources/ and
    // exercices/ read through the mount too, and the program with its
    // modules loaded from it.
    {
        const QString surPartage = QFileInfo(etablissement.chopped(1)).path() + QStringLiteral("/installation_")
            + client + QLatin1Char('/');
        QDir(surPartage).removeRecursively();
        QDir().mkpath(surPartage);
        // The program without its debugging sections, as a package installs
        // it (`cat` of the program then reads what a school's copy holds).
        const QString nu = racine + QStringLiteral("OKA2012.nu");
        QProcess strip;
        strip.start(QStringLiteral("strip"), {QStringLiteral("--strip-debug"), QStringLiteral("-o"), nu,
                                               appli + QStringLiteral("OKA2012")});
        const bool nuFait = strip.waitForFinished(60000) && strip.exitCode() == 0 && QFileInfo(nu).isFile();
        bool copie = QFile::copy(nuFait ? nu : appli + QStringLiteral("OKA2012"), surPartage + QStringLiteral("OKA2012"))
            && QFile::setPermissions(surPartage + QStringLiteral("OKA2012"),
                                     QFile::permissions(appli + QStringLiteral("OKA2012")));
        for (const QString& m : QDir(appli).entryList({QStringLiteral("*.so")}, QDir::Files))
            copie &= QFile::copy(appli + m, surPartage + m);
        copie &= copieArbre(appli + QStringLiteral("ressources"), surPartage + QStringLiteral("ressources"))
            && copieArbre(appli + QStringLiteral("exercices"), surPartage + QStringLiteral("exercices"))
            && QFile::copy(appli + QStringLiteral("chemins.txt"), surPartage + QStringLiteral("chemins.txt"));
        if (!copie || !QFileInfo(surPartage + QStringLiteral("OKA2012")).isExecutable()) {
            std::printf("PARTAGE|%s|démarrage depuis l'installation sur le partage : le programme n'y est pas "
                        "exécutable (copie impossible ou montage sans droit d'exécution)|-|-|-|-|-\n",
                        qPrintable(client));
        } else {
            ok &= mesureDemarrage(client,
                                  QStringLiteral("démarrage, installation entière sur le partage (%1 fichiers lus, "
                                                 "le programme compris)"),
                                  surPartage + QStringLiteral("OKA2012"), env, {surPartage, etablissement},
                                  {surPartage + QStringLiteral("OKA2012")}, racine + QStringLiteral("trace2"), fois,
                                  true);
        }
        QDir(surPartage).removeRecursively();
    }

    Contexte ctx;
    ctx.fixeDossierApplication(appli);
    ctx.config = Configuration::charge(ctx.dossierRessources);
    ctx.dossierEtablissement = etablissement;
    ctx.dossierTampon = racine + QStringLiteral("tampon/");
    ctx.dossierDocuments = racine + QStringLiteral("documents/");
    const QStringList tous = listeFichiers(etablissement, QStringLiteral("*elv.txt"));
    QStringList groupe, chemins;
    for (const QString& f : tous) {
        chemins << etablissement + f;
        if (f.startsWith(QLatin1String("00")))
            groupe << etablissement + f;
    }

    // 2. The group results window of group 00.
    std::vector<double> nous, ref;
    nous.clear();
    ref.clear();
    for (int i = 0; i < fois; ++i) {
        nous.push_back(chrono([&] {
            ctx.transfert = QStringLiteral("00");
            Bilan fenetre(ctx);
        }));
        ref.push_back(cat(groupe));
    }
    ok &= ligne(client, QStringLiteral("bilan du groupe 00 (%1 fiches)").arg(groupe.size()), mediane(nous), mediane(ref));

    // 3. The general export.
    nous.clear();
    ref.clear();
    const QString sortie = ctx.dossierDocuments + QStringLiteral("Bilans_Général_OKA6.csv");
    for (int i = 0; i < fois; ++i) {
        QFile::remove(sortie);
        ResultatExport r = ResultatExport::Echec;
        nous.push_back(chrono([&] { r = ExportGeneral(ctx, SeparateurCSV(QStringLiteral("2")), sortie); }));
        if (r != ResultatExport::Ecrit) {
            std::fprintf(stderr, "l'export général n'a pas été écrit\n");
            ok = false;
        }
        ref.push_back(cat(chemins));
    }
    ok &= ligne(client, QStringLiteral("export général (%1 fiches)").arg(chemins.size()), mediane(nous), mediane(ref));
    QDir(racine).removeRecursively();
    return ok ? 0 : 1;
}
