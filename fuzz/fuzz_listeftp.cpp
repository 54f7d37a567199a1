// FTP listings: any bytes as the answer of LIST (Unix and DOS lines) and of
// MLSD, then the choice of the update archives to download from them (with
// a catalogue that lists every acceptable name): no
// entry may name the folder itself or its parent, and no name chosen may
// reach outside the local folder it is downloaded into.
#include "Commun.h"
#include "SessionFTP.h"
#include "Telechargement.h"

using namespace oka;
using namespace oka::fuzz;

namespace {
void verifieEntrees(const QList<EntreeFTP>& entrees, const char* quoi)
{
    for (const EntreeFTP& e : entrees) {
        verifie(!e.nomBrut.isEmpty(), quoi, QStringLiteral("nom vide"));
        verifie(e.nomBrut != "." && e.nomBrut != "..", quoi, QStringLiteral(". ou .."));
        verifie(!e.nomBrut.contains('\r') && !e.nomBrut.contains('\n'), quoi, QStringLiteral("fin de ligne dans un nom"));
        verifie(!e.nom.isEmpty(), quoi, QStringLiteral("nom décodé vide"));
        verifie(e.taille >= -1, quoi, QStringLiteral("taille"));
    }
    // A catalogue that lists every name it may list: the choice then rests
    // on the listing alone.
    Catalogue catalogue;
    for (const EntreeFTP& e : entrees) {
        if (!nomArchiveAcceptable(e.nom) || catalogue.archive(e.nom))
            continue;
        ArchiveCatalogue a;
        a.nom = e.nom;
        a.sequence = catalogue.archives.size() + 1;
        a.taille = e.taille < 0 ? 0 : e.taille;
        a.sha256 = QByteArray(64, 'a');
        catalogue.archives << a;
    }
    for (const QString& filtre : {QStringLiteral("E-"), QStringLiteral("E-|F-|"), QStringLiteral("|")}) {
        for (const QString& item : ArchivesATelecharger(entrees, {QStringLiteral("E-2012")}, filtre, catalogue)) {
            const QString nom = item.section(QLatin1Char('|'), 0, -2);
            verifie(!nom.isEmpty() && nom != QLatin1String(".") && nom != QLatin1String("..")
                        && !nom.contains(QLatin1Char('/')) && !nom.contains(QLatin1Char('\\'))
                        && !nom.contains(QChar(0)),
                    "archive à télécharger hors du dossier", nom);
            verifie(NomProvisoire(nom).startsWith(nom), "nom provisoire", nom);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QByteArray entree = octets(data, size);
    verifieEntrees(LitListeLIST(entree), "LIST");
    verifieEntrees(LitListeMLSD(entree), "MLSD");
    return 0;
}
