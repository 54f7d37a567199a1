// OKA2012: the pupil and teacher program.
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "Ecran.h"
#include "Fenetres.h"
#include "Interaction.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OKA2012"));
    QApplication::setApplicationVersion(QStringLiteral(OKA6_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Norvelia"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Every window wholly on the screen, frame included.
    oka::InstalleGardeEcran();

    // Qt's own texts (Oui, Non, Annuler, file dialogs) in French.
    QTranslator qt;
    if (qt.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt);

    oka::InteractionQt interaction;
    oka::Interaction::installe(&interaction);

    oka::Contexte ctx;
    ctx.fixeDossierApplication(QCoreApplication::applicationDirPath());
    ctx.config = oka::Configuration::charge(ctx.dossierRessources);
    oka::InstalleFenetres(ctx);

    oka::Choix_Eleve fenetre(ctx);
    if (!fenetre.demarre())
        return 0;
    fenetre.show();
    return app.exec();
}
