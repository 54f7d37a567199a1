#include "Instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace oka {

// On Unix the lock is an advisory lock (flock) on a file of the user's
// runtime folder: the system releases it when the process ends, however it
// ends, so there is no stale lock to recognise, and nothing is synced to the
// disk (a lock file that is written and synced costs a start-up about 11 ms on
// a disk-backed folder). Elsewhere, Qt's lock file with stale detection.
VerrouInstance::VerrouInstance(const QString& nomProgramme)
    : chemin_(dossierVerrou() + nomProgramme + QStringLiteral(".verrou"))
{
#ifndef Q_OS_UNIX
    verrou_ = std::make_unique<QLockFile>(chemin_);
    verrou_->setStaleLockTime(0);   // a live copy is never stale; a dead one is
#endif
}

VerrouInstance::~VerrouInstance()
{
#ifdef Q_OS_UNIX
    if (fd_ >= 0)
        ::close(fd_);   // releases the lock; the file stays for the next copy
#endif
}

bool VerrouInstance::prend()
{
#ifdef Q_OS_UNIX
    if (fd_ >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(chemin_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Who holds it, for a person looking at the folder.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    // Written over the previous one, then cut to its length: truncating the
    // file to nothing first would make the file system flush it at close.
    // The lock holds without it, whatever these calls answer.
    if (::pwrite(fd_, pid.constData(), static_cast<size_t>(pid.size()), 0) == pid.size())
        (void)::ftruncate(fd_, pid.size());
    return true;
#else
    // tryLock recognises a lock whose program no longer runs and takes it over.
    return verrou_->tryLock(0);
#endif
}

QString VerrouInstance::dossierVerrou()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (d.isEmpty() || !QDir(d).exists())
        d = QDir::tempPath();
    return d + QLatin1Char('/');
}

} // namespace oka
