// rw_ftp.dat: any bytes as the scrambled depot-server parameters, read with a
// key of the tests; the parameters read are written again and read back the
// same.
#include "Commun.h"
#include "Fichiers.h"
#include "ParametresFTP.h"

#include <QDir>

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QString racine = dossierVide(QStringLiteral("rwftp"));
    const QString ressources = racine + QStringLiteral("Ressources/");
    QDir().mkpath(ressources + QStringLiteral("ftp"));
    ecrit(ressources + QStringLiteral("ftp/RW_FTP.dat"), octets(data, size));
    const QString cle = QStringLiteral("Cle-Essai-0123");   // a key of the tests, not an installation's
    const QString chemin = CheminParametresFTP(ressources);
    verifie(chemin.startsWith(ressources), "CheminParametresFTP hors des ressources", chemin);

    ParametresFTP p;
    verifie(LitParametresFTP(chemin, cle, p), "rw_ftp.dat non lu", chemin);
    bool simple = true;
    for (int i = 0; i < ParametresFTP::cles().size(); ++i) {
        const QString v = p.valeur(i);
        verifie(!v.contains(QStringLiteral("\r\n")), "valeur sur deux lignes");
        simple = simple && !v.contains(QLatin1Char('[')) && !v.contains(QLatin1Char('\r')) && !v.contains(QLatin1Char('\n'));
    }
    verifie(EcritParametresFTP(chemin, cle, p), "rw_ftp.dat non écrit");
    ParametresFTP relu;
    verifie(LitParametresFTP(chemin, cle, relu), "rw_ftp.dat non relu");
    // A value holding no key nor line end reads back as written.
    if (simple)
        for (int i = 0; i < ParametresFTP::cles().size(); ++i)
            verifie(relu.valeur(i) == p.valeur(i), "aller-retour de rw_ftp.dat", ParametresFTP::cles()[i]);
    verifie(TexteParametresFTP(ParametresDepuisTexte(TexteParametresFTP(p))) == TexteParametresFTP(p) || !simple,
            "TexteParametresFTP stable");
    return 0;
}
