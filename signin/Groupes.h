// Group and pupil records of the establishment folder.
#pragma once

#include <QString>

namespace oka {

class Contexte;

inline const QString MARQUEUR_OCCUPE = QStringLiteral("##occupé##");
constexpr int DERNIER_EMPLACEMENT = 35;

struct Groupe {
    QString nom;              // "|" already turned into line breaks
    bool motPasseEleve = false;
    QString seuil = QStringLiteral("000");
    bool sansAbandon = false;
};

QString NumeroGroupe(int groupe);                       // "05"
QString IdentifiantEleve(int groupe, int emplacement);  // "0512"
QString CheminGroupe(const Contexte& ctx, int groupe);  // GG___grp.txt
QString CheminEleve(const Contexte& ctx, int groupe, int emplacement);   // GGSS_elv.txt
QString CheminSelection(const Contexte& ctx, int groupe);                // GG_questionnaires.dat
bool GroupeExiste(const Contexte& ctx, int groupe);

// Makes sure the group exists (creating it with its first pupil) and reads it.
Groupe ChargeGroupe(const Contexte& ctx, int groupe);

// The record text of a new pupil.
QString EnregistrementEleve(const QString& nom);

// Reserves a free slot with the busy marker. The record is created only when
// no file of that name exists yet: of two workstations reserving the same
// slot at once, one wins; the other gets false and finds the slot taken.
bool ReserveEmplacement(const Contexte& ctx, int groupe, int emplacement);

// What closing a name entry did.
// A delete that failed (after the retries of the file layer) is reported as
// such: the record still holds the busy marker and the slot is not free.
enum class FinSaisie { Ecrit, Supprime, Inchange, EchecSuppression };
// Closes a name entry over a slot (the grid has been reloaded by the caller):
// a typed name is written; an exactly empty text, or a slot still holding the
// busy marker, deletes the record; blanks over an existing name change nothing.
FinSaisie FermeSaisieNom(const Contexte& ctx, int groupe, int emplacement, const QString& texte);

// Deletes a pupil's record, results included. False when it could not be deleted.
bool SupprimeEleve(const Contexte& ctx, int groupe, int emplacement);

} // namespace oka
