#include "Instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace oka {

VerrouInstance::VerrouInstance(const QString& nomProgramme)
    : verrou_(std::make_unique<QLockFile>(dossierVerrou() + nomProgramme + QStringLiteral(".verrou")))
{
    verrou_->setStaleLockTime(0);   // a live copy is never stale; a dead one is
}

VerrouInstance::~VerrouInstance() = default;

bool VerrouInstance::prend()
{
    // tryLock recognises a lock whose program no longer runs and takes it over.
    return verrou_->tryLock(0);
}

QString VerrouInstance::dossierVerrou()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (d.isEmpty() || !QDir(d).exists())
        d = QDir::tempPath();
    return d + QLatin1Char('/');
}

} // namespace oka
