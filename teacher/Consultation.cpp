#include "Consultation.h"

#include "Apparence.h"
#include "Contexte.h"
#include "ImpressionLignes.h"
#include "Modules.h"
#include "Interaction.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kPasImprimante = QStringLiteral(
    "Aucune imprimante n'est installée sur cet ordinateur.\n"
    "Installez une imprimante (ou choisissez une imprimante par défaut), puis recommencez.");
const QString kEchecImpression = QStringLiteral(
    "L'impression n'a pas pu commencer.\nVérifiez que l'imprimante est allumée et prête, puis recommencez.");

// The module's file name in the application folder, without the platform's
// prefix and suffix.
const QString kModule = QStringLiteral("Impression");

// The printing module (libImpression.so, Impression.dll ...), loaded by the
// first print of a run and kept until the end.
ImpressionLignes* impression(QString& erreur)
{
    return moduleDuProgramme<ImpressionLignes>(kModule, erreur);
}

} // namespace

Consultation::Consultation(Contexte& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Consultation"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    liste_ = new QListWidget(this);
    liste_->setObjectName(QStringLiteral("Liste_affichage"));
    liste_->setAccessibleName(QStringLiteral("Lignes du bilan"));
    QFont fixe(QStringLiteral("Courier New"));
    fixe.setStyleHint(QFont::TypeWriter);
    fixe.setPointSizeF(9.75);
    liste_->setFont(fixe);
    QPalette pal = liste_->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 128));
    liste_->setPalette(pal);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);

    imprimer_ = new QPushButton(QStringLiteral("&Imprimer"), this);
    imprimer_->setObjectName(QStringLiteral("Btn_Imprimer"));
    fermer_ = new QPushButton(QStringLiteral("&Fermer"), this);
    fermer_->setObjectName(QStringLiteral("btn_Fermer"));
    fermer_->setDefault(true);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(imprimer_);
    boutons->addWidget(fermer_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(liste_, 1);
    l->addLayout(boutons);

    // About 90 characters of the fixed-pitch font across, within the screen.
    const QFontMetrics fm(fixe);
    resize(fm.horizontalAdvance(QString(92, QLatin1Char('0'))) + 60, 520);

    connect(imprimer_, &QPushButton::clicked, this, &Consultation::imprime);
    connect(fermer_, &QPushButton::clicked, this, &QDialog::accept);

    AppliqueApparence(this, ctx_);
    // " - " between the two, as in every other caption.
    setWindowTitle(windowTitle() + QStringLiteral(" - Consultation du bilan"));
}

Consultation::~Consultation() = default;

void Consultation::ajoute(const QString& ligne)
{
    liste_->addItem(ligne);
}

void Consultation::efface()
{
    liste_->clear();
}

QStringList Consultation::lignes() const
{
    QStringList r;
    for (int i = 0; i < liste_->count(); ++i)
        r << liste_->item(i)->text();
    return r;
}

void Consultation::imprime()
{
    QString raison;
    ImpressionLignes::Issue issue = ImpressionLignes::Issue::Echec;
    {
        Sablier sablier;
        ImpressionLignes* m = impression(raison);
        if (m)
            issue = m->imprime(lignes(), Contexte::titrePrincipal());
    }
    if (!raison.isEmpty()) {
        // The program's files are not whole.
        ui().message(this, windowTitle(),
                     QStringLiteral("Le module d'impression (") + kModule
                         + QStringLiteral(") est absent du dossier du programme ou ne peut être chargé (") + raison
                         + QStringLiteral(").\nUne réinstallation du logiciel est nécessaire."),
                     Icone::Avertissement, Boutons::Ok);
        return;
    }
    if (issue == ImpressionLignes::Issue::PasImprimante)
        ui().message(this, windowTitle(), kPasImprimante, Icone::Avertissement, Boutons::Ok);
    else if (issue == ImpressionLignes::Issue::Echec)
        ui().message(this, windowTitle(), kEchecImpression, Icone::Avertissement, Boutons::Ok);
}

} // namespace oka
