// What the updater keeps in MAJ/ between runs besides the lists of the
// received and installed names: the last catalogue it accepted (its
// signature and its bytes, MAJ_Catalogue_Accepte.dat), the updates
// installed by sequence number and hash (MAJ_Sequences.dat), the archives
// refused under a catalogue version (MAJ_Refusees.dat, so that they are not
// fetched again until the catalogue changes), and the mark of an index
// rebuild still owed (MAJ_Index_A_Refaire.dat). And where the update key
// comes from.
#pragma once

#include "Catalogue.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace oka {

class Contexte;

inline const QString NOM_CATALOGUE_ACCEPTE = QStringLiteral("MAJ_Catalogue_Accepte.dat");
inline const QString NOM_SEQUENCES = QStringLiteral("MAJ_Sequences.dat");
inline const QString NOM_REFUSEES = QStringLiteral("MAJ_Refusees.dat");
inline const QString NOM_INDEX_A_REFAIRE = QStringLiteral("MAJ_Index_A_Refaire.dat");

// The public key that signs the catalogues: [CLE_PUBLIQUE_MAJ] of
// ressources/configuration.txt when it is not empty (set by the
// installation or its package), else [CLE_PUBLIQUE_MAJ] of rw_ftp.dat
// (pasted by the technician in the depot-server window). Empty when neither
// holds one. `origine` (may be null) receives the file it came from.
QString CleMiseAJour(const Contexte& ctx, QString* origine = nullptr);

// The French text shown when no key is configured, and when the key is
// malformed (`origine`: the file that holds it).
QString texteSansCle();
QString texteCleMalFormee(const QString& origine);

// The accepted catalogue of MAJ/: its bytes and signature, checked again at
// every use. `etat` Absent when none is kept.
EtatCatalogue catalogueAccepte(const Contexte& ctx, const QString& cle, const QDate& aujourdhui, Catalogue& c);
// The version of the catalogue last accepted (its signature checked, its
// expiry not looked at); 0 when none.
qint64 versionAcceptee(const Contexte& ctx, const QString& cle);
// Keeps a catalogue that verified (one atomic write of signature and bytes).
bool gardeCatalogue(const Contexte& ctx, const QByteArray& octets, const QByteArray& signature);

// The updates installed, by sequence number and by hash.
struct Installees {
    QSet<qint64> sequences;
    QSet<QByteArray> empreintes;
    bool contient(const ArchiveCatalogue& a) const
    {
        return sequences.contains(a.sequence) || empreintes.contains(a.sha256);
    }
};
Installees litSequences(const Contexte& ctx);
bool ajouteSequence(const Contexte& ctx, const ArchiveCatalogue& a);

// The archives refused under a catalogue version: "version|name|reason".
bool estRefusee(const Contexte& ctx, qint64 version, const QString& nom);
void noteRefus(const Contexte& ctx, qint64 version, const QString& nom, const QString& raison);

} // namespace oka
