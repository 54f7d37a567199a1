#include "Partage.h"

#include "Interaction.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace oka {

namespace {

QByteArray natif(const QString& chemin)
{
    return QFile::encodeName(chemin);
}

QString sansFinal(QString chemin)
{
    while (chemin.size() > 1 && chemin.endsWith(QLatin1Char('/')))
        chemin.chop(1);
    return chemin;
}

QString dossierDe(const QString& chemin)
{
    const QString c = sansFinal(chemin);
    const qsizetype p = c.lastIndexOf(QLatin1Char('/'));
    if (p < 0)
        return QStringLiteral(".");
    return p == 0 ? QStringLiteral("/") : c.left(p);
}

QMutex& verrouSignalement()
{
    static QMutex m;
    return m;
}

SignalementLien& signalement()
{
    static SignalementLien s;
    return s;
}

} // namespace

bool estDossierPartage(const QString& dossier)
{
#ifdef Q_OS_UNIX
    struct stat st;
    const QString d = sansFinal(dossier);
    return !d.isEmpty() && ::stat(natif(d).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID);
#else
    Q_UNUSED(dossier);
    return false;
#endif
}

bool estLienSymbolique(const QString& chemin)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::lstat(natif(sansFinal(chemin)).constData(), &st) == 0 && S_ISLNK(st.st_mode);
#else
    return QFileInfo(chemin).isSymLink();
#endif
}

int modeFichierPourPartage(const QString& chemin, int ancien)
{
    if (!estDossierPartage(dossierDe(chemin)))
        return -1;
    if (ancien < 0)
        return int(MODE_FICHIER_PARTAGE);
    return (ancien & 01777 & ~0002) | 0660;
}

void ajusteModePartage(const QString& chemin)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::lstat(natif(chemin).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    const int mode = modeFichierPourPartage(chemin, int(st.st_mode & 07777));
    if (mode >= 0 && mode != int(st.st_mode & 07777))
        ::chmod(natif(chemin).constData(), mode_t(mode));
#else
    Q_UNUSED(chemin);
#endif
}

void ajusteDossierPartage(const QString& dossier)
{
#ifdef Q_OS_UNIX
    const QString d = sansFinal(dossier);
    struct stat st;
    if (!estDossierPartage(dossierDe(d)) || ::lstat(natif(d).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::geteuid())
        return;
    if ((st.st_mode & 07777) != MODE_DOSSIER_PARTAGE)
        ::chmod(natif(d).constData(), MODE_DOSSIER_PARTAGE);
#else
    Q_UNUSED(dossier);
#endif
}

bool lienDeConfiance(const QString& chemin)
{
#ifdef Q_OS_UNIX
    const QString c = sansFinal(chemin);
    struct stat lien, dossier;
    if (::lstat(natif(c).constData(), &lien) != 0 || !S_ISLNK(lien.st_mode))
        return false;
    if (::stat(natif(dossierDe(c)).constData(), &dossier) != 0 || !S_ISDIR(dossier.st_mode))
        return false;
    if (dossier.st_mode & (S_IWGRP | S_IWOTH))
        return false;
    return lien.st_uid == 0 || lien.st_uid == dossier.st_uid;
#else
    Q_UNUSED(chemin);
    return false;
#endif
}

bool ecritureEssayable(const QString& chemin)
{
    QString c = chemin;
    if (estLienSymbolique(c)) {
        if (!lienDeConfiance(c))
            return false;
        c = QFileInfo(c).symLinkTarget();
    }
#ifdef Q_OS_UNIX
    if (::access(natif(dossierDe(c)).constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return false;
#endif
    return true;
}

void fixeSignalementLien(SignalementLien s)
{
    QMutexLocker verrou(&verrouSignalement());
    signalement() = std::move(s);
}

void signaleLien(const QString& chemin)
{
    SignalementLien s;
    {
        QMutexLocker verrou(&verrouSignalement());
        s = signalement();
    }
    // A reporter that itself meets a link (the updater's history planted
    // as a link) reports no further.
    static thread_local bool enCours = false;
    if (!s || enCours) {
        qWarning("%s", qPrintable(texteLienRefuse(chemin)));
        return;
    }
    enCours = true;
    s(chemin);
    enCours = false;
}

void afficheLienRefuse(const QString& chemin)
{
    const auto montre = [chemin] {
        ui().message(nullptr, QStringLiteral("Problème !"), texteLienRefuse(chemin), Icone::Avertissement,
                     Boutons::Ok);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        montre();
    else
        QMetaObject::invokeMethod(app, montre, Qt::QueuedConnection);
}

QString texteLienRefuse(const QString& chemin)
{
    return QStringLiteral("Le fichier ") + chemin
        + QStringLiteral(" est un lien symbolique : une autre session de l'ordinateur l'a peut-être mis à la place "
                         "d'un fichier du programme. Rien n'a été écrit à travers lui et il a été laissé tel quel.\n"
                         "Signalez-le au technicien de l'école.");
}

bool ajouteOctets(const QString& chemin, const QByteArray& octets)
{
#ifdef Q_OS_UNIX
    const QByteArray c = natif(chemin);
    int fd;
    do
        fd = ::open(c.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP || estLienSymbolique(chemin))
            signaleLien(chemin);
        return false;
    }
    // Only a plain file is appended to (a fifo or a device planted under
    // that name is not).
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (st.st_size == 0 && st.st_uid == ::geteuid()) {
        const int mode = modeFichierPourPartage(chemin, -1);
        if (mode >= 0)
            ::fchmod(fd, mode_t(mode));
    }
    const char* d = octets.constData();
    qint64 reste = octets.size();
    bool ok = true;
    while (reste > 0) {
        const ssize_t e = ::write(fd, d, size_t(reste));
        if (e < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        d += e;
        reste -= e;
    }
    return ::close(fd) == 0 && ok;
#else
    if (QFileInfo(chemin).isSymLink()) {
        signaleLien(chemin);
        return false;
    }
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool ok = f.write(octets) == octets.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
#endif
}

} // namespace oka
