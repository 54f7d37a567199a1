#include "Bilan_Histogramme.h"

#include "Apparence.h"
#include "Bilan.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "GraphiqueBarres.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "LigneCSV.h"
#include "RapportsPDF.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace oka {

namespace {

const QString kNomCSV = QStringLiteral("Bilan.csv");

QPushButton* bouton(QWidget* parent, const QString& nom, const QString& texte, const QString& infobulle)
{
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    b->setToolTip(infobulle);
    b->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
    b->setAutoDefault(false);
    return b;
}

// The pupil file named in the hand-over text, found without regard to case.
QString surDisque(const QString& chemin)
{
    const QString c = normaliseSeparateurs(chemin);
    const qsizetype p = c.lastIndexOf(QLatin1Char('/'));
    return p < 0 ? c : resoutNom(c.left(p + 1), c.mid(p + 1));
}

} // namespace

Bilan_Histogramme::Bilan_Histogramme(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Bilan_Histogramme"));
    construit();
    AppliqueApparence(this, ctx_);

    fichier_ = LitCle(QStringLiteral("[NOMFIC_BILAN]"), ctx_.transfert);
    nom_ = LitCle(QStringLiteral("[NOM_ELEVE]"), ctx_.transfert);
    setWindowTitle(QStringLiteral("OKA6 - Bilan de ") + nom_);
    Sablier sablier;
    if (!fichier_.isEmpty())
        fiche_ = LisFiche(surDisque(fichier_));
    titres_ = Titres::charge(ctx_);
    for (const QString& element : ListeTitres({&fiche_.resultats}, titres_)) {
        auto* item = new QListWidgetItem(element.left(LARGEUR_TITRE_BILAN).trimmed(), romans_);
        item->setData(Qt::UserRole, element);
    }
    options_[0]->setChecked(true);
    romans_->setCurrentRow(0);
    calcule();
    connect(romans_, &QListWidget::currentRowChanged, this, &Bilan_Histogramme::choisitTitre);
    connect(this, &QDialog::finished, this, [this] { ctx_.transfert.clear(); });
    TailleFenetreBilan(this, QSize(1000, 580));
    romans_->setFocus();
}

void Bilan_Histogramme::construit()
{
    setModal(true);
    setMinimumSize(700, 440);
    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(10, 10, 10, 10);
    principal->setSpacing(12);

    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(6);
    romans_ = ListeTitresLus(this, gauche);
    OptionsBilan(this, gauche, NOMBRE_OPTIONS_ELEVE, LibelleOptionEleve, options_, etiq_, [this](int n) { choisitOption(n); });

    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("Etiq_Total"));
    QFont gras = total_->font();
    gras.setBold(true);
    total_->setFont(gras);
    total_->setWordWrap(true);
    gauche->addWidget(total_);

    complet_ = new QLabel(this);
    complet_->setObjectName(QStringLiteral("Etiq_Complet"));
    complet_->setWordWrap(true);
    complet_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    complet_->setMinimumHeight(60);
    complet_->setFrameShape(QFrame::StyledPanel);
    complet_->setMargin(4);
    complet_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gauche->addWidget(complet_, 1);

    csv_ = bouton(this, QStringLiteral("Btn_CSV"), QStringLiteral("Exporter en &CSV"),
                  QStringLiteral("Exporte le bilan complet de l'élève au format CSV pour l'ouvrir par le tableur par "
                                 "défaut."));
    imprimer_ = bouton(this, QStringLiteral("Btn_Imprimer"), QStringLiteral("&Imprimer (PDF)"),
                       QStringLiteral("Crée le bilan au format PDF pour l'imprimer."));
    quitter_ = bouton(this, QStringLiteral("Btn_Quitter"), QStringLiteral("&Quitter"), QStringLiteral("Quitter"));
    auto* ligne1 = new QHBoxLayout;
    ligne1->addWidget(csv_);
    ligne1->addWidget(imprimer_);
    gauche->addLayout(ligne1);
    gauche->addWidget(quitter_);
    // The left column keeps its width whatever the explanation's length,
    // so that the chart has the rest of the window.
    auto* colonne = new QWidget(this);
    colonne->setObjectName(QStringLiteral("Colonne"));
    gauche->setContentsMargins(0, 0, 0, 0);
    colonne->setLayout(gauche);
    colonne->setFixedWidth(std::max(300, romans_->minimumWidth() + 24));
    principal->addWidget(colonne, 0);

    auto* droite = new QVBoxLayout;
    droite->setSpacing(4);
    suivante_ = bouton(this, QStringLiteral("Btn_Suivante"), QStringLiteral("▲ Plus &récents"),
                       QStringLiteral("Bilans suivants"));
    precedente_ = bouton(this, QStringLiteral("Btn_Precedente"), QStringLiteral("▼ Plus &anciens"),
                         QStringLiteral("Bilans précédents"));
    graphique_ = new GraphiqueBarres(true, this);
    auto* haut = new QHBoxLayout;
    haut->addStretch(1);
    haut->addWidget(suivante_);
    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(precedente_);
    droite->addLayout(haut);
    droite->addWidget(graphique_, 1);
    droite->addLayout(bas);
    principal->addLayout(droite, 1);
    for (QPushButton* b : {suivante_, precedente_}) {
        QSizePolicy p = b->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        b->setSizePolicy(p);
    }

    connect(precedente_, &QPushButton::clicked, this, &Bilan_Histogramme::pagePrecedente);
    connect(suivante_, &QPushButton::clicked, this, &Bilan_Histogramme::pageSuivante);
    connect(csv_, &QPushButton::clicked, this, &Bilan_Histogramme::exporte);
    connect(imprimer_, &QPushButton::clicked, this, &Bilan_Histogramme::imprime);
    connect(quitter_, &QPushButton::clicked, this, &Bilan_Histogramme::quitte);
    connect(graphique_, &GraphiqueBarres::rangeeCliquee, this, &Bilan_Histogramme::clicRangee);

    QWidget* avant = romans_;
    for (int n = 0; n < NOMBRE_OPTIONS_ELEVE; ++n) {
        setTabOrder(avant, options_[n]);
        avant = options_[n];
    }
    setTabOrder(avant, suivante_);
    avant = suivante_;
    for (int i = 0; i < 20; ++i) {
        setTabOrder(avant, graphique_->etiquette(i));
        avant = graphique_->etiquette(i);
    }
    setTabOrder(avant, precedente_);
    setTabOrder(precedente_, csv_);
    setTabOrder(csv_, imprimer_);
    setTabOrder(imprimer_, quitter_);
}

