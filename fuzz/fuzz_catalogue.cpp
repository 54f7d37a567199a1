// The catalogue of the updates: any bytes as MAJ_Catalogue.txt. The reader
// accepts only well-formed catalogues, and what it accepts writes back to
// the same bytes; every name it lists stays inside the updates folder.
#include "Catalogue.h"
#include "Commun.h"

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QByteArray entree = octets(data, size);
    Catalogue c;
    if (!litCatalogue(entree, c))
        return 0;
    verifie(texteCatalogue(c) == entree, "catalogue relu", QString::fromLatin1(entree.left(200)));
    for (const ArchiveCatalogue& a : c.archives) {
        verifie(nomArchiveAcceptable(a.nom) && !a.nom.contains(QLatin1Char('/')) && !a.nom.contains(QLatin1Char('\\')),
                "nom d'archive", a.nom);
        verifie(a.sequence > 0 && a.taille >= 0 && a.decompresse >= 0 && a.sha256.size() == 64, "champs", a.nom);
    }
    // The signature is checked before anything is read: a random one fails.
    Catalogue v;
    verifie(verifieCatalogue(QString(64, QLatin1Char('a')), entree, QByteArray(64, 's'), QDate(2026, 1, 1), 0, v)
                != EtatCatalogue::Valide,
            "signature", QString());
    return 0;
}
