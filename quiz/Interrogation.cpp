#include "Interrogation.h"
#include "Interrogation_Interne.h"

#include "Annonce.h"
#include "Apparence.h"
#include "BoutonImage.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "NombresVB.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace oka {

using namespace quiz;

namespace {

// The window is 14910 x 8625 twips: 994 x 575 pixels at 96 DPI.
constexpr int kLargeur = 994;
constexpr int kHauteur = 575;
// Left column (question, answers, end-of-chapter text), middle column (the
// answer buttons and Btn_Suivant, 960 twips), right half (comments, picture).
constexpr int kGauche = 16;
constexpr int kLargeurGauche = 484;
constexpr int kMilieu = 516;          // Btn_Suivant's left edge
constexpr int kBouton = 64;
constexpr int kDroite = 598;
constexpr int kLargeurDroite = kLargeur - kDroite - 12;
constexpr int kHautQuestion = 82;
constexpr int kHauteurQuestion = 64;
constexpr int kPremiereLigne = 152;
constexpr int kPasLigne = 68;
constexpr int kHautBas = 500;         // the bottom row: circles and Btn_Suivant
constexpr int kCercle = 48;           // 720 twips
constexpr int kLargeurEcouter = 190;  // "Écouter", bottom right

const QColor kNoir(0, 0, 0);
const QColor kVert(0, 128, 0);          // colour 2 of the 16-colour palette
const QColor kRougeFonce(128, 0, 0);    // colour 4
const QColor kJauneFonce(128, 128, 0);  // colour 6
const QColor kRouge(255, 0, 0);         // colour 12
const QColor kBleuNuit(0, 0, 128);
const QColor kBandeau(58, 124, 200);    // light-blue band of the book title


QFont police(double taille, bool gras)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(taille);
    f.setBold(gras);
    return f;
}

// The question: a text the focus goes to at each new question, so that a
// screen reader reads it and a pupil tapping Space selects nothing. The
// focus shows as a frame around it.
class TexteFocalisable : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QLabel::paintEvent(e);
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

// An answer button: checked exactly while the answer is selected, which a
// screen reader says as the button's state. The window sets the state; a
// press alone does not toggle it.
class CocheReponse : public BoutonImage {
public:
    explicit CocheReponse(QWidget* parent)
        : BoutonImage(parent)
    {
        setCheckable(true);
    }

protected:
    void nextCheckState() override {}
};

// "Écouter": a large button with a loudspeaker drawn before its caption.
QIcon iconeHautParleur()
{
    QPixmap p(40, 40);
    p.fill(Qt::transparent);
    QPainter d(&p);
    d.setRenderHint(QPainter::Antialiasing);
    d.setPen(Qt::NoPen);
    d.setBrush(QColor(0, 0, 128));
    QPainterPath h;
    h.moveTo(4, 15);
    h.lineTo(12, 15);
    h.lineTo(22, 6);
    h.lineTo(22, 34);
    h.lineTo(12, 25);
    h.lineTo(4, 25);
    h.closeSubpath();
    d.drawPath(h);
    d.setPen(QPen(QColor(0, 0, 128), 3, Qt::SolidLine, Qt::RoundCap));
    d.setBrush(Qt::NoBrush);
    d.drawArc(QRectF(16, 12, 14, 16), -50 * 16, 100 * 16);
    d.drawArc(QRectF(14, 6, 22, 28), -50 * 16, 100 * 16);
    return QIcon(p);
}

int ligneReponse(int i)
{
    return kPremiereLigne + i * kPasLigne;
}

QString nomTableau(const char* nom, int i)
{
    return QString::fromLatin1(nom) + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
}

} // namespace