bool Bilan_Histogramme::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int n = 0; n < NOMBRE_OPTIONS_ELEVE; ++n)
            if (o == etiq_[n]) {
                choisitOption(n);
                return true;
            }
    }
    return QDialog::eventFilter(o, e);
}

QString Bilan_Histogramme::total() const
{
    return total_->text();
}

int Bilan_Histogramme::option() const
{
    for (int n = 0; n < NOMBRE_OPTIONS_ELEVE; ++n)
        if (options_[n]->isChecked())
            return n;
    return 0;
}

void Bilan_Histogramme::choisitTitre(int)
{
    calcule();
}

void Bilan_Histogramme::choisitOption(int n)
{
    if (n >= 0 && n < NOMBRE_OPTIONS_ELEVE && !options_[n]->isChecked())
        options_[n]->setChecked(true);
    calcule();
}

void Bilan_Histogramme::calcule()
{
    Sablier sablier;
    const int n = option();
    const QListWidgetItem* item = romans_->currentItem();
    const QString cle = item ? CleElementTitre(item->data(Qt::UserRole).toString()) : CLE_TOUT;
    liste_ = ListeEleve(fiche_.resultats, cle);
    histogramme_ = CalculeHistogramme(fiche_.resultats, cle, n, titres_);
    complet_->clear();
    total_->clear();
    graphique_->efface();
    pagination_.commence(int(histogramme_.items.size()));
    if (histogramme_.items.isEmpty()) {
        complet_->setText(PAS_DE_RESULTAT);
        dessine({});
        return;
    }
    complet_->setText(ExplicationStatistique(n));
    total_->setText(histogramme_.total);
    dessine(pagination_.page());
}

void Bilan_Histogramme::dessine(const QList<int>& lignes)
{
    graphique_->efface();
    for (int i = 0; i < lignes.size(); ++i) {
        const QString& item = histogramme_.items[lignes[i]];
        graphique_->afficheRangee(i, LegendeHistogramme(item), ScoreHistogramme(item));
        graphique_->etiquette(i)->setProperty("det", DetailHistogramme(item));
    }
    precedente_->setVisible(pagination_.precedenteVisible());
    suivante_->setVisible(pagination_.suivanteVisible());
    const bool quelque = !histogramme_.items.isEmpty();
    csv_->setEnabled(quelque);
    imprimer_->setEnabled(quelque);
}

void Bilan_Histogramme::pagePrecedente()
{
    if (!pagination_.precedenteVisible())
        return;
    dessine(pagination_.page());
    if (!precedente_->isVisible() && suivante_->isVisible())
        suivante_->setFocus();
}

void Bilan_Histogramme::pageSuivante()
{
    if (!pagination_.suivanteVisible())
        return;
    dessine(pagination_.pageAuDessus());
    if (!suivante_->isVisible() && precedente_->isVisible())
        precedente_->setFocus();
}

void Bilan_Histogramme::clicRangee(int i)
{
    EtiquetteBarre* e = graphique_->etiquette(i);
    if (!e->isVisible())
        return;
    complet_->setText(e->text());
    graphique_->montrePointeur(i);
}

void Bilan_Histogramme::exporte()
{
    if (histogramme_.items.isEmpty())
        return;
    const QString sep = SeparateurCSV(ctx_);
    QStringList rangees;
    for (const QString& r : RangeesHistogrammeCSV(histogramme_.items, nom_, total_->text()))
        rangees << LigneCSV(r, sep);
    const QString chemin = ctx_.dossierDocuments + kNomCSV;
    if (!EcritCSV(chemin, rangees)) {
        ui().message(this, windowTitle(), EchecEcriture(kNomCSV, ctx_.dossierDocuments), Icone::Avertissement,
                     Boutons::Ok);
        return;
    }
    if (ui().message(this, windowTitle(), QuestionOuvrirCSV(kNomCSV, ctx_.dossierDocuments), Icone::Question,
                     Boutons::OuiNon)
        == Reponse::Oui)
        LanceDocument(chemin);
}

void Bilan_Histogramme::imprime()
{
    if (histogramme_.items.isEmpty())
        return;
    const QString chemin = ctx_.dossierDocuments + NOM_BILAN_PDF;
    if (!EcritBilanElevePDF(ctx_, chemin, nom_, windowTitle(), histogramme_.items, pagination_.position(),
                            total_->text())) {
        ui().message(this, windowTitle(), EchecEcriture(NOM_BILAN_PDF, ctx_.dossierDocuments), Icone::Avertissement,
                     Boutons::Ok);
        return;
    }
    if (ui().message(this, windowTitle(), QuestionOuvrirPDF(ctx_.dossierDocuments), Icone::Question, Boutons::OuiNon)
        == Reponse::Oui)
        LanceDocument(chemin);
}

void Bilan_Histogramme::quitte()
{
    ctx_.transfert.clear();
    accept();
}

} // namespace oka
