// The catalogue of the updates: one small signed text file that the
// publisher puts beside the update archives in the server's update folder,
// MAJ_Catalogue.txt, with its detached signature MAJ_Catalogue.sig (the 64
// bytes of an Ed25519 signature of the catalogue's exact bytes, made with
// the publisher's secret key; scripts/signe_maj.sh writes both).
//
// The catalogue is ASCII (Windows-1252 for archive names), one tagged line
// per item, each line ended by CR LF, in this order:
//
//   [CATALOGUE_MAJ]OKA6                 what the file is (always this line first)
//   [VERSION]12                         the catalogue's version, 1 and up; every new catalogue has a higher one
//   [EXPIRE]20270617                    last day (yyyymmdd) on which the catalogue may be used
//   [ARCHIVE]10|48213|190377|<sha256>|E-0010.zip
//   [ARCHIVE]11|...                     one line per update on offer:
//                                       sequence number | size in bytes | bytes its entries unpack to |
//                                       SHA-256 of the archive (64 lower-case hex digits) | archive name
//
// An archive is installed only when it is listed in a catalogue that
// verifies with the installation's key, whose version is not lower than the
// last one accepted, that has not expired, and when its size and SHA-256 are
// the listed ones. The archives are installed in the order of their
// sequence numbers. A name not listed is neither fetched nor kept, so an
// archive withdrawn from a later catalogue never comes back, and an archive
// offered under another name does not match the hash listed for that name.
//
// This file has no dependency but QtCore and libsodium: the publishers'
// signing tool is built from it too.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace oka {

inline const QString NOM_CATALOGUE = QStringLiteral("MAJ_Catalogue.txt");
inline const QString NOM_SIGNATURE_CATALOGUE = QStringLiteral("MAJ_Catalogue.sig");

// The largest catalogue and signature read (a catalogue of ten thousand
// updates is about a megabyte).
inline constexpr qint64 TAILLE_MAX_CATALOGUE = 2ll * 1024 * 1024;
inline constexpr qint64 TAILLE_SIGNATURE = 64;
inline constexpr int NOMBRE_MAX_ARCHIVES = 20000;

struct ArchiveCatalogue {
    qint64 sequence = 0;
    qint64 taille = 0;        // bytes of the archive
    qint64 decompresse = 0;   // bytes its entries unpack to, in all
    QByteArray sha256;        // 64 lower-case hexadecimal digits
    QString nom;
};

struct Catalogue {
    qint64 version = 0;
    QDate expire;
    QList<ArchiveCatalogue> archives;   // in file order

    // The entry of that name, without regard to case; null when not listed.
    const ArchiveCatalogue* archive(const QString& nom) const;
};

enum class EtatCatalogue {
    Valide,
    Absent,             // no catalogue or no signature
    MalForme,           // not a catalogue, or a line that cannot be read
    SignatureInvalide,  // the signature does not verify with the key
    Expire,             // past its last day
    Ancien,             // a lower version than the last one accepted
    CleAbsente,         // the installation holds no key
    CleInvalide,        // the key of the settings is not 64 hexadecimal digits
};

// Why a catalogue was refused, in French, to follow "catalogue refusé : ".
QString texteEtatCatalogue(EtatCatalogue e);

// Whether an archive name may appear in a catalogue: begins with "E-" (any
// case), no folder separator, no '|' or ':', no control character, at most
// 200 characters.
bool nomArchiveAcceptable(const QString& nom);

// Reads the text of a catalogue. False when it is not a well-formed
// catalogue (first line, version, expiry, every archive line; no name or
// sequence number twice).
bool litCatalogue(const QByteArray& octets, Catalogue& c);

// The bytes of a catalogue, as litCatalogue reads them.
QByteArray texteCatalogue(const Catalogue& c);

// The 32 bytes of an Ed25519 public key written as 64 hexadecimal digits;
// empty when malformed.
QByteArray clePubliqueDepuisHex(const QString& cleHex);

// Whether `signature` is an Ed25519 signature of `donnees` by `clePublique`.
bool signatureValide(const QByteArray& clePublique, const QByteArray& donnees, const QByteArray& signature);

// The whole check: the key of the settings, the signature of the bytes,
// their form, the expiry against `aujourdhui`, the version against
// `versionMin` (the last accepted; 0 when none). `c` is filled when the
// catalogue could be read (also when it is refused as expired or old).
EtatCatalogue verifieCatalogue(const QString& cleHex, const QByteArray& octets, const QByteArray& signature,
                               const QDate& aujourdhui, qint64 versionMin, Catalogue& c);

// SHA-256 of a file read in pieces, as 64 lower-case hex digits; empty when
// it cannot be read or holds more than `maximum` bytes.
QByteArray sha256Fichier(const QString& chemin, qint64 maximum);

} // namespace oka
