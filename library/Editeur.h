// The questionnaire editor: one questionnaire in the buffer folder, its book
// and questionnaire fields, its 25 chapters with their pictures, and the 10
// questions of each chapter with 5 answers, their right and possible ticks
// and their comments. Every stored text goes through the typography
// normaliser. The editor writes only questions.txt and the picture and
// document files of the buffer; the management window packs the buffer when
// the editor closes.
//
// The caption ends with the archive name (the management window adds it
// after construction); "&Tester ce chapitre" reads it from there.
//
// File fields (cover, start and end pictures, help document) always hold a
// bare file name of the buffer: a folder part typed or imported is dropped
// when the field is stored, and nothing outside the buffer is read or written
// through them.
#pragma once

#include "Bibliotheque.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace oka {

class Contexte;

inline constexpr int NB_META = 15;
inline constexpr int NB_CHAMPS_CHAPITRE = 4;
inline constexpr int NB_CASES_QUESTION = 11;

// The tags of Saisie_Meta(0..14), Saisie_Chapitre(0..3), Saisie_Question(0..10).
QString TagMeta(int i);
QString TagChapitre(int i);
QString TagQuestion(int i);   // "q", "r1", "c1", ... "r5", "c5"

// A name typed or read for a file field, reduced to a bare file name (the part
// after the last "/" or "\"; "." and ".." give nothing).
QString NomNu(const QString& nom);

class Editeur : public QDialog {
    Q_OBJECT
public:
    explicit Editeur(Contexte& ctx, QWidget* parent = nullptr);

    // The questionnaire text as it is in memory.
    const QString& texte() const { return texte_; }
    int chapitreCourant() const;   // found by the current-item colour
    int questionCourante() const;

    // Operations of the buttons, public for those that drive the window.
    void choisitChapitre(int c);
    void choisitQuestion(int q);
    void parcourir(int i);
    void supprimeFichier(int i);
    void copie();
    void coupe();
    void colle();
    void teste();
    void enregistreEtQuitte();
    void annuleEtQuitte();
    void importe();
    void date();
    void basculeNiveaux();

    // Stored operations (all through the normaliser).
    void enregistreMeta();
    void enregistreChapitre();
    void enregistreQuestion();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construit();
    void montreMeta();
    void montreChapitre();
    void montreQuestion();
    void videQuestion();
    void marqueChapitres();
    void marqueQuestions();
    void rendCourant(QPushButton* const* boutons, int n, int i);
    void colore(QLineEdit* champ);
    QString archive() const;
    QLineEdit* champFichier(int parcourir) const;
    // Box text of a question box with line breaks as "|".
    QString valeurCase(int i) const;
    void remplitCase(int i, const QString& valeur);

    Contexte& ctx_;
    QString texte_;
    QString legendeEditeur_;

    QWidget* meta_[NB_META] = {};                 // Saisie_Meta(0..14): QLineEdit or QPlainTextEdit
    QLineEdit* chapitre_[NB_CHAMPS_CHAPITRE] = {};   // Saisie_Chapitre(0..3)
    QPlainTextEdit* question_[NB_CASES_QUESTION] = {};   // Saisie_Question(0..10)
    QCheckBox* juste_[NB_REPONSES] = {};          // Coche_Juste(0..4)
    QCheckBox* possible_[NB_REPONSES] = {};       // Coche_Possible(0..4)
    QPushButton* btnChapitre_[NB_CHAPITRES] = {}; // Btn_Chapitre(0..24)
    QPushButton* btnQuestion_[NB_QUESTIONS] = {}; // Btn_Question(0..9)
    QPushButton* parcourir_[8] = {};              // Btn_Parcourir(0..7)
    QPushButton* supprimer_[4] = {};              // Btn_Supprimer(0..3)
    QPushButton* niveau_ = nullptr;               // Btn_Niveau
    QListWidget* niveaux_ = nullptr;              // Liste_niveaux
    QPushButton* date_ = nullptr;                 // Btn_Date
    QPushButton* couper_ = nullptr;               // Btn_Couper
    QPushButton* copier_ = nullptr;               // Btn_Copier
    QPushButton* coller_ = nullptr;               // Btn_Coller
    QPushButton* tester_ = nullptr;               // Btn_Tester
    QPushButton* annuler_ = nullptr;              // Btn_Annuler
    QPushButton* enregistrer_ = nullptr;          // Btn_EnregistrerQuitter
    QPushButton* import_ = nullptr;               // Btn_Import
    QListWidget* fichiers_ = nullptr;             // Liste_Fichiers (hidden)
};

} // namespace oka
