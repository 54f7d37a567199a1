// Checks on every window: what a keyboard and a screen reader need.
#include "Catalogue.h"
#include "Ecran.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

// The controls of `w` that take the focus with Tab and can be seen.
QList<QWidget*> focalisables(QWidget* w)
{
    QList<QWidget*> r;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->isVisibleTo(w) && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy()
            && c->window() == w)
            r << c;
    }
    return r;
}

// Tab reaches one button of a group of radio buttons (the checked one);
// the arrow keys move within the group.
bool radioDUnGroupeAtteint(QWidget* c, const QSet<QWidget*>& vus)
{
    auto* r = qobject_cast<QRadioButton*>(c);
    if (!r || !r->autoExclusive())
        return false;
    for (QWidget* v : vus) {
        auto* autre = qobject_cast<QRadioButton*>(v);
        if (autre && autre->parentWidget() == r->parentWidget() && autre->autoExclusive())
            return true;
    }
    return false;
}

QString nomAccessible(QWidget* c)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

struct TousLesEcrans : ::testing::Test {
    DossierTest d;
    InteractionMuette ui;
    void SetUp() override { PrepareInstallation(d); }
};

// Every control that takes the focus has a name a screen reader can say.
TEST_F(TousLesEcrans, ChaqueControleAUnNomAccessible)
{
    for (const FenetreCatalogue& f : Catalogue()) {
        SCOPED_TRACE(f.nom.toStdString());
        std::unique_ptr<QDialog> w = f.ouvre(d.ctx());
        w->show();
        QCoreApplication::processEvents();
        for (QWidget* c : focalisables(w.get()))
            EXPECT_FALSE(nomAccessible(c).trimmed().isEmpty())
                << "sans nom : " << c->objectName().toStdString() << " (" << c->metaObject()->className() << ")";
    }
}

// Tab visits every visible control once before coming back; Shift+Tab visits
// them all too, in the other order.
TEST_F(TousLesEcrans, TabEtMajTabAtteignentChaqueControle)
{
    for (const FenetreCatalogue& f : Catalogue()) {
        SCOPED_TRACE(f.nom.toStdString());
        std::unique_ptr<QDialog> w = f.ouvre(d.ctx());
        w->show();
        QApplication::setActiveWindow(w.get());
        QCoreApplication::processEvents();
        const QList<QWidget*> attendus = focalisables(w.get());
        if (attendus.isEmpty())
            continue;
        for (bool arriere : {false, true}) {
            QSet<QWidget*> vus;
            for (int k = 0; k < 2 * attendus.size() + 4; ++k) {
                QWidget* focus = QApplication::focusWidget();
                if (!focus)
                    break;
                vus << focus;
                QTest::keyClick(focus, Qt::Key_Tab, arriere ? Qt::ShiftModifier : Qt::NoModifier);
                QCoreApplication::processEvents();
                if (!w->isVisible())
                    break;
            }
            if (!w->isVisible())
                break;   // the about box closes at any key, as it should
            for (QWidget* c : attendus)
                if (!vus.contains(c) && !radioDUnGroupeAtteint(c, vus))
                    ADD_FAILURE() << (arriere ? "Maj+Tab" : "Tab") << " n'atteint pas "
                                                  << c->objectName().toStdString();
        }
    }
}

// Windows described without minimise and maximise boxes have none, and the
// quiz has no close box either: nothing can take it off the screen.
TEST_F(TousLesEcrans, DrapeauxDesCadres)
{
    for (const FenetreCatalogue& f : Catalogue()) {
        SCOPED_TRACE(f.nom.toStdString());
        std::unique_ptr<QDialog> w = f.ouvre(d.ctx());
        const Qt::WindowFlags fl = w->windowFlags();
        if (f.sansReduction) {
            EXPECT_TRUE(fl & Qt::CustomizeWindowHint);
            EXPECT_FALSE(fl & Qt::WindowMinimizeButtonHint);
            EXPECT_FALSE(fl & Qt::WindowMaximizeButtonHint);
        }
        if (f.sansFermeture) {
            EXPECT_FALSE(fl & Qt::WindowCloseButtonHint);
        }
    }
}

