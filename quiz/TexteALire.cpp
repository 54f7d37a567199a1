#include "TexteALire.h"

#include <QStringList>

namespace oka {

// A line that ends without a sign of its own gets a comma (a short pause,
// the line goes on) or, the last one, a full stop.
QString PhrasesALire(const QString& texte)
{
    QStringList lignes;
    for (const QString& l : texte.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty())
            lignes << t;
    }
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const QChar fin = lignes[i].back();
        const bool signe = fin == QLatin1Char('.') || fin == QLatin1Char('!') || fin == QLatin1Char('?')
            || fin == QLatin1Char(':') || fin == QLatin1Char(';') || fin == QLatin1Char(',') || fin == QChar(0x2026);
        if (!signe)
            lignes[i] += i + 1 < lignes.size() ? QLatin1Char(',') : QLatin1Char('.');
    }
    return lignes.join(QLatin1Char(' '));
}

QString ReponsesAttenduesALire(int attendues)
{
    if (attendues <= 0)
        return QStringLiteral("Aucune réponse à cocher.");
    if (attendues == 1)
        return QStringLiteral("Une réponse attendue.");
    return QString::number(attendues) + QStringLiteral(" réponses attendues.");
}

QString TexteQuestionALire(const QuestionALire& q)
{
    QStringList t;
    t << QStringLiteral("Question %1 sur %2.").arg(q.numero).arg(q.nombre);
    t << PhrasesALire(q.question);
    for (int i = 0; i < q.reponses.size(); ++i) {
        const ReponseALire& r = q.reponses[i];
        QString s = QStringLiteral("Réponse %1 : ").arg(i + 1) + PhrasesALire(r.texte);
        if (!r.verdict.isEmpty()) {
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
            s += QStringLiteral(" : ") + r.verdict + QLatin1Char('.');
        }
        if (!r.commentaire.isEmpty())
            s += QLatin1Char(' ') + PhrasesALire(r.commentaire);
        t << s;
    }
    const bool verifiee = !q.reponses.isEmpty() && !q.reponses.first().verdict.isEmpty();
    if (!verifiee && q.attendues != 1)
        t << ReponsesAttenduesALire(q.attendues);
    return t.join(QLatin1Char(' '));
}

QString TexteFinALire(const QString& fin)
{
    return PhrasesALire(fin);
}

} // namespace oka
