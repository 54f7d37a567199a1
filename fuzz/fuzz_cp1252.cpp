// The Windows-1252 codec: every byte read and written back unchanged; any
// text written gives one byte per character (one '?' per character outside
// the code page, a pair of surrogates counting as one).
#include "Commun.h"
#include "Fichiers.h"

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QByteArray entree = octets(data, size);
    const QString texte = depuis1252(entree);
    verifie(texte.size() == entree.size(), "depuis1252 : longueur");
    verifie(vers1252(texte) == entree, "aller-retour des octets");

    // The same bytes read as UTF-16: any text, lone surrogates included.
    const QString libre(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    const QByteArray ecrit = vers1252(libre);
    verifie(ecrit.size() <= libre.size(), "vers1252 : longueur");
    // What was written reads back as a text that writes the same bytes.
    verifie(vers1252(depuis1252(ecrit)) == ecrit, "vers1252 stable");
    for (qsizetype i = 0, k = 0; i < libre.size(); ++i, ++k) {
        const QChar c = libre[i];
        if (c.isHighSurrogate() && i + 1 < libre.size() && libre[i + 1].isLowSurrogate())
            ++i;
        verifie(k < ecrit.size(), "vers1252 : caractère perdu");
        const QString relu = depuis1252(ecrit.mid(k, 1));
        verifie(relu[0] == c || ecrit[k] == '?', "vers1252 : caractère changé");
    }
    return 0;
}
