#include "Lanceur.h"

#include "Interaction.h"

namespace oka {

QString OPenDialog3::FiltreNul() const
{
    QString f = Filter;
    f.replace(QLatin1Char('|'), QChar(0));
    f += QChar(0);
    return f;
}

bool OPenDialog3::IsWindowsNT() const
{
    return true;   // every supported platform takes wide texts
}

bool OPenDialog3::ShowOpen()
{
    QString f = ui().choisitFichier(hwnd, Title, InitDir, Filter);
    while (f.endsWith(QLatin1Char(' ')))
        f.chop(1);
    FileName = f;
    return !FileName.isEmpty();
}

QString ChoisitDossier(const QString& titre, QWidget* proprietaire, const QString& dossierInitial)
{
    QString d = ui().choisitDossier(proprietaire, titre, dossierInitial);
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

QString TexteErreurLancement(int code)
{
    switch (code) {
    case 2: return QStringLiteral("Fichier non trouvé");
    case 3: return QStringLiteral("Chemin non trouvé");
    case 5: return QStringLiteral("Accès refusé ou opération interrompue");
    case 8: return QStringLiteral("Mémoire insuffisante");
    case 11: return QStringLiteral("Erreur dans le format de fichier");
    case 26: return QStringLiteral("Une violation de partage est survenue");
    case 27: return QStringLiteral("Association de fichier incomplète");
    case 28: return QStringLiteral("DDE Time out");
    case 29: return QStringLiteral("DDE transaction failed");
    case 30: return QStringLiteral("DDE busy");
    case 31: return QStringLiteral("Pas d'extension de fichier ou d'association");
    case 32: return QStringLiteral("DLL introuvable");
    default: return QStringLiteral("Une erreur est survenue");
    }
}

int LanceDocument(const QString& cible)
{
    const int code = ui().lance(cible);
    if (code <= 32)
        ui().message(nullptr, QStringLiteral("OKA6 - Problème"), TexteErreurLancement(code),
                     Icone::Avertissement, Boutons::Ok);
    return code;
}

} // namespace oka
