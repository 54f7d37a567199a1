#include "Installation.h"

#include "ChargeurScript.h"
#include "Dossiers.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "ScriptInstallation.h"
#include "EtatMAJ.h"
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

QString Installation::ligneHorsCatalogue(const QString& nom)
{
    return QStringLiteral("> Archive refusée car elle n'est pas dans le catalogue signé, retirée : ") + nom;
}

QString Installation::ligneNonConforme(const QString& nom)
{
    return QStringLiteral("> Archive refusée car sa taille ou son contenu ne correspond pas au catalogue signé : ")
        + nom;
}

QString Installation::ligneEnAttente(const QString& nom, const QString& precedente)
{
    return QStringLiteral("> Archive en attente de l'installation de la mise à jour précédente (") + precedente
        + QStringLiteral(") : ") + nom;
}

QString Installation::ligneIncomplete(const QString& nom)
{
    return QStringLiteral("> Installation incomplète, elle sera reprise à la prochaine mise à jour : ") + nom;
}

void Installation::retire(const QString& nom)
{
    supprimeFichier(resoutNom(ctx_.dossierMAJ, nom));
    const QString recues = resoutNom(ctx_.dossierMAJ, NOM_TELECHARGEES);
    QStringList l = litListe(recues);
    if (l.removeAll(nom) > 0)
        ecritListe(recues, l);
}

void Installation::refuse(const QString& nom, const QString& raison, const QString& ligne)
{
    historique_.ligne(ligne);
    refus_ << RefusMAJ{nom, raison};
}

bool Installation::archiveAcceptee(const ArchiveCatalogue& a)
{
    const QString chemin = resoutNom(ctx_.dossierMAJ, a.nom);
    // The bytes the catalogue vouches for, nothing else: a file replayed
    // under this name, or swapped with another, has another hash.
    if (QFileInfo(chemin).size() != a.taille || sha256Fichier(chemin, a.taille) != a.sha256) {
        refuse(a.nom, QStringLiteral("ne correspond pas au catalogue signé"), ligneNonConforme(a.nom));
        retire(a.nom);
        return false;
    }
    ccZip zip;
    zip.Init(chemin);
    zip.fixeLimite(std::max<qint64>(a.decompresse, 1));
    const int code = zip.Verifie();
    if (code == mZipDLLProc::ModuleAbsent) {
        // Nothing can be read without the ZIP module: the archive is not
        // damaged and stays, to be installed once the program is whole again.
        historique_.ligne(QStringLiteral("> Archive non installée, ")
                          + mZipDLLProc::messageModuleAbsent(mZipDLLProc::raisonModule()) + QStringLiteral(" : ")
                          + a.nom);
        refus_ << RefusMAJ{a.nom, QStringLiteral("module des archives ZIP absent")};
        return false;
    }
    if (code != 0) {
        refuse(a.nom, QStringLiteral("archive endommagée"), ligneEndommagee(a.nom));
        retire(a.nom);
        return false;
    }
    return true;
}

void Installation::balaieHorsCatalogue(const Catalogue& c, const QStringList& installees)
{
    // Any E-... file of MAJ/ that the catalogue does not list under its own
    // name: an archive withdrawn, never listed, or not an archive at all.
    // Downloads under way (.part) are the download's own.
    for (const QString& f : listeFichiers(ctx_.dossierMAJ, QStringLiteral("E-*"))) {
        if (f.endsWith(QStringLiteral(".part"), Qt::CaseInsensitive))
            continue;
        const ArchiveCatalogue* a = c.archive(f);
        if (a && a->nom == f)
            continue;
        if (installees.contains(f) || !f.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
            supprimeFichier(ctx_.dossierMAJ + f);
            continue;
        }
        refuse(f, QStringLiteral("absente du catalogue signé"), ligneHorsCatalogue(f));
        retire(f);
    }
}

Installation::Issue Installation::finit(const Vue& vue, Issue issue, bool indexDu)
{
    if (indexDu)
        reconstruitIndex(vue);
    return issue;
}

