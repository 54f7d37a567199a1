#include "BoutonImage.h"

#include "ImageGIF.h"

#include <QPainter>

namespace oka {

BoutonImage::BoutonImage(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void BoutonImage::setImage(const QPixmap& p)
{
    fichier_.clear();
    image_ = p;
    updateGeometry();
    update();
}

void BoutonImage::setImageDifferee(const QString& fichier)
{
    fichier_ = fichier;
    image_ = QPixmap();
    updateGeometry();
    update();
}

void BoutonImage::charge() const
{
    if (fichier_.isEmpty())
        return;
    const QString f = fichier_;
    fichier_.clear();
    image_ = ChargePixmap(f);
}

QPixmap BoutonImage::image() const
{
    charge();
    return image_;
}

bool BoutonImage::aImage() const
{
    charge();
    return !image_.isNull();
}

void BoutonImage::setImageDesactivee(const QPixmap& p)
{
    desactivee_ = p;
    update();
}

void BoutonImage::setInfobulle(const QString& texte)
{
    setToolTip(texte);
    setAccessibleName(texte);
}

int BoutonImage::decalageAppui()
{
    return 1;
}

QSize BoutonImage::sizeHint() const
{
    charge();
    if (image_.isNull())
        return QSize(32, 32);
    return image_.deviceIndependentSize().toSize() + QSize(decalageAppui(), 0);
}

void BoutonImage::paintEvent(QPaintEvent*)
{
    charge();
    QPainter p(this);
    const QPixmap& img = (!isEnabled() && !desactivee_.isNull()) ? desactivee_ : image_;
    if (img.isNull())
        return;
    const QSize s = img.deviceIndependentSize().toSize().scaled(size(), Qt::KeepAspectRatio);
    const int dx = isDown() ? decalageAppui() : 0;
    const QRect r(QPoint((width() - s.width()) / 2 + dx, (height() - s.height()) / 2), s);
    if (!isEnabled() && desactivee_.isNull())
        p.setOpacity(0.4);
    p.drawPixmap(r, img);
    // The focus is shown clearly, for a pupil who moves with Tab: a frame of
    // two pixels in the highlight colour all around the picture.
    if (hasFocus()) {
        p.setOpacity(1.0);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

} // namespace oka
