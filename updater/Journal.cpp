#include "Journal.h"

#include "Enregistrement.h"
#include "Fichiers.h"
#include "Partage.h"

namespace oka {

Horloge horlogeSysteme()
{
    return [] { return QDateTime::currentDateTime(); };
}

Journal::Journal(QString dossier, QString prefixe, Horloge horloge)
    : dossier_(std::move(dossier))
    , prefixe_(std::move(prefixe))
    , horloge_(std::move(horloge))
{
}

QString Journal::chemin() const
{
    const int annee = horloge_().date().year();
    return resoutNom(dossier_, prefixe_ + QString::asprintf("%04d", annee) + QStringLiteral(".txt"));
}

bool Journal::ligne(const QString& texte) const
{
    QString t = texte;
    t.replace(CRLF, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), CRLF);
    // The history lies in a shared folder: appended to without following a
    // link planted under its name (ajouteOctets reports it).
    return ajouteOctets(chemin(), vers1252(t + CRLF));
}

} // namespace oka
