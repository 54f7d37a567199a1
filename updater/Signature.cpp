#include "Signature.h"

#include "Fichiers.h"

#include <QFileInfo>
#include <sodium.h>

namespace oka {

namespace {
bool sodiumPret()
{
    static const bool pret = sodium_init() >= 0;
    return pret;
}
} // namespace

QByteArray clePubliqueDepuisHex(const QString& cleHex)
{
    const QString t = cleHex.trimmed();
    if (t.size() != 2 * int(crypto_sign_PUBLICKEYBYTES))
        return QByteArray();
    for (const QChar c : t)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return QByteArray();
    return QByteArray::fromHex(t.toLatin1());
}

bool signatureValide(const QByteArray& clePublique, const QByteArray& donnees, const QByteArray& signature)
{
    if (!sodiumPret() || clePublique.size() != int(crypto_sign_PUBLICKEYBYTES)
        || signature.size() != int(crypto_sign_BYTES))
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(donnees.constData()),
                                       static_cast<unsigned long long>(donnees.size()),
                                       reinterpret_cast<const unsigned char*>(clePublique.constData()))
        == 0;
}

EtatSignature verifieSignature(const QString& cleHex, const QString& cheminArchive)
{
    if (cleHex.trimmed().isEmpty())
        return EtatSignature::SansCle;
    const QByteArray cle = clePubliqueDepuisHex(cleHex);
    if (cle.isEmpty())
        return EtatSignature::CleInvalide;
    const QFileInfo fi(cheminArchive);
    const QString sig = resoutNom(avecSeparateurFinal(fi.path()), fi.fileName() + SUFFIXE_SIGNATURE);
    QByteArray signature;
    if (!QFileInfo(sig).isFile() || !litOctets(sig, signature))
        return EtatSignature::Absente;
    QByteArray donnees;
    if (!litOctets(cheminArchive, donnees))
        return EtatSignature::Invalide;
    return signatureValide(cle, donnees, signature) ? EtatSignature::Valide : EtatSignature::Invalide;
}

} // namespace oka
