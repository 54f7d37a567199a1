// The program files of the application folder: the platform's name of a
// program, and the swap that puts a newly downloaded updater in place.
#pragma once

#include <QString>

namespace oka {

class Contexte;

// "Actualiseur" -> the platform's name of that program ("Actualiseur.exe" on
// Windows, "Actualiseur" elsewhere).
QString NomExecutable(const QString& nom);

// Puts a newly downloaded `ActualiseurB` in place of `Actualiseur` in the
// application folder, in one rename that replaces the old file, so that a
// failure leaves the old updater (never none at all). Nothing to do when
// there is no `ActualiseurB`. False when the swap failed.
bool RemplaceActualiseur(const Contexte& ctx);

} // namespace oka
