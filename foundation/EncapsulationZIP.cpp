#include "EncapsulationZIP.h"

#include "Fichiers.h"
#include "Interaction.h"
#include "ccZip.h"
#include "mZipDLLProc.h"

#include <QDir>
#include <QFile>

namespace oka {

bool VideDossier(const QString& dossier)
{
    if (dossier.isEmpty())
        return true;
    QDir d(dossier);
    if (!d.exists())
        return true;
    bool tout = true;
    oublieListage(avecSeparateurFinal(normaliseSeparateurs(dossier)));
    const QStringList fichiers = d.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& f : fichiers) {
        if (!QFile::remove(d.filePath(f)))
            tout = false;
        ui().evenements();
    }
    return tout;
}

int ExtraitArchive(const QString& dossier, const QString& archive)
{
    Sablier sablier;
    VideDossier(dossier);
    ccZip zip;
    zip.Init(archive);
    const int code = zip.Decompress(dossier);
    // Written by the ZIP layer: a listing kept by the current operation no
    // longer tells what the folder holds.
    oublieListage(avecSeparateurFinal(normaliseSeparateurs(dossier)));
    ui().evenements();
    return code;
}

int CompresseDossier(const QString& dossier, const QString& archive)
{
    if (dossier.isEmpty())
        return mZipDLLProc::RienAFaire;
    Sablier sablier;
    ccZip zip;
    zip.Init(archive);
    const int code = zip.AddFile(dossier + QStringLiteral("*.*"), true, true);
    const QString cible = normaliseSeparateurs(archive);
    oublieListage(cible.left(cible.lastIndexOf(QLatin1Char('/')) + 1));
    ui().evenements();
    return code;
}

} // namespace oka
