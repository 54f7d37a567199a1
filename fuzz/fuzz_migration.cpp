// The two converters of older pupil data: any bytes as the old files of an
// establishment folder (first byte: which release), converted. Nothing is
// written outside the folder, an old file is removed only when the
// conversion says it succeeded, and no converted result entry spans two lines.
#include "Commun.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Migration.h"

#include <QDir>
#include <QFileInfo>

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    if (size == 0)
        return 0;
    const bool ancien = (data[0] & 1) == 0;
    const QList<QByteArray> p = parties(octets(data + 1, size - 1), 5);
    const QString racine = dossierVide(QStringLiteral("migration"));
    Contexte ctx;
    ctx.dossierEtablissement = racine + QStringLiteral("etablissement/");
    QDir().mkpath(ctx.dossierEtablissement);
    const QStringList noms = ancien
        ? QStringList{QStringLiteral("eleves.txt"), QStringLiteral("00_bilans.txt"), QStringLiteral("04_BILANS.txt"),
                      QStringLiteral("param.dat"), QStringLiteral("param.txt")}
        : QStringList{QStringLiteral("00_grp.txt"), QStringLiteral("0001_elv.txt"), QStringLiteral("0040_elv.txt"),
                      QStringLiteral("Param.dat"), QStringLiteral("01___grp.txt")};
    for (int i = 0; i < noms.size(); ++i)
        if (!p[i].isEmpty() || i == 0)
            ecrit(ctx.dossierEtablissement + noms[i], p[i]);

    for (const QByteArray& partie : p) {
        QString t = depuis1252(partie);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& l : t.split(QLatin1Char('\n')))
            verifie(!ConvertitLigneResultat(l).contains(QLatin1Char('\n')), "ligne de résultat sur deux lignes", l);
    }

    const bool ok = ancien ? ConvertitFormatAncien(ctx) : ConvertitFormatIntermediaire(ctx);

    const QStringList tout = arborescence(racine);
    for (const QString& e : tout)
        verifie(e == QLatin1String("etablissement/") || (e.startsWith(QLatin1String("etablissement/"))
                                                         && e.count(QLatin1Char('/')) == 1),
                "écrit hors du dossier", e);
    const QString premier = ctx.dossierEtablissement + noms[0];
    if (!ok)
        verifie(QFileInfo::exists(premier), "ancien fichier perdu sans conversion");
    else
        verifie(!QFileInfo::exists(premier), "ancien fichier laissé après conversion");
    if (ok)
        verifie(!QFileInfo::exists(ctx.dossierEtablissement + noms[3]), "param.dat laissé après conversion");
    // The converted pupil records hold only today's keys and result entries.
    if (ok && !ancien) {
        for (const QString& e : {noms[1], noms[2]}) {
            QStringList lignes = ChargeFichier(ctx.dossierEtablissement + e).split(CRLF);
            lignes.removeLast();
            for (const QString& l : lignes)
                verifie(l.startsWith(QLatin1String("[_NOM]")) || l.startsWith(QLatin1String("[_AFA]"))
                            || l.startsWith(QLatin1String("[_MOP]")) || l.startsWith(QLatin1String("[DT]")),
                        "ligne non convertie", l);
        }
    }
    return 0;
}
