#include "MotPasse.h"

#include "SaisieValidee.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Crypte.h"
#include "Enregistrement.h"
#include "Groupes.h"
#include "Interaction.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kTitre = QStringLiteral("Accès par mot de passe");
const QString kInviteEleve = QStringLiteral("Entrez votre mot de passe :");
const QString kInviteProfesseur = QStringLiteral("Entrez le mot de passe professeur :");
const QString kInviteCreation = QStringLiteral("Créez votre mot de passe (3 car. mini) :");
const QString kInviteConfirmation = QStringLiteral("Confirmez le mot de passe :");
const QString kRemarque =
    QStringLiteral("Si le mot de passe est en majuscules, n'utilisez pas le clavier ci-dessus");
const QString kConfirmationDifferente = QStringLiteral("La confirmation est différente du mot de passe !");
const QString kQuestionModifier = QStringLiteral("Souhaitez-vous changer le mot de passe de cet élève ?");
const QString kEchecEcriture = QStringLiteral("Le mot de passe n'a pas pu être enregistré.\n"
                                              "Vérifiez que le dossier de l'établissement est accessible, "
                                              "puis cliquez de nouveau sur OK.");

// Key size in pixels: big enough for a six-year-old's mouse.
constexpr int kTouche = 48;
constexpr int kEcart = 6;

// Caption of key i: the letters a..z, then the digits 1..9 and 0.
QString legende(int i)
{
    if (i < 26)
        return QString(QChar(u'a' + i));
    if (i < 35)
        return QString(QChar(u'1' + (i - 26)));
    return QStringLiteral("0");
}

int indexLettre(QChar c)
{
    return c.unicode() - u'a';
}

QString nomIndexe(const char* nom, int i)
{
    return QString::fromLatin1(nom) + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
}

} // namespace

QString MotPasse::demande(const QString& motPasseProfesseur, const QString& identifiant)
{
    return QStringLiteral("[MOP]") + motPasseProfesseur + QStringLiteral("|[ID_ELV]") + identifiant;
}

MotPasse::MotPasse(Contexte& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("MotPasse"));
    construit();

    // Opening.
    AppliqueApparence(this, ctx_);
    setWindowTitle(kTitre);

    const QString entree = barresEnLignes(ctx_.transfert);
    identifiant_ = LitCle(QStringLiteral("[ID_ELV]"), entree);
    motPasseProfesseur_ = LitCle(QStringLiteral("[MOP]"), entree);
    // Any way out other than OK is a refusal.
    ctx_.transfert.clear();

    modifier_->hide();
    ok_->hide();
    inviteConfirmation_->hide();
    saisie_[1]->hide();
    creation_ = false;
    professeur_ = false;

    if (!identifiant_.isEmpty())
        attendu_ = DecrypteTexte(LitCle(QStringLiteral("[_MOP]"), ChargeFichier(cheminEleve())),
                                 ctx_.config.cleB);
    else
        attendu_ = motPasseProfesseur_;
    if (motPasseProfesseur_.isEmpty())
        motPasseProfesseur_ = attendu_;

    if (identifiant_.isEmpty() || !attendu_.isEmpty()) {
        invite_->setText(identifiant_.isEmpty() ? kInviteProfesseur : kInviteEleve);
    } else {
        creation_ = true;
        invite_->setText(kInviteCreation);
        montreConfirmation();
    }
    saisie_[0]->setAccessibleName(invite_->text());

    active_ = 0;
    majEffacer();
    saisie_[0]->setFocus();
}

