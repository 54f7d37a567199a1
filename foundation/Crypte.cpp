#include "Crypte.h"

#include "Fichiers.h"

#include <QRandomGenerator>

namespace oka {

QByteArray TransformeTexte(const QByteArray& texte, const QByteArray& cle)
{
    QByteArray r = texte;
    if (cle.isEmpty())
        return r;
    for (qsizetype j = 1; j <= texte.size(); ++j) {
        const unsigned char k = static_cast<unsigned char>(cle[(j - 1) % cle.size()]);
        const unsigned char masque = static_cast<unsigned char>(255 - (j % 255));
        r[j - 1] = char(static_cast<unsigned char>(texte[j - 1]) ^ masque ^ k);
    }
    return r;
}

QString TransformeTexte(const QString& texte, const QString& cle)
{
    return depuis1252(TransformeTexte(vers1252(texte), vers1252(cle)));
}

int LongueurPrefixe(const QString& cle)
{
    return int((cle.size() + 1) / 3);   // L / 3 to the nearest (L/3 never ends in .5)
}

QString CrypteTexte(const QString& clair, const QString& cle)
{
    // A text of blanks only is empty for the scrambler; other white space counts.
    bool seulementBlancs = true;
    for (QChar c : clair)
        if (c != QLatin1Char(' '))
            seulementBlancs = false;
    if (seulementBlancs)
        return QString();
    const int m = LongueurPrefixe(cle);
    QByteArray source;
    for (int i = 0; i < m; ++i)
        source += char(QRandomGenerator::global()->bounded(32, 124));
    source += vers1252(clair);
    return QString::fromLatin1(TransformeTexte(source, vers1252(cle)).toHex().toUpper());
}

namespace {
int valeurHexa(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

// A pair is read as a hexadecimal number from its first digit: "4Z" gives 4,
// "ZZ" or "Z4" gives 0. A last single digit gives a byte by itself.
QString DecrypteTexte(const QString& stocke, const QString& cle)
{
    QString s = stocke;
    while (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    while (s.endsWith(QLatin1String("\r\n")))
        s.chop(2);
    if (s.isEmpty())
        return QString();
    QByteArray octets;
    for (qsizetype i = 0; i < s.size(); i += 2) {
        int v = 0;
        const int a = valeurHexa(s[i]);
        if (a >= 0) {
            v = a;
            if (i + 1 < s.size()) {
                const int b = valeurHexa(s[i + 1]);
                if (b >= 0)
                    v = a * 16 + b;
            }
        }
        octets += char(v);
    }
    const QByteArray clair = TransformeTexte(octets, vers1252(cle));
    const int m = LongueurPrefixe(cle);
    if (clair.size() <= m)
        return QString();
    return depuis1252(clair.mid(m));
}

} // namespace oka
