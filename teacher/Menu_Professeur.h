// The teacher menu: a column of buttons that open the teacher's windows,
// show the documentation, start a new school year and start the updater,
// with a line of help under them describing the button under the mouse.
//
// Opened modally by the sign-in window with the group code (two digits) in
// the hand-over text. The new school year and the updater start end the
// whole program: the menu then closes with finProgramme() true, and the
// sign-in window ends the program (it owns the program's end).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace oka {

class Contexte;

class Menu_Professeur : public QDialog {
    Q_OBJECT
public:
    // The buttons, top to bottom (Btn_Choix(0) to Btn_Choix(8)).
    enum Choix {
        Parametres, Groupe, Questionnaires, BilanGroupe, NouvelleAnnee, Documentation, Installation,
        MiseAJour, Retour, NB_CHOIX
    };

    explicit Menu_Professeur(Contexte& ctx, QWidget* parent = nullptr);

    QPushButton* bouton(int i) const { return boutons_[i]; }
    QString groupe() const { return groupe_; }
    // True once a new school year or the updater start asked for the end of
    // the program.
    bool finProgramme() const { return fin_; }

    // The actions of the buttons.
    void parametresGeneraux();
    void gestionGroupe();
    void gestionQuestionnaires();
    void bilanGroupe();
    void nouvelleAnnee();
    void documentation();
    void installation();
    void miseAJour();

    // The anonymised results export and its upload question. Returns the
    // export file's path (empty when nothing was written).
    QString exporteBilansAnonymes();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construit();
    void appliqueApparence();
    void rendGroupe();   // the group code back into the hand-over text
    void ouvre(const std::function<void(Contexte&, QWidget*)>& ouvreur);
    void termine();

    Contexte& ctx_;
    QString groupe_;
    QString libelles_[NB_CHOIX];
    QPushButton* boutons_[NB_CHOIX] = {};
    QLabel* libelle_ = nullptr;   // etiq_libelle
    bool fin_ = false;
};

} // namespace oka
