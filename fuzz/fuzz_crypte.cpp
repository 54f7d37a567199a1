// The scrambler: any text read as a stored form with any key, and any text
// scrambled and read back.
#include "Commun.h"
#include "Crypte.h"
#include "Fichiers.h"

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    // First byte: key length; then the key; the rest is the text.
    const qsizetype n = size > 0 ? data[0] % 24 : 0;
    const QByteArray entree = octets(data, size).mid(1);
    const QString cle = depuis1252(entree.left(n));
    const QString texte = depuis1252(entree.mid(n));

    const QString clair = DecrypteTexte(texte, cle);
    verifie(clair.size() <= texte.size() / 2 + 1, "DecrypteTexte : texte trop long");

    bool blancs = true;
    for (QChar c : texte)
        blancs = blancs && c == QLatin1Char(' ');
    const QString stocke = CrypteTexte(texte, cle);
    verifie(blancs == stocke.isEmpty(), "CrypteTexte : texte vide");
    for (QChar c : stocke)
        verifie((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')),
                "CrypteTexte : pas en hexadécimal");
    if (!blancs)
        verifie(DecrypteTexte(stocke, cle) == texte, "aller-retour", texte);
    // The stored form as a record keeps it: surrounded by blanks, with a line end.
    if (!blancs)
        verifie(DecrypteTexte(QStringLiteral("  ") + stocke + QStringLiteral("\r\n"), cle) == texte,
                "forme stockée avec blancs");
    verifie(TransformeTexte(TransformeTexte(entree, vers1252(cle)), vers1252(cle)) == entree, "TransformeTexte");
    return 0;
}
