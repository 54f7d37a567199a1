// The depot-server parameters: ressources/FTP/rw_ftp.dat, one line without a
// line end holding the scrambled form (key A) of a tagged record with, in
// this order, [NOM] [DESCRIPTION] [HOTE] [UTILISATEUR] [MOT_PASSE]
// [DOSSIER_W_DEPOT] [DOSSIER_R_MAJ] [TLS_EXIGE] [CLE_PUBLIQUE_MAJ]; only the
// keys with a value are written.
// Both programs read it; the parameters window writes it.
#pragma once

#include <QString>
#include <QStringList>

namespace oka {

class Contexte;

struct ParametresFTP {
    QString nom;            // [NOM] shown only
    QString description;    // [DESCRIPTION] shown only
    QString hote;           // [HOTE] host name, optionally followed by ":port"
    QString utilisateur;    // [UTILISATEUR]
    QString motPasse;       // [MOT_PASSE]
    QString dossierDepot;   // [DOSSIER_W_DEPOT] shown only
    QString dossierMAJ;     // [DOSSIER_R_MAJ] the updater's remote folder
    bool tlsExige = false;  // [TLS_EXIGE]1: never connect without TLS
    QString clePubliqueMaj; // [CLE_PUBLIQUE_MAJ] the updates' Ed25519 public key, 64 hex digits

    // The seven text boxes' keys in file order, and the field of each by
    // index 0..6 (the two last keys are not boxes).
    static const QStringList& cles();
    QString valeur(int i) const;
    void fixeValeur(int i, const QString& v);
};

inline const char* const kCleTLSExige = "[TLS_EXIGE]";
inline const char* const kCleClePubliqueMaj = "[CLE_PUBLIQUE_MAJ]";

// True when `cle` is empty or 64 hexadecimal digits (blanks around ignored).
bool ClePubliqueValide(const QString& cle);

// The file in which the sessions remember the depot servers seen using TLS
// (SessionFTP::fixeMemoireTLS): hotes_tls.dat of the MAJ folder, beside the
// program, shared by every workstation of the installation.
QString CheminMemoireTLS(const Contexte& ctx);

// ressources/FTP/rw_ftp.dat under `dossierRessources` (ends with '/'), each
// component found without regard to case.
QString CheminParametresFTP(const QString& dossierRessources);
QString CheminParametresFTP(const Contexte& ctx);

// The record text (before scrambling): one line per non-empty trimmed value,
// in key order, each followed by CR LF. Empty when every value is empty.
QString TexteParametresFTP(const ParametresFTP& p);
// The values of a record text; a missing key gives an empty value.
ParametresFTP ParametresDepuisTexte(const QString& texte);

// Reads and unscrambles the file with `cleA`. False when the file does not
// exist (the parameters are then empty). A damaged file unscrambles to a text
// without the expected keys: true, with empty or meaningless values.
bool LitParametresFTP(const QString& chemin, const QString& cleA, ParametresFTP& p);
bool LitParametresFTP(const Contexte& ctx, ParametresFTP& p);

// Scrambles the record with `cleA` and writes it atomically as the whole
// content of the file (an empty record gives an empty file), creating the
// FTP folder when missing. False when it could not be written.
bool EcritParametresFTP(const QString& chemin, const QString& cleA, const ParametresFTP& p);
bool EcritParametresFTP(const Contexte& ctx, const ParametresFTP& p);

} // namespace oka
