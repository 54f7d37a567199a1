// ccZip: one ZIP archive of the program (a questionnaire or an update
// archive). It holds the archive's path, its compression level and comment,
// and the names of the entries met during its last listing or packing.
//
// One instance serves one operation. The ZIP work itself (libzip calls and
// the answers to the questions an archive raises: password, progress) is done
// by the module mZipDLLProc, whose state is module-wide: only one ZIP
// operation runs at a time. libzip itself is in the module ArchivesZIP beside
// the programs, loaded by the first operation that opens an archive; when it
// cannot be loaded, the operations return mZipDLLProc::ModuleAbsent and the
// information text says why.
//
// Paths use '/'; folders end with '/'.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace oka {

class ccZip;

namespace mZipDLLProc {
void ajouteAuRecueil(ccZip& zip, const QString& nom, bool unique);
void fixeCommentaire(ccZip& zip, const QString& commentaire);
} // namespace mZipDLLProc

class ccZip {
public:
    ccZip() = default;
    ~ccZip();   // empties the collection of names
    ccZip(const ccZip&) = delete;
    ccZip& operator=(const ccZip&) = delete;

    // Entry names met during the last listing (Init) or packing (AddFile),
    // in the order met.
    const QStringList& Col() const { return col_; }
    int count() const { return static_cast<int>(col_.size()); }

    // Full path of the archive, set by Init.
    const QString& Name() const { return name_; }

    // Archive comment: read from the archive by Init, written by AddFile
    // when not empty.
    const QString& Comm() const { return comm_; }
    void setComm(const QString& commentaire) { comm_ = commentaire; }

    // Compression level 0 (stored) to 9; Init sets it to 5.
    int Level() const { return level_; }
    void setLevel(int niveau) { level_ = niveau; }

    // Empties the collection, stores `chemin` as Name and, when the file
    // exists, lists its entries into Col and reads its comment into Comm.
    // Sets Level to 5.
    void Init(const QString& chemin);

    // Adds every file matching `motif` (a folder followed by a wildcard
    // pattern, "*.*" meaning every file) to the archive Name, creating it
    // when needed; entries of the same name are replaced. `recursif` also
    // takes the files of sub-folders; `sansDossiers` stores bare file names.
    // Hidden files are left out. Returns 0 on success, a non-zero code
    // otherwise (callers test that the archive exists instead). Never throws.
    int AddFile(const QString& motif, bool recursif, bool sansDossiers);

    // The n-th name of Col counted from 1; empty outside 1..count.
    QString GetFile(int n) const;

    // Extracts the archive Name into `dossier` (created when missing),
    // replacing existing files without asking and recreating stored
    // sub-folders. With a non-empty `entree` only the entries of that name
    // (without regard to case) are extracted. Entries that would land outside
    // the folder are refused. Returns 1 at once when `dossier` is empty,
    // 0 when every entry was extracted, another code otherwise.
    int Decompress(const QString& dossier, const QString& entree = QString());

    // Reads the entry `entree` (any case, at the archive's top level) of the
    // archive at `archive` whole into memory,
    // writing nothing and listing nothing: for readers that need one file of
    // an archive and not the archive unpacked. Returns 0 when read, another
    // code otherwise (missing archive, damaged archive, missing or encrypted
    // entry). `presente` (may be null) tells whether a plain file was at
    // that path. A small archive (a questionnaire) is opened once and read
    // whole in one go, then unpacked from memory, with no other look at the
    // path; a large one is read in place. May run on several threads at
    // once (each reading its own archive).
    static int LitEntree(const QString& archive, const QString& entree, QByteArray& octets,
                         bool* presente = nullptr);

    // Checks that every entry of the archive Name reads whole with its CRC
    // (nothing is written). 0 when the archive is sound, another code of
    // mZipDLLProc otherwise. Used before an update archive is installed.
    int Verifie();

    // A bound on what the archive's entries may unpack to, in all, declared
    // by whoever vouches for the archive (the signed catalogue of an update):
    // with it, Decompress refuses an archive whose entries declare more (in
    // place of the general bounds of the ZIP layer) and Verifie stops as soon
    // as more than that has been read. 0: the general bounds.
    void fixeLimite(qint64 octets) { limite_ = octets; }
    qint64 limite() const { return limite_; }

    // Everything reported during the last operations (entry names, comment,
    // refusals and failures); cleared at the start of each extraction.
    QString GetZipInfo() const;

private:
    friend void mZipDLLProc::ajouteAuRecueil(ccZip&, const QString&, bool);
    friend void mZipDLLProc::fixeCommentaire(ccZip&, const QString&);

    QStringList col_;
    QString name_;
    QString comm_;
    int level_ = 5;
    qint64 limite_ = 0;
};

// The relative path ('/' separators, '\\' read as '/') under which an archive
// entry may be written inside a target folder, or an empty text when the
// entry must be refused because it could reach outside: a ".." component, an
// absolute path, a drive letter or any ':'. "." and empty components are
// dropped; a folder entry keeps its final '/'.
QString cheminEntreeSur(const QString& nomEntree);

} // namespace oka
