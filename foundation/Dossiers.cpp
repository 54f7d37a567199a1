#include "Dossiers.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "Partage.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace oka {

namespace {

// The platform's description of a failure to create a folder, in French.
QString descriptionErreur(int e)
{
    switch (e) {
    case EACCES:
    case EPERM: return QStringLiteral("Accès refusé.");
    case ENOENT: return QStringLiteral("Le chemin d'accès spécifié est introuvable.");
    case EROFS: return QStringLiteral("Le support est protégé en écriture.");
    case ENOSPC: return QStringLiteral("Il n'y a pas assez d'espace sur le disque.");
    case ENOTDIR:
    case EEXIST: return QStringLiteral("Un fichier porte déjà ce nom.");
    case ENAMETOOLONG: return QStringLiteral("Le nom de fichier ou de dossier est trop long.");
    default: return QString::fromLocal8Bit(std::strerror(e));
    }
}

} // namespace

QString RemplaceJokers(QString v, const Contexte& ctx)
{
    v.replace(QStringLiteral("{app}"), ctx.dossierApplication);
    v.replace(QStringLiteral("{tmp}"), DossierTemporaire());
    v = normaliseSeparateurs(v);
    // Doubled separators left by a placeholder followed by '\'.
    while (v.contains(QLatin1String("//")) && !v.startsWith(QLatin1String("//")))
        v.replace(QLatin1String("//"), QLatin1String("/"));
    if (!v.isEmpty() && QFileInfo(v).isRelative())
        v = ctx.dossierApplication + v;
    return avecSeparateurFinal(v);
}


bool CreeDossier(const QString& chemin)
{
    const QString c = normaliseSeparateurs(chemin);
    QString racine;
    QString reste;
    if (c.startsWith(QLatin1String("//"))) {
        const qsizetype p = c.indexOf(QLatin1Char('/'), 2);
        racine = p < 0 ? c + QLatin1Char('/') : c.left(p + 1);
        reste = p < 0 ? QString() : c.mid(p + 1);
    } else if (c.startsWith(QLatin1Char('/'))) {
        racine = QStringLiteral("/");
        reste = c.mid(1);
    } else {
        racine = c.left(3);
        reste = c.mid(3);
    }
    const QStringList parties = reste.split(QLatin1Char('/'));
    for (const QString& partie : parties) {
        if (partie.isEmpty())
            continue;
        const QString d = racine + partie;
        // A link another account put in a shared folder is not a folder of
        // the program's: nothing is made through it.
        if (estLienSymbolique(d) && estDossierPartage(racine) && !lienDeConfiance(d)) {
            signaleLien(d);
            return false;
        }
        if (!DossierExiste(d)) {
            // errno read at once: the existence test after it may change it.
            compteOperation(OperationFichier::CreationDossier, d);
            const int resultat = ::mkdir(QFile::encodeName(d).constData(), 0777);
            const int e = resultat != 0 ? errno : 0;
            if (resultat != 0 && !DossierExiste(d)) {
                ui().message(nullptr, QStringLiteral("Problème !"),
                             QStringLiteral("Une erreur est survenue lors de la tentative de création de :\n")
                                 + chemin + QLatin1Char('\n') + descriptionErreur(e),
                             Icone::Avertissement, Boutons::Ok);
                return false;
            }
            ajusteDossierPartage(d);   // 02775 inside a shared folder
        }
        racine = d + QLatin1Char('/');
    }
    return true;
}

