// Small helpers shared by the benchmark programs: timing a program to a
// line it prints, medians, hard-linked copies of generated data, and the
// RESULTAT lines that scripts/bench.sh reads.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace oka::bench {

inline double maintenantMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double mediane(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts `programme` with `env` (complete environment) and returns the
// milliseconds from just before the start to the first line it prints on its
// standard output (negative when it printed nothing within `limiteMs`). The
// program is then left to end by itself (killed after `limiteMs`).
inline double tempsJusquALigne(const QString& programme, const QStringList& env, double limiteMs = 20000)
{
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, tube[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray chemin = QFile::encodeName(programme);
    char* argv[] = {const_cast<char*>(chemin.constData()), nullptr};
    std::vector<QByteArray> envOctets;
    std::vector<char*> envp;
    for (const QString& e : env)
        envOctets.push_back(e.toLocal8Bit());
    for (QByteArray& e : envOctets)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const double debut = maintenantMs();
    const int r = posix_spawn(&pid, chemin.constData(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(tube[1]);
    if (r != 0) {
        ::close(tube[0]);
        return -1;
    }
    double fin = -1;
    char c;
    pollfd p{tube[0], POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(limiteMs)) > 0) {
        const ssize_t n = ::read(tube[0], &c, 1);
        if (n <= 0)
            break;
        if (c == '\n') {
            fin = maintenantMs();
            break;
        }
    }
    ::close(tube[0]);
    if (fin < 0)
        ::kill(pid, SIGKILL);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    return fin < 0 ? -1 : fin - debut;
}

// A copy of `source` (files only, one level) at `cible` by hard links where
// the file system allows it, by copies otherwise. A program that rewrites a
// linked file atomically replaces the name, never the shared data.
inline bool copieLiee(const QString& source, const QString& cible, const QStringList& sauf = {})
{
    QDir().mkpath(cible);
    const QStringList noms = QDir(source).entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : noms) {
        if (sauf.contains(n))
            continue;
        const QString s = source + QLatin1Char('/') + n, c = cible + QLatin1Char('/') + n;
        if (::link(QFile::encodeName(s).constData(), QFile::encodeName(c).constData()) != 0 && !QFile::copy(s, c))
            return false;
    }
    return true;
}

inline bool copieArbre(const QString& source, const QString& cible)
{
    if (!copieLiee(source, cible))
        return false;
    for (const QString& d : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!copieArbre(source + QLatin1Char('/') + d, cible + QLatin1Char('/') + d))
            return false;
    return true;
}

inline QString ms(double v)
{
    return QString::number(v, 'f', 1) + QStringLiteral(" ms");
}

inline QString secondes(double v)
{
    return QString::number(v / 1000.0, 'f', 2) + QStringLiteral(" s");
}

// One line for scripts/bench.sh: RESULTAT|what|ours|baseline|ratio|goal|oui or non.
inline bool resultat(const QString& quoi, const QString& nous, const QString& reference, double ratio,
                     const QString& but, bool tenu)
{
    const QString l = QStringLiteral("RESULTAT|") + quoi + QLatin1Char('|') + nous + QLatin1Char('|') + reference
        + QLatin1Char('|') + QString::number(ratio, 'f', 2) + QLatin1Char('|') + but + QLatin1Char('|')
        + (tenu ? QStringLiteral("oui") : QStringLiteral("non"));
    std::printf("%s\n", l.toUtf8().constData());
    std::fflush(stdout);
    return tenu;
}

} // namespace oka::bench
