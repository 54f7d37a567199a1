#include "Bilan.h"

#include "Apparence.h"
#include "Bilan_Histogramme.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "GraphiqueBarres.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "LigneCSV.h"
#include "NombresVB.h"
#include "RapportsPDF.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace oka {

namespace {

const QString kNomBilanCSV = QStringLiteral("Bilan.csv");
const QString kNomGeneral = QStringLiteral("Bilans_Général_OKA6.csv");

QPushButton* bouton(QWidget* parent, const QString& nom, const QString& texte, const QString& infobulle)
{
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    b->setToolTip(infobulle);
    b->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QFont PoliceTitres()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(9.75);
    return f;
}

QListWidget* ListeTitresLus(QWidget* fenetre, QVBoxLayout* colonne)
{
    auto* titreListe = new QLabel(QStringLiteral("&Titres lus :"), fenetre);
    auto* romans = new QListWidget(fenetre);
    romans->setObjectName(QStringLiteral("Liste_Romans"));
    romans->setAccessibleName(QStringLiteral("Titres lus"));
    romans->setFont(PoliceTitres());
    romans->setSelectionMode(QAbstractItemView::SingleSelection);
    romans->setMinimumWidth(QFontMetrics(PoliceTitres()).horizontalAdvance(QString(32, QLatin1Char('M'))));
    romans->setMaximumHeight(150);
    romans->setMinimumHeight(80);
    titreListe->setBuddy(romans);
    colonne->addWidget(titreListe);
    colonne->addWidget(romans);
    return romans;
}

void OptionsBilan(QWidget* fenetre, QVBoxLayout* colonne, int nombre, const std::function<QString(int)>& libelle,
                  QRadioButton** options, QLabel** etiq, const std::function<void(int)>& choix)
{
    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(6);
    grille->setVerticalSpacing(2);
    auto* groupe = new QButtonGroup(fenetre);
    for (int n = 0; n < nombre; ++n) {
        options[n] = new QRadioButton(fenetre);
        options[n]->setObjectName(QStringLiteral("Option_Res(%1)").arg(n));
        options[n]->setAccessibleName(libelle(n));
        groupe->addButton(options[n], n);
        etiq[n] = new QLabel(libelle(n), fenetre);
        etiq[n]->setObjectName(QStringLiteral("Etiq(%1)").arg(n));
        etiq[n]->setBuddy(options[n]);
        etiq[n]->installEventFilter(fenetre);
        grille->addWidget(options[n], n, 0);
        grille->addWidget(etiq[n], n, 1);
        QObject::connect(options[n], &QRadioButton::clicked, fenetre, [choix, n] { choix(n); });
    }
    grille->setColumnStretch(1, 1);
    colonne->addLayout(grille);
}

void TailleFenetreBilan(QWidget* fenetre, QSize voulue)
{
    QScreen* ecran = fenetre->screen() ? fenetre->screen() : QGuiApplication::primaryScreen();
    QRect dispo = ecran ? ecran->availableGeometry() : QRect(0, 0, 1024, 600);
    // Room for the frame the window manager adds.
    const int cadre = 8;
    const int titre = fenetre->style()->pixelMetric(QStyle::PM_TitleBarHeight) + cadre;
    const QSize maxi(dispo.width() - 2 * cadre, dispo.height() - titre - cadre);
    const QSize s = voulue.boundedTo(maxi).expandedTo(fenetre->minimumSizeHint().boundedTo(maxi));
    fenetre->resize(s);
    fenetre->move(dispo.left() + (dispo.width() - s.width()) / 2 - cadre,
                  dispo.top() + std::max(0, (dispo.height() - s.height() - titre) / 2));
}

Bilan::Bilan(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Bilan"));
    construit();
    AppliqueApparence(this, ctx_);

    // Opening: the group code comes alone in the hand-over text.
    const long long g = std::clamp<long long>(ValEntier(ctx_.transfert.trimmed()), 0, 99);
    groupe_ = Chiffres(g, 2);
    Sablier sablier;
    donnees_ = LisGroupeBilan(ctx_, groupe_);
    titres_ = Titres::charge(ctx_);
    setWindowTitle(QStringLiteral("OKA6 - Rallye lecture - Bilan du groupe ") + donnees_.nom);
    QList<const QStringList*> listes;
    for (int i = 0; i < ELEVES_PAR_GROUPE; ++i) {
        noms_[i] = donnees_.eleves[i].nom;
        listes << &donnees_.eleves[i].resultats;
    }
    for (const QString& element : ListeTitres(listes, titres_)) {
        auto* item = new QListWidgetItem(element.left(LARGEUR_TITRE_BILAN).trimmed(), romans_);
        item->setData(Qt::UserRole, element);
    }
    options_[0]->setChecked(true);
    romans_->setCurrentRow(0);
    chargeTravail();
    connect(romans_, &QListWidget::currentRowChanged, this, &Bilan::choisitTitre);
    connect(this, &QDialog::finished, this, [this] { ctx_.transfert.clear(); });
    TailleFenetreBilan(this, QSize(1000, 580));
    romans_->setFocus();
}

void Bilan::construit()
{
    setModal(true);
    setMinimumSize(700, 440);
    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(10, 10, 10, 10);
    principal->setSpacing(12);

    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(6);
    romans_ = ListeTitresLus(this, gauche);
    OptionsBilan(this, gauche, NOMBRE_STATISTIQUES, LibelleStatistique, options_, etiq_, [this](int n) { choisitStatistique(n); });

    complet_ = new QLabel(this);
    complet_->setObjectName(QStringLiteral("Etiq_Complet"));
    complet_->setWordWrap(true);
    complet_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    complet_->setMinimumHeight(60);
    complet_->setFrameShape(QFrame::StyledPanel);
    complet_->setMargin(4);
    gauche->addWidget(complet_, 1);
    // Entries left out of the counts because their score is damaged.
    abimes_ = new QLabel(this);
    abimes_->setObjectName(QStringLiteral("Etiq_Abimes"));
    abimes_->setWordWrap(true);
    abimes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QPalette p = abimes_->palette();
        p.setColor(QPalette::WindowText, QColor(160, 0, 0));
        abimes_->setPalette(p);
    }
    abimes_->hide();
    gauche->addWidget(abimes_);

