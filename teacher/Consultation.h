// The consultation window: a list of text lines prepared by another window
// (the answer statistics of a questionnaire), shown in a fixed-pitch font and
// printed on the default printer.
//
// The caller builds the window, fills `Liste_affichage` through liste() or
// ajoute() in order, then opens it modally.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QListWidget;
class QPrinter;
class QPushButton;

namespace oka {

class Contexte;

// Prints `lignes` in order, one printed line each, in Arial 8, on as many
// pages as they need. False when the printer could not be started.
bool ImprimeLignes(QPrinter& imprimante, const QStringList& lignes);

// The printer the program prints on: the system's default printer, or, when
// the environment variable OKA_IMPRIMANTE_PDF names a file, a PDF file of that
// name (for checking what would be printed on a computer without a printer).
// Null when there is neither.
std::unique_ptr<QPrinter> ImprimanteParDefaut();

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
