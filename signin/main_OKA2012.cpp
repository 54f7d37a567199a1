// OKA2012: the pupil and teacher program.
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "Ecran.h"
#include "Fenetres.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "Partage.h"
#include "MontagePartage.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

// OKA_COMPTE_FICHIERS set: the file operations of the run (all, then those
// in the establishment folder) on the error output, one line each.
void ImprimeComptes()
{
    if (qEnvironmentVariableIsEmpty("OKA_COMPTE_FICHIERS"))
        return;
    std::fprintf(stderr, "fichiers tout : %s\n", qPrintable(oka::compteFichiers(false).texte()));
    std::fprintf(stderr, "fichiers etablissement : %s\n", qPrintable(oka::compteFichiers(true).texte()));
}

// OKA_FIN_A_L_AFFICHAGE set (to anything but empty): the program prints
// "affichee" on its standard output and ends as soon as the sign-in window
// has been painted once. This is how the start-up time is measured (the
// benchmark starts the real program on the offscreen platform and times it
// to that line); nothing of the ending (update reminder, updater swap) runs.
class FinALAffichage : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !fait_) {
            fait_ = true;
            QMetaObject::invokeMethod(
                qApp, [] {
                    std::fputs("affichee\n", stdout);
                    std::fflush(stdout);
                    ImprimeComptes();
                    // Nothing queued after the first paint (the about box) is run.
                    QCoreApplication::removePostedEvents(nullptr);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool fait_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    // The style set before the application exists: it is then the only one
    // made (no default style looked for among the plugins first).
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication app(argc, argv);
    // Qt's plugins are the system's: the program's folder holds none (its
    // own modules are loaded by their full path), and on a school's share
    // each folder Qt would look for there after the platform's own (styles,
    // accessible…) is a round trip.
    QCoreApplication::removeLibraryPath(QCoreApplication::applicationDirPath());
    QApplication::setApplicationName(QStringLiteral("OKA2012"));
    QApplication::setApplicationVersion(QStringLiteral(OKA6_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Norvelia"));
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
    // A link planted in a shared folder in the place of a file being written.
    oka::fixeSignalementLien(oka::afficheLienRefuse);

    // The whole start, to the window's first filling, is one operation on
    // the folders: the application folder and ressources/ are listed once
    // (the sweep of leftovers lists them anyway) and every lookup in them is
    // answered from that listing, not by a look at each name.
    auto demarrage = std::make_unique<oka::OperationDossiers>();
    oka::Contexte ctx;
    oka::prendListage(oka::avecSeparateurFinal(oka::normaliseSeparateurs(QCoreApplication::applicationDirPath())));
    ctx.fixeDossierApplication(QCoreApplication::applicationDirPath());
    oka::prendListage(ctx.dossierRessources);
    ctx.config = oka::Configuration::charge(ctx.dossierRessources);
    oka::InstalleFenetres(ctx);

    oka::Choix_Eleve fenetre(ctx);
    if (!fenetre.demarre())
        return 0;
    demarrage.reset();
    FinALAffichage fin;
    if (!qEnvironmentVariableIsEmpty("OKA_FIN_A_L_AFFICHAGE"))
        fenetre.installEventFilter(&fin);
    fenetre.show();
    // An establishment folder on a mount known to be unsafe for several
    // workstations: said once, when the window is there; the program goes on.
    if (qEnvironmentVariableIsEmpty("OKA_FIN_A_L_AFFICHAGE")) {
        const QString avertissement = oka::AvertissementMontage(ctx.dossierEtablissement);
        if (!avertissement.isEmpty())
            QTimer::singleShot(0, &fenetre, [&fenetre, avertissement] {
                oka::ui().message(&fenetre, fenetre.windowTitle(), avertissement, oka::Icone::Avertissement,
                                  oka::Boutons::Ok);
            });
    }
    const int code = app.exec();
    if (qEnvironmentVariableIsEmpty("OKA_FIN_A_L_AFFICHAGE"))
        ImprimeComptes();
    return code;
}