Interrogation::Interrogation(Contexte& ctx, QWidget* parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Interrogation"));
    // Fixed border, no minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kLargeur, kHauteur);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, kNoir);
    setPalette(pal);
    construit();

    // 1. Title and icon.
    entree_ = ctx_.transfert;
    setWindowTitle(QStringLiteral("OKA6 - Interrogation - ") + LitCle(QStringLiteral("[_NOM]"), entree_));
    IconePrincipale(this, ctx_);

    // 2. The quiz state from the input.
    const QString code = LitCle(QStringLiteral("[FC]"), entree_);
    passe_ = PasseDuCode(code);
    chapitre_ = ChapitreDuCode(code);
    archive_ = ArchiveDuCode(code);
    seuil_ = static_cast<int>(ValEntier(LitCle(QStringLiteral("[LIMITE]"), entree_)));
    lectureVoix_ = ValEntier(LitCle(QStringLiteral("[LECTURE_VOIX]"), entree_)) == 1;

    // A code that is not a progress code (hand-edited, or from a damaged
    // file) can never be asked: it is emptied so that the pupil chooses a
    // book again; nothing is recorded.
    const QString finDuLivre = QStringLiteral("Ce livre n'a plus de chapitre à lire.\n\n"
                                              "Tous les questionnaires ont été faits.\n"
                                              "Vous pourrez choisir une nouvelle lecture pour la prochaine fois.");
    const QString codeVide = EcritCle(QStringLiteral("[FC]"), entree_, QString());
    if (code.size() != LONGUEUR_CODE || chapitre_ < 0 || chapitre_ >= NB_CHAPITRES) {
        sortieDeSecours(finDuLivre, codeVide);
        return;
    }

    // 3. Nothing to read: the archive is missing or damaged. The pupil leaves
    // with the progress code unchanged and nothing recorded.
    if (!FichierExiste(cheminQuestionsTampon(ctx_))) {
        sortieDeSecours(QStringLiteral("Les questions de ce livre ne peuvent pas être lues.\n\n"
                                       "Prévenez votre enseignant.\n(questionnaire %1)")
                            .arg(archive_),
                        entree_);
        return;
    }
    q_ = QuestionnaireDuTampon(ctx_);

    // 4. The chapter picture.
    const QString f = fichierDuTampon(ctx_, q_.imageChapitre(chapitre_));
    if (!f.isEmpty())
        AfficheIllustration(f, illustration_, cadre_, apercu_);

    // 5. Book and chapter titles.
    etiq_[1]->setText(q_.titre());
    etiq_[2]->setText(q_.libelleChapitre(chapitre_));

    // A code past the last chapter (the questionnaire was shortened since):
    // the book is over. The code is emptied; nothing is recorded.
    if (chapitre_ > 0 && !q_.chapitreExiste(chapitre_) && !q_.questionExiste(chapitre_, 0)) {
        sortieDeSecours(finDuLivre, codeVide);
        return;
    }
    // A chapter written without its questions yet: nothing can be asked. The
    // pupil leaves with the code unchanged, and is asked again once the
    // teacher has written the questions.
    if (!q_.questionExiste(chapitre_, 0)) {
        sortieDeSecours(QStringLiteral("Il n'y a pas encore de questions sur ce chapitre.\n\n"
                                       "Prévenez votre enseignant."),
                        entree_);
        return;
    }

    // 6. The first question.
    question_ = 0;
    notation_ = NotationChapitre();
    placeCercles();
    prepareQuestion();
    montreQuestion();
}

// ---------------------------------------------------------------- controls

