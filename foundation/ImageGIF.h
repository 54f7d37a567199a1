// The interface pictures of the resources folder are GIF files. Each window
// shows a few of them as soon as it opens (the sign-in window five, at every
// start), so they are decoded here, from the bytes, without the toolkit's
// image plug-in (which every start would otherwise look for, load and link).
// Whatever this decoder does not take (a frame smaller than its canvas, a
// colour outside its table, a damaged file) is left to the toolkit's reader,
// so a school's own pictures show as before.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace oka {

// The first frame of a GIF (87a or 89a) as a premultiplied 32-bit picture,
// its transparent colour fully transparent; a null picture when the bytes are
// not a GIF this decoder takes whole.
QImage DecodeGIF(const QByteArray& octets);

// The picture of `fichier`: a GIF through DecodeGIF, any other picture (or a
// GIF it does not take) through the toolkit's readers. Null when unreadable.
QPixmap ChargePixmap(const QString& fichier);

} // namespace oka
