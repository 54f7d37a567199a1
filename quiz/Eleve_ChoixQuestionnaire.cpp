#include "Eleve_ChoixQuestionnaire.h"


#include "Apparence.h"
#include "BoutonImage.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "ListeTriee.h"
#include "Questionnaire.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kTitre = QStringLiteral("OKA6 - Choix d'un ouvrage");
const QString kTitreDocument = QStringLiteral("OKA - Document d'accompagnement");
const QString kQuestionDocument = QStringLiteral("Voulez-vous l'afficher pour l'imprimer (conseillé) ?");

// The window's own look: warm paper, white list and text, navy writing.
const QColor kFond(255, 246, 222);
const QColor kPapier(255, 255, 250);
const QColor kEncre(0, 0, 128);
const QColor kSurlignage(255, 196, 92);

// 14910 x 8625 twips.
constexpr int kLargeur = 994;
constexpr int kHauteur = 575;
constexpr int kCadreLargeur = 320;
constexpr int kCadreHauteur = 350;

// The list shows each item without its archive name: the part before the
// last "|", blanks of the padding removed. The item's text is unchanged.
QString partieVisible(const QString& element)
{
    const int barre = element.lastIndexOf(QLatin1Char('|'));
    QString v = barre >= 0 ? element.left(barre) : element;
    while (v.endsWith(QLatin1Char(' ')))
        v.chop(1);
    return v;
}

class DelegueTitre : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = partieVisible(option->text);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(s.height() + 8);   // rows a small hand can hit
        return s;
    }
};

// Inserts `texte` in the list order; screen readers get the visible part.
QListWidgetItem* insereOuvrage(QListWidget* liste, const QString& texte)
{
    auto* item = insereTrie(liste, texte);
    item->setData(Qt::AccessibleTextRole, partieVisible(texte));
    return item;
}

QPixmap image(const Contexte& ctx, const QString& nom)
{
    QPixmap p;
    const QString f = resoutNom(ctx.dossierRessources, nom);
    if (QFileInfo(f).isFile())
        p.load(f);
    return p;
}

} // namespace

// ------------------------------------------------------------------ rules

QString ElementChoix(const EntreeIndex& e)
{
    QString t = e.titre;
    if (!e.auteur.isEmpty())
        t += QStringLiteral(" (") + e.auteur + QLatin1Char(')');
    return CadreGauche(t, LARGEUR_TITRE_CHOIX) + QLatin1Char('|') + e.archive;
}

QStringList OuvragesProposes(const Contexte& ctx, const QString& groupe)
{
    const QString selection =
        ChargeFichier(resoutNom(ctx.dossierEtablissement, groupe + QStringLiteral("_questionnaires.dat")));
    QStringList r;
    if (!FichierExiste(cheminIndex(ctx)))
        return r;
    for (const EntreeIndex& e : LitIndex(ctx)) {
        // File names are compared as the file systems compare them.
        if (!selection.isEmpty() && !selection.contains(e.archive, Qt::CaseInsensitive))
            continue;
        r << ElementChoix(e);
    }
    trieListe(r);
    return r;
}

QString TexteDescriptif(const Questionnaire& q)
{
    const int n = q.nombreChapitres();
    QString t = q.ouvrageAffiche(tag::odescriptif) + QStringLiteral("\n\n=== ") + q.ouvrage(tag::opages)
        + QStringLiteral(" pages - ");
    if (n == 1)
        t += QStringLiteral("Il faudra répondre à un seul questionnaire. ===");
    else
        t += QStringLiteral("Il faudra répondre à ") + QString::number(n) + QStringLiteral(" questionnaires. ===");
    return t;
}

QString TextePremiereLecture(const Questionnaire& q)
{
    return (q.nombreChapitres() == 1 ? QStringLiteral("Interrogation sur ") : QStringLiteral("Première interrogation"))
        + QLatin1Char('\n') + q.titreChapitre(0) + QLatin1Char('\n') + q.pagesChapitre(0);
}

// ----------------------------------------------------------------- window

Eleve_ChoixQuestionnaire::Eleve_ChoixQuestionnaire(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Eleve_ChoixQuestionnaire"));
    construit();

    // Opening.
    IconePrincipale(this, ctx_);
    setWindowTitle(kTitre);
    choisir_->setImage(image(ctx_, QStringLiteral("btn_coche.gif")));
    annuler_->setImage(image(ctx_, QStringLiteral("btn_fermer.gif")));
    remplitListe(LitCle(QStringLiteral("[GRP]"), ctx_.transfert));
    if (liste_->count() > 0)
        liste_->setCurrentRow(0);
    else
        afficheSelection();
    liste_->setFocus();
}

