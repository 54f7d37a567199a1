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
    bool lectureVoix = false; // [LECTURE_VOIX]: the quiz's questions read aloud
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
//
// Some SMB clients turn "create only if absent" into "check, then create or
// overwrite", and check against their own view of the folder. So, on a
// network share (not on a local disk, where the creation is the system's
// own):
//  - the record is first looked for by opening it, again and again over
//    REPRISES_FICHE_MS (FicheEleveExiste: a record being replaced by
//    "delete, then rename" on another workstation is missing for a moment):
//    a record seen once is taken, and no busy marker is written over it;
//  - the record holds a token unique to this reservation (JETON_RESERVATION,
//    a line that every reader of pupil records ignores), read back after
//    DELAI_JETON_MS, or longer when the share was slow to create it: a
//    workstation that finds another's token there gives the slot up, as if
//    it had been taken;
//  - the token is read back once more before the name is taken
//    (ConfirmeReservation, from FermeSaisieNom), through a fresh open at
//    least DELAI_CONFIRMATION_MS after the reservation: a client that created
//    the record late, over this one, is found out there, before two pupils
//    type their names into one slot.
bool ReserveEmplacement(const Contexte& ctx, int groupe, int emplacement);
inline const QString JETON_RESERVATION = QStringLiteral("[_JETON]");
// Two workstations that both found the slot free create the record within a
// few milliseconds of each other (they met at the same click); a share
// answers a small write in 10 to 20 ms. After this delay the last creation
// has landed and every workstation reads the same token.
constexpr int DELAI_JETON_MS = 40;
// The second read-back: far longer than any client takes to create a small
// file, far shorter than a pupil takes to type a name.
constexpr int DELAI_CONFIRMATION_MS = 1000;
// A new reservation token: this workstation, this process, a counter and
// random bits, always of the same length (two creations overwriting each
// other leave one whole token, not a mix).
QString NouveauJeton();
// The record text without its reservation token line.
QString SansJeton(const QString& texte);
// Whether this process holds a reservation of that slot (made by
// ReserveEmplacement, not yet closed by FermeSaisieNom): true when the
// record still holds this reservation's token, read through a fresh open
// (after waiting what is left of DELAI_CONFIRMATION_MS on a share). False
// without a reservation, or when the record is gone or holds anything else:
// another workstation's reservation or pupil.
bool ConfirmeReservation(const Contexte& ctx, int groupe, int emplacement);
// True when `dossier` lies on a network share (an SMB, NFS or FUSE file
// system), where exclusive creation may not be exclusive. Asked once per
// folder and process.
bool DossierSurPartage(const QString& dossier);

// True when the pupil record `chemin` exists. A record missing at first is
// looked for again a few times over about REPRISES_FICHE_MS: another
// workstation's client may be replacing it by "delete, then rename", and
// for that moment the record is not there. A folder that is not there
// either (a share gone) is not waited for.
bool FicheEleveExiste(const QString& chemin);
constexpr int REPRISES_FICHE_MS = 200;

// What closing a name entry did.
// A delete that failed (after the retries of the file layer) is reported as
// such: the record still holds the busy marker and the slot is not free.
// PlacePrise: the slot this process had reserved turned out to be another
// workstation's (ConfirmeReservation); nothing was written or deleted.
enum class FinSaisie { Ecrit, Supprime, Inchange, EchecSuppression, PlacePrise };
// Closes a name entry over a slot (the grid has been reloaded by the caller):
// a typed name is written; an exactly empty text, or a slot still holding the
// busy marker, deletes the record; blanks over an existing name change nothing.
// Over a slot this process reserved, the reservation is confirmed first.
FinSaisie FermeSaisieNom(const Contexte& ctx, int groupe, int emplacement, const QString& texte);

// Deletes a pupil's record, results included. False when it could not be deleted.
bool SupprimeEleve(const Contexte& ctx, int groupe, int emplacement);

} // namespace oka
