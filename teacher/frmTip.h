// The tip of the day: one usage tip for the teacher from astuces.txt, a
// button for the next tip and a check box that turns the tips off. Opened by
// the sign-in window before the teacher menu while [ASTUCE] is missing or 1.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace oka {

class Contexte;

class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(Contexte& ctx, QWidget* parent = nullptr);

    const QStringList& astuces() const { return astuces_; }
    int numero() const { return numero_; }   // from 1; 0 when there is no tip
    void setNumero(int n) { numero_ = n; }

    // Shows the tip of the current number when there is at least one.
    void DisplayCurrentTip();
    // Btn_NextTip: the next tip, the first after the last.
    void astuceSuivante();

private:
    void construit();
    void coche(bool affiche);

    Contexte& ctx_;
    QStringList astuces_;
    int numero_ = 0;
    QLabel* texte_ = nullptr;            // lblTipText
    QPushButton* suivante_ = nullptr;    // Btn_NextTip
    QPushButton* ok_ = nullptr;          // Btn_OK
    QCheckBox* affiche_ = nullptr;       // Coche_LoadTipsAtStartup
};

} // namespace oka
