// The password dialog: asks for a pupil's own password or for the teacher
// password, with an on-screen keyboard for young pupils. A pupil who has no
// password yet creates one here, with a confirmation; the teacher password
// opens any pupil's access and lets the teacher replace a pupil's password.
//
// Input (hand-over text, set by the opener before construction):
//   "[MOP]" + teacher password in clear + "|[ID_ELV]" + pupil identifier GGSS
//   (the identifier is left out for the teacher check).
// Output (hand-over text once the window is closed):
//   "prof"  the teacher password was typed,
//   "elv"   the pupil's password, the master password, or a new password,
//   ""      the window was closed without OK.
//
// Constructing the window loads it: the hand-over text is read and emptied.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace oka {

class Contexte;

class MotPasse : public QDialog {
    Q_OBJECT
public:
    // Longest password, on the real keyboard and on the on-screen one alike.
    static constexpr int LONGUEUR_MAX = 15;
    static constexpr int NB_TOUCHES = 36;

    explicit MotPasse(Contexte& ctx, QWidget* parent = nullptr);

    // The hand-over text of a password request: the teacher check when
    // `identifiant` (GGSS) is empty.
    static QString demande(const QString& motPasseProfesseur, const QString& identifiant = QString());

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void construit();
    void changement(int index);
    void touche(const QString& caractere);
    void efface();
    void modifier();
    void valide();
    void activeCase(int index);
    void majEffacer();
    void montreConfirmation();
    QString cheminEleve() const;

    Contexte& ctx_;

    QLabel* invite_ = nullptr;            // etiq(0)
    QLabel* inviteConfirmation_ = nullptr; // etiq(1)
    QLabel* remarque_ = nullptr;          // etiq(2)
    QLineEdit* saisie_[2] = {nullptr, nullptr};
    QPushButton* touches_[NB_TOUCHES] = {};
    QPushButton* effacer_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* modifier_ = nullptr;

    QString identifiant_;        // GGSS, or empty for the teacher check
    QString motPasseProfesseur_;
    QString attendu_;            // the pupil's password, or the teacher password
    bool creation_ = false;
    bool professeur_ = false;    // the text typed is the teacher password
    int active_ = 0;             // the box that last had the focus
};

} // namespace oka
