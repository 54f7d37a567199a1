#include "CreationLogFTP.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "ParametresFTP.h"
#include "SaisieValidee.h"

#include <QCheckBox>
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

    tlsExige_ = new QCheckBox(QStringLiteral("TLS exigé (ne jamais se connecter sans chiffrement)"), this);
    tlsExige_->setObjectName(QStringLiteral("Coche_TLSExige"));
    tlsExige_->setToolTip(QStringLiteral("Cochez si le serveur accepte le chiffrement TLS : "
                                         "une connexion non chiffrée sera alors refusée."));
    formulaire->addRow(QString(), tlsExige_);

    cle_ = new QLineEdit(this);
    cle_->setObjectName(QStringLiteral("Saisie_ClePubliqueMaj"));
    cle_->setProperty("tag", QLatin1String(kCleClePubliqueMaj));
    cle_->setMaxLength(64);
    {
        QFont fixe(QStringLiteral("Courier New"));
        fixe.setStyleHint(QFont::TypeWriter);
        fixe.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : 9);
        cle_->setFont(fixe);
    }
    auto* etiquetteCle = new QLabel(QStringLiteral("Clé des mises à jour :"), this);
    etiquetteCle->setObjectName(QStringLiteral("Etiq_ClePubliqueMaj"));
    etiquetteCle->setBuddy(cle_);
    cle_->setAccessibleName(etiquetteCle->text());
    cle_->setToolTip(QStringLiteral("Clé publique de l'éditeur des mises à jour : 64 chiffres hexadécimaux (0-9, a-f), "
                                    "à coller telle qu'elle est fournie."));
    formulaire->addRow(etiquetteCle, cle_);
    noteCle_ = new QLabel(this);
    noteCle_->setObjectName(QStringLiteral("Etiq_NoteCle"));
    noteCle_->setWordWrap(true);
    noteCle_->hide();
    formulaire->addRow(QString(), noteCle_);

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
    setTabOrder(saisies_.last(), tlsExige_);
    setTabOrder(tlsExige_, cle_);
    setTabOrder(cle_, quitter_);

    AppliqueApparence(this, ctx_);
    // " - " between the two, as in every other caption.
    setWindowTitle(windowTitle() + QStringLiteral(" - Paramètres de connexion au serveur de dépôt"));
    // Wide enough for the whole caption in a window manager's bold title
    // font, within the screen.
    QFont police = font();
    police.setBold(true);
    int largeur = QFontMetrics(police).horizontalAdvance(windowTitle()) + 120;
    if (const QScreen* ecran = screen())
        largeur = qMin(largeur, ecran->availableGeometry().width() - 40);
    // The key's 64 digits in full, in the font the appearance left it.
    int chiffre = 0;
    for (QChar c : QStringLiteral("0123456789abcdefABCDEF"))
        chiffre = qMax(chiffre, cle_->fontMetrics().horizontalAdvance(c));
    cle_->setMinimumWidth(64 * chiffre + 28);
    // A minimum set on the window replaces its layout's: keep the larger.
    setMinimumWidth(qMax(largeur, l->minimumSize().width()));
    charge();
    // The parameters are values of a tagged record: brackets and what
    // Windows-1252 cannot hold are refused, the hint shown under the boxes.
    for (QLineEdit* s : saisies_)
        ValideSaisie(s, GenreSaisie::Valeur, aide_);
    // The key: hexadecimal digits only, as they are typed or pasted (blanks
    // around a pasted key are dropped).
    connect(cle_, &QLineEdit::textEdited, this, [this](const QString& t) {
        QString propre;
        for (QChar c : t)
            if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                propre += c;
        if (propre != t) {
            const int pos = cle_->cursorPosition();
            cle_->setText(propre);
            cle_->setCursorPosition(qMin(pos, int(propre.size())));
            if (propre.size() < t.trimmed().size())
                aide_->setText(QStringLiteral("La clé ne contient que des chiffres hexadécimaux (0-9, a-f)."));
        }
    });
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
    tlsExige_->setChecked(p.tlsExige);
    cleFichier_ = p.clePubliqueMaj;
    const QString cleInstallation = ctx_.config.clePubliqueMaj.trimmed();
    if (!cleInstallation.isEmpty()) {
        // The installation's own key wins; it is shown, not edited here.
        cle_->setText(cleInstallation);
        cle_->setReadOnly(true);
        noteCle_->setText(QStringLiteral("Cette clé est fixée par l'installation (ressources/configuration.txt) "
                                         "et ne se modifie pas ici."));
        noteCle_->show();
    } else {
        cle_->setText(p.clePubliqueMaj);
    }
}

void CreationLogFTP::enregistre()
{
    ParametresFTP p;
    for (int i = 0; i < saisies_.size(); ++i)
        p.fixeValeur(i, saisies_[i]->text());
    p.tlsExige = tlsExige_->isChecked();
    if (cle_->isReadOnly()) {
        p.clePubliqueMaj = cleFichier_;
    } else {
        const QString cle = cle_->text().trimmed();
        if (!ClePubliqueValide(cle)) {
            ui().message(this, windowTitle(),
                         QStringLiteral("La clé des mises à jour doit compter exactement 64 chiffres hexadécimaux "
                                        "(0-9, a-f) ; elle en compte ")
                             + QString::number(cle.size())
                             + QStringLiteral(".\nCollez la clé complète fournie par l'éditeur, ou videz le champ."),
                         Icone::Avertissement, Boutons::Ok);
            cle_->setFocus();
            return;
        }
        p.clePubliqueMaj = cle;
    }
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
