// What the sign-in window's buttons open: the work (quiz or book choice with
// the recording around them), the pupil's results, the teacher menu and the
// depot-server parameters.
#pragma once

namespace oka {

class Choix_Eleve;

// The work button once the access check has passed, for the selected pupil.
void Travaille(Choix_Eleve& fenetre);
// The results button once the access check has passed.
void OuvreBilanEleve(Choix_Eleve& fenetre);
// The teacher button once the teacher check has passed: the tip, then the
// teacher menu. True when the window must reset (the menu was shown and the
// program goes on); false when the menu ended the program.
bool OuvreMenuProfesseur(Choix_Eleve& fenetre);
// The maintenance key once the access code was given.
void OuvreParametresDepot(Choix_Eleve& fenetre);

} // namespace oka
