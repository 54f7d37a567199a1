// Signatures of the update archives. When the installation settings hold a
// public key for updates ([CLE_PUBLIQUE_MAJ] of ressources/configuration.txt:
// 64 hexadecimal digits, an Ed25519 public key), an archive is installed only
// when its detached signature, delivered beside it as the archive's name
// followed by ".sig" (the 64 bytes of an Ed25519 signature of the whole
// archive), verifies with that key. scripts/signe_maj.sh makes the key pair
// and the signatures.
#pragma once

#include <QByteArray>
#include <QString>

namespace oka {

enum class EtatSignature {
    SansCle,      // no key configured: archives are installed as they come
    Valide,
    Absente,      // no .sig file beside the archive
    Invalide,     // the signature does not verify (or is not 64 bytes)
    CleInvalide,  // the configured key is not 64 hexadecimal digits
};

inline const QString SUFFIXE_SIGNATURE = QStringLiteral(".sig");

// The signature of the archive at `cheminArchive` (its .sig is looked for
// beside it, without regard to case) checked with `cleHex`.
EtatSignature verifieSignature(const QString& cleHex, const QString& cheminArchive);

// The check itself, on bytes.
bool signatureValide(const QByteArray& clePublique, const QByteArray& donnees, const QByteArray& signature);

// The 32 bytes of a key written as 64 hexadecimal digits; empty when malformed.
QByteArray clePubliqueDepuisHex(const QString& cleHex);

} // namespace oka
