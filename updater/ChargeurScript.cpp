#include "ChargeurScript.h"

#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"

#include <QFile>
#include <QFileInfo>

namespace oka {

Chargement ChargeScript(const QString& chemin, QString& texte)
{
    texte.clear();
    QFile f(chemin);
    if (!QFileInfo(chemin).isFile() || !f.open(QIODevice::ReadOnly))
        return Chargement::Absent;
    if (f.size() > TAILLE_MAX_SCRIPT)
        return Chargement::Echec;
    const QByteArray octets = f.read(TAILLE_MAX_SCRIPT + 1);
    if (f.error() != QFileDevice::NoError || octets.size() > TAILLE_MAX_SCRIPT)
        return Chargement::Echec;
    const QString brut = depuis1252(octets);
    texte.reserve(brut.size() + brut.size() / 16 + 2);
    qsizetype debut = 0;
    const qsizetype n = brut.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const bool fin = i == n;
        const QChar c = fin ? QChar() : brut[i];
        if (!fin && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (i > debut) {
            texte.append(QStringView(brut).mid(debut, i - debut));
            texte.append(CRLF);
        }
        if (!fin && c == QLatin1Char('\r') && i + 1 < n && brut[i + 1] == QLatin1Char('\n'))
            ++i;
        debut = i + 1;
    }
    return Chargement::Lu;
}

bool Fn_ChargeScript(const QString& chemin, QString& texte)
{
    if (ChargeScript(chemin, texte) != Chargement::Echec)
        return true;
    ui().message(nullptr, QStringLiteral("Arrêt du programme"),
                 QStringLiteral("Le fichier ") + chemin
                     + QStringLiteral(" est trop long pour être chargé dans une chaîne de script. Erreur sur Fn_ChargeScript"),
                 Icone::Erreur, Boutons::Ok);
    return false;
}

} // namespace oka
