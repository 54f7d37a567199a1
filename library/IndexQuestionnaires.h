// The questionnaire index, index.txt of the questionnaires folder: one line
// per archive, "[otitre]title|[oauteur]author|[oniveau]level|[qdate]date|
// [qauteur]questionnaire author|[fichier]oka6_XXXX.zip" (one line, fields
// separated by "|"), Windows-1252 with CR LF. Every list of novels is filled
// from it; a line is matched to its archive by its last 13 characters.
//
// Also the reading levels: the six level codes looked for in a level text,
// and the labels of niveaux.txt.
#pragma once

#include "Contexte.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace oka {

QString cheminIndex(const Contexte& ctx);      // index.txt (any case)

// The marker of a full rebuild in progress, in the questionnaires folder:
// written before the rebuild begins and removed once index.txt is written.
// Found by a start, it means that a rebuild was stopped: the start does it.
inline const QString TEMOIN_RECONSTRUCTION_INDEX = QStringLiteral("index.a_refaire");
QString cheminIndexTmp(const Contexte& ctx);   // index.tmp (any case)

// The index line of one archive of the questionnaires folder. Unpacks it
// into the buffer (emptied first), reads questions.txt and leaves the buffer
// holding the archive. An archive that does not unpack gives a line with
// empty fields and its name.
QString LigneIndex(const Contexte& ctx, const QString& nomArchive);
// The index line of a questionnaire already read, under that archive name.
class Questionnaire;
class OuvrageBrut;
QString LigneIndexDe(const Questionnaire& q, const QString& nomArchive);
QString LigneIndexDe(const OuvrageBrut& ouvrage, const QString& nomArchive);

// Incremental update of index.txt:
//  "A" appends the archive's line (creating index.txt) when the archive exists;
//  "R" replaces every line of the archive by a fresh line (an archive without
//      a line gets none);
//  "S" removes every line of the archive.
// Other lines, blank ones included, are kept in order. Every update writes
// index.txt atomically (whole beside it, then one rename), so an interrupted
// update leaves the old index or the new one, and only a temporary of the
// record layer that the next start sweeps. Any other code
// does nothing. Returns false when a write failed.
bool MajIndex(const Contexte& ctx, const QString& code, const QString& nomArchive);

// The full rebuild: one line for every "oka6_????.zip" of the questionnaires
// folder (any case), in list order, each read from its archive's questions.txt
// in memory (the same text an extraction would give); the buffer is emptied
// at the end and the
// text written to index.txt (an empty library gives an empty file). The
// archives are read on several threads (LitEnOrdre); the lines are put
// together in list order on the calling thread. The
// hourglass is shown meanwhile and pending window events run between
// archives; `progression` (may be empty) is told (archives done, total)
// after each, on the calling thread. Returns false when index.txt could not
// be written.
using Progression = std::function<void(int fait, int total)>;
bool ReconstruitIndex(const Contexte& ctx, const Progression& progression = {});

// The title of the archive's first line, or an empty text when no line
// matches or there is no index.
QString TitreQuestionnaire(const Contexte& ctx, const QString& nomArchive);

// One line of the index, read.
struct EntreeIndex {
    QString ligne;                 // as stored
    QString titre;                 // [otitre]
    QString auteur;                // [oauteur]
    QString niveau;                // [oniveau]
    QString date;                  // [qdate]
    QString auteurQuestionnaire;   // [qauteur]
    QString archive;               // the last 13 characters of the line
};

// A field of an index line: "|" read as line ends, then the key read as in
// a record ("[otitre]", "[oauteur]", "[oniveau]", "[qdate]", "[qauteur]",
// "[fichier]").
QString champIndex(const QString& ligne, const QString& cle);
EntreeIndex lisLigneIndex(const QString& ligne);

// The lines of index.txt in order, blank lines skipped (duplicates kept);
// an empty list when there is no index.
QStringList lignesIndex(const Contexte& ctx);
QList<EntreeIndex> LitIndex(const Contexte& ctx);

// --- Reading levels ------------------------------------------------------------

// The flag of each level code (the group window's check boxes).
namespace niveaux {
inline constexpr int CP = 1;
inline constexpr int CE1 = 2;
inline constexpr int CE2 = 4;
inline constexpr int CM1 = 8;
inline constexpr int CM2 = 16;
inline constexpr int COL = 32;    // "Collège"
inline constexpr int TOUS = 63;
} // namespace niveaux

// The level codes found in a level text: the text upper-cased, each of
// "CP", "CE1", "CE2", "CM1", "CM2", "COL" looked for anywhere in it.
int MasqueNiveaux(const QString& niveau);

// Whether a questionnaire of that level is offered to a group whose ticked
// level boxes make `coches`: every level when all six are ticked, otherwise
// when the level text holds at least one ticked code.
bool NiveauOffert(const QString& niveau, int coches);

// The labels of ressources/niveaux.txt, empty lines left out.
QStringList ChargeNiveaux(const Contexte& ctx);

} // namespace oka
