// A picture used as a button: it shows its picture, moves slightly to the
// right while the mouse button is held down on it, and carries its tool tip
// as its accessible name so that a screen reader can name and press it.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace oka {

class BoutonImage : public QAbstractButton {
    Q_OBJECT
public:
    explicit BoutonImage(QWidget* parent = nullptr);

    void setImage(const QPixmap& p);
    // The picture of a file, read when it is first needed (the button shown,
    // its size asked): a window's hidden buttons cost nothing at its opening.
    // A file that cannot be read leaves the button without a picture.
    void setImageDifferee(const QString& fichier);
    void setImageDesactivee(const QPixmap& p);
    QPixmap image() const;
    bool aImage() const;
    // Tool tip and accessible name together.
    void setInfobulle(const QString& texte);
    // Horizontal offset of the picture while pressed (about 10 twips).
    static int decalageAppui();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void charge() const;

    mutable QPixmap image_;
    mutable QString fichier_;   // picture still to read
    QPixmap desactivee_;
};

} // namespace oka
