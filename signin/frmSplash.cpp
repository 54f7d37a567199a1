#include "frmSplash.h"

#include "Apparence.h"
#include "BoutonImage.h"
#include "Contexte.h"
#include "Ecran.h"
#include "Fichiers.h"
#include "Lanceur.h"
#include "NombresVB.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace oka {

QString frmSplash::texteVersion(const QString& version, const QDate& date)
{
    return QStringLiteral(" Version ") + version + QStringLiteral(" du ") + DateJJMMAAAA(date, QLatin1Char('-'));
}

frmSplash::frmSplash(Contexte& ctx, int delai, QWidget* parent)
    // A fixed dialog: a title bar with its close box, no minimise or maximise
    // box; a tool window stays out of the task bar.
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , ctx_(ctx)
    , delai_(delai)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* imgLogo = new BoutonImage(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setInfobulle(ctx.config.auteurWeb);
    auto* lblProductName = new QLabel(this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont titre(QStringLiteral("Arial"));
    titre.setPointSizeF(16);
    titre.setBold(true);
    lblProductName->setFont(titre);
    auto* lblVersion = new QLabel(QStringLiteral(" Version"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* lblModule = new QLabel(this);
    lblModule->setObjectName(QStringLiteral("Lbl_Module"));
    auto* lblCopyright = new QLabel(this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    auto* commentaire = new QLabel(this);
    commentaire->setObjectName(QStringLiteral("Etiq_Commentaire"));
    timUnload_ = new QTimer(this);
    timUnload_->setObjectName(QStringLiteral("timUnload"));
    timUnload_->setSingleShot(true);

    auto* grille = new QGridLayout(this);
    grille->setContentsMargins(18, 18, 18, 18);
    grille->setHorizontalSpacing(18);
    grille->addWidget(imgLogo, 0, 0, 5, 1, Qt::AlignTop);
    grille->addWidget(lblProductName, 0, 1);
    grille->addWidget(lblVersion, 1, 1);
    grille->addWidget(lblModule, 2, 1);
    grille->addWidget(lblCopyright, 3, 1);
    grille->addWidget(commentaire, 4, 1);

    // Each step keeps its design text when it fails.
    AppliqueApparence(this, ctx);
    setWindowTitle(windowTitle() + QStringLiteral(" - A propos..."));
    const QFileInfo programme(QCoreApplication::applicationFilePath());
    lblVersion->setText(texteVersion(QCoreApplication::applicationVersion(), programme.lastModified().date()));
    lblModule->setText(programme.completeBaseName());
    lblCopyright->setText(QCoreApplication::translate("OKA6", "Copyright © 2012-2026 Norvelia. Tous droits réservés.")
                          + QLatin1Char('\n') + QCoreApplication::organizationName());
    lblProductName->setText(Contexte::titrePrincipal());
    commentaire->setText(ctx.config.auteurWeb + QLatin1Char('\n') + ctx.config.auteurMel);
    const QString logo = resoutNom(ctx.dossierRessources, QStringLiteral("LogoNorvelia.gif"));
    QPixmap p;
    if (QFileInfo(logo).isFile() && p.load(logo))
        imgLogo->setImage(p);
    connect(imgLogo, &QAbstractButton::clicked, this, [this] { LanceDocument(ctx_.config.auteurWeb); });
    connect(timUnload_, &QTimer::timeout, this, &QDialog::accept);
    setFixedSize(sizeHint());
}

void frmSplash::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on the screen, frame included, not on the window behind it
    // (the sign-in window is not on the screen yet at start-up). Again until
    // the window manager has framed it: it may place the window itself when
    // it frames it, and the frame is only known then (later on a busy
    // computer), three seconds at most. Nobody can have moved the box before
    // it has its title bar, and once it has, one more centring ends this.
    CentreDansEcran(this);
    auto* recentre = new QTimer(this);
    recentre->setInterval(100);
    connect(recentre, &QTimer::timeout, this, [this, recentre, essais = 0]() mutable {
        const bool cadre = CadreConnu(this);
        CentreDansEcran(this);
        if (cadre || ++essais >= 30) {
            recentre->stop();
            recentre->deleteLater();
        }
    });
    recentre->start();
    timUnload_->start(delai_);
}

void frmSplash::keyPressEvent(QKeyEvent*)
{
    accept();
}

} // namespace oka