    csv_ = bouton(this, QStringLiteral("Btn_CSV"), QStringLiteral("Exporter le &classement (CSV)"),
                  QStringLiteral("Exporte le bilan complet de l'élève au format CSV pour l'ouvrir par le tableur par "
                                 "défaut."));
    imprimer_ = bouton(this, QStringLiteral("Btn_Imprimer"), QStringLiteral("&Imprimer (PDF)"),
                       QStringLiteral("Crée le bilan au format PDF pour l'imprimer."));
    exportCsv_ = bouton(this, QStringLiteral("Btn_Export_CSV"), QStringLiteral("&Export CSV général des bilans"),
                        QStringLiteral("Crée un fichier CSV des résultats de tous les groupes depuis la date de "
                                       "départ."));
    quitter_ = bouton(this, QStringLiteral("Btn_Quitter"), QStringLiteral("&Quitter"), QStringLiteral("Quitter"));
    auto* ligne1 = new QHBoxLayout;
    ligne1->addWidget(csv_);
    ligne1->addWidget(imprimer_);
    gauche->addLayout(ligne1);
    gauche->addWidget(exportCsv_);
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
    // The ranking reads from the end of Liste_Items: the lines before the
    // page (Btn_Precedente, "Bilans précédents") are the pupils below it,
    // the lines after it (Btn_Suivante, "Bilans suivants") those above.
    suivante_ = bouton(this, QStringLiteral("Btn_Suivante"), QStringLiteral("▲ Bilans &suivants"),
                       QStringLiteral("Bilans suivants"));
    precedente_ = bouton(this, QStringLiteral("Btn_Precedente"), QStringLiteral("▼ Bilans &précédents"),
                         QStringLiteral("Bilans précédents"));
    graphique_ = new GraphiqueBarres(false, this);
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
    // Each button keeps its place when the other one is hidden.
    for (QPushButton* b : {suivante_, precedente_}) {
        QSizePolicy p = b->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        b->setSizePolicy(p);
    }

