#include "NombresVB.h"

#include <cmath>
#include <limits>

namespace oka {

double Val(const QString& texte)
{
    qsizetype i = 0;
    const qsizetype n = texte.size();
    while (i < n && (texte[i] == QLatin1Char(' ') || texte[i] == QLatin1Char('\t')))
        ++i;
    QByteArray nombre;
    if (i < n && (texte[i] == QLatin1Char('-') || texte[i] == QLatin1Char('+')))
        nombre += char(texte[i++].unicode());
    bool chiffres = false;
    while (i < n && texte[i].isDigit() && texte[i].unicode() < 128) {
        nombre += char(texte[i++].unicode());
        chiffres = true;
    }
    if (i < n && texte[i] == QLatin1Char('.')) {
        nombre += '.';
        ++i;
        while (i < n && texte[i].isDigit() && texte[i].unicode() < 128) {
            nombre += char(texte[i++].unicode());
            chiffres = true;
        }
    }
    if (!chiffres)
        return 0.0;
    if (i + 1 < n && (texte[i] == QLatin1Char('e') || texte[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QByteArray exposant = "e";
        if (j < n && (texte[j] == QLatin1Char('-') || texte[j] == QLatin1Char('+')))
            exposant += char(texte[j++].unicode());
        bool chiffresExp = false;
        while (j < n && texte[j].isDigit() && texte[j].unicode() < 128) {
            exposant += char(texte[j++].unicode());
            chiffresExp = true;
        }
        if (chiffresExp)
            nombre += exposant;
    }
    return std::strtod(nombre.constData(), nullptr);
}

bool Drapeau(const QString& texte)
{
    return Val(texte) != 0.0;
}

long long ValEntier(const QString& texte)
{
    const double v = std::trunc(Val(texte));
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<long long>::max()))
        return std::numeric_limits<long long>::max();
    if (v <= double(std::numeric_limits<long long>::min()))
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

QString StrVB(long long n)
{
    if (n < 0)
        return QString::number(n);
    return QLatin1Char(' ') + QString::number(n);
}

QString PrintVB(long long n)
{
    return StrVB(n) + QLatin1Char(' ');
}

long long ArrondiPair(double x)
{
    return static_cast<long long>(std::nearbyint(x));   // default mode: halves to even
}

long long ArrondiLoinDeZero(double x)
{
    return static_cast<long long>(std::round(x));
}

QString Chiffres(long long n, int largeur)
{
    if (n < 0)
        return QLatin1Char('-') + QString::number(-n).rightJustified(largeur - 1, QLatin1Char('0'));
    return QString::number(n).rightJustified(largeur, QLatin1Char('0'));
}

QString DecimalSimple(double x)
{
    QString s = QString::number(x, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString DateAAAAMMJJ(const QDate& d)
{
    return QString::asprintf("%04d%02d%02d", d.year(), d.month(), d.day());
}

QString DateJJMMAAAA(const QDate& d, QChar separateur)
{
    return QString::asprintf("%02d", d.day()) + separateur + QString::asprintf("%02d", d.month())
        + separateur + QString::asprintf("%04d", d.year());
}

QDate DepuisAAAAMMJJ(const QString& texte)
{
    if (texte.size() < 8)
        return QDate();
    return QDate::fromString(texte.left(8), QStringLiteral("yyyyMMdd"));
}

double JoursDepuis1899(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

double JoursDepuis1899(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    const QTime h = local.time();
    return JoursDepuis1899(local.date()) + (h.msecsSinceStartOfDay() / 86400000.0);
}

QDateTime DateHeureDepuisJours1899(double jours)
{
    const double entier = std::floor(jours);
    const auto ms = static_cast<int>(std::llround((jours - entier) * 86400000.0));
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(entier));
    if (ms >= 86400000)
        return QDateTime(d.addDays(1), QTime(0, 0));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms));
}

QDate DepuisJours1899(double jours)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(jours)));
}

} // namespace oka
