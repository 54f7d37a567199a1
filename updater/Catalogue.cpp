#include "Catalogue.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sodium.h>

namespace oka {

namespace {

const QByteArray kEntete = "[CATALOGUE_MAJ]OKA6";
const QByteArray kVersion = "[VERSION]";
const QByteArray kExpire = "[EXPIRE]";
const QByteArray kArchive = "[ARCHIVE]";
constexpr qint64 kMaxNombre = 999999999999ll;   // sizes and numbers: twelve digits at most

bool sodiumPret()
{
    static const bool pret = sodium_init() >= 0;
    return pret;
}

// A whole number of 1 to 12 digits, nothing else.
bool litNombre(const QByteArray& t, qint64& n)
{
    if (t.isEmpty() || t.size() > 12)
        return false;
    for (const char c : t)
        if (c < '0' || c > '9')
            return false;
    n = t.toLongLong();
    return n <= kMaxNombre;
}

bool hexMinuscule(const QByteArray& t, int longueur)
{
    if (t.size() != longueur)
        return false;
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

const ArchiveCatalogue* Catalogue::archive(const QString& nom) const
{
    for (const ArchiveCatalogue& a : archives)
        if (a.nom.compare(nom, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

QString texteEtatCatalogue(EtatCatalogue e)
{
    switch (e) {
    case EtatCatalogue::Valide: return QStringLiteral("valide");
    case EtatCatalogue::Absent: return QStringLiteral("catalogue ou signature absent du serveur");
    case EtatCatalogue::MalForme: return QStringLiteral("catalogue mal formé");
    case EtatCatalogue::SignatureInvalide: return QStringLiteral("signature du catalogue non valide");
    case EtatCatalogue::Expire: return QStringLiteral("catalogue périmé");
    case EtatCatalogue::Ancien: return QStringLiteral("catalogue plus ancien que le dernier accepté");
    case EtatCatalogue::CleAbsente: return QStringLiteral("aucune clé de mise à jour n'est configurée");
    case EtatCatalogue::CleInvalide: return QStringLiteral("la clé de mise à jour configurée est mal formée");
    }
    return QString();
}

bool nomArchiveAcceptable(const QString& nom)
{
    if (nom.size() < 3 || nom.size() > 200 || !nom.startsWith(QLatin1String("E-"), Qt::CaseInsensitive))
        return false;
    if (nom.trimmed() != nom)
        return false;
    for (const QChar c : nom)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c == QLatin1Char('|') || c == QLatin1Char(':') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            return false;
    return true;
}

bool litCatalogue(const QByteArray& octets, Catalogue& c)
{
    c = Catalogue();
    if (octets.isEmpty() || octets.size() > TAILLE_MAX_CATALOGUE || !octets.endsWith("\r\n"))
        return false;
    QList<QByteArray> lignes = octets.split('\n');
    lignes.removeLast();   // after the last CR LF
    for (QByteArray& l : lignes) {
        if (!l.endsWith('\r'))
            return false;
        l.chop(1);
        if (l.contains('\r'))
            return false;
    }
    if (lignes.size() < 3 || lignes[0] != kEntete || !lignes[1].startsWith(kVersion)
        || !lignes[2].startsWith(kExpire))
        return false;
    if (!litNombre(lignes[1].mid(kVersion.size()), c.version) || c.version < 1)
        return false;
    const QByteArray expire = lignes[2].mid(kExpire.size());
    if (expire.size() != 8)
        return false;
    c.expire = QDate::fromString(QString::fromLatin1(expire), QStringLiteral("yyyyMMdd"));
    if (!c.expire.isValid())
        return false;
    if (lignes.size() - 3 > NOMBRE_MAX_ARCHIVES)
        return false;
    QSet<QString> noms;
    QSet<qint64> sequences;
    QStringDecoder decodeur("windows-1252");
    for (qsizetype i = 3; i < lignes.size(); ++i) {
        const QByteArray& l = lignes[i];
        if (!l.startsWith(kArchive))
            return false;
        const QList<QByteArray> champs = l.mid(kArchive.size()).split('|');
        if (champs.size() != 5)
            return false;
        ArchiveCatalogue a;
        if (!litNombre(champs[0], a.sequence) || a.sequence < 1 || !litNombre(champs[1], a.taille)
            || !litNombre(champs[2], a.decompresse) || !hexMinuscule(champs[3], 64))
            return false;
        a.sha256 = champs[3];
        a.nom = decodeur.decode(champs[4]);
        if (decodeur.hasError() || !nomArchiveAcceptable(a.nom))
            return false;
        const QString cle = a.nom.toLower();
        if (noms.contains(cle) || sequences.contains(a.sequence))
            return false;
        noms.insert(cle);
        sequences.insert(a.sequence);
        c.archives << a;
    }
    return true;
}

QByteArray texteCatalogue(const Catalogue& c)
{
    QByteArray t = kEntete + "\r\n";
    t += kVersion + QByteArray::number(c.version) + "\r\n";
    t += kExpire + c.expire.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
    QStringEncoder encodeur("windows-1252");
    for (const ArchiveCatalogue& a : c.archives) {
        t += kArchive + QByteArray::number(a.sequence) + '|' + QByteArray::number(a.taille) + '|'
            + QByteArray::number(a.decompresse) + '|' + a.sha256 + '|' + QByteArray(encodeur.encode(a.nom))
            + "\r\n";
    }
    return t;
}

QByteArray clePubliqueDepuisHex(const QString& cleHex)
{
    const QString t = cleHex.trimmed();
    if (t.size() != 2 * int(crypto_sign_PUBLICKEYBYTES))
        return QByteArray();
    for (const QChar c : t)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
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

EtatCatalogue verifieCatalogue(const QString& cleHex, const QByteArray& octets, const QByteArray& signature,
                               const QDate& aujourdhui, qint64 versionMin, Catalogue& c)
{
    c = Catalogue();
    if (cleHex.trimmed().isEmpty())
        return EtatCatalogue::CleAbsente;
    const QByteArray cle = clePubliqueDepuisHex(cleHex);
    if (cle.isEmpty())
        return EtatCatalogue::CleInvalide;
    if (octets.isEmpty() || signature.isEmpty())
        return EtatCatalogue::Absent;
    // The signature first: nothing of an unsigned text is read.
    if (!signatureValide(cle, octets, signature))
        return EtatCatalogue::SignatureInvalide;
    if (!litCatalogue(octets, c))
        return EtatCatalogue::MalForme;
    if (!aujourdhui.isValid() || aujourdhui > c.expire)
        return EtatCatalogue::Expire;
    if (c.version < versionMin)
        return EtatCatalogue::Ancien;
    return EtatCatalogue::Valide;
}

QByteArray sha256Fichier(const QString& chemin, qint64 maximum)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    QByteArray morceau(1024 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 lu = f.read(morceau.data(), morceau.size());
        if (lu < 0)
            return QByteArray();
        if (lu == 0)
            break;
        total += lu;
        if (total > maximum)
            return QByteArray();
        h.addData(QByteArrayView(morceau.constData(), lu));
    }
    return h.result().toHex();
}

} // namespace oka