    connect(precedente_, &QPushButton::clicked, this, &Bilan::pagePrecedente);
    connect(suivante_, &QPushButton::clicked, this, &Bilan::pageSuivante);
    connect(csv_, &QPushButton::clicked, this, &Bilan::exporteBilan);
    connect(exportCsv_, &QPushButton::clicked, this, &Bilan::exporteGeneral);
    connect(imprimer_, &QPushButton::clicked, this, &Bilan::imprime);
    connect(quitter_, &QPushButton::clicked, this, &Bilan::quitte);
    connect(graphique_, &GraphiqueBarres::rangeeCliquee, this, &Bilan::ouvreEleve);

    // Reading order: titles, statistics, the chart's page above, its rows,
    // the page below, then the exports and the way out.
    QWidget* ordre[] = {romans_, options_[0], options_[1], options_[2], options_[3], options_[4], options_[5],
                        options_[6], suivante_};
    for (size_t i = 0; i + 1 < std::size(ordre); ++i)
        setTabOrder(ordre[i], ordre[i + 1]);
    QWidget* avant = suivante_;
    for (int i = 0; i < 20; ++i) {
        setTabOrder(avant, graphique_->etiquette(i));
        avant = graphique_->etiquette(i);
    }
    setTabOrder(avant, precedente_);
    setTabOrder(precedente_, csv_);
    setTabOrder(csv_, imprimer_);
    setTabOrder(imprimer_, exportCsv_);
    setTabOrder(exportCsv_, quitter_);
    for (int i = 0; i < 20; ++i)
        graphique_->etiquette(i)->setToolTip(QString());
}

bool Bilan::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int n = 0; n < NOMBRE_STATISTIQUES; ++n)
            if (o == etiq_[n]) {
                options_[n]->setChecked(true);
                choisitStatistique(n);
                return true;
            }
    }
    return QDialog::eventFilter(o, e);
}

int Bilan::statistique() const
{
    for (int n = 0; n < NOMBRE_STATISTIQUES; ++n)
        if (options_[n]->isChecked())
            return n;
    return 0;
}

void Bilan::choisitTitre(int)
{
    chargeTravail();
}

void Bilan::chargeTravail()
{
    Sablier sablier;
    const QListWidgetItem* item = romans_->currentItem();
    const QString cle = item ? CleElementTitre(item->data(Qt::UserRole).toString()) : CLE_TOUT;
    travail_ = ListeTravail(donnees_, cle);
    calcule();
}

void Bilan::choisitStatistique(int n)
{
    if (n >= 0 && n < NOMBRE_STATISTIQUES && !options_[n]->isChecked())
        options_[n]->setChecked(true);
    calcule();
}

void Bilan::calcule()
{
    Sablier sablier;
    const int n = statistique();
    items_ = CalculeStatistique(travail_, n, noms_, &eleves_);
    const QString abimes = TexteResultatsAbimes(ResultatsAbimes(travail_));
    abimes_->setText(abimes);
    abimes_->setVisible(!abimes.isEmpty());
    graphique_->efface();
    rangees_.clear();
    pagination_.commence(int(items_.size()));
    if (items_.isEmpty()) {
        complet_->setText(PAS_DE_RESULTAT);
        dessine({});
        return;
    }
    complet_->setText(ExplicationStatistique(n));
    dessine(pagination_.page());
}

void Bilan::dessine(const QList<int>& lignes)
{
    graphique_->efface();
    rangees_ = lignes;
    for (int i = 0; i < lignes.size(); ++i) {
        const QString& l = items_[lignes[i]];
        graphique_->afficheRangee(i, l, ValeurClassement(l));
        graphique_->etiquette(i)->setToolTip(
            QStringLiteral("Cliquez pour voir le bilan de ") + noms_[eleves_.value(lignes[i])] + QLatin1Char('.'));
    }
    precedente_->setVisible(pagination_.precedenteVisible());
    suivante_->setVisible(pagination_.suivanteVisible());
    csv_->setVisible(!items_.isEmpty());
    imprimer_->setVisible(!items_.isEmpty());
}

