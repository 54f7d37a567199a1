// The common window appearance: icon, title, background colour and button
// pictures chosen by the controls' names and tags.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class QWidget;
class QLabel;

namespace oka {

class Contexte;

// Base colour: the hand-over text's [R] [V] [B] when present and not all 0,
// else param.txt's, else (247, 247, 231).
QColor CouleurBase(const Contexte& ctx);
// Each part plus `delta`, kept within 0..255.
QColor Decale(const QColor& c, int delta);

void AppliqueApparence(QWidget* fenetre, const Contexte& ctx);
void ImagesBoutons(QWidget* fenetre, const Contexte& ctx);

// The size a picture of natural size `image` takes in a frame of size `cadre`
// (never enlarged, proportions kept).
QSize TailleIllustration(QSize image, QSize cadre);
// Shows `fichier` in `image`, fitted into `cadre` and centred in it. `apercu`
// serves to measure the picture. An unreadable picture leaves `image` empty
// and hidden. Returns true when a picture was shown.
bool AfficheIllustration(const QString& fichier, QLabel* image, QWidget* cadre, QLabel* apercu);

// The main window's icon.
void IconePrincipale(QWidget* fenetre, const Contexte& ctx);

} // namespace oka
