/*
 * Turns numbers and text into bytes for a PDF. Fractional numbers go through std::to_chars, which
 * ignores the locale, and a written zero loses its minus sign. Text takes two steps: en1252 gives
 * the bytes, and echappe protects those that have a meaning inside a PDF string.
 */
#include "FormatPDF.h"

#include "Fichiers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace oka::pdf {

namespace {
// Room for the fixed form of any double.
constexpr int kTampon = 400;

bool toutZero(const char* debut, const char* fin)
{
    for (const char* p = debut; p != fin; ++p)
        if (*p >= '1' && *p <= '9')
            return false;
    return true;
}
} // namespace

void ajouteFixe(QByteArray& sortie, double v, int decimales)
{
    // to_chars would write "inf" or "nan", which are not PDF numbers.
    if (!std::isfinite(v))
        v = 0;
    char tampon[kTampon];
    const auto r = std::to_chars(tampon, tampon + kTampon, v, std::chars_format::fixed, decimales);
    const char* debut = tampon;
    // With 2 decimals, -0.004 comes out as "-0.00" and is written "0.00".
    if (*debut == '-' && toutZero(debut + 1, r.ptr))
        ++debut;
    sortie.append(debut, r.ptr - debut);
}

QByteArray fixe(double v, int decimales)
{
    QByteArray s;
    ajouteFixe(s, v, decimales);
    return s;
}

QByteArray court(double v)
{
    if (!std::isfinite(v) || v == 0)
        return QByteArrayLiteral("0");
    char tampon[kTampon];
    auto r = std::to_chars(tampon, tampon + kTampon, v, std::chars_format::general, 15);
    // PDF numbers have no exponent: 1e-7 comes out as "1e-07", is read back and rewritten as
    // "0.0000001".
    if (std::find(tampon, r.ptr, 'e') != r.ptr) {
        // Very large or very small: the fixed form of the 15-digit value.
        double arrondie = v;
        // When rounding to 15 digits passes the largest double, from_chars leaves arrondie at v.
        std::from_chars(tampon, r.ptr, arrondie);
        r = std::to_chars(tampon, tampon + kTampon, arrondie, std::chars_format::fixed);
    }
    const char* debut = tampon;
    if (*debut == '-' && toutZero(debut + 1, r.ptr))
        ++debut;
    return QByteArray(debut, r.ptr - debut);
}

QByteArray entier(long long n)
{
    return QByteArray::number(n);
}

long long arrondi(double v)
{
    // v must be finite and fit a long long, or the cast is undefined. In the default rounding mode
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(v));
}

QByteArray en1252(const QString& texte)
{
    const QChar* c = texte.constData();
    const qsizetype n = texte.size();
    // Below 0x80 Latin-1 and Windows-1252 agree, so plain ASCII skips vers1252.
    for (qsizetype i = 0; i < n; ++i)
        if (c[i].unicode() >= 0x80)
            return vers1252(texte);
    return texte.toLatin1();
}

QByteArray echappe(const QByteArray& octets)
{
    if (!octets.contains('\\') && !octets.contains('(') && !octets.contains(')'))
        return octets;
    QByteArray s;
    s.reserve(octets.size() + 8);
    for (const char c : octets) {
        if (c == '\\' || c == '(' || c == ')')
            s.append('\\');
        s.append(c);
    }
    return s;
}

} // namespace oka::pdf