void Bilan::pagePrecedente()
{
    if (!pagination_.precedenteVisible())
        return;
    dessine(pagination_.page());
    if (!precedente_->isVisible() && suivante_->isVisible())
        suivante_->setFocus();
}

void Bilan::pageSuivante()
{
    if (!pagination_.suivanteVisible())
        return;
    dessine(pagination_.pageAuDessus());
    if (!suivante_->isVisible() && precedente_->isVisible())
        precedente_->setFocus();
}

void Bilan::exporteBilan()
{
    if (items_.isEmpty())
        return;
    const QString sep = SeparateurCSV(ctx_);
    QStringList rangees;
    {
        Sablier sablier;
        for (const QString& r : RangeesBilanCSV(items_, statistique()))
            rangees << LigneCSV(r, sep);
    }
    const QString chemin = ctx_.dossierDocuments + kNomBilanCSV;
    if (!EcritCSV(chemin, rangees)) {
        ui().message(this, windowTitle(), EchecEcriture(kNomBilanCSV, ctx_.dossierDocuments), Icone::Avertissement,
                     Boutons::Ok);
        return;
    }
    if (ui().message(this, windowTitle(), QuestionOuvrirCSV(kNomBilanCSV, ctx_.dossierDocuments), Icone::Question,
                     Boutons::OuiNon)
        == Reponse::Oui)
        LanceDocument(chemin);
}

void Bilan::exporteGeneral()
{
    const QString chemin = ctx_.dossierDocuments + kNomGeneral;
    ResultatExport r;
    {
        // The export lets window events run: the window takes no click meanwhile.
        Sablier sablier;
        setEnabled(false);
        r = ExportGeneral(ctx_, SeparateurCSV(ctx_), chemin);
        setEnabled(true);
    }
    if (r == ResultatExport::AucunBilan) {
        ui().message(this, windowTitle(), QStringLiteral("Aucun bilan n'a été trouvé"), Icone::Information,
                     Boutons::Ok);
        return;
    }
    if (r == ResultatExport::Echec) {
        ui().message(this, windowTitle(), EchecEcriture(kNomGeneral, ctx_.dossierDocuments), Icone::Avertissement,
                     Boutons::Ok);
        return;
    }
    if (r == ResultatExport::Illisible) {
        ui().message(this, windowTitle(), EchecLectureEtablissement(), Icone::Avertissement, Boutons::Ok);
        return;
    }
    if (ui().message(this, windowTitle(), QuestionOuvrirCSV(kNomGeneral, ctx_.dossierDocuments), Icone::Question,
                     Boutons::OuiNon)
        == Reponse::Oui)
        LanceDocument(chemin);
}

void Bilan::imprime()
{
    if (items_.isEmpty())
        return;
    const QString chemin = ctx_.dossierDocuments + NOM_BILAN_PDF;
    if (!EcritBilanGroupePDF(ctx_, chemin, windowTitle(), LibelleStatistique(statistique()), items_)) {
        ui().message(this, windowTitle(), EchecEcriture(NOM_BILAN_PDF, ctx_.dossierDocuments), Icone::Avertissement,
                     Boutons::Ok);
        return;
    }
    if (ui().message(this, windowTitle(), QuestionOuvrirPDF(ctx_.dossierDocuments), Icone::Question, Boutons::OuiNon)
        == Reponse::Oui)
        LanceDocument(chemin);
}

void Bilan::ouvreEleve(int rangee)
{
    if (rangee < 0 || rangee >= rangees_.size())
        return;
    const int e = eleves_.value(rangees_[rangee], -1);
    if (e < 0)
        return;
    ctx_.transfert = QStringLiteral("[NOMFIC_BILAN]") + CheminFiche(ctx_, groupe_, e) + CRLF
        + QStringLiteral("[NOM_ELEVE]") + noms_[e] + CRLF;
    Bilan_Histogramme histogramme(ctx_, this);
    ui().ouvreModal(&histogramme);
    ctx_.transfert.clear();
}

void Bilan::quitte()
{
    ctx_.transfert.clear();
    accept();
}

} // namespace oka
