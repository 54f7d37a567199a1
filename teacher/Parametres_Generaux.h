// The general settings window: the installation-wide settings of param.txt
// (full-screen sign-in window, tips, teacher password, pupils' rights, CSV
// separator) and the background colour of every window, picked from a
// palette of 27 pale colours.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace oka {

class Contexte;

// The colour of palette label i (0 to 26): with r, g and b the base-3 digits
// of i (i = 9r + 3g + b), each part is 255 - 16 x its digit.
QColor CouleurPalette(int i);
// The tool tip of a palette colour: "R : 255 V : 239 B : 223".
QString InfobulleCouleur(const QColor& c);
// The palette label of colour `c`, or -1 when none has it.
int IndexPalette(const QColor& c);

// One square of the palette: painted in its colour, focusable and pressed
// with Space like any button, so that the keyboard reaches every colour.
class CaseCouleur : public QAbstractButton {
    Q_OBJECT
public:
    CaseCouleur(int index, QWidget* parent);
    int index() const { return index_; }
    QColor couleur() const { return couleur_; }
    QSize sizeHint() const override { return QSize(cote(), cote()); }
    static int cote();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;

private:
    int index_;
    QColor couleur_;
};

class Parametres_Generaux : public QDialog {
    Q_OBJECT
public:
    explicit Parametres_Generaux(Contexte& ctx, QWidget* parent = nullptr);

    // Btn_Ok ("&Appliquer").
    void applique();
    // A click on Palet(i).
    void choisitCouleur(int i);
    // The palette label marked by PointeurCouleur, -1 when it is hidden.
    int caseMarquee() const { return marquee_; }
    // The colour to save, as held in the tags of Palet(0), Palet(1), Palet(2).
    QString rouge() const;
    QString vert() const;
    QString bleu() const;

public slots:
    // Btn_Fermer ("&Retour"), the close box and Escape: the hand-over text is
    // emptied (a colour tried but not applied is forgotten), nothing is saved.
    void reject() override;

private:
    void construit();
    void appliqueApparence();
    void marque(int i);

    Contexte& ctx_;
    QCheckBox* pleinEcran_ = nullptr;
    QCheckBox* astuce_ = nullptr;
    QLineEdit* motPasse_[2] = {};
    QCheckBox* inscription_ = nullptr;
    QCheckBox* groupes_ = nullptr;
    QComboBox* separateurs_ = nullptr;
    QFrame* palette_ = nullptr;
    CaseCouleur* cases_[27] = {};
    QFrame* pointeur_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* fermer_ = nullptr;
    int marquee_ = -1;
};

} // namespace oka