void Interrogation::construit()
{
    auto etiquette = [this](int i, int x, int y, int w, int h, double taille, bool gras) {
        auto* l = new QLabel(this);
        l->setObjectName(nomTableau("Etiq", i));
        l->setGeometry(x, y, w, h);
        l->setFont(police(taille, gras));
        l->setWordWrap(true);
        etiq_[i] = l;
        return l;
    };

    // Etiq(1): the book title on a light-blue band; Etiq(2): the chapter.
    QLabel* titre = etiquette(1, 0, 0, kLargeur, 44, 14.25, true);
    titre->setAlignment(Qt::AlignCenter);
    titre->setAutoFillBackground(true);
    QPalette pt = titre->palette();
    pt.setColor(QPalette::Window, kBandeau);
    pt.setColor(QPalette::WindowText, Qt::white);
    titre->setPalette(pt);
    QLabel* chapitre = etiquette(2, kGauche, 48, kLargeur - 2 * kGauche, 28, 12, false);
    chapitre->setAlignment(Qt::AlignCenter);
    couleur(chapitre, kBleuNuit);

    // The picture of the right half: frame, picture, measuring picture.
    cadre_ = new QFrame(this);
    cadre_->setObjectName(QStringLiteral("CadreIllustration"));
    cadre_->setFrameShape(QFrame::NoFrame);
    cadre_->setGeometry(kDroite, kHautQuestion, kLargeurDroite, kHautBas - 12 - kHautQuestion);
    cadre_->setAccessibleName(QStringLiteral("Cadre de l'image du chapitre"));
    illustration_ = new QLabel(this);
    illustration_->setObjectName(QStringLiteral("Illustration"));
    illustration_->setAccessibleName(QStringLiteral("Image du chapitre"));
    illustration_->hide();
    apercu_ = new QLabel(this);
    apercu_->setObjectName(QStringLiteral("apercu"));
    apercu_->hide();

    // Saisie_Question(0): the question; odd: answers 1-5; even: their comments.
    for (int k = 0; k <= 10; ++k) {
        auto* l = k == 0 ? new TexteFocalisable(this) : new QLabel(this);
        l->setObjectName(nomTableau("Saisie_Question", k));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setTextFormat(Qt::PlainText);
        if (k == 0) {
            l->setGeometry(kGauche, kHautQuestion, kLargeurGauche, kHauteurQuestion);
            l->setFont(police(15, true));
            l->setFocusPolicy(Qt::StrongFocus);
            l->setMargin(3);
        } else if (k % 2 == 1) {
            l->setGeometry(kGauche, ligneReponse((k - 1) / 2), kLargeurGauche, kBouton);
            l->setFont(police(14, false));
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        } else {
            l->setGeometry(kDroite, ligneReponse(k / 2 - 1), kLargeurDroite, kBouton);
            l->setFont(police(13, false));
        }
        l->hide();
        saisie_[k] = l;
    }

    // A light band behind each answer row ties the answer to its button.
    for (int i = 0; i < 5; ++i) {
        auto* f = new QFrame(this);
        f->setObjectName(nomTableau("Fond_Reponse", i));
        f->setAccessibleName(QStringLiteral("Réponse %1").arg(i + 1));
        f->setGeometry(kGauche - 8, ligneReponse(i) - 1, kMilieu + kBouton + 6 - kGauche, kBouton + 2);
        f->setStyleSheet(QStringLiteral("QFrame { background: rgb(234, 242, 252); border-radius: 12px; }"));
        f->hide();
        f->lower();
        fonds_[i] = f;
    }

    // Coche_Juste(0)-(4): the answer buttons, on the answer rows.
    for (int i = 0; i < 5; ++i) {
        auto* b = new CocheReponse(this);
        b->setObjectName(nomTableau("Coche_Juste", i));
        b->resize(kBouton + 2, kBouton);
        coches_[i] = b;
        placeCoche(i, false);
        b->hide();
        connect(b, &QAbstractButton::clicked, this, [this, i] { clicReponse(i); });
    }

    // Btn_Suivant, and Etiq(0) in its place.
    suivant_ = new BoutonImage(this);
    suivant_->setObjectName(QStringLiteral("Btn_Suivant"));
    suivant_->setGeometry(kMilieu, kHautBas, kBouton + 2, kBouton);
    suivant_->hide();
    connect(suivant_, &QAbstractButton::clicked, this, &Interrogation::clicSuivant);
    QLabel* attendues = etiquette(0, kMilieu, kHautBas, kLargeurEcouter - 12, kBouton, 14, true);
    attendues->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    couleur(attendues, kBleuNuit);

    // "Écouter": reads the question and its answers aloud (F2 too), shown
    // only when the group asks for it and a voice speaks.
    ecouter_ = new QPushButton(iconeHautParleur(), QStringLiteral("Écouter"), this);
    ecouter_->setObjectName(QStringLiteral("Btn_Écouter"));
    ecouter_->setGeometry(kLargeur - 12 - kLargeurEcouter, kHautBas, kLargeurEcouter, kBouton);
    ecouter_->setIconSize(QSize(40, 40));
    ecouter_->setFont(police(15, true));
    ecouter_->setAutoDefault(false);
    ecouter_->setCursor(Qt::PointingHandCursor);
    ecouter_->setToolTip(QStringLiteral("Écouter la question et les réponses (touche F2)"));
    ecouter_->setAccessibleName(QStringLiteral("Écouter"));
    ecouter_->setAccessibleDescription(QStringLiteral("Lit à voix haute la question et les réponses. Touche F2."));
    ecouter_->hide();
    connect(ecouter_, &QAbstractButton::clicked, this, &Interrogation::ecoute);

    // What a screen reader is told as it appears (the marks after
    // "Vérifier", the end text): one pixel in the corner, the window shows
    // the same otherwise.
    annonce_ = new EtiquetteAnnonce(this);
    annonce_->setObjectName(QStringLiteral("Annonce"));
    annonce_->setGeometry(kLargeur - 1, kHauteur - 1, 1, 1);
    annonce_->hide();

    // Etiq(3): the end-of-chapter text, over the left half.
    QLabel* fin = etiquette(3, kGauche, kHautQuestion, kLargeurGauche, kHautBas - 12 - kHautQuestion, 17, true);
    fin->setAlignment(Qt::AlignCenter);
    fin->setTextFormat(Qt::PlainText);
    couleur(fin, kBleuNuit);
    fin->hide();

    // cercle(0) at its place; the others are created at opening.
    auto* c = new QLabel(this);
    c->setObjectName(nomTableau("cercle", 0));
    c->setGeometry(kGauche, kHautBas + (kBouton - kCercle) / 2, kCercle, kCercle);
    c->setScaledContents(true);
    cercles_ << c;

    for (QFrame* f : fonds_)
        f->lower();
    illustration_->lower();
    cadre_->lower();

    // Tab follows the reading order: the question, "Écouter", the answers,
    // then Btn_Suivant. A control that is hidden takes no key.
    QWidget* ordre[] = {saisie_[0], ecouter_, coches_[0], coches_[1], coches_[2], coches_[3], coches_[4], suivant_};
    for (size_t i = 1; i < std::size(ordre); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);
    for (QWidget* x : ordre)
        x->installEventFilter(this);
}