void MotPasse::construit()
{
    setModal(true);

    QFont fInvite = font();
    fInvite.setPointSize(14);
    fInvite.setBold(true);
    QPalette pInvite = palette();
    pInvite.setColor(QPalette::WindowText, QColor(0, 0, 128));

    QFont fSaisie(QStringLiteral("Courier New"), 12, QFont::Bold);
    fSaisie.setStyleHint(QFont::TypeWriter);

    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(18, 16, 18, 14);
    racine->setSpacing(8);
    racine->setSizeConstraint(QLayout::SetFixedSize);

    auto nouvelleSaisie = [&](int i) {
        auto* s = new QLineEdit(this);
        s->setObjectName(nomIndexe("Saisie_MotPasse", i));
        s->setEchoMode(QLineEdit::Password);
        // The character shown for each one typed.
        s->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        s->setMaxLength(LONGUEUR_MAX);
        // Typed on the physical keyboard: what Windows-1252 cannot hold
        // would be scrambled as '?'.
        ValideSaisie(s, GenreSaisie::MotPasse);
        s->setFont(fSaisie);
        const QFontMetrics fm(fSaisie);
        s->setFixedWidth(fm.horizontalAdvance(QLatin1Char('*')) * (LONGUEUR_MAX + 2) + 16);
        s->setMinimumHeight(fm.height() + 14);
        s->installEventFilter(this);
        connect(s, &QLineEdit::textChanged, this, [this, i] { changement(i); });
        saisie_[i] = s;
        return s;
    };
    auto nouvelleInvite = [&](int i) {
        auto* l = new QLabel(this);
        l->setObjectName(nomIndexe("etiq", i));
        l->setFont(fInvite);
        l->setPalette(pInvite);
        return l;
    };

    invite_ = nouvelleInvite(0);
    racine->addWidget(invite_);
    racine->addWidget(nouvelleSaisie(0));
    invite_->setBuddy(saisie_[0]);

    inviteConfirmation_ = nouvelleInvite(1);
    inviteConfirmation_->setText(kInviteConfirmation);
    racine->addSpacing(4);
    racine->addWidget(inviteConfirmation_);
    racine->addWidget(nouvelleSaisie(1));
    inviteConfirmation_->setBuddy(saisie_[1]);
    saisie_[1]->setAccessibleName(kInviteConfirmation);

    // The on-screen keyboard, laid out as a French keyboard. The keys never
    // take the focus, so that the caret stays in the box being typed.
    QFont fTouche = font();
    fTouche.setPointSize(16);
    fTouche.setBold(true);
    auto nouvelleTouche = [&](const QString& nom) {
        auto* b = new QPushButton(this);
        b->setObjectName(nom);
        b->setFont(fTouche);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedSize(kTouche, kTouche);
        return b;
    };
    for (int i = 0; i < NB_TOUCHES; ++i) {
        QPushButton* b = nouvelleTouche(nomIndexe("Btn_Lettre", i));
        const QString c = legende(i);
        b->setText(c);
        b->setAccessibleName(c);
        connect(b, &QPushButton::clicked, this, [this, c] { touche(c); });
        touches_[i] = b;
    }
    effacer_ = nouvelleTouche(QStringLiteral("Btn_Effacer"));
    effacer_->setText(QStringLiteral("\u232B"));
    effacer_->setToolTip(QStringLiteral("Effacer"));
    effacer_->setAccessibleName(QStringLiteral("Effacer"));
    effacer_->setFixedWidth(kTouche * 3 / 2 + kEcart);
    connect(effacer_, &QPushButton::clicked, this, &MotPasse::efface);

    auto* clavier = new QVBoxLayout;
    clavier->setSpacing(kEcart);
    const int pas = kTouche + kEcart;
    auto rangee = [&](int decalage) {
        auto* r = new QHBoxLayout;
        r->setSpacing(kEcart);
        if (decalage > 0)
            r->addSpacing(decalage);
        clavier->addLayout(r);
        return r;
    };
    QHBoxLayout* chiffres = rangee(0);
    for (int i = 26; i < NB_TOUCHES; ++i)
        chiffres->addWidget(touches_[i]);
    chiffres->addSpacing(kEcart);
    chiffres->addWidget(effacer_);
    chiffres->addStretch();
    const struct {
        const char* lettres;
        int decalage;
    } lignes[] = {{"azertyuiop", pas / 2}, {"qsdfghjklm", pas * 3 / 4}, {"wxcvbn", pas * 5 / 4}};
    for (const auto& l : lignes) {
        QHBoxLayout* r = rangee(l.decalage);
        for (const char* p = l.lettres; *p; ++p)
            r->addWidget(touches_[indexLettre(QLatin1Char(*p))]);
        r->addStretch();
    }
    racine->addSpacing(8);
    racine->addLayout(clavier);

    remarque_ = new QLabel(kRemarque, this);
    remarque_->setObjectName(nomIndexe("etiq", 2));
    remarque_->setWordWrap(true);
    QFont fRemarque = font();
    fRemarque.setItalic(true);
    remarque_->setFont(fRemarque);
    racine->addSpacing(4);
    racine->addWidget(remarque_);

    auto nouveauBouton = [&](const char* nom, const QString& legende, const char* tag,
                             const QString& infobulle) {
        auto* b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setProperty("tag", QString::fromLatin1(tag));
        b->setToolTip(infobulle);
        b->setAccessibleName(QString(legende).remove(QLatin1Char('&')));
        b->setAutoDefault(false);
        b->setMinimumSize(120, kTouche);
        QFont f = font();
        f.setPointSize(12);
        f.setBold(true);
        b->setFont(f);
        // The bottom row keeps its height while the buttons are hidden.
        QSizePolicy sp = b->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        b->setSizePolicy(sp);
        return b;
    };
    modifier_ = nouveauBouton("Btn_Modifier", QStringLiteral("&Modifier"), "B_Outils",
                              QStringLiteral("Modifier le mot de passe"));
    ok_ = nouveauBouton("Btn_Ok", QStringLiteral("&OK"), "B_IndexDroit", QStringLiteral("Suite"));
    connect(modifier_, &QPushButton::clicked, this, &MotPasse::modifier);
    connect(ok_, &QPushButton::clicked, this, &MotPasse::valide);

    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(modifier_);
    bas->addSpacing(12);
    bas->addWidget(ok_);
    racine->addSpacing(6);
    racine->addLayout(bas);

    // The note spans the keyboard's width, no wider.
    remarque_->setMaximumWidth(pas * 11 + kTouche / 2);
}

