#include "Consultation.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Interaction.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kPasImprimante = QStringLiteral(
    "Aucune imprimante n'est installée sur cet ordinateur.\n"
    "Installez une imprimante (ou choisissez une imprimante par défaut), puis recommencez.");
const QString kEchecImpression = QStringLiteral(
    "L'impression n'a pas pu commencer.\nVérifiez que l'imprimante est allumée et prête, puis recommencez.");

} // namespace

bool ImprimeLignes(QPrinter& imprimante, const QStringList& lignes)
{
    QPainter p;
    if (!p.begin(&imprimante))
        return false;
    QFont police(QStringLiteral("Arial"));
    police.setPointSizeF(8);
    p.setFont(police);
    const QFontMetrics fm(police, &imprimante);
    const QRect page = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
    const int hauteur = fm.lineSpacing();
    int y = 0;
    for (const QString& ligne : lignes) {
        if (y + hauteur > page.height()) {
            imprimante.newPage();
            y = 0;
        }
        p.drawText(0, y + fm.ascent(), ligne);
        y += hauteur;
    }
    return p.end();
}

std::unique_ptr<QPrinter> ImprimanteParDefaut()
{
    const QString fichier = qEnvironmentVariable("OKA_IMPRIMANTE_PDF");
    if (!fichier.isEmpty()) {
        auto imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
        imprimante->setOutputFormat(QPrinter::PdfFormat);
        imprimante->setOutputFileName(fichier);
        return imprimante;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto imprimante = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    imprimante->setDocName(Contexte::titrePrincipal());
    return imprimante;
}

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
    setWindowTitle(windowTitle() + QStringLiteral("Consultation du bilan"));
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
    std::unique_ptr<QPrinter> imprimante = ImprimanteParDefaut();
    if (!imprimante) {
        ui().message(this, windowTitle(), kPasImprimante, Icone::Avertissement, Boutons::Ok);
        return;
    }
    bool imprime = false;
    {
        Sablier sablier;
        imprime = ImprimeLignes(*imprimante, lignes());
    }
    if (!imprime)
        ui().message(this, windowTitle(), kEchecImpression, Icone::Avertissement, Boutons::Ok);
}

} // namespace oka