QPixmap Interrogation::image(const QString& nom)
{
    auto it = images_.find(nom);
    if (it != images_.end())
        return it.value();
    QPixmap p;
    p.load(resoutNom(ctx_.dossierRessources, nom));
    images_.insert(nom, p);
    return p;
}

void Interrogation::couleur(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// Long texts are written smaller until they fit their row.
void Interrogation::ajusteTexte(QLabel* l, double taille, bool gras)
{
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter;
    for (double t = taille; t >= 9; t -= 0.5) {
        const QFont f = police(t, gras);
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, l->width(), 100000), flags, l->text());
        if (r.height() <= l->height() || t - 0.5 < 9) {
            l->setFont(f);
            return;
        }
    }
}

// An answer button is named by its answer and its state ("Le loup :
// sélectionnée"), so that a screen reader says which answer it is and where
// the pupil stands; the tool tip keeps saying what a press does.
void Interrogation::nommeCoche(int i, const QString& etat)
{
    QString texte = saisie_[2 * i + 1]->text();
    texte.remove(QStringLiteral(" (Possible !)"));
    coches_[i]->setAccessibleName(texte + QStringLiteral(" : ") + etat);
}

void Interrogation::placeCoche(int i, bool choisie)
{
    // Selected: just right of Btn_Suivant's left edge; otherwise just left.
    const int d = BoutonImage::decalageAppui();
    coches_[i]->move(choisie ? kMilieu + d : kMilieu - d, ligneReponse(i));
}

