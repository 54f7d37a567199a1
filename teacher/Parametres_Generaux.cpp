/*
 * Builds the general settings dialog, fills it from the parameter file and writes it back on
 * request. The constructor creates the widgets first, then loads the stored values into them. The
 * colour to save lives as three texts in the "tag" property of the first three palette squares,
 * filled at loading and replaced at each pick. A pick also goes into the context's hand-over text,
 * so that the window can be repainted before anything is saved. Applying reads the file again,
 * replaces this window's keys and saves; leaving empties the hand-over text.
 */
#include "Parametres_Generaux.h"

#include "SaisieValidee.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Crypte.h"
#include "Enregistrement.h"
#include "Interaction.h"
#include "NombresVB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kSuffixe = QStringLiteral(" - Paramètres généraux");
const QString kConfirmation = QStringLiteral("La confirmation du mot de passe est différente");
const QString kEnregistre = QStringLiteral("Modifications enregistrées !");
const QString kEchec = QStringLiteral(
    "Les modifications n'ont pas pu être enregistrées.\n"
    "Vérifiez que le dossier de l'établissement est accessible, puis cliquez de nouveau sur Appliquer.");

// The separator list: a drop-down list that cannot be typed into, in the
// order of the stored index.
const char* const kSeparateurs[] = {"tabulation", "virgule", "point-virgule", "pipe"};
// Upper bound for the index read from the file; it must follow the length of kSeparateurs. Since
// the file holds only the index, reordering the list would change the meaning of settings already
// saved.
constexpr int kNbSeparateurs = 4;
constexpr int kEcart = 4;   // between palette squares

QString drapeau(const QCheckBox* c)
{
    return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// For i = 14 the digits are 1, 1, 2, which gives 239, 239, 223. The range is not checked here:
// callers pass 0 to 26.
QColor CouleurPalette(int i)
{
    const int r = i / 9, g = (i / 3) % 3, b = i % 3;
    return QColor(255 - 16 * r, 255 - 16 * g, 255 - 16 * b);
}

// StrVB puts a blank before the number, hence no space after the colons.
QString InfobulleCouleur(const QColor& c)
{
    return QStringLiteral("R :") + StrVB(c.red()) + QStringLiteral(" V :") + StrVB(c.green())
        + QStringLiteral(" B :") + StrVB(c.blue());
}

// Tries each of the 27 colours in turn. They all differ, so the first match is the only one; a
// colour off the palette, such as 250, 250, 250, gives -1.
int IndexPalette(const QColor& c)
{
    for (int i = 0; i < 27; ++i)
        if (CouleurPalette(i) == c)
            return i;
    return -1;
}

// ------------------------------------------------------------ palette square

CaseCouleur::CaseCouleur(int index, QWidget* parent)
    : QAbstractButton(parent)
    , index_(index)
    , couleur_(CouleurPalette(index))
{
    setObjectName(QStringLiteral("Palet(%1)").arg(index));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(cote(), cote());
    // The same text as the tool tip, for a screen reader and the keyboard.
    setAccessibleName(InfobulleCouleur(couleur_));
}

// The side in pixels, shared by the square's fixed size, its size hint and the palette's layout in
// construit().
int CaseCouleur::cote()
{
    return 26;
}

void CaseCouleur::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), couleur_);
    p.setPen(QColor(160, 160, 160));
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are cut by
    // one to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // Four pixels in from each side, which keeps the dotted focus mark clear of the two-pixel
        // red border laid over the marked square.
        p.drawRect(rect().adjusted(4, 4, -5, -5));
    }
}

void CaseCouleur::enterEvent(QEnterEvent* e)
{
    setToolTip(InfobulleCouleur(couleur_));
    QAbstractButton::enterEvent(e);
}

// ------------------------------------------------------------------ window

