#include "Modules.h"

#include <QCoreApplication>

namespace oka {

QObject* chargeObjetModule(const QString& nom, QString& raison)
{
    QPluginLoader chargeur;
    if (QCoreApplication::instance())
        chargeur.setFileName(QCoreApplication::applicationDirPath() + QLatin1Char('/') + nom);
    if (chargeur.fileName().isEmpty())
        chargeur.setFileName(nom);
    if (chargeur.fileName().isEmpty()) {
        raison = QStringLiteral("fichier introuvable");
        return nullptr;
    }
    QObject* o = chargeur.instance();
    if (!o)
        raison = chargeur.errorString();
    return o;
}

} // namespace oka
