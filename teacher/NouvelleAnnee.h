// The new school year and the anonymised results export, without windows:
// the export file's name and lines, the archive of the year before the
// erasure, the erasure itself and the fresh settings.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

namespace oka {

class Contexte;

// ---- Anonymised results export.

// "Bilans_" + product code + "_" + the day count of `moment` since
// 30 December 1899, rounded to the nearest whole day, in upper-case
// hexadecimal + "_" + four hexadecimal digits + ".txt". Digit k is
// 1 + 14 x r[k] rounded to the nearest whole number (r in [0, 1)), so that
// every digit lies between 1 and F.
QString NomExportAnonyme(const QString& codeProduit, const QDateTime& moment, const std::array<double, 4>& r);
// The same with four numbers from a generator seeded from the clock.
QString NomExportAnonyme(const QString& codeProduit, const QDateTime& moment);

// The pupil files (`*elv.txt`) of the establishment folder, in name order.
QStringList FichiersEleves(const Contexte& ctx);

// The export's text: for every pupil file in name order, for every result
// entry (a line beginning with "[DT]"), "[GE]" + the first four characters of
// the file's name (group and pupil numbers) + the entry unchanged, CR LF.
// No pupil name is written.
QString TexteExportAnonyme(const Contexte& ctx, const QStringList& fichiersEleves);

// ---- Archive of the year.

// The school year an archive made on `jour` belongs to, as "2025-2026": from
// January to September the year that ends (or has just ended) that summer,
// from October on the year that began that autumn.
QString AnneeScolaire(const QDate& jour);

// A name in `dossier` (ending with '/') that no file has yet:
// "Annee_scolaire_2025-2026.zip", else "..._2.zip", "..._3.zip" and so on.
QString NomArchiveAnnee(const QString& dossier, const QDate& jour);

struct ResultatArchive {
    bool ok = false;          // every file of the establishment folder is in the archive
    QString archive;          // its path (empty when there was nothing to archive)
    QString detail;           // what went wrong, for the message
};

// Packs every file of the establishment folder and of its sub-folders,
// under their paths relative to it, into a new archive of the documents
// folder, then reads the archive back and checks that every file is in it
// with its size. An archive that is not complete is deleted. An establishment
// folder without any file gives ok with no archive.
ResultatArchive ArchiveAnnee(const Contexte& ctx, const QDate& jour);

// ---- Erasure.

// The settings of a fresh installation after a new year (the teacher
// password removed).
QString ParametresNouvelleAnnee();

// Deletes every `*.txt` of the establishment folder (group records, pupil
// files, selections, param.txt), going on after a file that cannot be
// deleted, and then once more for files that another workstation wrote in
// the meantime; then writes the fresh param.txt. Returns the names of the
// files that could not be deleted (param.txt included when it could not be
// written).
QStringList EffaceAnnee(const Contexte& ctx);

// ---- The whole new year, and its repair.
//
// A new year is one job that a crash, a kill or a pulled cable may stop at
// any point. Its marker, TEMOIN_NOUVELLE_ANNEE in the establishment folder
// (not a "*.txt", so that the erasure leaves it, and hidden, so that the
// year's archive does not hold it), is written before anything else and
// removed last:
//   [ETAPE]archivage    the archive is being made; nothing is erased yet
//   [ETAPE]effacement   the archive [ARCHIVE] is whole; the erasure runs
// with [DEBUT] the moment the new year began (yyyymmdd hhmm). The next start
// finishes a new year stopped during its erasure, from its archive, and
// forgets one stopped before (nothing had been erased).
inline const QString TEMOIN_NOUVELLE_ANNEE = QStringLiteral(".nouvelle_annee.en_cours");

struct ResultatNouvelleAnnee {
    enum Etat {
        Faite,          // archived, everything erased, fresh settings written
        RienEfface,     // the marker or the archive could not be written: nothing erased
        Inachevee,      // archived, but some files could not be erased (`refuses`);
                        // the marker stays, and the next start tries again
    };
    Etat etat = RienEfface;
    QString archive;      // the year's archive (empty when there was nothing to archive)
    QString detail;       // why nothing was erased, for the message
    bool etablissementProtege = false;   // RienEfface because the establishment folder cannot be written
    QStringList refuses;  // what could not be erased
};
// Marker, archive (ArchiveAnnee), erasure (EffaceAnnee), marker removed.
ResultatNouvelleAnnee FaitNouvelleAnnee(const Contexte& ctx, const QDate& jour);

// At start: what a new year stopped before its end left, put right.
struct RepriseNouvelleAnnee {
    enum Etat {
        Aucune,           // no new year was stopped
        Abandonnee,       // stopped before the erasure: nothing erased, its traces removed
        Terminee,         // stopped during the erasure: finished now
        Inachevee,        // stopped during the erasure, and files still refuse (`refuses`)
        ArchivePerdue,    // stopped during the erasure, and its archive is gone: not finished
    };
    Etat etat = Aucune;
    QString debut;        // when it began, "dd/mm/yyyy à hh:mm" (empty when unknown)
    QString archive;
    QStringList refuses;
};
RepriseNouvelleAnnee ReprendNouvelleAnnee(const Contexte& ctx);
// The message the start shows for it (empty for Aucune).
QString MessageReprise(const RepriseNouvelleAnnee& r);

} // namespace oka