Parametres_Generaux::Parametres_Generaux(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Parametres_Generaux"));
    // Must come before the loading below, which writes straight into the widgets.
    construit();

    // Loading.
    appliqueApparence();
    // The default, kept when the stored index is outside 0 to 3.
    separateurs_->setCurrentIndex(0);
    const QString param = ChargeFichier(ctx_.cheminParam());
    auto etat = [&param](QCheckBox* c, const char* cle) {
        c->setChecked(Drapeau(LitCle(QString::fromLatin1(cle), param)));
    };
    etat(pleinEcran_, "[PLEIN_ECRAN]");
    etat(astuce_, "[ASTUCE]");
    etat(inscription_, "[ELV_AUTO_INSCRIPTION]");
    etat(groupes_, "[ELV_CREER_GROUPE]");
    // Decoded with the same key that applique() encodes with. Both fields receive the password, so
    // applying without touching them passes the confirmation test.
    const QString mop = DecrypteTexte(LitCle(QStringLiteral("[MOP]"), param), ctx_.config.cleA);
    ChargeSaisie(motPasse_[0], mop);
    ChargeSaisie(motPasse_[1], mop);
    const long long sep = ValEntier(LitCle(QStringLiteral("[SEPARATEUR]"), param));
    if (sep >= 0 && sep < kNbSeparateurs)
        separateurs_->setCurrentIndex(int(sep));
    // The texts are kept as read, not rounded to a palette colour: applying without a pick hands
    // back the same values.
    cases_[0]->setProperty("tag", LitCle(QStringLiteral("[R]"), param));
    cases_[1]->setProperty("tag", LitCle(QStringLiteral("[V]"), param));
    cases_[2]->setProperty("tag", LitCle(QStringLiteral("[B]"), param));
    // A current colour that is not on the palette gives -1, and no square is marked.
    marque(IndexPalette(CouleurBase(ctx_)));
}

