#include "Fenetres.h"

#include "Bilan.h"
#include "Bilan_Histogramme.h"
#include "Contexte.h"
#include "Gestion_Groupe.h"
#include "Gestion_Questionnaires.h"
#include "Interaction.h"
#include "Interrogation.h"

namespace oka {

namespace {

template <typename F>
Fenetres::Ouvreur ouvreur()
{
    return [](Contexte& ctx, QWidget* parent) {
        F fenetre(ctx, parent);
        ui().ouvreModal(&fenetre);
    };
}

} // namespace

void InstalleFenetres(Contexte& ctx)
{
    ctx.fenetres.gestionGroupe = ouvreur<Gestion_Groupe>();
    ctx.fenetres.interrogation = ouvreur<Interrogation>();
    ctx.fenetres.gestionQuestionnaires = ouvreur<Gestion_Questionnaires>();
    ctx.fenetres.bilanGroupe = ouvreur<Bilan>();
    ctx.fenetres.histogramme = ouvreur<Bilan_Histogramme>();
}

} // namespace oka
