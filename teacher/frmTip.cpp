#include "frmTip.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "NombresVB.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace oka {

namespace {
const QString kIntrouvable = QStringLiteral("Le fichier des astuces n'a pas été trouvé ! ");
const QString kVide = QStringLiteral("Le fichier des astuces est vide.");
} // namespace

// A fixed tool window: no resizing, no minimise or maximise box, and no
// place in the task bar.
frmTip::frmTip(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("frmTip"));
    construit();

    // Loading.
    AppliqueApparence(this, ctx_);
    setWindowTitle(QStringLiteral("OKA6 - Astuce du jour"));
    const QString param = ChargeFichier(ctx_.cheminParam());
    const QString astuce = LitCle(QStringLiteral("[ASTUCE]"), param);
    // Missing or empty counts as shown, as for the sign-in window.
    affiche_->setChecked(astuce.isEmpty() || Drapeau(astuce));

    const QString fichier = resoutNom(ctx_.dossierRessources, QStringLiteral("astuces.txt"));
    if (!FichierExiste(fichier)) {
        texte_->setText(kIntrouvable);
        return;
    }
    // Every line is a tip, in file order, empty lines included.
    astuces_ = ChargeFichier(fichier).split(CRLF);
    astuces_.removeLast();   // what follows the last line end
    if (astuces_.isEmpty()) {
        // An empty file has no tip to show: the teacher is told so rather
        // than left with an empty frame.
        texte_->setText(kVide);
        return;
    }
    QRandomGenerator g{quint32(QDateTime::currentMSecsSinceEpoch())};
    numero_ = int(astuces_.size() * g.generateDouble()) + 1;
    DisplayCurrentTip();
}

void frmTip::construit()
{
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 12, 12, 10);
    l->setSpacing(10);

    // The white frame with its heading and the tip.
    auto* cadre = new QFrame(this);
    cadre->setObjectName(QStringLiteral("Cadre_Astuce"));
    cadre->setAccessibleName(QStringLiteral("Astuce"));
    cadre->setFrameShape(QFrame::StyledPanel);
    cadre->setFixedSize(420, 190);
    QPalette blanc = cadre->palette();
    blanc.setColor(QPalette::Window, Qt::white);
    cadre->setPalette(blanc);
    cadre->setAutoFillBackground(true);
    auto* lc = new QVBoxLayout(cadre);
    lc->setContentsMargins(14, 10, 14, 10);
    auto* titre = new QLabel(QStringLiteral("Savez-vous..."), cadre);
    titre->setObjectName(QStringLiteral("Etiq_SavezVous"));
    QFont ft = titre->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.3);
    titre->setFont(ft);
    texte_ = new QLabel(cadre);
    texte_->setObjectName(QStringLiteral("lblTipText"));
    texte_->setWordWrap(true);
    texte_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texte_->setTextFormat(Qt::PlainText);
    lc->addWidget(titre);
    lc->addWidget(texte_, 1);
    l->addWidget(cadre);

    auto* bas = new QHBoxLayout;
    affiche_ = new QCheckBox(QStringLiteral("&Afficher les astuces"), this);
    affiche_->setObjectName(QStringLiteral("Coche_LoadTipsAtStartup"));
    suivante_ = new QPushButton(QStringLiteral("Astuce &suivante"), this);
    suivante_->setObjectName(QStringLiteral("Btn_NextTip"));
    suivante_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("Btn_OK"));
    ok_->setDefault(true);   // Enter; Escape closes the window the same way
    bas->addWidget(affiche_);
    bas->addStretch(1);
    bas->addWidget(suivante_);
    bas->addWidget(ok_);
    l->addLayout(bas);
    l->setSizeConstraint(QLayout::SetFixedSize);
    // The keyboard starts on OK; Tab goes to the next tip, then the box.
    setTabOrder(ok_, suivante_);
    setTabOrder(suivante_, affiche_);
    ok_->setFocus();

    connect(suivante_, &QPushButton::clicked, this, &frmTip::astuceSuivante);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(affiche_, &QCheckBox::clicked, this, &frmTip::coche);
}

void frmTip::DisplayCurrentTip()
{
    if (astuces_.isEmpty())
        return;
    texte_->setText(astuces_.value(numero_ - 1));
}

void frmTip::astuceSuivante()
{
    if (astuces_.isEmpty())
        return;
    ++numero_;
    if (numero_ > astuces_.size())
        numero_ = 1;
    DisplayCurrentTip();
}

// Every click writes the box's state at once, with the leading blank of a
// printed number (" 0", " 1"); the settings window edits the same key.
void frmTip::coche(bool affiche)
{
    const QString chemin = ctx_.cheminParam();
    const QString t = ChargeFichier(chemin);
    SauveEnregistrement(chemin, EcritCle(QStringLiteral("[ASTUCE]"), t, StrVB(affiche ? 1 : 0)));
}

} // namespace oka
