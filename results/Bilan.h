// The group results window: the ranking of a group's pupils for one of seven
// statistics, over every novel or one title, twenty bars a page; the ranking
// export Bilan.csv, the general export of every group, the PDF report, and a
// pupil's histogram opened from his bar.
//
// Input (hand-over text, set by the opener before construction): the group
// code "GG". Btn_Quitter empties the hand-over text and closes the window.
// Constructing the window loads it. Nothing in it writes into a pupil file.
#pragma once

#include <functional>

#include "Bilans.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class QVBoxLayout;
class QListWidget;
class QRadioButton;
class QLabel;

namespace oka {

class Contexte;
class GraphiqueBarres;

class Bilan : public QDialog {
    Q_OBJECT
public:
    explicit Bilan(Contexte& ctx, QWidget* parent = nullptr);

    // State for those that drive or check the window.
    const QStringList& items() const { return items_; }          // Liste_Items
    const QStringList& travail() const { return travail_; }      // the working list
    int statistique() const;                                      // selected Option_Res
    const Pagination& pagination() const { return pagination_; }
    GraphiqueBarres* graphique() const { return graphique_; }

    // The controls' actions.
    void choisitTitre(int ligne);
    void choisitStatistique(int n);
    void pagePrecedente();   // Btn_Precedente: twenty lines further down
    void pageSuivante();     // Btn_Suivante: the page above
    void exporteBilan();     // Btn_CSV
    void exporteGeneral();   // Btn_Export_CSV
    void imprime();          // Btn_Imprimer
    void ouvreEleve(int rangee);   // a bar: that pupil's histogram

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construit();
    void chargeTravail();
    void calcule();
    void dessine(const QList<int>& lignes);
    void quitte();

    Contexte& ctx_;
    QString groupe_;
    GroupeBilan donnees_;
    Titres titres_;
    std::array<QString, ELEVES_PAR_GROUPE> noms_;
    QStringList travail_;
    QStringList items_;
    QList<int> eleves_;        // pupil number of each line of items_
    QList<int> rangees_;       // line of items_ shown in each row
    Pagination pagination_;

    QListWidget* romans_ = nullptr;          // Liste_Romans
    QRadioButton* options_[NOMBRE_STATISTIQUES] = {};   // Option_Res(n)
    QLabel* etiq_[NOMBRE_STATISTIQUES] = {};            // Etiq(n)
    QLabel* abimes_ = nullptr;   // Etiq_Abimes: damaged entries left out
    QLabel* complet_ = nullptr;              // Etiq_Complet
    GraphiqueBarres* graphique_ = nullptr;
    QPushButton* precedente_ = nullptr;      // Btn_Precedente
    QPushButton* suivante_ = nullptr;        // Btn_Suivante
    QPushButton* csv_ = nullptr;             // Btn_CSV
    QPushButton* exportCsv_ = nullptr;       // Btn_Export_CSV
    QPushButton* imprimer_ = nullptr;        // Btn_Imprimer
    QPushButton* quitter_ = nullptr;         // Btn_Quitter
};

// Sizes a results window to at most `voulue`, within the available screen
// (frame included), and centres it there.
void TailleFenetreBilan(QWidget* fenetre, QSize voulue);

// The fixed-pitch font of the title lists.
QFont PoliceTitres();

// The left column shared by both results windows: the title list
// "&Titres lus :" (Liste_Romans), then the options Option_Res(n) with their
// captions Etiq(n) (watched by `filtre`, so that a click on a caption can
// choose its option); `choix(n)` runs when option n is clicked.
QListWidget* ListeTitresLus(QWidget* fenetre, QVBoxLayout* colonne);
void OptionsBilan(QWidget* fenetre, QVBoxLayout* colonne, int nombre, const std::function<QString(int)>& libelle,
                  QRadioButton** options, QLabel** etiq, const std::function<void(int)>& choix);

} // namespace oka
