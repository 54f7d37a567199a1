// The consultation window: a list of text lines prepared by another window
// (the answer statistics of a questionnaire), shown in a fixed-pitch font and
// printed on the default printer (through the module Impression, see
// ImpressionLignes.h, loaded by the first print of a run).
//
// The caller builds the window, fills `Liste_affichage` through liste() or
// ajoute() in order, then opens it modally.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace oka {

class Contexte;

class Consultation : public QDialog {
    Q_OBJECT
public:
    explicit Consultation(Contexte& ctx, QWidget* parent = nullptr);
    ~Consultation() override;

    QListWidget* liste() const { return liste_; }
    void ajoute(const QString& ligne);
    void efface();
    QStringList lignes() const;

    // Btn_Imprimer.
    void imprime();

private:
    Contexte& ctx_;
    QListWidget* liste_ = nullptr;        // Liste_affichage
    QPushButton* imprimer_ = nullptr;     // Btn_Imprimer
    QPushButton* fermer_ = nullptr;       // btn_Fermer
};

} // namespace oka