void MotPasse::montreConfirmation()
{
    inviteConfirmation_->show();
    saisie_[1]->show();
}

QString MotPasse::cheminEleve() const
{
    return CheminEleve(ctx_, identifiant_.left(2).toInt(), identifiant_.mid(2, 2).toInt());
}

void MotPasse::changement(int index)
{
    Q_UNUSED(index);
    professeur_ = false;
    ok_->hide();
    majEffacer();

    const QString mot = saisie_[0]->text();
    if (creation_) {
        const QString confirmation = saisie_[1]->text();
        if (mot.size() >= 3 && mot.size() == confirmation.size()) {
            if (mot != confirmation) {
                ui().message(this, windowTitle(), kConfirmationDifferente, Icone::Avertissement, Boutons::Ok);
                saisie_[1]->clear();
                saisie_[1]->setFocus();
                activeCase(1);
            } else {
                ok_->show();
            }
        }
        return;
    }

    // An empty master password (missing from the configuration) opens nothing.
    const QString& maitre = ctx_.config.motPasseMaitre;
    const bool estMaitre = !maitre.isEmpty() && mot.compare(maitre, Qt::CaseInsensitive) == 0;
    const bool estProfesseur = mot == motPasseProfesseur_;
    if (mot == attendu_ || estProfesseur || estMaitre)
        ok_->show();
    professeur_ = estProfesseur;
    modifier_->setVisible(estProfesseur && !identifiant_.isEmpty());
}

void MotPasse::activeCase(int index)
{
    active_ = index;
    majEffacer();
}

void MotPasse::majEffacer()
{
    effacer_->setEnabled(!saisie_[active_]->text().isEmpty());
}

void MotPasse::touche(const QString& caractere)
{
    QLineEdit* s = saisie_[active_];
    // The on-screen keyboard stops where the real one does.
    if (s->text().size() + caractere.size() <= LONGUEUR_MAX)
        s->setText(s->text() + caractere);
    s->setFocus();
}

void MotPasse::efface()
{
    QLineEdit* s = saisie_[active_];
    QString t = s->text();
    if (!t.isEmpty()) {
        t.chop(1);
        s->setText(t);
    }
    s->setFocus();
}

void MotPasse::modifier()
{
    if (ui().message(this, windowTitle(), kQuestionModifier, Icone::Question, Boutons::OuiNon) != Reponse::Oui)
        return;
    creation_ = true;
    professeur_ = false;
    modifier_->hide();
    ok_->hide();
    saisie_[0]->clear();
    saisie_[0]->setFocus();
    activeCase(0);
    montreConfirmation();
}

void MotPasse::valide()
{
    if (ok_->isHidden())
        return;
    if (creation_) {
        const QString chemin = cheminEleve();
        const QString fiche = EcritCle(QStringLiteral("[_MOP]"), ChargeFichier(chemin),
                                       CrypteTexte(saisie_[0]->text(), ctx_.config.cleB));
        if (!EcritFichier(chemin, fiche)) {
            // The pupil is not signed in with a password that was not kept.
            ui().message(this, windowTitle(), kEchecEcriture, Icone::Avertissement, Boutons::Ok);
            return;
        }
    }
    ctx_.transfert = professeur_ ? QStringLiteral("prof") : QStringLiteral("elv");
    accept();
}

void MotPasse::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!ok_->isHidden())
            ok_->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool MotPasse::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        for (int i = 0; i < 2; ++i)
            if (objet == saisie_[i])
                activeCase(i);
    }
    return QDialog::eventFilter(objet, e);
}

} // namespace oka
