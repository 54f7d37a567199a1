#include "Contexte.h"

#include "Enregistrement.h"
#include "Fichiers.h"

namespace oka {

Configuration Configuration::charge(const QString& dossierRessources)
{
    const QString t = ChargeFichier(resoutNom(dossierRessources, QStringLiteral("configuration.txt")));
    Configuration c;
    c.cleA = LitCle(QStringLiteral("[CLE_A]"), t);
    c.cleB = LitCle(QStringLiteral("[CLE_B]"), t);
    c.codeMaintenance = LitCle(QStringLiteral("[CODE_MAINTENANCE]"), t);
    c.motPasseMaitre = LitCle(QStringLiteral("[MOT_PASSE_MAITRE]"), t);
    c.auteurWeb = LitCle(QStringLiteral("[AUTEUR_WEB]"), t);
    c.auteurMel = LitCle(QStringLiteral("[AUTEUR_MEL]"), t);
    c.auteurNom = LitCle(QStringLiteral("[AUTEUR_NOM]"), t);
    c.pdfProducteur = LitCle(QStringLiteral("[PDF_PRODUCTEUR]"), t);
    c.melSupport = LitCle(QStringLiteral("[MEL_SUPPORT]"), t);
    c.clePubliqueMaj = LitCle(QStringLiteral("[CLE_PUBLIQUE_MAJ]"), t);
    return c;
}

void Contexte::fixeDossierApplication(const QString& dossier)
{
    dossierApplication = avecSeparateurFinal(normaliseSeparateurs(dossier));
    dossierRessources = resoutNom(dossierApplication, QStringLiteral("ressources")) + QLatin1Char('/');
    dossierExercices = resoutNom(dossierApplication, QStringLiteral("exercices")) + QLatin1Char('/');
    dossierMAJ = resoutNom(dossierApplication, QStringLiteral("MAJ")) + QLatin1Char('/');
}

QString Contexte::cheminParam() const
{
    return resoutNom(dossierEtablissement, QStringLiteral("param.txt"));
}

} // namespace oka