// ---------------------------------------------------------------- circles

void Interrogation::placeCercles()
{
    QLabel* dernier = cercles_.first();
    dernier->setPixmap(image(QStringLiteral("vogr.gif")));
    dernier->setAccessibleName(QStringLiteral("Question 1"));
    dernier->show();
    for (int qq = 1; qq < NB_QUESTIONS; ++qq) {
        if (!q_.questionExiste(chapitre_, qq))
            continue;
        auto* c = new QLabel(this);
        c->setObjectName(nomTableau("cercle", static_cast<int>(cercles_.size())));
        c->setGeometry(dernier->geometry().translated(dernier->width(), 0));
        c->setScaledContents(true);
        c->setPixmap(image(QStringLiteral("vogr.gif")));
        c->setAccessibleName(QStringLiteral("Question %1").arg(qq + 1));
        c->show();
        cercles_ << c;
        dernier = c;
    }
}

// ---------------------------------------------------------------- questions

void Interrogation::prepareQuestion()
{
    // The focus leaves what is about to be hidden now, before anything is
    // hidden: a hidden control that kept it would take the next key (Space
    // would select an answer of the question before), and one that handed
    // it on would hand it to the next control still shown.
    if (QWidget* f = focusWidget(); f && f != this)
        f->clearFocus();
    attendues_ = 0;
    verifiee_ = false;
    retourMontre_ = false;
    annonce_->efface();
    annonce_->hide();
    etiq_[3]->hide();
    etiq_[0]->clear();
    suivant_->hide();
    etiq_[0]->show();
    for (QLabel* l : saisie_) {
        l->clear();
        couleur(l, kNoir);
        l->hide();
    }
    for (int i = 0; i < 5; ++i) {
        drapeaux_[static_cast<size_t>(i)] = QChar();
        etats_[static_cast<size_t>(i)] = Etat::Libre;
        marques_[static_cast<size_t>(i)] = Marque::Aucune;
        commentaires_[static_cast<size_t>(i)].clear();
        coches_[i]->setChecked(false);
        coches_[i]->setAccessibleDescription(QString());
        coches_[i]->hide();
        fonds_[i]->hide();
        coches_[i]->setImage(image(QStringLiteral("btn_gauche.gif")));
        coches_[i]->setInfobulle(QStringLiteral("Sélectionner."));
        placeCoche(i, false);
    }
    if (passe_ == 1 && seuil_ > 0)
        modeSuivant(kSuite);
    else
        modeSuivant(kVerifier);
}

void Interrogation::modeSuivant(const QString& tag)
{
    suivant_->setProperty("tag", tag);
    if (tag != kFermer)
        suivant_->setAccessibleDescription(QString());
    if (tag == kSuite) {
        suivant_->setImage(image(QStringLiteral("btn_droite.gif")));
        suivant_->setInfobulle(QStringLiteral("Suite..."));
    } else if (tag == kVerifier) {
        suivant_->setImage(image(QStringLiteral("btn_verifier.gif")));
        suivant_->setInfobulle(QStringLiteral("Vérifier."));
    } else {
        suivant_->setImage(image(QStringLiteral("btn_retour.gif")));
        suivant_->setInfobulle(QStringLiteral("Revenir à l'accueil."));
    }
}

