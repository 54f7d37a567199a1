#include "CreationLogFTP.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "ParametresFTP.h"
#include "SaisieValidee.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>


namespace oka {

namespace {

const char* const kEtiquettes[7] = {
    "Serveur :", "Description :", "*Hôte :", "*Utilisateur :", "*Mot de passe :", "*Chemin de dépôt :",
    "*Chemin de chargement :",
};

// The password box shows '*' for each character typed.
class StyleEtoiles : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* retour) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, retour);
    }
};

} // namespace

CreationLogFTP::CreationLogFTP(const Contexte& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("CréationLogFTP"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* titre = new QLabel(QStringLiteral("Génération du script de connexion pour le serveur de mises à jour"), this);
    titre->setObjectName(QStringLiteral("Etiq_Titre"));
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    titre->setWordWrap(true);

    auto* formulaire = new QFormLayout;
    formulaire->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    formulaire->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const QStringList& cles = ParametresFTP::cles();
    for (int i = 0; i < cles.size(); ++i) {
        auto* s = new QLineEdit(this);
        s->setObjectName(QStringLiteral("Saisie(%1)").arg(i));
        s->setProperty("tag", cles[i]);
        s->setMinimumWidth(320);
        auto* etiquette = new QLabel(QString::fromUtf8(kEtiquettes[i]), this);
        etiquette->setObjectName(QStringLiteral("Etiq_Saisie(%1)").arg(i));
        etiquette->setBuddy(s);
        s->setAccessibleName(etiquette->text());
        if (i == 4) {
            s->setEchoMode(QLineEdit::Password);
            auto* style = new StyleEtoiles;
            style->setParent(s);
            s->setStyle(style);
        }
        formulaire->addRow(etiquette, s);
        saisies_ << s;
    }

    aide_ = new QLabel(this);
    aide_->setObjectName(QStringLiteral("Etiq_Aide"));
    aide_->setAccessibleName(QStringLiteral("Aide"));
    aide_->setWordWrap(true);
    // Room for the hint is kept, so that the window does not jump when it shows.
    aide_->setMinimumHeight(2 * aide_->fontMetrics().lineSpacing() + 4);
    aide_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette rouge = aide_->palette();
    rouge.setColor(QPalette::WindowText, QColor(160, 0, 0));
    aide_->setPalette(rouge);

    quitter_ = new QPushButton(QStringLiteral("&Ok"), this);
    quitter_->setObjectName(QStringLiteral("Btn_Quitter"));
    quitter_->setDefault(true);
    quitter_->setMinimumWidth(90);
    connect(quitter_, &QPushButton::clicked, this, &CreationLogFTP::enregistre);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(quitter_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(titre);
    l->addSpacing(8);
    l->addLayout(formulaire);
    l->addWidget(aide_);
    l->addStretch();
    l->addLayout(boutons);

    for (int i = 1; i < saisies_.size(); ++i)
        setTabOrder(saisies_[i - 1], saisies_[i]);
    setTabOrder(saisies_.last(), quitter_);

    AppliqueApparence(this, ctx_);
    setWindowTitle(windowTitle() + QStringLiteral("Paramètres de connexion au serveur de dépôt."));
    // Wide enough for the whole caption in a window manager's bold title
    // font, within the screen.
    QFont police = font();
    police.setBold(true);
    int largeur = QFontMetrics(police).horizontalAdvance(windowTitle()) + 120;
    if (const QScreen* ecran = screen())
        largeur = qMin(largeur, ecran->availableGeometry().width() - 40);
    setMinimumWidth(largeur);
    charge();
    // The parameters are values of a tagged record: brackets and what
    // Windows-1252 cannot hold are refused, the hint shown under the boxes.
    for (QLineEdit* s : saisies_)
        ValideSaisie(s, GenreSaisie::Valeur, aide_);
    saisies_[0]->setFocus();
}

CreationLogFTP::~CreationLogFTP() = default;

void CreationLogFTP::charge()
{
    ParametresFTP p;
    LitParametresFTP(ctx_, p);   // a missing file leaves every box empty
    for (int i = 0; i < saisies_.size(); ++i) {
        // What the file holds is shown as it is (a damaged file may hold
        // brackets): every box can still be edited, and only new refused
        // characters are kept out.
        ChargeSaisie(saisies_[i], p.valeur(i));
    }
}

void CreationLogFTP::enregistre()
{
    ParametresFTP p;
    for (int i = 0; i < saisies_.size(); ++i)
        p.fixeValeur(i, saisies_[i]->text());
    const QString chemin = CheminParametresFTP(ctx_);
    if (!EcritParametresFTP(ctx_, p)) {
        ui().message(this, windowTitle(),
                     QStringLiteral("Les paramètres de connexion n'ont pas pu être enregistrés dans ") + chemin
                         + QStringLiteral(".\nVérifiez que ce dossier est accessible en écriture, puis recommencez."),
                     Icone::Avertissement, Boutons::Ok);
        return;
    }
    accept();
}

} // namespace oka
