#include "Programmes.h"

#include "Contexte.h"
#include "Fichiers.h"

#include <QFile>
#include <QFileInfo>

namespace oka {

QString NomExecutable(const QString& nom)
{
#ifdef Q_OS_WIN
    return nom + QStringLiteral(".exe");
#else
    return nom;
#endif
}

bool RemplaceActualiseur(const Contexte& ctx)
{
    const QString b = resoutNom(ctx.dossierApplication, NomExecutable(QStringLiteral("ActualiseurB")));
    if (!QFileInfo(b).isFile())
        return true;
    // The old updater under whatever case it has on disk, else the platform name.
    const QString a = resoutNom(ctx.dossierApplication, NomExecutable(QStringLiteral("Actualiseur")));
    const QString cible = QFileInfo(a).isFile() ? a : ctx.dossierApplication + NomExecutable(QStringLiteral("Actualiseur"));
    return remplaceFichier(b, cible);
}

} // namespace oka