void Interrogation::montreQuestion()
{
    const int c = chapitre_;
    const int qq = question_;
    saisie_[0]->setText(q_.texteQuestion(c, qq));
    for (int i = 0; i < 5; ++i) {
        const ReponseLue r = q_.reponse(c, qq, i + 1);
        drapeaux_[static_cast<size_t>(i)] = r.drapeau;
        if (r.juste)
            ++attendues_;
        saisie_[2 * i + 1]->setText(r.texte);
        // A comment is put in its label only when it is shown: a hidden
        // label read by any accessibility client would tell which answer
        // is right.
        commentaires_[static_cast<size_t>(i)] = q_.commentaire(c, qq, i + 1);
    }
    ajusteTexte(saisie_[0], 15, true);
    saisie_[0]->show();
    for (int i = 0; i < 5; ++i) {
        QLabel* l = saisie_[2 * i + 1];
        if (l->text().isEmpty())
            continue;
        ajusteTexte(l, 14, false);
        l->show();
        fonds_[i]->show();
        nommeCoche(i, kNonSelectionnee);
        coches_[i]->show();
    }
    if (attendues_ > 1)
        etiq_[0]->setText(StrVB(attendues_) + QStringLiteral(" réponses attendues."));
    else if (attendues_ == 0)
        etiq_[0]->setText(QStringLiteral("Aucune réponse à cocher."));
    // The label stays empty for one right answer; a screen reader still
    // hears how many answers are expected.
    etiq_[0]->setAccessibleName(attendues_ == 1 ? QStringLiteral("Une réponse attendue.") : etiq_[0]->text());
    illustration_->setVisible(!illustration_->pixmap().isNull());
    // A question without any right answer can be verified at once: selecting
    // nothing is then the full answer (and selecting a wrong one hides the
    // button again).
    metAJourSuivant();
    decritQuestion();
    // The focus goes to the question, which a screen reader then reads;
    // Space there selects nothing.
    saisie_[0]->setFocus(Qt::OtherFocusReason);
}

void Interrogation::clicReponse(int i)
{
    const size_t k = static_cast<size_t>(i);
    BoutonImage* b = coches_[i];
    // A hidden answer (of a question before, or once the chapter is over)
    // is never selected, whatever key reaches it.
    if (!b->isVisibleTo(this) || termine_ || suivant_->property("tag").toString() == kFermer) {
        b->setChecked(false);
        return;
    }
    switch (etats_[k]) {
    case Etat::Libre:
        if (DrapeauPossible(drapeaux_[k])) {
            // A possible answer is revealed at once, in every pass; it does
            // not count as selected.
            QLabel* l = saisie_[2 * i + 1];
            couleur(l, kJauneFonce);
            l->setText(l->text() + QStringLiteral(" (Possible !)"));
            ajusteTexte(l, 14, false);
            b->setImage(image(QStringLiteral("smpo.gif")));
            b->setInfobulle(QStringLiteral("Réponse possible."));
            nommeCoche(i, kPossible);
            b->setChecked(false);
            etats_[k] = Etat::Bloquee;
            return;
        }
        etats_[k] = Etat::Choisie;
        b->setImage(image(QStringLiteral("btn_coche.gif")));
        b->setInfobulle(QStringLiteral("Désélectionner."));
        nommeCoche(i, kSelectionnee);
        b->setChecked(true);
        placeCoche(i, true);
        break;
    case Etat::Choisie:
        etats_[k] = Etat::Libre;
        b->setImage(image(QStringLiteral("btn_gauche.gif")));
        b->setInfobulle(QStringLiteral("Sélectionner."));
        nommeCoche(i, kNonSelectionnee);
        b->setChecked(false);
        placeCoche(i, false);
        break;
    case Etat::Bloquee:
        b->setChecked(false);
        return;
    }
    metAJourSuivant();
}

void Interrogation::metAJourSuivant()
{
    int choisies = 0;
    for (Etat e : etats_)
        choisies += e == Etat::Choisie;
    const bool montre = choisies == attendues_;
    suivant_->setVisible(montre);
    etiq_[0]->setVisible(!montre);
}

