#include "DepotFTP.h"

#include "Interaction.h"

namespace oka {

bool DeposeFichier(const Contexte&, QWidget* parent, const QString&, const QString&)
{
    ui().message(parent, QStringLiteral("Problème !"),
                 QStringLiteral("Le dépôt sur le serveur n'est pas encore disponible."), Icone::Avertissement,
                 Boutons::Ok);
    return false;
}

} // namespace oka