// Where the screen guard puts a window: wholly inside the available area,
// frame included; a resizable window shrinks to fit, a fixed one keeps its
// size and shows its title bar first.
TEST(GardeEcran, PlacementDansLEcran)
{
    const QMargins cadre(1, 20, 1, 5);
    struct Cas {
        const char* quoi;
        QRect fenetre;
        QRect disponible;
        bool redimensionnable;
        QRect attendu;
    };
    const Cas cas[] = {
        {"déjà dedans", QRect(100, 100, 400, 300), QRect(0, 0, 1366, 768), true, QRect(100, 100, 400, 300)},
        {"barre de titre au-dessus de l'écran", QRect(144, 0, 1058, 728), QRect(0, 0, 1366, 768), true,
         QRect(144, 20, 1058, 728)},
        {"trop haute pour un netbook", QRect(0, 0, 1058, 728), QRect(0, 0, 1024, 600), true, QRect(1, 20, 1022, 575)},
        {"fixe et trop haute : le titre d'abord", QRect(10, 10, 994, 700), QRect(0, 0, 1024, 600), false,
         QRect(10, 20, 994, 700)},
        {"dépasse à droite et en bas", QRect(900, 500, 400, 300), QRect(0, 0, 1024, 600), false,
         QRect(623, 295, 400, 300)},
        {"écran décalé (barre des tâches en haut)", QRect(0, 0, 800, 500), QRect(0, 30, 1920, 1050), true,
         QRect(1, 50, 800, 500)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const QRect r = PlacementDansEcran(c.fenetre, cadre, c.disponible, c.redimensionnable, QSize(200, 150));
        EXPECT_EQ(r, c.attendu);
        if (r.height() + 25 <= c.disponible.height()) {
            EXPECT_TRUE(c.disponible.contains(r.marginsAdded(cadre)));
        }
    }
}

// A window without a minimise box that the window manager minimises anyway
// comes back at once: the quiz never leaves the screen.
TEST_F(TousLesEcrans, UneFenetreSansReductionNeResteJamaisReduite)
{
    InstalleGardeEcran();
    for (const FenetreCatalogue& f : Catalogue()) {
        if (!f.sansReduction)
            continue;
        SCOPED_TRACE(f.nom.toStdString());
        std::unique_ptr<QDialog> w = f.ouvre(d.ctx());
        w->show();
        QCoreApplication::processEvents();
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        EXPECT_FALSE(w->isMinimized());
        EXPECT_TRUE(w->isVisible());
    }
}

// Labels, pictures and frames shown have a name too (a screen reader meets
// them while reading the window); an empty one is hidden.
TEST_F(TousLesEcrans, ChaqueEtiquetteEtCadreMontreAUnNom)
{
    for (const FenetreCatalogue& f : Catalogue()) {
        SCOPED_TRACE(f.nom.toStdString());
        std::unique_ptr<QDialog> w = f.ouvre(d.ctx());
        w->show();
        QCoreApplication::processEvents();
        for (QFrame* c : w->findChildren<QFrame*>()) {
            if (!c->isVisibleTo(w.get()) || c->window() != w.get())
                continue;
            if (qobject_cast<QAbstractScrollArea*>(c) || c->inherits("QAbstractSpinBox"))
                continue;   // lists and text boxes: checked as focusable controls
            if (c->frameShape() == QFrame::HLine || c->frameShape() == QFrame::VLine)
                continue;   // separators: read as such
            EXPECT_FALSE(nomAccessible(c).trimmed().isEmpty())
                << "sans nom : " << c->objectName().toStdString() << " (" << c->metaObject()->className() << ")";
        }
    }
}
