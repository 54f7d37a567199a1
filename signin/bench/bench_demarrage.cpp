// Start-up and interrupted writes, measured (run by scripts/bench.sh):
//
// 1. Start-up to the sign-in window: the real OKA2012 is started on the
//    offscreen platform with OKA_FIN_A_L_AFFICHAGE set, which makes it print
//    "affichee" once its window has been painted; the time from the start of
//    the process to that line is measured, beside the same time for a bare Qt
//    dialog (dialogue_nu, ended the same way). Two installations: the
//    generated establishment of OKA_BENCH_ETABLISSEMENT (100 full groups)
//    with group 00 left with its first pupil only, and a default installation
//    (no chemins.txt, establishment created by the first start). Runs are
//    interleaved; medians of OKA_BENCH_TOURS runs (default 31) after warm-up.
// 2. A pupil's record (200 result entries) rewritten by a process killed
//    with SIGKILL at a random moment, 1 000 times: every time the record is
//    whole; then the real program is started once and the temporary files
//    left beside the record are counted (goal: none).
//
// Needs OKA_INSTALLATION (build/installation) and OKA_BENCH_ETABLISSEMENT.
#include "Mesure.h"

#include "Enregistrement.h"
#include "Fichiers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <random>

using namespace oka::bench;

namespace {

QString fiche(int k)
{
    QString t = QStringLiteral("[_NOM]Élève %1\r\n[_AFA]\r\n[_MOP]\r\n").arg(k);
    for (int i = 0; i < 200; ++i)
        t += QStringLiteral("[DT]2012031%1|[FC]102oka6_3F0A.zip|[DET]j0-f1o2-j0j3-|[SC]75\r\n").arg(k);
    return t;
}

// The writer: rewrites the record whole, alternately in two versions, until
// killed. "pret" before the first write.
int ecrivain(const QString& chemin)
{
    const QString t[2] = {fiche(0), fiche(1)};
    std::printf("pret\n");
    std::fflush(stdout);
    for (int n = 0;; ++n)
        oka::EcritFichier(chemin, t[n % 2]);
}

bool prepareApplication(const QString& installation, const QString& cible)
{
    QDir().mkpath(cible);
    const QString prog = installation + QStringLiteral("/OKA2012");
    if (::link(QFile::encodeName(prog).constData(), QFile::encodeName(cible + QStringLiteral("/OKA2012")).constData()) != 0
        && !QFile::copy(prog, cible + QStringLiteral("/OKA2012")))
        return false;
    QFile::setPermissions(cible + QStringLiteral("/OKA2012"), QFile::permissions(prog));
    // The modules beside the program (the FTP transport), as installed; the
    // program loads them only when they are needed.
    for (const QString& m : QDir(installation).entryList({QStringLiteral("*.so"), QStringLiteral("*.dll")}, QDir::Files)) {
        const QString de = installation + QLatin1Char('/') + m, vers = cible + QLatin1Char('/') + m;
        if (::link(QFile::encodeName(de).constData(), QFile::encodeName(vers).constData()) != 0 && !QFile::copy(de, vers))
            return false;
    }
    return copieArbre(installation + QStringLiteral("/ressources"), cible + QStringLiteral("/ressources"))
        && copieArbre(installation + QStringLiteral("/exercices"), cible + QStringLiteral("/exercices"));
}

void ecritChemins(const QString& app, const QString& etablissement, const QString& racine)
{
    QDir().mkpath(racine + QStringLiteral("tampon"));
    QDir().mkpath(racine + QStringLiteral("documents"));
    oka::EcritFichier(app + QStringLiteral("/chemins.txt"),
                      QStringLiteral("[etablissement]") + etablissement + QStringLiteral("\r\n[tampon]") + racine
                          + QStringLiteral("tampon/\r\n[documents]") + racine + QStringLiteral("documents/\r\n"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--ecrit")
        return ecrivain(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const QString installation = qEnvironmentVariable("OKA_INSTALLATION");
    const QString genere = qEnvironmentVariable("OKA_BENCH_ETABLISSEMENT");
    if (installation.isEmpty() || genere.isEmpty()) {
        std::fprintf(stderr, "OKA_INSTALLATION et OKA_BENCH_ETABLISSEMENT sont nécessaires\n");
        return 2;
    }
    const int tours = qEnvironmentVariableIsSet("OKA_BENCH_TOURS") ? qEnvironmentVariableIntValue("OKA_BENCH_TOURS") : 31;
    const QString racine = QDir::tempPath() + QStringLiteral("/oka6_bench_demarrage_%1/").arg(QCoreApplication::applicationPid());
    QDir(racine).removeRecursively();
    const QString nu = QCoreApplication::applicationDirPath() + QStringLiteral("/dialogue_nu");

    // The two installations.
    const QString defaut = racine + QStringLiteral("defaut");
    const QString ecole = racine + QStringLiteral("ecole");
    QStringList sauf;
    for (int s = 1; s <= 35; ++s)
        sauf << QStringLiteral("00%1_elv.txt").arg(s, 2, 10, QLatin1Char('0'));
    if (!prepareApplication(installation, defaut) || !prepareApplication(installation, ecole)
        || !copieLiee(genere, racine + QStringLiteral("etablissement"), sauf)) {
        std::fprintf(stderr, "préparation impossible dans %s\n", qPrintable(racine));
        return 2;
    }
    ecritChemins(ecole, racine + QStringLiteral("etablissement/"), racine);
    QDir().mkpath(racine + QStringLiteral("maison/Documents"));
    QDir().mkpath(racine + QStringLiteral("run"));
    QFile::setPermissions(racine + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pe.insert(QStringLiteral("OKA_FIN_A_L_AFFICHAGE"), QStringLiteral("1"));
    pe.insert(QStringLiteral("HOME"), racine + QStringLiteral("maison"));
    pe.insert(QStringLiteral("XDG_RUNTIME_DIR"), racine + QStringLiteral("run"));
    const QStringList env = pe.toStringList();

    const QString progs[3] = {nu, defaut + QStringLiteral("/OKA2012"), ecole + QStringLiteral("/OKA2012")};
    std::vector<double> temps[3];
    bool ok = true;
    for (int tour = -3; tour < tours; ++tour) {
        for (int k = 0; k < 3; ++k) {
            const int i = (k + tour + 3) % 3;   // the order turns from one round to the next
            const double t = tempsJusquALigne(progs[i], env);
            if (t < 0) {
                std::fprintf(stderr, "%s n'a pas affiché sa fenêtre\n", qPrintable(progs[i]));
                ok = false;
                continue;
            }
            if (tour >= 0)
                temps[i].push_back(t);
        }
    }
    const double tNu = mediane(temps[0]), tDefaut = mediane(temps[1]), tEcole = mediane(temps[2]);
    bool tenu = ok;
    tenu &= resultat(QStringLiteral("démarrage, groupe 00 d'un élève parmi 100 groupes (OKA2012 / dialogue Qt nu)"),
                     ms(tEcole), ms(tNu), tEcole / tNu, QStringLiteral("<= 1.5 x"), ok && tEcole <= 1.5 * tNu);
    tenu &= resultat(QStringLiteral("démarrage, installation par défaut (OKA2012 / dialogue Qt nu)"), ms(tDefaut),
                     ms(tNu), tDefaut / tNu, QStringLiteral("<= 1.3 x"), ok && tDefaut <= 1.3 * tNu);
    tenu &= resultat(QStringLiteral("démarrage, 100 groupes / installation par défaut"), ms(tEcole), ms(tDefaut),
                     tEcole / tDefaut, QStringLiteral("<= 1.2 x"), ok && tEcole <= 1.2 * tDefaut);

    // 1 000 writes killed.
    const QString kill = racine + QStringLiteral("kill/");
    const QString appKill = kill + QStringLiteral("app");
    const QString etabKill = kill + QStringLiteral("etablissement/");
    QDir().mkpath(etabKill);
    prepareApplication(installation, appKill);
    ecritChemins(appKill, etabKill, kill);
    const QString f = etabKill + QStringLiteral("0000_elv.txt");
    const QString versions[2] = {fiche(0), fiche(1)};
    oka::EcritFichier(f, versions[1]);
    std::mt19937 alea(1000);
    std::uniform_int_distribution<int> attente(0, 20000);
    const QByteArray soi = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray cible = QFile::encodeName(f);
    int dechirees = 0;
    for (int essai = 0; essai < 1000; ++essai) {
        int tube[2];
        if (::pipe2(tube, O_CLOEXEC) != 0)
            return 2;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, tube[1], 1);
        char* av[] = {const_cast<char*>(soi.constData()), const_cast<char*>("--ecrit"), const_cast<char*>(cible.constData()), nullptr};
        pid_t pid = 0;
        posix_spawn(&pid, soi.constData(), &fa, nullptr, av, environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(tube[1]);
        char c = 0;
        while (::read(tube[0], &c, 1) == 1 && c != '\n')
            ;
        ::close(tube[0]);
        ::usleep(static_cast<useconds_t>(attente(alea)));
        ::kill(pid, SIGKILL);
        int st = 0;
        ::waitpid(pid, &st, 0);
        const QString t = oka::ChargeFichier(f);
        if (t != versions[0] && t != versions[1])
            ++dechirees;
    }
    int avant = 0;
    for (const QString& n : QDir(etabKill).entryList(QDir::Files | QDir::Hidden))
        avant += oka::estNomTemporaire(n) ? 1 : 0;
    const double tDemarrage = tempsJusquALigne(appKill + QStringLiteral("/OKA2012"), env);
    int apres = 0;
    for (const QString& n : QDir(etabKill).entryList(QDir::Files | QDir::Hidden))
        apres += oka::estNomTemporaire(n) ? 1 : 0;
    tenu &= resultat(QStringLiteral("fiches déchirées après 1 000 kill -9 pendant leur réécriture"),
                     QString::number(dechirees), QStringLiteral("0"), 0, QStringLiteral("= 0"), dechirees == 0);
    tenu &= resultat(QStringLiteral("temporaires restés après 1 000 kill -9 puis un démarrage (avant le démarrage)"),
                     QString::number(apres), QString::number(avant), avant ? double(apres) / avant : 0,
                     QStringLiteral("= 0"), tDemarrage >= 0 && apres == 0);

    QDir(racine).removeRecursively();
    return tenu ? 0 : 1;
}