Installation::Issue Installation::installe(const Vue& vue)
{
    Sablier sablier;
    listeMAJ_.clear();
    listeMAJEffectuees_.clear();
    refus_.clear();
    const QString maj = ctx_.dossierMAJ;
    if (!DossierExiste(maj))
        return Issue::RienAFaire;
    QString origine;
    const QString cle = CleMiseAJour(ctx_, &origine);
    if (cle.isEmpty()) {
        refus_ << RefusMAJ{QString(), texteSansCle()};
        return Issue::SansCle;
    }
    if (clePubliqueDepuisHex(cle).isEmpty()) {
        refus_ << RefusMAJ{QString(), texteCleMalFormee(origine)};
        return Issue::CleInvalide;
    }
    // An index rebuild that an earlier run began and did not finish.
    const QString marque = resoutNom(maj, NOM_INDEX_A_REFAIRE);
    const bool indexDu = FichierExiste(marque);
    const QStringList archives = listeFichiers(maj, QStringLiteral("*.zip"));
    if (archives.isEmpty())
        return finit(vue, indexDu ? Issue::Installee : Issue::RienAFaire, indexDu);

    const QString cheminInstallees = resoutNom(maj, NOM_INSTALLEES);
    listeMAJEffectuees_ = litListe(cheminInstallees);
    Catalogue catalogue;
    const EtatCatalogue etat = catalogueAccepte(ctx_, cle, historique_.horloge()().date(), catalogue);
    if (etat != EtatCatalogue::Valide) {
        bool nouvelle = false;
        for (const QString& a : archives)
            nouvelle = nouvelle || !listeMAJEffectuees_.contains(a, Qt::CaseSensitive);
        if (!nouvelle) {
            // Every archive here is installed: nothing to check them against.
            if (vue.etat)
                vue.etat(QStringLiteral("Pas de nouvelle mise à jour."));
            return finit(vue, Issue::PasDeNouvelle, indexDu);
        }
        // Kept as they are: a catalogue that verifies may come with the
        // next download.
        refuse(NOM_CATALOGUE, texteEtatCatalogue(etat),
               QStringLiteral("> Aucune archive installée, catalogue des mises à jour refusé : ")
                   + texteEtatCatalogue(etat));
        return finit(vue, Issue::CatalogueRefuse, indexDu);
    }

    balaieHorsCatalogue(catalogue, listeMAJEffectuees_);
    const Installees parSequence = litSequences(ctx_);
    QList<ArchiveCatalogue> aFaire;
    for (const QString& nom : listeFichiers(maj, QStringLiteral("*.zip"))) {
        const ArchiveCatalogue* a = catalogue.archive(nom);
        if (!a || listeMAJEffectuees_.contains(nom, Qt::CaseSensitive) || parSequence.contient(*a))
            continue;
        aFaire << *a;
    }
    std::sort(aFaire.begin(), aFaire.end(),
              [](const ArchiveCatalogue& x, const ArchiveCatalogue& y) { return x.sequence < y.sequence; });
    for (const ArchiveCatalogue& a : std::as_const(aFaire))
        listeMAJ_ << a.nom;
    if (listeMAJ_.isEmpty()) {
        if (vue.etat && refus_.isEmpty())
            vue.etat(QStringLiteral("Pas de nouvelle mise à jour."));
        return finit(vue, Issue::PasDeNouvelle, indexDu);
    }
    if (vue.etat)
        vue.etat(QStringLiteral("Installation des mises à jour"));
    const int total = static_cast<int>(listeMAJ_.size());
    if (vue.progressionInstallation)
        vue.progressionInstallation(0, total);

    // Owed from here until the index is written, whatever ends this run.
    if (!FichierExiste(marque))
        ecritOctetsAtomique(maj + NOM_INDEX_A_REFAIRE, QByteArray());
    ExecuteurScript executeur(ctx_.dossierApplication, ctx_.dossierTampon, historique_, ctx_.config.melSupport);
    QString bloquante;   // an update not installed: the later ones wait for it
    const QStringList recues = litListe(resoutNom(maj, NOM_TELECHARGEES));
    for (int i = 0; i < total; ++i) {
        const ArchiveCatalogue& a = aFaire[i];
        const QString& nom = a.nom;
        if (vue.progressionInstallation)
            vue.progressionInstallation(i + 1, total);
        ui().evenements();
        if (bloquante.isEmpty()) {
            // The updates follow their sequence numbers: every one listed
            // before this one that is still to come (not received yet, or
            // here and not installed) must be installed first. One received
            // earlier and gone from MAJ/ can no longer come: it does not hold
            // the others back.
            for (const ArchiveCatalogue& p : std::as_const(catalogue.archives))
                if (p.sequence < a.sequence && !parSequence.contient(p) && !listeMAJEffectuees_.contains(p.nom)
                    && (!DejaRecu(recues, p.nom) || FichierExiste(resoutNom(maj, p.nom)))) {
                    bloquante = p.nom;
                    break;
                }
        }
        if (!archiveAcceptee(a)) {
            if (bloquante.isEmpty())
                bloquante = nom;
            continue;
        }
        if (!bloquante.isEmpty()) {
            refuse(nom, QStringLiteral("en attente de ") + bloquante, ligneEnAttente(nom, bloquante));
            continue;
        }
        executeur.videTampon();
        const QString chemin = resoutNom(maj, nom);
        ccZip zip;
        zip.Init(chemin);
        zip.fixeLimite(std::max<qint64>(a.decompresse, 1));
        const QStringList entrees = zip.Col();
        VideDossier(ctx_.dossierTampon);
        const int code = zip.Decompress(ctx_.dossierTampon);
        ui().evenements();
        if (code != 0) {
            refuse(nom, QStringLiteral("archive endommagée"), ligneEndommagee(nom));
            executeur.videTampon();
            retire(nom);
            bloquante = nom;
            continue;
        }
        executeur.fixeEntreesArchive(entrees);
        const QString script = resoutNom(ctx_.dossierTampon, NOM_SCRIPT);
        if (FichierExiste(script)) {
            QString texte;
            if (!Fn_ChargeScript(script, texte))
                return Issue::Arret;   // between two archives: no copy is under way
            executeur.execute(CRLF + texte);
        }
        if (executeur.sourcesAbsentes() > 0) {
            // A file of the archive went from the buffer before its line ran:
            // the archive is run again by the next update.
            refuse(nom, QStringLiteral("installation incomplète"), ligneIncomplete(nom));
            bloquante = nom;
            continue;
        }
        // Marked installed once its whole script has run, so that an end of
        // the program before the last archive never runs it a second time.
        listeMAJEffectuees_ << nom;
        errno = 0;
        const bool ecrite = ecritListe(cheminInstallees, listeMAJEffectuees_);
        const int e = errno;
        if (!ajouteSequence(ctx_, a) || !ecrite)
            executeur.erreurGenerale(erreurSysteme(e));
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
    const int e = errno;
    if (!ok)
        executeur.erreurGenerale(erreurSysteme(e));
    else
        supprimeFichier(ctx_.dossierMAJ + NOM_INDEX_A_REFAIRE);
    if (vue.etat)
        vue.etat(QStringLiteral("Mise à jour terminée."));
    return ok;
}

} // namespace oka