void Eleve_ChoixQuestionnaire::construit()
{
    setModal(true);
    setFixedSize(kLargeur, kHauteur);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFond);
    setPalette(pal);
    setAutoFillBackground(true);

    QPalette papier = palette();
    papier.setColor(QPalette::Base, kPapier);
    papier.setColor(QPalette::Text, kEncre);
    papier.setColor(QPalette::WindowText, kEncre);
    papier.setColor(QPalette::Highlight, kSurlignage);
    papier.setColor(QPalette::HighlightedText, Qt::black);

    liste_ = new QListWidget(this);
    liste_->setObjectName(QStringLiteral("Liste_Questionnaires"));
    liste_->setAccessibleName(QStringLiteral("Ouvrages proposés"));
    QFont fListe(QStringLiteral("Courier New"));
    fListe.setStyleHint(QFont::TypeWriter);
    fListe.setPointSizeF(9.75);
    fListe.setBold(true);
    liste_->setFont(fListe);
    liste_->setPalette(papier);
    liste_->setItemDelegate(new DelegueTitre(liste_));
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste_->setTextElideMode(Qt::ElideRight);
    connect(liste_, &QListWidget::itemSelectionChanged, this, &Eleve_ChoixQuestionnaire::afficheSelection);

    descriptif_ = new QPlainTextEdit(this);
    descriptif_->setObjectName(QStringLiteral("Saisie_Descriptif"));
    descriptif_->setAccessibleName(QStringLiteral("Description de l'ouvrage"));
    descriptif_->setReadOnly(true);
    descriptif_->setFrameShape(QFrame::NoFrame);
    descriptif_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    descriptif_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fTexte(QStringLiteral("Arial"));
    fTexte.setPointSizeF(11.25);
    descriptif_->setFont(fTexte);
    descriptif_->setPalette(papier);
    descriptif_->document()->setDocumentMargin(10);

    // The cover: an invisible frame, the stretched picture fitted into it
    // and the invisible picture that measures it.
    auto* zone = new QWidget(this);
    zone->setFixedSize(kCadreLargeur, kCadreHauteur);
    cadre_ = new QFrame(zone);
    cadre_->setObjectName(QStringLiteral("CadreIllustration"));
    cadre_->setAccessibleName(QStringLiteral("Cadre de la couverture"));
    cadre_->setFrameShape(QFrame::NoFrame);
    cadre_->setGeometry(0, 0, kCadreLargeur, kCadreHauteur);
    illustration_ = new QLabel(zone);
    illustration_->setObjectName(QStringLiteral("Illustration"));
    illustration_->setAccessibleName(QStringLiteral("Couverture de l'ouvrage"));
    illustration_->setScaledContents(true);
    illustration_->hide();
    apercu_ = new QLabel(zone);
    apercu_->setObjectName(QStringLiteral("apercu"));
    apercu_->hide();

    etiq_ = new QLabel(this);
    etiq_->setObjectName(QStringLiteral("etiq"));
    etiq_->setAlignment(Qt::AlignCenter);
    etiq_->setWordWrap(true);
    QFont fEtiq(QStringLiteral("Arial"));
    fEtiq.setPointSizeF(11.25);
    fEtiq.setBold(true);
    etiq_->setFont(fEtiq);
    etiq_->setPalette(papier);
    etiq_->setMinimumHeight(QFontMetrics(fEtiq).lineSpacing() * 4);

    auto bouton = [this](const char* nom, const QString& infobulle) {
        auto* b = new BoutonImage(this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setInfobulle(infobulle);
        b->setFixedSize(72, 72);
        return b;
    };
    choisir_ = bouton("Btn_Choisir", QStringLiteral("Choisir ce questionnaire"));
    annuler_ = bouton("Btn_Annuler", QStringLiteral("Abandonner"));
    connect(choisir_, &QAbstractButton::clicked, this, &Eleve_ChoixQuestionnaire::choisit);
    connect(annuler_, &QAbstractButton::clicked, this, &Eleve_ChoixQuestionnaire::abandonne);

    auto* racine = new QHBoxLayout(this);
    racine->setContentsMargins(16, 16, 16, 16);
    racine->setSpacing(16);

    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(12);
    gauche->addWidget(liste_, 5);
    gauche->addWidget(descriptif_, 4);
    racine->addLayout(gauche, 1);

    auto* droite = new QVBoxLayout;
    droite->setSpacing(10);
    droite->addWidget(zone, 0, Qt::AlignHCenter);
    droite->addWidget(etiq_);
    droite->addStretch(1);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(annuler_);
    boutons->addStretch(1);
    boutons->addWidget(choisir_);
    droite->addLayout(boutons);
    auto* colonne = new QWidget(this);
    colonne->setFixedWidth(kCadreLargeur + 8);
    colonne->setLayout(droite);
    droite->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(colonne);

    // Reading order: the list, its description, then the buttons from left
    // to right ("Abandonner", then "Choisir ce questionnaire").
    setTabOrder(liste_, descriptif_);
    setTabOrder(descriptif_, annuler_);
    setTabOrder(annuler_, choisir_);

    // The list and the description that has the focus show it plainly: a
    // thick navy frame (the others keep a thin one of the paper's colour).
    setStyleSheet(QStringLiteral(
        "QListWidget#Liste_Questionnaires, QPlainTextEdit#Saisie_Descriptif {"
        " border: 3px solid rgb(230, 214, 176); border-radius: 5px; background: rgb(255, 255, 250); }"
        "QListWidget#Liste_Questionnaires:focus, QPlainTextEdit#Saisie_Descriptif:focus {"
        " border: 3px solid rgb(0, 0, 128); }"));
}

