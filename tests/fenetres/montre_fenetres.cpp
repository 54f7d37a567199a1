// Shows every window of the catalogue in turn, on the real display, for
// scripts/fenetres.sh: for each window it prints
//   FENETRE <objectName> <X window id of the client> <sansReduction 0|1> <sansFermeture 0|1>
// once the window is shown and framed, then waits for a line on its standard
// input before it closes the window and opens the next (its events go on
// meanwhile, so that the script can act on the window). "FIN" ends the list.
// Arguments: objectNames to show (all when none).
#include "Catalogue.h"
#include "Ecran.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QStyleFactory>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>
#include <cstdio>

namespace {

void attend(int ms)
{
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

// Waits for a line on the standard input, letting the windows' events run.
void attendLigne()
{
    QSocketNotifier n(0, QSocketNotifier::Read);
    bool fin = false;
    QObject::connect(&n, &QSocketNotifier::activated, [&fin] {
        char c = 0;
        const ssize_t lu = ::read(0, &c, 1);
        if (lu <= 0 || c == '\n')
            fin = true;
    });
    while (!fin)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
        attend(500);   // mapped, framed, placed again by the screen guard
        std::printf("FENETRE %s %llu %d %d\n", qPrintable(f.nom), static_cast<unsigned long long>(w->winId()),
                    f.sansReduction ? 1 : 0, f.sansFermeture ? 1 : 0);
        std::fflush(stdout);
        attendLigne();
        w->hide();
        w.reset();
        attend(50);
    }
    std::printf("FIN\n");
    std::fflush(stdout);
    return 0;
}
