// Reading the result entries of the pupil files, the same way for every
// reader (the results windows, the general export, the anonymised export,
// the questionnaire statistics):
// - a line ends at CR LF, a lone CR or a lone LF;
// - a result entry is a line that begins with "[DT]": its fields are joined
//   by "|", each field is the text after its key up to the next "|", blanks
//   at both ends removed (as a record key is read once every "|" has become
//   a line end); the first field of a key counts, a missing key gives an
//   empty text;
// - the chapter is characters 2-3 of "[FC]" read as a number the way the
//   program reads numbers from text (NombresVB's Val: blanks skipped, so a
//   blank-padded " 6" is chapter index 6), counted from 0.
// Header only: every folder of the program builds on it.
#pragma once

#include "NombresVB.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>

namespace oka {

// Calls f(QStringView) for every line of `texte` (empty lines included; a
// final line end makes no extra empty line).
template <typename F>
void PourChaqueLigne(QStringView texte, F&& f)
{
    qsizetype debut = 0;
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texte[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            f(texte.mid(debut, i - debut));
            if (c == QLatin1Char('\r') && i + 1 < n && texte[i + 1] == QLatin1Char('\n'))
                ++i;
            debut = i + 1;
        }
    }
    if (debut < n)
        f(texte.mid(debut));
}

// Whether a pupil-file line is a result entry (begins with "[DT]").
inline bool EstResultat(QStringView ligne)
{
    return ligne.startsWith(QLatin1String("[DT]"));
}

// The result entries of a pupil file's text, in file order.
inline QStringList LignesResultats(QStringView texte)
{
    QStringList r;
    PourChaqueLigne(texte, [&](QStringView l) {
        if (EstResultat(l))
            r << l.toString();
    });
    return r;
}

// The fields of a result entry.
struct Resultat {
    QString date;    // [DT]
    QString code;    // [FC]
    QString detail;  // [DET]
    QString score;   // [SC]
};

namespace detail_resultats {
inline QStringView sansBlancs(QStringView v)
{
    qsizetype d = 0, f = v.size();
    while (d < f && v[d] == QLatin1Char(' '))
        ++d;
    while (f > d && v[f - 1] == QLatin1Char(' '))
        --f;
    return v.mid(d, f - d);
}
} // namespace detail_resultats

// The value of field `cle` ("[SC]" ...) of an entry line.
inline QString ChampResultat(QStringView ligne, QStringView cle)
{
    qsizetype debut = 0;
    while (debut <= ligne.size()) {
        qsizetype fin = ligne.indexOf(QLatin1Char('|'), debut);
        if (fin < 0)
            fin = ligne.size();
        const QStringView partie = ligne.mid(debut, fin - debut);
        if (partie.startsWith(cle))
            return detail_resultats::sansBlancs(partie.mid(cle.size())).toString();
        debut = fin + 1;
    }
    return QString();
}

inline Resultat LisResultat(QStringView ligne)
{
    Resultat r;
    qsizetype debut = 0;
    bool dt = false, fc = false, det = false, sc = false;
    while (debut <= ligne.size()) {
        qsizetype fin = ligne.indexOf(QLatin1Char('|'), debut);
        if (fin < 0)
            fin = ligne.size();
        const QStringView p = ligne.mid(debut, fin - debut);
        if (!dt && p.startsWith(QLatin1String("[DT]"))) {
            r.date = detail_resultats::sansBlancs(p.mid(4)).toString();
            dt = true;
        } else if (!fc && p.startsWith(QLatin1String("[FC]"))) {
            r.code = detail_resultats::sansBlancs(p.mid(4)).toString();
            fc = true;
        } else if (!det && p.startsWith(QLatin1String("[DET]"))) {
            r.detail = detail_resultats::sansBlancs(p.mid(5)).toString();
            det = true;
        } else if (!sc && p.startsWith(QLatin1String("[SC]"))) {
            r.score = detail_resultats::sansBlancs(p.mid(4)).toString();
            sc = true;
        }
        debut = fin + 1;
    }
    return r;
}

// The chapter index of a progress code: characters 2-3 read as a number
// (a code too short reads as 0), kept within -1000..1000.
inline int ChapitreResultat(const QString& code)
{
    return int(std::clamp<long long>(ValEntier(code.mid(1, 2)), -1000, 1000));
}

} // namespace oka