void Parametres_Generaux::construit()
{
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 12);
    l->setSpacing(8);
    auto ligne = [this, l](int n) {
        auto* f = new QFrame(this);
        f->setObjectName(QStringLiteral("Ligne(%1)").arg(n));
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        l->addWidget(f);
    };
    auto coche = [this, l](const char* nom, const char* legende) {
        auto* c = new QCheckBox(QString::fromUtf8(legende), this);
        c->setObjectName(QString::fromLatin1(nom));
        l->addWidget(c);
        return c;
    };

    // Display options.
    pleinEcran_ = coche("Coche_PleinEcran", "Afficher la fenêtre de choix des élèves en plein écran");
    astuce_ = coche("Coche_Astuce", "Afficher les astuces lors de l'entrée dans le mode professeur");
    ligne(0);

    // Password: at most 15 characters, each shown as '*'.
    auto* mp = new QGridLayout;
    mp->setHorizontalSpacing(10);
    const char* legendes[2] = {"Protéger l'accès professeur par un mot de passe (conseillé) :",
                               "Confirmation du mot de passe :"};
    for (int i = 0; i < 2; ++i) {
        auto* e = new QLabel(QString::fromUtf8(legendes[i]), this);
        e->setObjectName(QStringLiteral("Etiq_MotPasse(%1)").arg(i));
        auto* s = new QLineEdit(this);
        s->setObjectName(QStringLiteral("Saisie_MotPasse(%1)").arg(i));
        s->setMaxLength(15);
        s->setEchoMode(QLineEdit::Password);
        s->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        s->setAccessibleName(QString::fromUtf8(legendes[i]));
        ValideSaisie(s, GenreSaisie::MotPasse);
        // Room for 18 wide letters, more than the 15 characters allowed.
        s->setFixedWidth(s->fontMetrics().horizontalAdvance(QString(18, QLatin1Char('M'))));
        e->setBuddy(s);
        motPasse_[i] = s;
        mp->addWidget(e, i, 0, Qt::AlignRight);
        mp->addWidget(s, i, 1, Qt::AlignLeft);
    }
    // The empty third column takes the spare width, so the fields stay next to their labels.
    mp->setColumnStretch(2, 1);
    l->addLayout(mp);
    ligne(1);

    // Pupils' rights.
    inscription_ = coche("Coche_nie", "L'inscription des élèves est ouverte");
    groupes_ = coche("Coche_nag", "L'ajout de nouveaux groupes est permis");
    ligne(2);

    // CSV separator.
    auto* titreSep = new QLabel(QStringLiteral("Consultation des listes et des bilans pour l' impression"), this);
    titreSep->setObjectName(QStringLiteral("Etiq_Consultation"));
    QFont fb = titreSep->font();
    fb.setBold(true);
    titreSep->setFont(fb);
    l->addWidget(titreSep);
    auto* sep = new QHBoxLayout;
    auto* etiqSep = new QLabel(QStringLiteral("Séparateur CSV du tableur par défaut :"), this);
    etiqSep->setObjectName(QStringLiteral("Etiq_Separateur"));
    separateurs_ = new QComboBox(this);
    separateurs_->setObjectName(QStringLiteral("Liste_separateurs"));
    separateurs_->setEditable(false);
    // Added in array order, so that the list's current index is the number stored under
    // [SEPARATEUR].
    for (const char* s : kSeparateurs)
        separateurs_->addItem(QString::fromLatin1(s));
    separateurs_->setAccessibleName(etiqSep->text());
    etiqSep->setBuddy(separateurs_);
    sep->addWidget(etiqSep);
    sep->addWidget(separateurs_);
    sep->addStretch(1);
    l->addLayout(sep);
    ligne(3);

    // Colour: nine columns of three squares; a column shares red and green,
    // its rows differ by blue. The red square marks the current colour.
    auto* etiqCouleur = new QLabel(QStringLiteral("Couleur du fond des fenêtres"), this);
    etiqCouleur->setObjectName(QStringLiteral("Etiq_Couleur"));
    l->addWidget(etiqCouleur);
    palette_ = new QFrame(this);
    palette_->setObjectName(QStringLiteral("Support_Palette"));
    palette_->setAccessibleName(QStringLiteral("Couleur du fond des fenêtres"));
    palette_->setFrameShape(QFrame::StyledPanel);
    const int c = CaseCouleur::cote();
    // Nine columns and three rows of square plus gap, one closing gap, and one pixel of frame on
    // each side: with 26 and 4, 276 by 96 pixels.
    palette_->setFixedSize(9 * (c + kEcart) + kEcart + 2, 3 * (c + kEcart) + kEcart + 2);
    for (int i = 0; i < 27; ++i) {
        auto* k = new CaseCouleur(i, palette_);
        // i / 3 is the column and i % 3 the row: square 14 goes to column 4, row 2, at x = 5 + 4 x
        // 30 = 125 and y = 5 + 2 x 30 = 65.
        k->move(1 + kEcart + (i / 3) * (c + kEcart), 1 + kEcart + (i % 3) * (c + kEcart));
        connect(k, &QAbstractButton::clicked, this, [this, i] { choisitCouleur(i); });
        cases_[i] = k;
    }
    // A child of the palette like the squares, so marque() can use a square's position unchanged.
    pointeur_ = new QFrame(palette_);
    pointeur_->setObjectName(QStringLiteral("PointeurCouleur"));
    // The marker covers a whole square; without this it would take the clicks meant for the square
    // below.
    pointeur_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pointeur_->setStyleSheet(QStringLiteral("QFrame#PointeurCouleur { border: 2px solid rgb(255, 0, 0); "
                                            "background: transparent; }"));
    pointeur_->setFixedSize(c, c);
    pointeur_->hide();
    l->addWidget(palette_, 0, Qt::AlignLeft);

    // Buttons.
    auto* boutons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("&Appliquer"), this);
    ok_->setObjectName(QStringLiteral("Btn_Ok"));
    // Dialog buttons are auto-default in Qt: left so, Enter in a password field could press one of
    // them.
    ok_->setAutoDefault(false);
    fermer_ = new QPushButton(QStringLiteral("&Retour"), this);
    fermer_->setObjectName(QStringLiteral("Btn_Fermer"));
    fermer_->setAutoDefault(false);
    boutons->addStretch(1);
    boutons->addWidget(ok_);
    boutons->addWidget(fermer_);
    l->addSpacing(4);
    l->addLayout(boutons);
    l->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, &Parametres_Generaux::applique);
    connect(fermer_, &QPushButton::clicked, this, &Parametres_Generaux::reject);
}

