// The interaction seam: every message box, input box, file or folder picker,
// document launch, hourglass, pending-events pass and modal opening of the
// program goes through the one Interaction object installed at start-up.
//
// The program installs InteractionQt (real Qt dialogs). The tests install a
// double (tests/support/InteractionTest.h) that records each call, answers
// from a queue and drives modal windows through handlers, so that every
// window can run offscreen.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class QDialog;

namespace oka {

enum class Icone { Aucune, Information, Question, Avertissement, Erreur };
// The buttons of a message box. "Oui" is the default button of OuiNon;
// OuiNonDefautNon is the same pair with "Non" as the default (Enter and the
// Escape key answer "Non"): every question whose "Oui" destroys something
// (a pupil, a group's passwords, a questionnaire, the school year) asks
// with it, so that a key pressed by mistake erases nothing.
enum class Boutons { Ok, OkAnnuler, OuiNon, OuiNonAnnuler, OuiNonDefautNon };
enum class Reponse { Ok, Annuler, Oui, Non };

class Interaction {
public:
    virtual ~Interaction();

    // A modal message box. The title is given by the caller (the current
    // window's caption unless a fixed title applies).
    virtual Reponse message(QWidget* parent, const QString& titre, const QString& texte,
                            Icone icone, Boutons boutons) = 0;

    // An input box. Returns false when cancelled; `valeur` receives the text.
    virtual bool saisie(QWidget* parent, const QString& titre, const QString& invite,
                        QString& valeur, bool masque = false) = 0;

    // File picker: the chosen file's full path, or empty on cancel.
    // `filtre` is "description|pattern|description|pattern...".
    virtual QString choisitFichier(QWidget* parent, const QString& titre,
                                   const QString& dossierInitial, const QString& filtre) = 0;

    // Folder picker: the chosen folder without final '/', or empty on cancel.
    virtual QString choisitDossier(QWidget* parent, const QString& titre,
                                   const QString& dossierInitial) = 0;

    // Opens a document, a program or a web address with its associated
    // application. Returns a result code in the launcher's table
    // (above 32 is success; 2, 3, 5, 31 ... are failures).
    virtual int lance(const QString& cible) = 0;

    // Hourglass pointer on and off (nested calls stack).
    virtual void sablier(bool actif) = 0;

    // Lets pending window events run.
    virtual void evenements() = 0;

    // Shows a window modally and returns its result (QDialog::exec()).
    virtual int ouvreModal(QDialog* fenetre) = 0;

    // Shows a window without waiting (the about box).
    virtual void montre(QWidget* fenetre) = 0;

    // The object in use. Never null once the program or a test has started.
    static Interaction& courante();
    // Installs `i` (not owned) and returns the previous one.
    static Interaction* installe(Interaction* i);
};

// Shorthand for the installed seam.
inline Interaction& ui() { return Interaction::courante(); }

// Hourglass for the life of a scope.
class Sablier {
public:
    Sablier() { ui().sablier(true); }
    ~Sablier() { ui().sablier(false); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// The real implementation over Qt widgets.
class InteractionQt : public Interaction {
public:
    Reponse message(QWidget* parent, const QString& titre, const QString& texte, Icone icone,
                    Boutons boutons) override;
    bool saisie(QWidget* parent, const QString& titre, const QString& invite, QString& valeur,
                bool masque) override;
    QString choisitFichier(QWidget* parent, const QString& titre, const QString& dossierInitial,
                           const QString& filtre) override;
    QString choisitDossier(QWidget* parent, const QString& titre,
                           const QString& dossierInitial) override;
    int lance(const QString& cible) override;
    void sablier(bool actif) override;
    void evenements() override;
    int ouvreModal(QDialog* fenetre) override;
    void montre(QWidget* fenetre) override;
};

// The few texts of the toolkit's file pickers that its French translation
// (qtbase_fr) leaves in English, such as "Folder" in the Type column: a
// translator for them, installed once, at the first picker (so that the
// start-up does not pay for it).
void InstalleComplementTraductions();

// Turns "desc|pattern|desc|pattern" into Qt's "desc (p1 p2);;desc (p)" form.
QString filtreQt(const QString& filtre);

// The launcher's result code for opening `cible` on this platform, without
// opening it: 2 missing file, 3 missing folder, 5 no access, 31 no
// application for the type, 33 when it can be opened.
int diagnosticLancement(const QString& cible);

} // namespace oka
