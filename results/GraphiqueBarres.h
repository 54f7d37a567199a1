// The bar chart shared by the results windows: twenty rows stacked from the
// top, each a label Etiqu(i) with a filled bar Barre(i) behind it, six
// dotted vertical lines at 0, 20, 40, 60, 80 and 100 % of the label width,
// and, for the pupil's chart, the red pointer Pointeur left of the bars.
// Rows, bars and lines are placed from the widget's size each time it
// changes, so they hold at any window size and scale factor.
#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace oka {

// A row's label: its text on the bar, clickable, and pressed with Space
// when it has the focus.
class EtiquetteBarre : public QAbstractButton {
    Q_OBJECT
public:
    EtiquetteBarre(int index, QWidget* parent);
    int index() const { return index_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int index_;
};

// A filled bar with a thin dark frame.
class Barre : public QWidget {
    Q_OBJECT
public:
    explicit Barre(QWidget* parent);
    void setCouleur(const QColor& c);
    QColor couleur() const { return couleur_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor couleur_;
};

class GraphiqueBarres : public QWidget {
    Q_OBJECT
public:
    GraphiqueBarres(bool avecPointeur, QWidget* parent);

    // Hides the twenty labels and bars (and the pointer).
    void efface();
    // Row i shows `texte` with a bar for value v.
    void afficheRangee(int i, const QString& texte, int v);
    // Puts the pointer at the vertical middle of row i and shows it.
    void montrePointeur(int i);

    EtiquetteBarre* etiquette(int i) const { return etiquettes_[i]; }
    Barre* barre(int i) const { return barres_[i]; }
    QWidget* pointeur() const { return pointeur_; }
    // The label area (where the dotted lines are drawn).
    QRect zoneEtiquettes() const;
    // The x of each dotted line.
    QList<int> lignesPointillees() const;

signals:
    void rangeeCliquee(int i);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void place();

    EtiquetteBarre* etiquettes_[20] = {};
    Barre* barres_[20] = {};
    int valeurs_[20] = {};
    bool affichees_[20] = {};
    QWidget* pointeur_ = nullptr;
    int rangeePointeur_ = -1;
};

} // namespace oka
