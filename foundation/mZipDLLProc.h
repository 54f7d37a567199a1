// mZipDLLProc: the module under ccZip. It fills the options of one ZIP run,
// drives the ZIP archives layer (ArchivesZIP.h: libzip, in a module of its
// own loaded by the first run that opens an archive), and answers what a run raises: the password of an encrypted
// entry (the seam's input box), the names met (collected into the running
// archive's Col), the comment, and the pending window events between entries.
//
// Its state (running archive, collect mode, information text) is module-wide
// and meaningful only while a run lasts; a run started while another is in
// progress (from a pending window event) is refused with Code::Occupe.
// Only ccZip calls this module.
#pragma once

#include <QByteArray>
#include <QString>

namespace oka {

class ccZip;

namespace mZipDLLProc {

// Result codes of the runs.
enum Code : int {
    Ok = 0,
    Avertissement = 1,      // some entries or files skipped (refused name, password, read error)
    ArchiveIllisible = 2,   // not a ZIP archive, truncated, or unreadable
    ArchiveAbsente = 9,     // no file at the archive path
    RienAFaire = 12,        // packing: no file matched the pattern
    EcritureImpossible = 15,// the archive or an extracted file could not be written
    ModuleAbsent = 97,      // the ZIP module (ArchivesZIP) could not be loaded: nothing was done
    Occupe = 98,            // another ZIP run is in progress
};

// The French text saying that the ZIP module is missing or cannot be
// loaded, with the loader's `raison` when not empty. A run that meets it
// puts it in the information text (and the first one of a run writes it to
// the program's warnings).
QString messageModuleAbsent(const QString& raison);

// Loads the ZIP module if not done yet: empty when it is loaded, otherwise
// the loader's reason (missing file, another version ...).
QString raisonModule();

// Options of a packing run.
struct OptionsZip {
    bool recursif = false;      // take the files of sub-folders too
    bool sansDossiers = false;  // store bare file names
    int niveau = 5;             // 0 stored, 1..9 deflated
    bool ajout = true;          // add to an existing archive (same names replaced)
    bool commentaire = false;   // write the archive's Comm
};

// Options of an extraction run.
struct OptionsUnzip {
    bool recreeDossiers = true;  // recreate stored sub-folders
    QString dossierExtraction;   // ends with '/'
    QString entree;              // only entries of this name (any case); empty: all
    qint64 limite = 0;           // > 0: the most the entries may declare, in place of the general bounds
};

// Lists the archive zip.Name(): names into Col, comment into Comm.
int liste(ccZip& zip);
// Extracts zip.Name(). Clears the information text first.
int extrait(ccZip& zip, const OptionsUnzip& options);
// Packs the files matching `motif` into zip.Name().
int compresse(ccZip& zip, const OptionsZip& options, const QString& motif);
// Checks zip.Name() whole without writing anything: libzip's consistency
// check of the central directory against the local headers, then every
// entry read to its end, which checks its size and CRC. Ok when every entry
// reads; ArchiveIllisible for a damaged, truncated or non-ZIP file or an
// entry that does not read (an encrypted entry counts as unreadable: the
// check asks for no password); ArchiveAbsente when there is no file.
int verifie(ccZip& zip);

// Reads the entry named `entree` (any case, at the archive's top level, as
// an extraction would put it in the target folder) of the archive at
// `archive` whole into `octets`, without writing anything and without
// touching the module state of a run in progress (a read-only archive
// handle of its own). Encrypted entries are not read. Returns Ok,
// ArchiveAbsente, ArchiveIllisible, or Avertissement when the entry is
// missing, encrypted or unreadable. Entries larger than `maximum` bytes are
// refused (Avertissement).
int litEntree(const QString& archive, const QString& entree, QByteArray& octets,
              qint64 maximum = 64 * 1024 * 1024);

// As litEntree, for an archive already read whole into `contenu`.
// `incoherente` tells an archive that the ZIP library refuses as
// inconsistent (a name that claims UTF-8 and is not), which litEntree
// knows how to read from its path.
int litEntreeMemoire(const QByteArray& contenu, const QString& entree, QByteArray& octets, bool& incoherente,
                     qint64 maximum = 64 * 1024 * 1024);

// The information text of the module.
QString information();

} // namespace mZipDLLProc
} // namespace oka
