// Installation scripts: any bytes as Script_Installation.txt, loaded and run
// against a scratch application folder holding links that lead outside it.
// Nothing outside the application folder (and the updater's history) may
// be created, changed or deleted, the files of the archive stay as they
// were, and no link may be created or replaced.
#include "ChargeurScript.h"
#include "Commun.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Journal.h"
#include "ScriptInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

using namespace oka;
using namespace oka::fuzz;

namespace {
// Inside the application folder, the two links and what lies behind them
// are not the application's.
bool dansApplication(const QString& e)
{
    return e.startsWith(QLatin1String("app/")) && e != QLatin1String("app/lien") && e != QLatin1String("app/lien.txt")
        && !e.startsWith(QLatin1String("app/lien/"));
}

// Every entry under `racine` with what it is: a link and its target, a
// folder, or a file and its bytes.
QMap<QString, QByteArray> etat(const QString& racine)
{
    QMap<QString, QByteArray> r;
    for (const QString& e : arborescence(racine)) {
        const QFileInfo fi(racine + e);
        if (fi.isSymLink())
            r[e] = "lien:" + QFile::encodeName(fi.symLinkTarget());
        else if (fi.isDir())
            r[e] = "dossier";
        else
            r[e] = lit(racine + e);
    }
    return r;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QString racine = dossierVide(QStringLiteral("script"));
    const QString app = racine + QStringLiteral("app/");
    const QString tampon = racine + QStringLiteral("tampon/");
    const QString maj = app + QStringLiteral("MAJ/");
    for (const QString& d : {app + QStringLiteral("ressources/Fonts"), tampon + QStringLiteral("Ressources"),
                             racine + QStringLiteral("dehors"), maj})
        QDir().mkpath(d);
    ecrit(app + QStringLiteral("OKA2012"), "programme");
    ecrit(app + QStringLiteral("ressources/niveaux.txt"), "CP\r\n");
    ecrit(racine + QStringLiteral("dehors/secret.txt"), "ne pas toucher");
    ecrit(racine + QStringLiteral("temoin.txt"), "ne pas toucher");
    QFile::link(racine + QStringLiteral("dehors"), app + QStringLiteral("lien"));
    QFile::link(racine + QStringLiteral("dehors/secret.txt"), app + QStringLiteral("lien.txt"));
    QFile::link(racine + QStringLiteral("dehors/secret.txt"), tampon + QStringLiteral("lien_tampon.txt"));
    ecrit(tampon + QStringLiteral("nouveau.txt"), "nouveau");
    ecrit(tampon + QStringLiteral("Ressources/image.gif"), "GIF89a");
    ecrit(tampon + QStringLiteral("Script_Installation.txt"), octets(data, size));

    const QMap<QString, QByteArray> avant = etat(racine);
    QString texte;
    const Chargement c = ChargeScript(resoutNom(tampon, QStringLiteral("script_installation.TXT")), texte);
    verifie(c == Chargement::Lu, "script non chargé");
    verifie(texte.isEmpty() || texte.endsWith(CRLF), "script mal chargé");
    verifie(!texte.contains(QStringLiteral("\r\n\r\n")) && !texte.startsWith(CRLF), "ligne vide chargée");

    const Journal historique(maj, PREFIXE_HISTORIQUE);
    ExecuteurScript executeur(app, tampon, historique, QStringLiteral("support@example.org"));
    executeur.execute(CRLF + texte);

    const QMap<QString, QByteArray> apres = etat(racine);
    for (auto it = apres.cbegin(); it != apres.cend(); ++it) {
        const QString& e = it.key();
        if (!dansApplication(e))
            verifie(avant.value(e) == it.value(), "changé hors de l'application", e);
        verifie(!it.value().startsWith("lien:") || avant.value(e) == it.value(), "lien créé", e);
    }
    for (auto it = avant.cbegin(); it != avant.cend(); ++it) {
        const QString& e = it.key();
        if (!dansApplication(e))
            verifie(apres.contains(e), "supprimé hors de l'application", e);
    }
    return 0;
}