void Parametres_Generaux::appliqueApparence()
{
    AppliqueApparence(this, ctx_);
    // Added after AppliqueApparence, to the title the window has at that point; this runs at
    // loading and again after each colour pick.
    setWindowTitle(windowTitle() + kSuffixe);
}

// Accepts -1 to 26. A negative index hides the marker, and caseMarquee() then returns -1.
void Parametres_Generaux::marque(int i)
{
    marquee_ = i;
    if (i < 0) {
        pointeur_->hide();
        return;
    }
    pointeur_->move(cases_[i]->pos());
    pointeur_->show();
    pointeur_->raise();
}

QString Parametres_Generaux::rouge() const { return cases_[0]->property("tag").toString(); }
QString Parametres_Generaux::vert() const { return cases_[1]->property("tag").toString(); }
QString Parametres_Generaux::bleu() const { return cases_[2]->property("tag").toString(); }

void Parametres_Generaux::choisitCouleur(int i)
{
    const QColor c = CouleurPalette(i);
    // The tags are set first because the hand-over text below is built from them. Square 5 gives
    // 255, 239 and 223, written without the leading blank of the tool tip.
    cases_[0]->setProperty("tag", QString::number(c.red()));
    cases_[1]->setProperty("tag", QString::number(c.green()));
    cases_[2]->setProperty("tag", QString::number(c.blue()));
    // The window previews the colour at once through the hand-over text,
    // before anything is saved.
    ctx_.transfert = QStringLiteral("[R]") + rouge() + CRLF + QStringLiteral("[V]") + vert() + CRLF
        + QStringLiteral("[B]") + bleu() + CRLF;
    appliqueApparence();
    marque(i);
}

void Parametres_Generaux::applique()
{
    // The confirmation counts only when the first field holds something; an empty first field
    // means no password.
    if (!motPasse_[0]->text().isEmpty() && motPasse_[1]->text() != motPasse_[0]->text()) {
        ui().message(this, windowTitle(), kConfirmation, Icone::Avertissement, Boutons::Ok);
        return;
    }
    // Read again rather than kept since opening, so that keys this window does not handle keep
    // their latest values. Each EcritCle below works on the text returned by the one before.
    QString t = ChargeFichier(ctx_.cheminParam());
    t = EcritCle(QStringLiteral("[ASTUCE]"), t, drapeau(astuce_));
    t = EcritCle(QStringLiteral("[PLEIN_ECRAN]"), t, drapeau(pleinEcran_));
    t = EcritCle(QStringLiteral("[ELV_CREER_GROUPE]"), t, drapeau(groupes_));
    t = EcritCle(QStringLiteral("[ELV_AUTO_INSCRIPTION]"), t, drapeau(inscription_));
    // An empty or blank password scrambles to nothing: the key goes away.
    t = EcritCle(QStringLiteral("[MOP]"), t, CrypteTexte(motPasse_[0]->text(), ctx_.config.cleA));
    t = EcritCle(QStringLiteral("[SEPARATEUR]"), t, QString::number(separateurs_->currentIndex()));
    t = EcritCle(QStringLiteral("[R]"), t, rouge());
    t = EcritCle(QStringLiteral("[V]"), t, vert());
    t = EcritCle(QStringLiteral("[B]"), t, bleu());
    // On failure the window stays open with its entries intact, ready for another try. Success
    // does not close it either: only reject() does.
    if (!SauveEnregistrement(ctx_.cheminParam(), t)) {
        ui().message(this, windowTitle(), kEchec, Icone::Avertissement, Boutons::Ok);
        return;
    }
    ui().message(this, windowTitle(), kEnregistre, Icone::Information, Boutons::Ok);
}

void Parametres_Generaux::reject()
{
    // Emptied before the base call, which emits the closing signals: whoever reacts to them finds
    // no leftover preview colour.
    ctx_.transfert.clear();
    QDialog::reject();
}

} // namespace oka
