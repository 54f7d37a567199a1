#include "MetriquesAfm.h"

#include <algorithm>

#include "Fichiers.h"

#include <QByteArrayView>
#include <QList>

namespace oka::pdf {

namespace {
constexpr long long kLargeurMaximale = 100000;

// The n-th word (from 0) of a field split at blanks, or an empty view.
QByteArray mot(const QByteArray& champ, int n)
{
    const QList<QByteArray> mots = champ.simplified().split(' ');
    return n < mots.size() ? mots[n] : QByteArray();
}

// Whole part of the number that begins the text (0 when none).
long long valeurEntiere(const QByteArray& texte)
{
    qsizetype i = 0;
    bool negatif = false;
    if (i < texte.size() && (texte[i] == '-' || texte[i] == '+'))
        negatif = texte[i++] == '-';
    long long v = 0;
    for (; i < texte.size() && texte[i] >= '0' && texte[i] <= '9'; ++i) {
        v = v * 10 + (texte[i] - '0');
        if (v > 1000000000)
            break;
    }
    return negatif ? -v : v;
}
} // namespace

std::vector<int> largeursAfm(const QByteArray& contenu)
{
    std::vector<int> table(256, 0);
    bool metriques = false;
    bool termine = false;
    bool premiere = true;
    long long premierCode = 0;
    long long dernierCode = -1;

    qsizetype debut = 0;
    const qsizetype n = contenu.size();
    while (debut < n && !termine) {
        qsizetype fin = debut;
        while (fin < n && contenu[fin] != '\r' && contenu[fin] != '\n')
            ++fin;
        const QByteArray ligne = contenu.mid(debut, fin - debut);
        debut = fin;
        if (debut < n && contenu[debut] == '\r')
            ++debut;
        if (debut < n && contenu[debut] == '\n')
            ++debut;

        if (ligne.contains("-1 ;") || ligne.contains("EndCharMetrics")) {
            termine = true;
            break;
        }
        if (!metriques) {
            if (ligne.contains("StartCharMetrics"))
                metriques = true;
            continue;
        }
        const QList<QByteArray> champs = ligne.split(';');
        const long long code = valeurEntiere(mot(champs.value(0), 1));
        const long long largeur = champs.size() > 1 ? valeurEntiere(mot(champs[1], 1)) : 0;
        if (premiere) {
            premierCode = code;
            premiere = false;
        }
        dernierCode = code;
        // A glyph is at most a few thousandths of an em wide: a width
        // beyond 100000 is absurd, kept at that bound so that no sum or
        // product of widths can overflow.
        if (code >= 1 && code <= 255)
            table[code] = static_cast<int>(std::clamp<long long>(largeur, -kLargeurMaximale, kLargeurMaximale));
    }

    if (!termine)
        return std::vector<int>(256, 0);
    for (int c = 0; c < 256; ++c)
        if (c < premierCode || c > dernierCode)
            table[c] = 0;
    return table;
}

const std::vector<int>& MetriquesAfm::largeurs(const QString& dossier, const QString& police)
{
    const auto cle = std::make_pair(dossier, police);
    auto it = tables_.find(cle);
    if (it == tables_.end()) {
        QByteArray contenu;
        const QString chemin = resoutNom(avecSeparateurFinal(normaliseSeparateurs(dossier)), police + QStringLiteral(".afm"));
        if (police.isEmpty() || !litOctets(chemin, contenu))
            contenu.clear();
        it = tables_.emplace(cle, largeursAfm(contenu)).first;
    }
    return it->second;
}

} // namespace oka::pdf
