// Actualiseur: the updater. It fetches the update archives it has not
// received yet from the depot server, installs them by their scripts and
// rebuilds the questionnaire index. It finds everything relative to its own
// folder, which is the application folder of OKA2012.
//
// With OKA6_ACTUALISEUR_AUTO=1 in its environment it runs unattended: it
// presses its own buttons (search, connect, close, quit) in order. This is
// how a scheduled task, or a test, runs a whole update without anybody at
// the screen; a message box still waits for an answer.
#include "Contexte.h"
#include "Ecran.h"
#include "Depart_MAJ.h"
#include "Installation.h"
#include "Interaction.h"
#include "Journal.h"
#include "Partage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Actualiseur"));
    QApplication::setOrganizationName(QStringLiteral("Norvelia"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Every window wholly on the screen, frame included.
    oka::InstalleGardeEcran();

    QTranslator qt;
    if (qt.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt);

    oka::InteractionQt interaction;
    oka::Interaction::installe(&interaction);

    oka::Contexte ctx;
    oka::DossiersActualiseur(ctx, QCoreApplication::applicationDirPath());
    ctx.config = oka::Configuration::charge(ctx.dossierRessources);
    // A link planted in the shared MAJ/ or exercices/ in the place of a file
    // being written: a line of the history; a box when the history itself
    // cannot take it.
    const oka::Journal historique(ctx.dossierMAJ, oka::PREFIXE_HISTORIQUE);
    oka::fixeSignalementLien([historique](const QString& chemin) {
        if (!historique.ligne(QStringLiteral("> Lien symbolique laissé tel quel, rien n'a été écrit à travers lui : ")
                              + chemin))
            oka::afficheLienRefuse(chemin);
    });

    oka::Depart_MAJ fenetre(ctx);
    fenetre.demarre();
    if (qEnvironmentVariable("OKA6_ACTUALISEUR_AUTO") == QLatin1String("1")) {
        fenetre.fixeAutomatique(true);
        QTimer::singleShot(0, &fenetre, [&fenetre] {
            fenetre.recherche();
            if (!fenetre.arret())
                fenetre.accept();
        });
    }
    fenetre.exec();
    return fenetre.arret() ? 1 : 0;
}
