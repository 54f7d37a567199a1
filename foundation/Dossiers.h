// Installation folders and settings files.
#pragma once

#include <QString>

namespace oka {

class Contexte;

// Resolves the establishment, buffer and documents folders from chemins.txt
// of the application folder (already set in `ctx`), asks about a configured
// folder that is missing, and creates the missing folders. Returns false when
// the user chose to end the program.
bool ResoutDossiers(Contexte& ctx);

// Removes the temporary files that interrupted writes left in the folders
// of `ctx` (application, resources, questionnaires, updates, establishment,
// buffer, documents), with the rule of BalayeTemporaires. Returns how many.
int BalayeDossiers(const Contexte& ctx);

// A folder value of chemins.txt as the program uses it: "{app}" and "{tmp}"
// replaced by the application and temporary folders, '\\' read as '/', a
// relative path taken under the application folder, a final '/' added.
QString RemplaceJokers(QString valeur, const Contexte& ctx);

// Reads param.txt of the establishment folder, creating it with its defaults
// when missing; returns the record text.
QString ChargeParametres(const Contexte& ctx);

// Creates a folder and every missing folder above it. Reports a failure by
// a message and returns false.
bool CreeDossier(const QString& chemin);

// The computer's temporary folder, with a final '/'.
QString DossierTemporaire();

// The user's documents folder (number 5), without a final '/'.
QString DossierSpecial(int numero);

} // namespace oka
