// Every window lies wholly on its screen, frame included, whatever the
// screen's size (school netbooks of 1024 x 600 to 4K screens) and whatever
// the window manager puts around it.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace oka {

// Installed once by each program's main(): every top-level window that is
// shown is then placed by PlaceDansEcran, once before it appears (with the
// frame estimated) and again once the window manager has framed it.
void InstalleGardeEcran();

// The frame the window manager puts around `w`: the real one once `w` is
// framed, before that the one of another framed window of the program, else a
// usual title bar and border.
QMargins CadreFenetre(const QWidget* w);
// Whether CadreFenetre(w) is w's own frame as the window manager drew it
// (always so for a window without a frame).
bool CadreConnu(const QWidget* w);

// Where a window of client size `taille` with frame `cadre` goes inside
// `disponible`: its position (client's top-left) and its size, shrunk to fit
// when `redimensionnable` (down to `minimum`). A window that already lies
// wholly inside keeps its place; one that does not is brought inside, the
// title bar first (it is what moves the window).
QRect PlacementDansEcran(const QRect& geometrie, const QMargins& cadre, const QRect& disponible,
                         bool redimensionnable, const QSize& minimum);

// Applies PlacementDansEcran to `w` on its screen's available geometry.
void PlaceDansEcran(QWidget* w);
// Centres `w`, frame included, on its screen's available geometry.
void CentreDansEcran(QWidget* w);

} // namespace oka
