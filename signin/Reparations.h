// What interrupted jobs left behind, put right at the next start of the
// program: the questionnaire index, and a new school year stopped on its way
// (the leftovers of interrupted writes and packings are swept by
// BalayeDossiers just before).
#pragma once

#include <QString>

class QWidget;

namespace oka {

class Contexte;

// Why the index is to be rebuilt at this start, or Aucune. Cheap: the
// marker of a stopped rebuild is looked for in the questionnaires folder's
// listing (taken once by the start), then three looks: index.txt, the list
// of installed updates (MAJ_Installees.dat) and the questionnaires folder.
enum class RaisonIndex {
    Aucune,
    ReconstructionInterrompue,   // the marker of a rebuild is there
    IndexAbsent,                 // archives but no index.txt
    MisesAJourPlusRecentes,      // updates installed after the index was written
    DossierPlusRecent,           // archives added or removed since
};
RaisonIndex IndexARefaire(const Contexte& ctx);
// An index written less than this before its folder changed counts as made
// with that change (writing it changes the folder a moment later).
constexpr int MARGE_INDEX_S = 2;

// Rebuilds the index when IndexARefaire says so (and the questionnaires
// folder may be written to by this account), then removes the marker.
// Returns what was found.
RaisonIndex RepareIndex(const Contexte& ctx);

// Every repair of a start, in order: the index, then a new school year
// stopped on its way (finished or forgotten, and said in a message).
void RepareAuDemarrage(const Contexte& ctx, QWidget* parent);

} // namespace oka
