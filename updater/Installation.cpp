#include "Installation.h"

#include "ChargeurScript.h"
#include "Dossiers.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "ScriptInstallation.h"
#include "Signature.h"
#include "ccZip.h"
#include "mZipDLLProc.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace oka {

void DossiersActualiseur(Contexte& ctx, const QString& dossierProgramme)
{
    ctx.fixeDossierApplication(dossierProgramme);
    ctx.dossierTampon = resoutNom(ctx.dossierMAJ, QStringLiteral("Tampon")) + QLatin1Char('/');
}

QStringList litListe(const QString& chemin)
{
    QString texte;
    if (ChargeScript(chemin, texte) != Chargement::Lu)
        return {};
    QStringList l = texte.split(CRLF, Qt::SkipEmptyParts);
    return l;
}

bool ecritListe(const QString& chemin, const QStringList& noms)
{
    QString t;
    for (const QString& n : noms)
        t += n + CRLF;
    return EcritFichier(chemin, t);
}

Installation::Installation(Contexte& ctx, Horloge horloge)
    : ctx_(ctx)
    , historique_(ctx.dossierMAJ, PREFIXE_HISTORIQUE, std::move(horloge))
{
}

QString Installation::ligneEndommagee(const QString& nom)
{
    return QStringLiteral("> Archive endommagée ou illisible, non installée : ") + nom;
}

QString Installation::ligneSignatureAbsente(const QString& nom)
{
    return QStringLiteral("> Archive refusée car sa signature est absente : ") + nom;
}

QString Installation::ligneSignatureInvalide(const QString& nom)
{
    return QStringLiteral("> Archive refusée car sa signature n'est pas valide : ") + nom;
}

void Installation::retire(const QString& nom)
{
    QFile::remove(resoutNom(ctx_.dossierMAJ, nom));
    QFile::remove(resoutNom(ctx_.dossierMAJ, nom + SUFFIXE_SIGNATURE));
    const QString recues = resoutNom(ctx_.dossierMAJ, NOM_TELECHARGEES);
    QStringList l = litListe(recues);
    if (l.removeAll(nom) > 0)
        ecritListe(recues, l);
}

bool Installation::archiveAcceptee(const QString& nom)
{
    const QString chemin = resoutNom(ctx_.dossierMAJ, nom);
    switch (verifieSignature(ctx_.config.clePubliqueMaj, chemin)) {
    case EtatSignature::SansCle:
    case EtatSignature::Valide: break;
    case EtatSignature::Absente:
        historique_.ligne(ligneSignatureAbsente(nom));
        retire(nom);
        return false;
    case EtatSignature::Invalide:
    case EtatSignature::CleInvalide:
        historique_.ligne(ligneSignatureInvalide(nom));
        retire(nom);
        return false;
    }
    ccZip zip;
    zip.Init(chemin);
    const int code = zip.Verifie();
    if (code == mZipDLLProc::ModuleAbsent) {
        // Nothing can be read without the ZIP module: the archive is not
        // damaged and stays, to be installed once the program is whole again.
        historique_.ligne(QStringLiteral("> Archive non installée, ")
                          + mZipDLLProc::messageModuleAbsent(mZipDLLProc::raisonModule()) + QStringLiteral(" : ") + nom);
        return false;
    }
    if (code != 0) {
        historique_.ligne(ligneEndommagee(nom));
        retire(nom);
        return false;
    }
    return true;
}

Installation::Issue Installation::installe(const Vue& vue)
{
    Sablier sablier;
    listeMAJ_.clear();
    listeMAJEffectuees_.clear();
    const QString maj = ctx_.dossierMAJ;
    if (!DossierExiste(maj))
        return Issue::RienAFaire;
    const QStringList archives = listeFichiers(maj, QStringLiteral("*.zip"));
    if (archives.isEmpty())
        return Issue::RienAFaire;

    const QString cheminInstallees = resoutNom(maj, NOM_INSTALLEES);
    listeMAJEffectuees_ = litListe(cheminInstallees);
    for (const QString& a : archives)
        if (!listeMAJEffectuees_.contains(a, Qt::CaseSensitive))
            listeMAJ_ << a;
    if (listeMAJ_.isEmpty()) {
        if (vue.etat)
            vue.etat(QStringLiteral("Pas de nouvelle mise à jour."));
        return Issue::PasDeNouvelle;
    }
    if (vue.etat)
        vue.etat(QStringLiteral("Installation des mises à jour"));
    const int total = static_cast<int>(listeMAJ_.size());
    if (vue.progressionInstallation)
        vue.progressionInstallation(0, total);

    ExecuteurScript executeur(ctx_.dossierApplication, ctx_.dossierTampon, historique_, ctx_.config.melSupport);
    for (int i = 0; i < total; ++i) {
        const QString nom = listeMAJ_[i];
        if (vue.progressionInstallation)
            vue.progressionInstallation(i + 1, total);
        ui().evenements();
        if (!archiveAcceptee(nom))
            continue;   // not marked installed: a fresh download can replace it
        executeur.videTampon();
        const int code = ExtraitArchive(ctx_.dossierTampon, resoutNom(maj, nom));
        if (code != 0) {
            historique_.ligne(ligneEndommagee(nom));
            executeur.videTampon();
            retire(nom);
            continue;
        }
        const QString script = resoutNom(ctx_.dossierTampon, NOM_SCRIPT);
        if (FichierExiste(script)) {
            QString texte;
            if (!Fn_ChargeScript(script, texte))
                return Issue::Arret;   // between two archives: no copy is under way
            executeur.execute(CRLF + texte);
        }
        // Marked installed at once, so that an end of the program before the
        // last archive never runs this script a second time.
        listeMAJEffectuees_ << nom;
        if (!ecritListe(cheminInstallees, listeMAJEffectuees_))
            executeur.erreurGenerale(erreurSysteme(errno));
    }
    if (vue.finInstallation)
        vue.finInstallation();
    reconstruitIndex(vue);
    return Issue::Installee;
}

bool Installation::reconstruitIndex(const Vue& vue)
{
    if (vue.commentaire)
        vue.commentaire(QStringLiteral("Mise à jour de l'index des questionnaires"));
    Sablier sablier;
    ExecuteurScript executeur(ctx_.dossierApplication, ctx_.dossierTampon, historique_, ctx_.config.melSupport);
    executeur.videTampon();
    const QStringList archives = listeFichiers(ctx_.dossierExercices, QStringLiteral("oka6_????.zip"));
    const int total = static_cast<int>(archives.size());
    QString texte;
    for (int i = 0; i < total; ++i) {
        if (vue.progressionIndex)
            vue.progressionIndex(i + 1, total);
        ui().evenements();
        texte += LigneIndex(ctx_, archives[i]) + CRLF;
    }
    executeur.videTampon();
    // Sorted as text without regard to case (by title); a line with nothing
    // after its first ']' is dropped. Written once, without a retry.
    QString sortie;
    for (const QString& l : lignesTriees(texte))
        sortie += l + CRLF;
    errno = 0;
    const bool ok = EcritFichier(cheminIndex(ctx_), sortie);
    if (!ok)
        executeur.erreurGenerale(erreurSysteme(errno));
    if (vue.etat)
        vue.etat(QStringLiteral("Mise à jour terminée."));
    return ok;
}

} // namespace oka
