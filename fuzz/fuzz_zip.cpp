// ZIP extraction: any bytes as an archive, listed and extracted into a
// target folder. Nothing may be created outside the target, nothing outside
// may change, and no link may be created anywhere.
#include "Commun.h"
#include "EncapsulationZIP.h"
#include "ccZip.h"

#include <QDir>
#include <QFileInfo>

using namespace oka;
using namespace oka::fuzz;

namespace {
void pasDeLien(const QString& racine)
{
    for (const QString& e : arborescence(racine))
        verifie(!QFileInfo(racine + e).isSymLink(), "lien créé", e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QByteArray entree = octets(data, size);
    const QString racine = dossierVide(QStringLiteral("zip"));
    const QString cible = racine + QStringLiteral("cible/tampon/");
    QDir().mkpath(cible);
    const QString archive = racine + QStringLiteral("oka6_FUZZ.zip");
    const QByteArray temoin("ne pas toucher\r\n");
    ecrit(archive, entree);
    ecrit(racine + QStringLiteral("temoin.txt"), temoin);
    ecrit(racine + QStringLiteral("cible/voisin.txt"), temoin);
    ecrit(cible + QStringLiteral("ancien.txt"), temoin);
    const QStringList autour{QStringLiteral("cible/"), QStringLiteral("cible/tampon/"),
                             QStringLiteral("cible/voisin.txt"), QStringLiteral("oka6_FUZZ.zip"),
                             QStringLiteral("temoin.txt")};

    // The listing.
    ccZip z;
    z.Init(archive);
    verifie(z.GetFile(0).isEmpty() && z.GetFile(z.count() + 1).isEmpty(), "GetFile hors limites");
    for (const QString& nom : z.Col()) {
        const QString sur = cheminEntreeSur(nom);
        if (sur.isEmpty())
            continue;
        verifie(!sur.startsWith(QLatin1Char('/')) && !sur.contains(QLatin1Char(':'))
                    && !sur.contains(QLatin1Char('\\')),
                "cheminEntreeSur : chemin absolu", nom);
        for (const QString& partie : sur.split(QLatin1Char('/')))
            verifie(partie != QLatin1String("..") && partie != QLatin1String("."), "cheminEntreeSur : ..", nom);
    }

    // The whole extraction, then one entry alone.
    const int code = ExtraitArchive(cible, archive);
    pasDeLien(racine);
    for (const QString& e : arborescence(racine))
        verifie(autour.contains(e) || e.startsWith(QLatin1String("cible/tampon/")), "créé hors du dossier", e);
    verifie(lit(racine + QStringLiteral("temoin.txt")) == temoin && lit(racine + QStringLiteral("cible/voisin.txt")) == temoin,
            "fichier voisin changé");
    verifie(lit(archive) == entree, "archive changée");
    QStringList surs;
    for (const QString& nom : z.Col())
        surs << cheminEntreeSur(nom);
    verifie(!QFileInfo::exists(cible + QStringLiteral("ancien.txt")) || surs.contains(QStringLiteral("ancien.txt")),
            "dossier non vidé");
    if (code == 0) {
        for (const QString& nom : z.Col()) {
            const QString sur = cheminEntreeSur(nom);
            if (!sur.isEmpty() && !sur.endsWith(QLatin1Char('/')))
                verifie(QFileInfo(cible + sur).isFile(), "entrée annoncée extraite mais absente", nom);
        }
    }
    // Entries read in memory: the same bytes as extracted, for a name met
    // once at the top level of an archive that extracted whole.
    ccZip verif;
    verif.Init(archive);
    const int sain = verif.Verifie();
    for (int i = 0; i < surs.size() && i < 4; ++i) {
        const QString& sur = surs[i];
        if (sur.isEmpty() || sur.contains(QLatin1Char('/')))
            continue;
        QByteArray memoire;
        const int lu = ccZip::LitEntree(archive, sur, memoire);
        int fois = 0;
        for (const QString& autre : surs)
            fois += autre.compare(sur, Qt::CaseInsensitive) == 0;
        if (lu == 0 && code == 0 && sain == 0 && fois == 1)
            verifie(memoire == lit(cible + sur), "LitEntree autre que l'extraction", sur);
    }
    QByteArray questions;
    ccZip::LitEntree(archive, QStringLiteral("QUESTIONS.TXT"), questions);
    if (z.count() > 0) {
        ccZip un;
        un.Init(archive);
        un.Decompress(cible, z.GetFile(z.count()));
        un.GetZipInfo();
        pasDeLien(racine);
        for (const QString& e : arborescence(racine))
            verifie(autour.contains(e) || e.startsWith(QLatin1String("cible/tampon/")), "créé hors du dossier", e);
    }
    VideDossier(cible);
    return 0;
}