bool ResoutDossiers(Contexte& ctx)
{
    // Inside the start's operation, the application folder's listing (taken
    // for the sweep of leftovers anyway) answers the lookups of chemins.txt,
    // ressources/, exercices/ and MAJ/.
    prendListage(ctx.dossierApplication);
    ctx.fixeDossierApplication(ctx.dossierApplication);
    QString etablissement, tampon, documents;
    QStringList presents;   // the folders seen there: each looked at once
    const QString chemins = resoutNom(ctx.dossierApplication, QStringLiteral("chemins.txt"));
    QString t;
    if (ChargeEnregistrement(chemins, t)) {
        const QString cles[3] = {QStringLiteral("[etablissement]"), QStringLiteral("[tampon]"),
                                 QStringLiteral("[documents]")};
        QString* cibles[3] = {&etablissement, &tampon, &documents};
        for (int i = 0; i < 3; ++i) {
            const QString v = LitCle(cles[i], t);
            if (v.isEmpty())
                continue;
            *cibles[i] = RemplaceJokers(v, ctx);
            if (DossierExiste(*cibles[i])) {
                presents << *cibles[i];
            } else {
                const Reponse r = ui().message(
                    nullptr, Contexte::titrePrincipal(),
                    QStringLiteral("Le dossier ") + *cibles[i] + QStringLiteral(" n'a pas été trouvé.\n")
                        + QStringLiteral("Un disque distant n'est peut-être pas accessible.\n")
                        + QStringLiteral("Voulez-vous arrêter le programme pour l'instant ?"),
                    Icone::Avertissement, Boutons::OuiNon);
                if (r == Reponse::Oui)
                    return false;
            }
        }
    }
    if (presenceConnue(ctx.dossierApplication, QStringLiteral("MAJ")) != 1 && !DossierExiste(ctx.dossierMAJ))
        CreeDossier(ctx.dossierMAJ);

    const QString docs = DossierSpecial(5);
    if (etablissement.isEmpty())
        etablissement = ctx.dossierApplication + QStringLiteral("etablissement/");
    if (tampon.isEmpty())
        tampon = docs + QStringLiteral("/NORVELIA/OKA6/tampon/");
    if (documents.isEmpty())
        documents = docs + QStringLiteral("/NORVELIA/OKA6/");
    ctx.dossierEtablissement = etablissement;
    observeDossier(etablissement);
    ctx.dossierTampon = tampon;
    ctx.dossierDocuments = documents;
    // The buffer is scratch (its files are not synced), unless it was set
    // to a folder that holds other data.
    const bool partage = tampon == etablissement || tampon == documents || tampon == ctx.dossierApplication
        || tampon == ctx.dossierExercices || tampon == ctx.dossierRessources || tampon == ctx.dossierMAJ;
    declareDossierBrouillon(partage ? QString() : tampon);
    for (const QString& d : {etablissement, tampon, documents})
        if (!presents.contains(d) && !DossierExiste(d))
            CreeDossier(d);
    return true;
}

int BalayeDossiers(const Contexte& ctx)
{
    QStringList faits;
    int n = 0;
    for (const QString& d : {ctx.dossierApplication, ctx.dossierRessources, ctx.dossierExercices, ctx.dossierMAJ,
                             ctx.dossierEtablissement, ctx.dossierTampon, ctx.dossierDocuments}) {
        if (d.isEmpty() || faits.contains(d))
            continue;
        faits << d;
        n += BalayeTemporaires(d);
    }
    return n;
}

QString ChargeParametres(const Contexte& ctx)
{
    const QString chemin = ctx.cheminParam();
    QString lu;
    if (ChargeEnregistrement(chemin, lu))
        return lu;
    const QString t = QStringLiteral("[ASTUCE]1\r\n[PLEIN_ECRAN]0\r\n[ELV_AUTO_INSCRIPTION]1\r\n"
                                     "[ELV_CREER_GROUPE]0\r\n[MOP]\r\n");
    SauveEnregistrement(chemin, t);
    return t;
}

QString DossierTemporaire()
{
    QString t = QDir::tempPath();
    if (t.isEmpty())
        t = qEnvironmentVariable("TEMP");
    return avecSeparateurFinal(normaliseSeparateurs(t));
}

QString DossierSpecial(int numero)
{
    QString r;
    if (numero == 5)
        r = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (r.isEmpty() && numero == 5)
        r = QDir::homePath() + QStringLiteral("/Documents");
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

} // namespace oka
