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

} // namespace oka
