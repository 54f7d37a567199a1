// Shows every window of the catalogue in turn, on the real display, for
// scripts/fenetres.sh: for each window it prints
//   FENETRE <objectName> <X window id of the client> <sansReduction 0|1> <sansFermeture 0|1>
// once the window is shown and framed, then waits for a line on its standard
// input before it closes the window and opens the next. "FIN" ends the list.
// Arguments: objectNames to show (all when none).
#include "Catalogue.h"
#include "Ecran.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void attend(int ms)
{
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OKA2012"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    oka::InstalleGardeEcran();

    const QStringList demandees = app.arguments().mid(1);
    oka::test::InteractionMuette ui;
    oka::test::DossierTest d;
    oka::test::PrepareInstallation(d);
    for (const oka::test::FenetreCatalogue& f : oka::test::Catalogue()) {
        if (!demandees.isEmpty() && !demandees.contains(f.nom))
            continue;
        std::unique_ptr<QDialog> w = f.ouvre(d.ctx());
        w->show();
        attend(900);   // mapped, framed, placed again by the screen guard
        std::printf("FENETRE %s %llu %d %d\n", qPrintable(f.nom), static_cast<unsigned long long>(w->winId()),
                    f.sansReduction ? 1 : 0, f.sansFermeture ? 1 : 0);
        std::fflush(stdout);
        std::string ligne;
        std::getline(std::cin, ligne);
        w->hide();
        w.reset();
        attend(50);
    }
    std::printf("FIN\n");
    std::fflush(stdout);
    return 0;
}
