#include "LigneCSV.h"

#include "Contexte.h"
#include "Enregistrement.h"

namespace oka {

QString SeparateurCSV(const QString& valeur)
{
    if (valeur.isEmpty() || valeur == QLatin1String("0"))
        return QStringLiteral("\t");
    if (valeur == QLatin1String("1"))
        return QStringLiteral(",");
    if (valeur == QLatin1String("2"))
        return QStringLiteral(";");
    if (valeur == QLatin1String("3"))
        return QStringLiteral("|");
    return valeur;
}

QString SeparateurCSV(const Contexte& ctx)
{
    return SeparateurCSV(LitCleFichier(QStringLiteral("[SEPARATEUR]"), ctx.cheminParam()));
}

QString LigneCSV(const QString& rangee, const QString& sep)
{
    QString r = rangee;
    if (sep == QLatin1String(","))
        r.replace(QLatin1String(","), QLatin1String(" ;"));
    if (sep == QLatin1String(";"))
        r.replace(QLatin1String(" ;"), QLatin1String(","));
    if (sep == QLatin1String("\t"))
        r.replace(QLatin1String("\t"), QLatin1String(" ; "));
    r.replace(QLatin1Char('|'), sep);
    return r;
}

} // namespace oka