void Interrogation::clicSuivant()
{
    if (!suivant_->isVisibleTo(this))
        return;
    const QString tag = suivant_->property("tag").toString();
    if (tag == kVerifier) {
        verifie();
        modeSuivant(kSuite);
        // The focus stays on the button; the marks it now describes are
        // said by a screen reader as its description changes.
        decritApresVerification();
        return;
    }
    if (tag == kSuite) {
        // Suite mode verifies and moves on in one click. A question already
        // verified by "Vérifier" is never scored twice.
        if (passe_ == 1)
            verifie();
        ++question_;
        prepareQuestion();
        if (q_.questionExiste(chapitre_, question_))
            montreQuestion();
        else
            finDeChapitre();
        return;
    }
    if (tag == kFermer) {
        termine_ = true;
        accept();
    }
}

void Interrogation::verifie()
{
    if (verifiee_)
        return;
    verifiee_ = true;
    std::array<ReponseAVerifier, 5> reponses;
    for (size_t i = 0; i < 5; ++i)
        reponses[i] = {drapeaux_[i], etats_[i]};
    const NoteQuestion n = NoteLaQuestion(reponses);
    notation_.ajoute(n);

    const bool retour = passe_ > 1;
    retourMontre_ = retour;
    for (int i = 0; i < 5; ++i) {
        const size_t k = static_cast<size_t>(i);
        BoutonImage* b = coches_[i];
        QLabel* l = saisie_[2 * i + 1];
        b->setImage(QPixmap());
        const Marque m = n.marques[k];
        marques_[k] = m;
        if (retour) {
            if (m == Marque::Juste) {
                couleur(l, kVert);
                b->setImage(image(QStringLiteral("smre.gif")));
                b->setInfobulle(QStringLiteral("Bonne réponse."));
            } else if (m == Marque::Faux) {
                couleur(l, kRouge);
                b->setImage(image(QStringLiteral("smec.gif")));
                b->setInfobulle(QStringLiteral("Mauvaise réponse."));
            } else if (m == Marque::Oubli) {
                couleur(l, kRougeFonce);
                b->setImage(image(QStringLiteral("smou.gif")));
                b->setInfobulle(QStringLiteral("Réponse oubliée."));
            }
        }
        if (m == Marque::Possible)
            b->setImage(image(QStringLiteral("smpo.gif")));
        // The name says what the picture shows: the mark when the pupil sees
        // marks, else the answer as it was given.
        if (retour && m == Marque::Juste)
            nommeCoche(i, kBonne);
        else if (retour && m == Marque::Faux)
            nommeCoche(i, kMauvaise);
        else if (retour && m == Marque::Oubli)
            nommeCoche(i, kOubliee);
        else if (m == Marque::Possible)
            nommeCoche(i, kPossible);
        else
            nommeCoche(i, etats_[k] == Etat::Choisie ? kSelectionnee : kNonSelectionnee);
        if (etats_[k] == Etat::Choisie)
            placeCoche(i, false);
        etats_[k] = Etat::Bloquee;
    }

    if (retour) {
        for (int i = 0; i < 5; ++i) {
            QLabel* c = saisie_[2 * i + 2];
            const QString& texte = commentaires_[static_cast<size_t>(i)];
            if (texte.isEmpty() || !coches_[i]->isVisibleTo(this))
                continue;
            c->setText(texte);
            illustration_->hide();
            couleur(c, saisie_[2 * i + 1]->palette().color(QPalette::WindowText));
            ajusteTexte(c, 13, false);
            c->show();
            if (!coches_[i]->aImage())
                coches_[i]->setImage(image(QStringLiteral("fleche_double.gif")));
        }
    }

    if (question_ >= 0 && question_ < cercles_.size()) {
        QLabel* cercle = cercles_[question_];
        const QString img = ImageCercle(n);
        cercle->setPixmap(image(img));
        cercle->setProperty("image", img);
        cercle->setAccessibleDescription(img == QLatin1String("vove.gif")   ? QStringLiteral("réussie")
                                         : img == QLatin1String("voor.gif") ? QStringLiteral("à moitié réussie")
                                                                            : QStringLiteral("manquée"));
        resultat_ = QStringLiteral("Question ") + cercle->accessibleDescription() + QLatin1Char('.');
    }
    // Each answer button now tells its mark (when the pupil sees marks) and
    // the comment shown beside it.
    for (int i = 0; i < 5; ++i) {
        const QString c = saisie_[2 * i + 2]->isVisibleTo(this) ? saisie_[2 * i + 2]->text() : QString();
        if (!c.isEmpty())
            coches_[i]->setAccessibleDescription(PhrasesALire(c));
    }
}


