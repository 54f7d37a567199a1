// The book choice: a signed-in pupil with no book in progress picks the next
// novel among those the teacher opened to the group, after seeing its cover,
// its back-cover text, its size and the first reading to do.
//
// Input (hand-over text, set by the opener before construction):
//   "[GRP]" + group number on two digits.
// Output (hand-over text once the window is closed):
//   "[FC]100" + archive name   a novel was chosen (first pass, chapter "00"),
//   "[FC]"                     the pupil gave up,
//   unchanged (no "[FC]")      the window was closed by its close box.
//
// Constructing the window loads it: the list is filled and its first novel
// shown (unpacked into the buffer folder).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QFrame;

namespace oka {

class BoutonImage;
class Contexte;
class Questionnaire;
struct EntreeIndex;

// Width of the title part of a list item.
inline constexpr int LARGEUR_TITRE_CHOIX = 75;

// The list item of an index line: the title, followed by " (" + author + ")"
// when there is an author, cut or padded to 75 characters, then "|" and the
// archive name.
QString ElementChoix(const EntreeIndex& entree);

// The items offered to group `groupe` ("00".."99"), in list order: every
// indexed novel when the group's book selection file is missing or empty,
// otherwise those whose archive name occurs in it (without regard to case).
// No index: nothing.
QStringList OuvragesProposes(const Contexte& ctx, const QString& groupe);

// The texts shown for a novel: the description box (back-cover text, pages
// and the number of quizzes) and the first reading (three lines).
QString TexteDescriptif(const Questionnaire& q);
QString TextePremiereLecture(const Questionnaire& q);

class Eleve_ChoixQuestionnaire : public QDialog {
    Q_OBJECT
public:
    explicit Eleve_ChoixQuestionnaire(Contexte& ctx, QWidget* parent = nullptr);

    // The archive name of the selected novel; empty when none is selected.
    QString archiveSelectionnee() const;
    // The help document of the shown novel and the text describing it.
    QString document() const { return document_; }
    QString descriptionDocument() const { return descriptionDocument_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void construit();
    void ajusteDescriptif();
    void remplitListe(const QString& groupe);
    void afficheSelection();
    void choisit();
    void abandonne();

    Contexte& ctx_;

    QListWidget* liste_ = nullptr;          // Liste_Questionnaires
    QPlainTextEdit* descriptif_ = nullptr;  // Saisie_Descriptif
    QLabel* etiq_ = nullptr;                // etiq
    QLabel* illustration_ = nullptr;        // Illustration
    QFrame* cadre_ = nullptr;               // CadreIllustration
    QLabel* apercu_ = nullptr;              // apercu
    BoutonImage* choisir_ = nullptr;        // Btn_Choisir
    BoutonImage* annuler_ = nullptr;        // Btn_Annuler

    QString document_;
    QString descriptionDocument_;
};

} // namespace oka
