// The group window: the teacher sets the current group's name, pupil
// passwords, whether a started book may be abandoned, the second-pass
// threshold, and which novels the group may read. Novels are chosen from the
// questionnaire index, filtered by reading level; the choice is the group's
// book selection file, which the book choice reads.
//
// Input (hand-over text, set by the opener before construction): the group
// number GG. Constructing the window loads it.
//
// Book selection file GG_questionnaires.dat (establishment folder), present
// only while the group has at least one selected novel ("aucun = tous"):
//   first line  the levels mask 0..63 as the print statement writes it
//               (" 63 "), CR LF; readers take its first number;
//   then        one archive name per line, CR LF, in list order.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace oka {

class Contexte;
class Questionnaire;
struct EntreeIndex;

inline constexpr int LARGEUR_TITRE_GROUPE = 45;
inline constexpr int LARGEUR_AUTEUR_GROUPE = 30;
inline constexpr int NB_SEUILS = 8;
inline constexpr int NB_NIVEAUX = 6;

// A novel's item in the group window's lists: title (45) "|" author (30) "|"
// archive, or author-first when `parAuteur`.
QString ElementGroupe(const EntreeIndex& entree, bool parAuteur);
// An author-first item rearranged title-first, and back.
QString TitreDabord(const QString& elementAuteur);
QString AuteurDabord(const QString& elementTitre);

// The group's book selection, as stored.
struct SelectionGroupe {
    bool existe = false;      // the file exists
    int masque = 63;          // the levels mask (63 without a file)
    QStringList archives;     // every following non-empty line, as stored
};
SelectionGroupe LitSelection(const QString& chemin);
// The same from the file's text, read elsewhere (`existe`: it was there).
SelectionGroupe SelectionDe(const QString& texte, bool existe);
// The file's text: the mask line, then each non-empty archive name.
QString TexteSelection(int masque, const QStringList& archives);

// The text of "Détails de la fiche" for a loaded questionnaire.
QString FicheQuestionnaire(const Questionnaire& q);

class Gestion_Groupe : public QDialog {
    Q_OBJECT
public:
    explicit Gestion_Groupe(Contexte& ctx, QWidget* parent = nullptr);

    int groupe() const { return groupe_; }
    // The mask of the ticked level boxes.
    int masqueCoche() const;

private:
    void construit();
    void charge();
    void actualise();
    void majBoutons();
    void ajoute();
    void retranche();
    void retrancheTout();
    void voir();
    void supprimeMotsPasse();
    void applique();

    bool dansSelection(const QString& archive) const;
    void retireDeSelection(const QString& archive);

    Contexte& ctx_;
    int groupe_ = 0;
    bool triAuteur_ = false;   // the layout of the available list as last filled
    bool lu_ = false;          // the group record was read when the window loaded
    // The group record and the book selection as they were read when the
    // window loaded: another workstation's change since is asked about
    // before it is written over.
    QString groupeLu_;
    QString selectionLue_;

    QLineEdit* nom_ = nullptr;                 // Saisie_NomGroupe
    QCheckBox* motPasse_ = nullptr;            // Coche_mop
    QCheckBox* abandon_ = nullptr;             // coche_abandonner
    QCheckBox* lectureVoix_ = nullptr;         // Coche_LectureVoix: [LECTURE_VOIX]
    QRadioButton* seuils_[NB_SEUILS] = {};     // Option_Second(0..7)
    QButtonGroup* groupeSeuils_ = nullptr;
    QCheckBox* niveaux_[NB_NIVEAUX] = {};      // Coche_niveau(0..5)
    QRadioButton* tri_[2] = {};                // Option_tri(0..1)
    QPushButton* actualiser_ = nullptr;        // Btn_Actualiser
    QListWidget* disponibles_ = nullptr;       // Liste_QuestionnairesDisponibles
    QListWidget* selectionnes_ = nullptr;      // Liste_QuestionnairesSelectionnes
    QListWidget* triee_ = nullptr;             // Liste_triee (hidden)
    QLabel* nbDisponibles_ = nullptr;          // Etiq_NbreDisponibles
    QLabel* nbSelectionnes_ = nullptr;         // etiq_nbreselectionnes
    QPushButton* ajouter_ = nullptr;           // Btn_Ajouter
    QPushButton* retrancher_ = nullptr;        // Btn_Retrancher
    QPushButton* retrancherTout_ = nullptr;    // Btn_RetrancherTout
    QPushButton* voir_ = nullptr;              // Btn_voir
    QPushButton* supprimerMotPasse_ = nullptr; // Btn_SupprimerMotPasse
    QPushButton* ok_ = nullptr;                // Btn_Ok
    QPushButton* fermer_ = nullptr;            // Btn_Fermer
};

} // namespace oka
