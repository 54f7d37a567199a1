#include "Travail.h"

#include "Choix_Eleve.h"

namespace oka {

// The windows these open arrive with the reading quiz, the results and the
// teacher workspace; until then the buttons open nothing.

void Travaille(Choix_Eleve&)
{
}

void OuvreBilanEleve(Choix_Eleve&)
{
}

bool OuvreMenuProfesseur(Choix_Eleve&)
{
    return false;
}

void OuvreParametresDepot(Choix_Eleve&)
{
}

} // namespace oka
