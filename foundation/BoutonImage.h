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
    void setImageDesactivee(const QPixmap& p);
    QPixmap image() const { return image_; }
    bool aImage() const { return !image_.isNull(); }
    // Tool tip and accessible name together.
    void setInfobulle(const QString& texte);
    // Horizontal offset of the picture while pressed (about 10 twips).
    static int decalageAppui();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap image_;
    QPixmap desactivee_;
};

} // namespace oka
