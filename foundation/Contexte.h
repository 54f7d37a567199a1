// Program-wide values, created once at start-up and handed to every window:
// the product code, the folder set, the installation settings and the
// hand-over text through which a window passes its input and output.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace oka {

class Contexte;

// Windows that a window opens across subsystems, installed at start-up by the
// program (signin/Fenetres.h) so that no folder includes a window of a folder
// that builds on it. Each opener sets nothing itself: the caller prepares the
// hand-over text first, as for any modal window. An empty opener means the
// window is not part of this build.
struct Fenetres {
    using Ouvreur = std::function<void(Contexte& ctx, QWidget* parent)>;
    Ouvreur gestionGroupe;          // Gestion_Groupe (hand-over: GG)
    Ouvreur gestionQuestionnaires;  // Gestion_Questionnaires
    Ouvreur bilanGroupe;            // Bilan (hand-over: GG)
    Ouvreur histogramme;            // Bilan_Histogramme ([NOMFIC_BILAN], [NOM_ELEVE])
    Ouvreur interrogation;          // Interrogation ([_NOM], [FC], [LIMITE])
};

// Installation settings, read from ressources/configuration.txt. None of
// these values is written in the program's source.
struct Configuration {
    QString cleA;             // [CLE_A] 14 characters: teacher password, rw_ftp.dat
    QString cleB;             // [CLE_B] 9 characters: pupils' passwords
    QString codeMaintenance;  // [CODE_MAINTENANCE] eight digits (F6 of the sign-in window)
    QString motPasseMaitre;   // [MOT_PASSE_MAITRE] six lower-case letters
    QString auteurWeb;        // [AUTEUR_WEB] author's web address
    QString auteurMel;        // [AUTEUR_MEL] author's e-mail address
    QString auteurNom;        // [AUTEUR_NOM] author's name written into PDF reports
    QString pdfProducteur;    // [PDF_PRODUCTEUR] producer text of PDF files
    QString melSupport;       // [MEL_SUPPORT] support e-mail address
    QString clePubliqueMaj;   // [CLE_PUBLIQUE_MAJ] Ed25519 key (64 hex digits) that signs
                              // the catalogue of the updates; empty: the depot parameters'
                              // key, and without one no update is installed

    // Reads `configuration.txt` of the resources folder (ends with '/').
    static Configuration charge(const QString& dossierRessources);
};

class Contexte {
public:
    // The main window's title, shared by every window.
    static QString titrePrincipal() { return QStringLiteral("OKA6 - Parcours des Romans"); }

    QString codeProduit = QStringLiteral("OKA6");

    // Every folder ends with '/'.
    QString dossierApplication;
    QString dossierRessources;
    QString dossierExercices;
    QString dossierMAJ;
    QString dossierEtablissement;
    QString dossierTampon;
    QString dossierDocuments;

    // The hand-over text.
    QString transfert;

    Configuration config;

    Fenetres fenetres;

    // Sets the application folder and the three folders under it.
    void fixeDossierApplication(const QString& dossier);

    // Paths of the establishment files.
    QString cheminParam() const;  // param.txt (resolved without regard to case)
};

} // namespace oka
