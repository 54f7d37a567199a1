// The quiz window: the questions of one chapter of the current novel, one at
// a time; the pupil selects answers, they are verified (with feedback and
// comments except on a first pass of a group with a second-pass threshold),
// and the end of the chapter shows the score and what to read next.
//
// Input, in the hand-over text: "[_NOM]" (shown in the title bar), "[FC]" the
// progress code, "[LIMITE]" the group's second-pass threshold. The archive
// must already be unpacked in the buffer folder; the window never unpacks.
// Output, once the chapter is finished: the input with "[FC]" set to the next
// progress code, then "[SC]" and "[DET]". The window has no close box: the
// pupil leaves through its "Fermer" button only.
#pragma once

#include "LectureVoix.h"
#include "Notation.h"
#include "Questionnaire.h"
#include "TexteALire.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <array>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace oka {

class BoutonImage;
class Contexte;
class EtiquetteAnnonce;

class Interrogation : public QDialog {
    Q_OBJECT
public:
    explicit Interrogation(Contexte& ctx, QWidget* parent = nullptr);

    // Where the window stands, for those that drive it.
    int questionCourante() const { return question_; }
    bool chapitreTermine() const { return termine_; }
    // What "Écouter" (or F2) reads: the question and its answers as shown,
    // or the end-of-chapter text.
    QString texteALire() const;
    // Reads it aloud, when the group asks for it and a voice speaks.
    void ecoute();

protected:
    void reject() override;
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construit();
    void placeCercles();
    void prepareQuestion();
    void montreQuestion();
    void clicReponse(int i);
    void clicSuivant();
    void verifie();
    void finDeChapitre();
    void montreFin(const QString& texte);
    void metAJourSuivant();
    void modeSuivant(const QString& tag);
    void sortieDeSecours(const QString& texte, const QString& sortie);
    void placeCoche(int i, bool choisie);
    void nommeCoche(int i, const QString& etat);
    void couleur(QLabel* l, const QColor& c);
    void ajusteTexte(QLabel* l, double taille, bool gras);
    QPixmap image(const QString& nom);
    QuestionALire questionALire() const;
    QString verdict(int i) const;
    void decritQuestion();
    void decritApresVerification();
    void prepareVoix();
    void arreteVoix();

    Contexte& ctx_;
    Questionnaire q_;
    QString entree_;
    int passe_ = 0;
    int chapitre_ = -1;
    QString archive_;
    int seuil_ = 0;

    int question_ = 0;
    int attendues_ = 0;
    bool verifiee_ = false;
    bool termine_ = false;
    bool retourMontre_ = false;   // marks and comments of this question shown
    bool lectureVoix_ = false;    // the group asks for the questions read aloud
    bool voixCherchee_ = false;
    std::unique_ptr<Voix> voix_;
    std::array<QString, 5> commentaires_{};   // shown only once verified with feedback
    std::array<Marque, 5> marques_{};
    QString resultat_;   // the verified question's result, as its circle shows it
    std::array<QChar, 5> drapeaux_{};
    std::array<Etat, 5> etats_{};
    NotationChapitre notation_;
    QMap<QString, QPixmap> images_;

    QLabel* etiq_[4] = {};
    QLabel* saisie_[11] = {};
    BoutonImage* coches_[5] = {};
    QFrame* fonds_[5] = {};
    BoutonImage* suivant_ = nullptr;
    QPushButton* ecouter_ = nullptr;
    EtiquetteAnnonce* annonce_ = nullptr;
    QFrame* cadre_ = nullptr;
    QLabel* illustration_ = nullptr;
    QLabel* apercu_ = nullptr;
    QList<QLabel*> cercles_;
};

} // namespace oka
