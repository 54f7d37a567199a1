// A pupil's results as a bar chart: one bar per answer sheet, the newest at
// the top, twenty a page, with the average of the chosen kind of result; a
// title filter, a click on a bar to read it in full, the CSV export
// Bilan.csv (oldest first) and the PDF report from the page shown.
//
// Input (hand-over text, set by the opener before construction):
//   "[NOMFIC_BILAN]" + full path of the pupil file, CR LF,
//   "[NOM_ELEVE]" + the pupil's name, CR LF.
// Btn_Quitter empties the hand-over text and closes the window. The pupil
// file is only read.
#pragma once

#include "Bilans.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace oka {

class Contexte;
class GraphiqueBarres;

class Bilan_Histogramme : public QDialog {
    Q_OBJECT
public:
    explicit Bilan_Histogramme(Contexte& ctx, QWidget* parent = nullptr);

    const QStringList& items() const { return histogramme_.items; }   // Liste_Items
    const QStringList& liste() const { return liste_; }                // Liste
    QString total() const;                                              // Etiq_Total
    int option() const;
    const Pagination& pagination() const { return pagination_; }
    GraphiqueBarres* graphique() const { return graphique_; }
    QString nomEleve() const { return nom_; }

    void choisitTitre(int ligne);
    void choisitOption(int n);
    void pagePrecedente();
    void pageSuivante();
    void clicRangee(int i);
    void exporte();    // Btn_CSV
    void imprime();    // Btn_Imprimer

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construit();
    void calcule();
    void dessine(const QList<int>& lignes);
    void quitte();

    Contexte& ctx_;
    QString fichier_;
    QString nom_;
    FicheBilan fiche_;
    Titres titres_;
    QStringList liste_;
    Histogramme histogramme_;
    Pagination pagination_;

    QListWidget* romans_ = nullptr;
    QRadioButton* options_[NOMBRE_OPTIONS_ELEVE] = {};
    QLabel* etiq_[NOMBRE_OPTIONS_ELEVE] = {};
    QLabel* total_ = nullptr;          // Etiq_Total
    QLabel* complet_ = nullptr;        // Etiq_Complet
    GraphiqueBarres* graphique_ = nullptr;
    QPushButton* precedente_ = nullptr;
    QPushButton* suivante_ = nullptr;
    QPushButton* csv_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QPushButton* quitter_ = nullptr;
};

} // namespace oka
