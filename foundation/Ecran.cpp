#include "Ecran.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace oka {

namespace {

// A usual title bar and border, until the window manager says better.
const QMargins kCadreHabituel(6, 32, 6, 6);

bool aUnCadre(const QWidget* w)
{
    return !(w->windowFlags() & Qt::FramelessWindowHint);
}

// No window manager draws a border or a title bar this thick: a frame
// beyond it is not one (see cadreReel).
constexpr int kCadreMaximal = 100;

// The frame the window system reports around `w`, or a null one while it
// does not know it. Until the window manager has framed the window, some
// window systems report no frame and others one measured from the screen's
// corner (margins of hundreds of pixels, some negative), which would place
// the window far from where it is meant to be: such a frame is not taken.
QMargins cadreReel(const QWidget* w)
{
    const QWindow* fenetre = w->windowHandle();
    if (!fenetre)
        return QMargins();   // not shown yet: nothing framed it
    const QMargins m = fenetre->frameMargins();
    for (int c : {m.left(), m.top(), m.right(), m.bottom()})
        if (c < 0 || c > kCadreMaximal)
            return QMargins();
    return m;
}

bool concerne(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

class GardeEcran : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::WindowStateChange && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (concerne(w) && w->isMinimized() && !(w->windowFlags() & Qt::WindowMinimizeButtonHint)) {
                // A window without a minimise box is never minimised (some
                // window managers offer it anyway, from the title bar or a
                // key): it comes back at once, with the windows under it, so
                // that the program never leaves the screen.
                QPointer<QWidget> p(w);
                QTimer::singleShot(0, w, [p] {
                    if (!p)
                        return;
                    for (QWidget* x = p; x; x = x->parentWidget() ? x->parentWidget()->window() : nullptr)
                        if (x->isMinimized())
                            x->setWindowState(x->windowState() & ~Qt::WindowMinimized);
                    p->show();
                    p->raise();
                    p->activateWindow();
                });
            }
        }
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (concerne(w)) {
                PlaceDansEcran(w);
                // Once framed, with the real frame. Twice: some window
                // managers send the frame only after mapping the window.
                QPointer<QWidget> p(w);
                for (int delai : {100, 400})
                    QTimer::singleShot(delai, w, [p] {
                        if (p && p->isVisible())
                            PlaceDansEcran(p);
                    });
            }
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

bool CadreConnu(const QWidget* w)
{
    return !aUnCadre(w) || !cadreReel(w).isNull();
}

QMargins CadreFenetre(const QWidget* w)
{
    if (!aUnCadre(w))
        return QMargins();
    const QMargins m = cadreReel(w);
    if (!m.isNull())
        return m;
    for (const QWidget* autre : QApplication::topLevelWidgets()) {
        if (autre != w && autre->isVisible() && concerne(autre) && aUnCadre(autre)) {
            const QMargins a = cadreReel(autre);
            if (!a.isNull())
                return a;
        }
    }
    return kCadreHabituel;
}

QRect PlacementDansEcran(const QRect& geometrie, const QMargins& cadre, const QRect& disponible,
                         bool redimensionnable, const QSize& minimum)
{
    QRect g = geometrie;
    const QSize place(disponible.width() - cadre.left() - cadre.right(),
                      disponible.height() - cadre.top() - cadre.bottom());
    if (redimensionnable && (g.width() > place.width() || g.height() > place.height()))
        g.setSize(g.size().boundedTo(place).expandedTo(minimum));
    QRect f = g.marginsAdded(cadre);
    if (disponible.contains(f))
        return g;
    // Right and bottom edges inside first, then left and top, so that a
    // window larger than the screen keeps its title bar visible.
    if (f.right() > disponible.right())
        f.moveRight(disponible.right());
    if (f.bottom() > disponible.bottom())
        f.moveBottom(disponible.bottom());
    if (f.left() < disponible.left())
        f.moveLeft(disponible.left());
    if (f.top() < disponible.top())
        f.moveTop(disponible.top());
    return f.marginsRemoved(cadre);
}

namespace {

QRect disponiblePour(const QWidget* w)
{
    const QScreen* ecran = w->screen();
    if (!ecran)
        ecran = QGuiApplication::primaryScreen();
    return ecran ? ecran->availableGeometry() : QRect();
}

void appliquer(QWidget* w, const QRect& g)
{
    if (g.size() != w->size())
        w->resize(g.size());
    if (g.topLeft() != w->geometry().topLeft()) {
        // The client's position: the frame is added around it.
        if (QWindow* f = w->windowHandle())
            f->setPosition(g.topLeft());
        else
            w->move(g.topLeft());
    }
}

} // namespace

void PlaceDansEcran(QWidget* w)
{
    const QRect disponible = disponiblePour(w);
    if (disponible.isEmpty())
        return;
    const bool redimensionnable = w->minimumSize() != w->maximumSize() && !(w->windowState() & Qt::WindowMaximized)
        && !(w->windowState() & Qt::WindowFullScreen);
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;   // the window manager places those
    appliquer(w, PlacementDansEcran(w->geometry(), CadreFenetre(w), disponible, redimensionnable, w->minimumSize()));
}

void CentreDansEcran(QWidget* w)
{
    const QRect disponible = disponiblePour(w);
    if (disponible.isEmpty())
        return;
    const QMargins m = CadreFenetre(w);
    QRect f = QRect(QPoint(), w->size()).marginsAdded(m);
    f.moveCenter(disponible.center());
    QRect g = f.marginsRemoved(m);
    appliquer(w, PlacementDansEcran(g, m, disponible, false, w->minimumSize()));
}

void InstalleGardeEcran()
{
    static GardeEcran* garde = nullptr;
    if (garde || !qApp)
        return;
    garde = new GardeEcran(qApp);
    qApp->installEventFilter(garde);
}

} // namespace oka