void Interrogation::finDeChapitre()
{
    const QString fin = fichierDuTampon(ctx_, q_.imageFin(chapitre_));
    if (fin.isEmpty() || !AfficheIllustration(fin, illustration_, cadre_, apercu_))
        illustration_->setVisible(!illustration_->pixmap().isNull());
    const FinChapitre f = FinDeChapitre(q_, passe_, chapitre_, archive_, seuil_, notation_);
    etiq_[3]->setText(f.texte);
    etiq_[3]->show();
    ctx_.transfert = SortieQuiz(entree_, f.prochainCode, f.score, notation_.detail);
    montreFin(f.texte);
}

// The end text, and the way back with the focus on it: a screen reader
// reads the button and, as its description, the end text.
void Interrogation::montreFin(const QString& texte)
{
    if (QWidget* f = focusWidget(); f && f != this && f != suivant_)
        f->clearFocus();
    etiq_[3]->setAccessibleName(PhrasesALire(texte));
    modeSuivant(kFermer);
    suivant_->setAccessibleDescription(PhrasesALire(texte));
    suivant_->show();
    etiq_[0]->hide();
    suivant_->setFocus(Qt::OtherFocusReason);
    // Said at once: the button may have had the focus already.
    annonce_->annonce(PhrasesALire(texte) + QStringLiteral(" Espace pour revenir à l'accueil."));
}

// The way out when nothing can be asked: a clear text, and "Fermer". The
// hand-over text gets `sortie` (without "[DET]": nothing is recorded).
void Interrogation::sortieDeSecours(const QString& texte, const QString& sortie)
{
    for (QLabel* c : cercles_)
        c->hide();
    etiq_[3]->setText(texte);
    etiq_[3]->show();
    ctx_.transfert = sortie;
    montreFin(texte);
}

// ---------------------------------------------------------------- leaving

// Escape and the window manager's close do nothing until the chapter is over;
// then they act as "Fermer".
void Interrogation::reject()
{
    if (suivant_->property("tag").toString() == kFermer) {
        termine_ = true;
        arreteVoix();
        QDialog::accept();
    }
}

// However the window closes, the voice stops.
void Interrogation::done(int r)
{
    arreteVoix();
    QDialog::done(r);
}

void Interrogation::closeEvent(QCloseEvent* e)
{
    if (suivant_->property("tag").toString() == kFermer) {
        termine_ = true;
        arreteVoix();
        setResult(QDialog::Accepted);
        e->accept();
        return;
    }
    e->ignore();
}

// A hidden control takes no key; a click on an answer's text acts as a
// click on its button.
bool Interrogation::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->window() == this && !w->isVisibleTo(this)) {
            // Handed to the window itself: F2 and Escape still work.
            if (e->type() == QEvent::KeyPress)
                keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int i = 0; i < 5; ++i) {
            if (o == saisie_[2 * i + 1] && coches_[i]->isVisible()) {
                clicReponse(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace oka
