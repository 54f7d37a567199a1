#include "Travail.h"

#include "Choix_Eleve.h"
#include "Contexte.h"
#include "CreationLogFTP.h"
#include "EncapsulationZIP.h"
#include "Eleve_ChoixQuestionnaire.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "Interaction.h"
#include "Interrogation.h"
#include "Menu_Professeur.h"
#include "NombresVB.h"
#include "Notation.h"
#include "Questionnaire.h"
#include "frmTip.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace oka {

namespace {

const QString kVerifiez = QStringLiteral("Vérifiez que le dossier de l'établissement est accessible");
const QString kEchecResultat = QStringLiteral(
    "Le résultat de ce chapitre n'a pas pu être enregistré dans la fiche de l'élève.\n"
    "Vérifiez que le dossier de l'établissement est accessible.\n"
    "Le même chapitre sera demandé la prochaine fois.");
const QString kEchecChoix = QStringLiteral(
    "Le livre choisi n'a pas pu être enregistré dans la fiche de l'élève.\n"
    "Vérifiez que le dossier de l'établissement est accessible, puis recommencez.");
const QString kFicheDisparue = QStringLiteral(
    "La fiche de cet élève n'existe plus : il a été effacé depuis un autre poste.\n"
    "Son travail n'a pas pu être enregistré.");
const QString kEchecFiche = QStringLiteral(
    "La fiche de l'élève n'a pas pu être enregistrée.\n"
    "Vérifiez que le dossier de l'établissement est accessible, puis recommencez.");

// Whether the pupil file is gone from a folder that is there: one listing
// of the folder, which is either the folder as it is (then the file's
// absence is real) or fails (a share that went away, even for an instant).
// The establishment folder always holds the group records, so a listing
// that reads is never empty.
bool EleveEfface(const QString& fichier)
{
    const QFileInfo fi(fichier);
    const QStringList noms = QDir(fi.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    return !noms.isEmpty() && !noms.contains(fi.fileName(), Qt::CaseInsensitive);
}

// The quiz reads the buffer as it finds it: unpack the pupil's archive right
// before, so that it reads this archive and no other. A missing archive
// empties the buffer, so that no other novel's questions are asked; the quiz
// then tells the pupil that the questions cannot be read.
void PrepareTampon(const Contexte& ctx, const QString& code)
{
    if (!ExtraitQuestionnaire(ctx, ArchiveDuCode(code)))
        VideDossier(ctx.dossierTampon);
}

bool texteAvecResultats(const QString& t)
{
    return t.contains(QLatin1String("[DT]"));
}

} // namespace

// The work button: the quiz for a pupil with a book in progress, otherwise
// the book choice; then the result entry and the new progress code go into
// the pupil file in one write, so that a failure leaves the file as it was.
void Travaille(Choix_Eleve& fenetre)
{
    if (fenetre.eleveSelectionne() < 0)
        return;
    Contexte& ctx = fenetre.contexte();
    const QString fichier = fenetre.fichierEleve();
    const QString seuil = fenetre.groupe().seuil;
    QString code = fenetre.codeSelectionne();
    QString ligne;
    QString nouveau;
    if (!code.isEmpty()) {
        code = CodePourLeQuiz(code, seuil);
        PrepareTampon(ctx, code);
        ctx.transfert = QStringLiteral("[_NOM]") + fenetre.nomSelectionne() + CRLF + QStringLiteral("[FC]") + code
            + CRLF + QStringLiteral("[LIMITE]") + seuil;
        // The group's questions read aloud ("Écouter" in the quiz).
        if (fenetre.groupe().lectureVoix)
            ctx.transfert += CRLF + QStringLiteral("[LECTURE_VOIX]1");
        Interrogation quiz(ctx, &fenetre);
        ui().ouvreModal(&quiz);
        const QString detail = LitCle(QStringLiteral("[DET]"), ctx.transfert);
        if (!detail.isEmpty())
            ligne = LigneResultat(QDate::currentDate(), code, detail, LitCle(QStringLiteral("[SC]"), ctx.transfert));
    } else {
        ctx.transfert = QStringLiteral("[GRP]") + NumeroGroupe(fenetre.groupeCourant());
        Eleve_ChoixQuestionnaire choix(ctx, &fenetre);
        ui().ouvreModal(&choix);
    }
    nouveau = LitCle(QStringLiteral("[FC]"), ctx.transfert);

    // The pupil file is read again now and written whole once. A file
    // missing for a moment (another workstation's client replacing
    // it by "delete, then rename") is looked for again before it counts as
    // gone.
    bool ecrit = false;
    // The record read and written in one operation on its folder: its name
    // is looked at once.
    OperationDossiers operation;
    // Read at once, with one open: only a record that did not read is
    // looked for again (and read again when it is found).
    QString ancien;
    bool existe = ChargeEnregistrement(fichier, ancien);
    if (!existe && FicheEleveExiste(fichier)) {
        existe = true;
        ChargeEnregistrement(fichier, ancien);
    }
    if (!existe && nouveau.isEmpty() && ligne.isEmpty()) {
        fenetre.RemplitGrille();
        return;   // nothing to record for a pupil who has gone
    }
    // The file gone while its folder is still there: the pupil was deleted
    // from another workstation (a share that went away takes the folder
    // with it, and is told apart). Said as it is, and the names grid read
    // again, so that his place shows empty.
    if (!existe && EleveEfface(fichier)) {
        ui().message(&fenetre, fenetre.windowTitle(), kFicheDisparue, Icone::Avertissement, Boutons::Ok);
        fenetre.RemplitGrille();
        return;
    }
    if (existe) {
        // A pupil file always holds the pupil's name: one that reads empty
        // did not read (the share stopped answering) and is not written over.
        const QString texte = FicheApresTravail(ancien, nouveau, ligne);
        ecrit = !ancien.isEmpty() && (texte == ancien || EcritFichier(fichier, texte));
    }
    if (!ecrit) {
        QString texte = !ligne.isEmpty() ? kEchecResultat : code.isEmpty() ? kEchecChoix : kEchecFiche;
        // The cause of a write that failed, when it is known (a full disk is
        // not a folder out of reach).
        if (existe && !ancien.isEmpty())
            texte.replace(kVerifiez, CauseEchecEcriture());
        ui().message(&fenetre, fenetre.windowTitle(), texte, Icone::Avertissement, Boutons::Ok);
        return;
    }
    fenetre.setCodeSelectionne(nouveau);
    if (!ligne.isEmpty() || texteAvecResultats(ancien))
        fenetre.plaque(fenetre.eleveSelectionne())->setProperty(PROPRIETE_RESULTATS, true);
}

// The results button: the selected pupil's histogram through the opener of
// the results part, given the path of his file and his name as the names
// grid shows it; a build without it says so plainly.
void OuvreBilanEleve(Choix_Eleve& fenetre)
{
    if (fenetre.eleveSelectionne() < 0)
        return;
    Contexte& ctx = fenetre.contexte();
    if (!ctx.fenetres.histogramme) {
        ui().message(&fenetre, fenetre.windowTitle(),
                     QStringLiteral("Cette fenêtre n'est pas encore disponible dans cette version du logiciel."),
                     Icone::Information, Boutons::Ok);
        return;
    }
    ctx.transfert = QStringLiteral("[NOMFIC_BILAN]") + fenetre.fichierEleve() + CRLF + QStringLiteral("[NOM_ELEVE]")
        + fenetre.nomSelectionne() + CRLF;
    ctx.fenetres.histogramme(ctx, &fenetre);
    ctx.transfert.clear();
}

// The tip of the day first while [ASTUCE] is missing, empty or 1, then the
// teacher menu for the current group. A new school year or the updater start
// confirmed in the menu ends the program here, at once.
bool OuvreMenuProfesseur(Choix_Eleve& fenetre)
{
    Contexte& ctx = fenetre.contexte();
    const QString astuce = LitCle(QStringLiteral("[ASTUCE]"), ChargeFichier(ctx.cheminParam()));
    if (astuce.isEmpty() || Drapeau(astuce)) {
        frmTip tip(ctx, &fenetre);
        ui().ouvreModal(&tip);
    }
    ctx.transfert = NumeroGroupe(fenetre.groupeCourant());
    bool fin = false;
    {
        Menu_Professeur menu(ctx, &fenetre);
        ui().ouvreModal(&menu);
        fin = menu.finProgramme();
    }
    if (fin) {
        fenetre.termine();
        return false;
    }
    return true;
}

void OuvreParametresDepot(Choix_Eleve& fenetre)
{
    CreationLogFTP parametres(fenetre.contexte(), &fenetre);
    ui().ouvreModal(&parametres);
}

} // namespace oka
