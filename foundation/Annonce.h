// A line that a screen reader says as soon as it appears: a label whose
// accessible role is a notification. Screen readers say a notification when
// it is shown, which reaches them surely, where a changed name or
// description of the control that has the focus is said by some and not by
// others. annonce() puts a text in it and shows it again; the label may be
// a visible one (a hint under a field) or a one-pixel one for what the
// window already shows otherwise (marks drawn as pictures and colours).
#pragma once

#include <QLabel>

namespace oka {

class EtiquetteAnnonce : public QLabel {
    Q_OBJECT
public:
    explicit EtiquetteAnnonce(QWidget* parent = nullptr);
    // `texte` said now: the accessible name (and the text, when the label
    // is meant to be read on the screen too), then shown again.
    void annonce(const QString& texte, bool affiche = false);
    // Nothing to say any more (and nothing left for a client to read).
    void efface();

    // Empty, it asks for no room of its own (a fixed height keeps its place),
    // so that its font is not loaded to measure nothing.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int w) const override;
};

// Shows `etiquette` again so that a notification label is said once more
// (hidden then shown: a screen reader says a notification as it appears).
void RemontreAnnonce(QWidget* etiquette);

} // namespace oka
