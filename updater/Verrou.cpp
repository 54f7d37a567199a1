#include "Verrou.h"

#include "Enregistrement.h"
#include "Fichiers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <cerrno>
#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace oka {

namespace {

const QString kJeton = QStringLiteral("[JETON]");
const QString kPoste = QStringLiteral("[POSTE]");
const QString kMachine = QStringLiteral("[MACHINE]");
const QString kPid = QStringLiteral("[PID]");

// Whether the lock was taken by a process of this computer that has ended
// (a run cut by a crash or a kill): then it is abandoned at once.
bool abandonneIci(const QString& chemin)
{
    QByteArray octets;
    if (QFileInfo(chemin).size() > 4096 || !litOctets(chemin, octets))
        return false;
    const QString t = depuis1252(octets);
    if (LitCle(kMachine, t) != QSysInfo::machineHostName())
        return false;
    bool ok = false;
    const qint64 pid = LitCle(kPid, t).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    return false;
#endif
}

QString litJeton(const QString& chemin, QString* poste = nullptr)
{
    QByteArray octets;
    if (!QFileInfo(chemin).isFile() || QFileInfo(chemin).size() > 4096 || !litOctets(chemin, octets))
        return QString();
    const QString t = depuis1252(octets);
    if (poste)
        *poste = LitCle(kPoste, t);
    return LitCle(kJeton, t);
}

} // namespace

VerrouMAJ::VerrouMAJ(QString dossierMAJ)
    : dossier_(std::move(dossierMAJ))
{
}

VerrouMAJ::~VerrouMAJ()
{
    rend();
}

QString VerrouMAJ::chemin() const
{
    return dossier_ + NOM_VERROU;
}

bool VerrouMAJ::prend()
{
    if (tenu_)
        return true;
    occupant_.clear();
    jeton_ = QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QString::number(QRandomGenerator::system()->generate(), 16);
    const QString poste = QSysInfo::machineHostName().left(60) + QStringLiteral(" (processus ")
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char(')');
    const QByteArray contenu = vers1252(kJeton + jeton_ + CRLF + kPoste + poste + CRLF + kMachine
                                        + QSysInfo::machineHostName() + CRLF + kPid
                                        + QString::number(QCoreApplication::applicationPid()) + CRLF
                                        + QStringLiteral("[DEBUT]")
                                        + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                        + CRLF);
    const QString c = chemin();
    for (int essai = 0; essai < 2; ++essai) {
        if (creeExclusif(c, contenu)) {
            QThread::msleep(DELAI_RELECTURE_MS);
            QString autre;
            if (litJeton(c, &autre) == jeton_) {
                tenu_ = true;
                return true;
            }
            occupant_ = autre;
            return false;
        }
        // Held by another run, or left behind by one that ended without
        // giving it back: taken over only when not renewed for long.
        QString autre;
        const QString ancien = litJeton(c, &autre);
        occupant_ = autre;
        const QFileInfo fi(c);
        if (!fi.exists())
            continue;   // given back meanwhile: try again
        if (fi.lastModified().secsTo(QDateTime::currentDateTime()) < delaiPerimeS_ && !abandonneIci(c))
            return false;
        // Moved aside under a name of this run's own, then checked: when
        // another run renewed or took it meanwhile, it is put back.
        const QString aCote = c + QStringLiteral(".") + jeton_ + QStringLiteral(".perime");
        if (!QFile::rename(c, aCote))
            continue;
        if (litJeton(aCote) != ancien) {
            if (!QFileInfo::exists(c))
                QFile::rename(aCote, c);
            else
                QFile::remove(aCote);
            return false;
        }
        QFile::remove(aCote);
    }
    return false;
}

void VerrouMAJ::renouvelle()
{
    if (!tenu_)
        return;
    QFile f(chemin());
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

void VerrouMAJ::rend()
{
    if (!tenu_)
        return;
    tenu_ = false;
    if (litJeton(chemin()) == jeton_)
        supprimeFichier(chemin());
}

} // namespace oka
