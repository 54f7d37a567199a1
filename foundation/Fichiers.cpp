#include "Fichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace oka {

namespace {
// Windows-1252 bytes 0x80..0x9F. Bytes with no character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control of the same code, as Windows does, so
// that every byte survives a read and a write.
const char16_t k1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char octet1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (k1252[i] == c)
            return char(0x80 + i);
    return '?';
}
} // namespace

QString depuis1252(const QByteArray& octets)
{
    QString s;
    s.resize(octets.size());
    QChar* d = s.data();
    for (qsizetype i = 0; i < octets.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(octets[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(k1252[b - 0x80]) : QChar(char16_t(b));
    }
    return s;
}

QByteArray vers1252(const QString& texte)
{
    QByteArray b;
    b.resize(texte.size());
    char* d = b.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const char16_t c = texte[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texte.size() && texte[i + 1].isLowSurrogate())
            ++i;   // a character outside the basic plane: one '?'
        d[n++] = (QChar::isSurrogate(c)) ? '?' : octet1252(c);
    }
    b.resize(n);
    return b;
}

bool litOctets(const QString& chemin, QByteArray& octets)
{
    QFile f(chemin);
    if (!QFileInfo(chemin).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    octets = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool ecritOctetsAtomique(const QString& chemin, const QByteArray& octets)
{
    QSaveFile f(chemin);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The buffered bytes are flushed here and checked: commit() alone puts a
    // short file in place when the last flush fails (disk full, quota).
    if (f.write(octets) != octets.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool creeExclusif(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = f.write(octets) == octets.size() && f.flush();
    f.close();
    if (!ok) {
        f.remove();
        return false;
    }
    return true;
}

QString resoutNom(const QString& dossier, const QString& nom)
{
    const QString exact = dossier + nom;
    if (nom.isEmpty() || QFileInfo::exists(exact))
        return exact;
    QDir d(dossier);
    if (!d.exists())
        return exact;
    const QStringList entrees = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& e : entrees)
        if (e.compare(nom, Qt::CaseInsensitive) == 0)
            return dossier + e;
    return exact;
}

QString resoutChemin(const QString& base, const QString& relatif)
{
    QString courant = avecSeparateurFinal(normaliseSeparateurs(base));
    const QStringList parties = normaliseSeparateurs(relatif).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parties.size(); ++i) {
        courant = resoutNom(courant, parties[i]);
        if (i + 1 < parties.size())
            courant += QLatin1Char('/');
    }
    return courant;
}

QStringList listeFichiers(const QString& dossier, const QString& motif)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(motif),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList r;
    QDir d(dossier);
    const QStringList entrees = d.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entrees)
        if (re.match(e).hasMatch())
            r << e;
    trieListe(r);
    return r;
}

int compareListe(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0)
        return c;
    return a.compare(b, Qt::CaseSensitive);
}

bool ordreListe(const QString& a, const QString& b)
{
    return compareListe(a, b) < 0;
}

void trieListe(QStringList& liste)
{
    std::stable_sort(liste.begin(), liste.end(), ordreListe);
}

QString normaliseSeparateurs(QString chemin)
{
    chemin.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return chemin;
}

QString avecSeparateurFinal(QString chemin)
{
    if (!chemin.isEmpty() && !chemin.endsWith(QLatin1Char('/')))
        chemin += QLatin1Char('/');
    return chemin;
}

} // namespace oka