// The description written smaller until it fits its box whole, so that its
// last line (the number of questionnaires) shows without scrolling. Its
// lines are counted as the box lays them out: each paragraph broken at the
// box's width, one line spacing each.
void Eleve_ChoixQuestionnaire::ajusteDescriptif()
{
    const qreal marge = descriptif_->document()->documentMargin();
    const qreal largeur = descriptif_->viewport()->width() - 2 * marge;
    const int hauteur = descriptif_->viewport()->height();
    if (largeur <= 0 || hauteur <= 0)
        return;
    const QStringList paragraphes = descriptif_->toPlainText().split(QLatin1Char('\n'));
    QFont f = descriptif_->font();
    for (double t = 11.25; t >= 8; t -= 0.25) {
        f.setPointSizeF(t);
        int lignes = 0;
        for (const QString& p : paragraphes) {
            QTextLayout l(p, f);
            l.beginLayout();
            for (QTextLine ligne = l.createLine(); ligne.isValid(); ligne = l.createLine()) {
                ligne.setLineWidth(largeur);
                ++lignes;
            }
            l.endLayout();
        }
        if (lignes * QFontMetricsF(f).lineSpacing() + 2 * marge <= hauteur)
            break;
    }
    descriptif_->setFont(f);
}

void Eleve_ChoixQuestionnaire::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ajusteDescriptif();
}

void Eleve_ChoixQuestionnaire::remplitListe(const QString& groupe)
{
    liste_->clear();
    for (const QString& element : OuvragesProposes(ctx_, groupe))
        insereOuvrage(liste_, element);
}

QString Eleve_ChoixQuestionnaire::archiveSelectionnee() const
{
    const QListWidgetItem* item = liste_->currentItem();
    if (!item || !item->isSelected())
        return QString();
    return nomArchiveDe(item->text());
}

void Eleve_ChoixQuestionnaire::afficheSelection()
{
    illustration_->clear();
    illustration_->hide();
    document_.clear();
    descriptionDocument_.clear();
    descriptif_->clear();
    etiq_->clear();
    const QString archive = archiveSelectionnee();
    if (archive.isEmpty())
        return;

    const Questionnaire q = ChargeQuestionnaire(ctx_, archive);
    document_ = q.document();
    if (!document_.isEmpty())
        descriptionDocument_ = q.ouvrageAffiche(tag::ocommentaires);
    const QString couverture = fichierDuTampon(ctx_, q.image());
    if (!couverture.isEmpty())
        AfficheIllustration(couverture, illustration_, cadre_, apercu_);
    descriptif_->setPlainText(TexteDescriptif(q));
    ajusteDescriptif();
    etiq_->setText(TextePremiereLecture(q));
    etiq_->setAccessibleName(etiq_->text());
}

void Eleve_ChoixQuestionnaire::choisit()
{
    const QString archive = archiveSelectionnee();
    if (archive.isEmpty())
        return;
    if (!document_.isEmpty()) {
        const Reponse r = ui().message(this, kTitreDocument, descriptionDocument_ + QLatin1Char('\n') + kQuestionDocument,
                                       Icone::Information, Boutons::OuiNon);
        if (r == Reponse::Oui) {
            // A document missing from the buffer is still handed to the
            // launcher, which reports it; a name reaching outside the buffer
            // keeps only its file name.
            QString chemin = fichierDuTampon(ctx_, document_);
            if (chemin.isEmpty())
                chemin = resoutNom(ctx_.dossierTampon, QFileInfo(normaliseSeparateurs(document_)).fileName());
            LanceDocument(chemin);
        }
    }
    ctx_.transfert = QStringLiteral("[FC]100") + archive;
    accept();
}

void Eleve_ChoixQuestionnaire::abandonne()
{
    ctx_.transfert = QStringLiteral("[FC]");
    reject();
}

} // namespace oka
