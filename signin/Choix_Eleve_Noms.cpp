// The sign-in window's names grid: the plates, the name entry over them and
// the keys (the grid as one Tab stop, the arrows inside it, Return on a
// free plate).
#include "Choix_Eleve.h"
#include "Choix_Eleve_Interne.h"

#include "Annonce.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "Interaction.h"
#include "Travail.h"
#include "SaisieValidee.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace oka {

using namespace accueil;

// ---------------------------------------------------------------- plates

PlaqueNom::PlaqueNom(int index, QWidget* parent)
    : QAbstractButton(parent)
    , index_(index)
    , fond_(kFondActif)
    , texte_(kTexteActif)
{
    setObjectName(QStringLiteral("btn_nom(%1)").arg(index));
    // The grid is one Tab stop: the window gives Tab to one plate at a time.
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlaqueNom::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space && text().isEmpty()) {
        if (!e->isAutoRepeat())
            emit espaceLibre(index_);
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void PlaqueNom::setCouleurs(const QColor& fond, const QColor& texte)
{
    fond_ = fond;
    texte_ = texte;
    update();
}

QSize PlaqueNom::sizeHint() const
{
    const QFontMetrics m(font());
    return QSize(m.horizontalAdvance(QLatin1Char('M')) * 12, m.height() + marge_);
}

void PlaqueNom::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (isEnabled()) {
        // The single border as four one-pixel fills: the plain fill is the
        // rasteriser's fastest path (36 plates at every start).
        const QColor bord(96, 96, 160);
        const int l = r.left(), t = r.top(), w = r.width() + 1, h = r.height() + 1;
        p.fillRect(l + 1, t + 1, w - 2, h - 2, fond_);
        p.fillRect(l, t, w, 1, bord);
        p.fillRect(l, t + h - 1, w, 1, bord);
        p.fillRect(l, t + 1, 1, h - 2, bord);
        p.fillRect(l + w - 1, t + 1, 1, h - 2, bord);
    } else {
        p.fillRect(r, kFondFenetre);
    }
    if (!text().isEmpty()) {   // most plates of a group are free: nothing to lay out
        p.setPen(texte_);
        p.setFont(font());
        p.drawText(r.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width() - 12));
    }
    // The plate that has the focus: a frame of two pixels inside its border.
    if (hasFocus()) {
        p.setPen(QPen(texte_, 2, Qt::SolidLine));
        p.drawRect(QRectF(r).adjusted(2.5, 2.5, -2, -2));
    }
}

void PlaqueNom::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        emit clicDroit(index_);
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void PlaqueNom::enterEvent(QEnterEvent* e)
{
    emit survol(index_);
    QAbstractButton::enterEvent(e);
}

// ---------------------------------------------------------------- names

void Choix_Eleve::fermeSaisie()
{
    if (saisieOuverte_ < 0)
        return;
    const int slot = saisieOuverte_;
    saisieOuverte_ = -1;
    const QString texte = saisie_->text();
    // The focus goes back to the plate the name was written on, before the
    // entry is hidden (it would otherwise go to the next control, or none).
    if (saisie_->hasFocus()) {
        arretTabulation(slot);
        plaques_[slot]->setFocus(Qt::OtherFocusReason);
    }
    saisie_->clear();
    saisie_->hide();
    indiceNom_->clear();
    indiceNom_->hide();
    RemplitGrille();
    const QString chemin = CheminEleve(ctx_, groupe_, slot);
    const QString nom = LitCleFichier(QStringLiteral("[_NOM]"), chemin);
    // Emptying the entry over a real pupil deletes the pupil and all his
    // results: it is confirmed first.
    if (texte.isEmpty() && FichierExiste(chemin) && !nom.isEmpty() && nom != MARQUEUR_OCCUPE) {
        if (questionDestructive(this, QStringLiteral("Voulez-vous effacer cet élève ? Ses bilans seront perdus.")) != Reponse::Oui) {
            Rafraichit();
            return;
        }
    }
    const FinSaisie fin = FermeSaisieNom(ctx_, groupe_, slot, texte);
    if (fin == FinSaisie::Ecrit) {
        plaques_[slot]->setText(texte);
    } else if (fin == FinSaisie::Supprime) {
        plaques_[slot]->setText(QString());
        plaques_[slot]->setProperty("tag", QString());
        if (eleve_ == slot) {
            eleve_ = -1;
            fichierEleve_.clear();
        }
    } else if (fin == FinSaisie::EchecSuppression) {
        ui().message(this, titre(),
                     QStringLiteral("La fiche de cet élève n'a pas pu être effacée. Vérifiez que le dossier de "
                                    "l'établissement est accessible en écriture."),
                     Icone::Avertissement, Boutons::Ok);
        RemplitGrille();
    } else if (fin == FinSaisie::PlacePrise) {
        // Another workstation's client created this record over the
        // reservation: the slot is its pupil's, nothing was written.
        if (eleve_ == slot) {
            eleve_ = -1;
            fichierEleve_.clear();
        }
        ui().message(this, titre(),
                     QStringLiteral("Un autre ordinateur a pris cette place au même moment. Clique sur une autre "
                                    "place libre pour écrire ton nom."),
                     Icone::Information, Boutons::Ok);
        RemplitGrille();
    }
    nommePlaque(slot);
}

// A plate is named by its pupil, or as a free place with the key that takes it.
void Choix_Eleve::nommePlaque(int i)
{
    PlaqueNom* p = plaques_[i];
    p->setAccessibleName(p->text().isEmpty() ? QStringLiteral("Place libre %1").arg(i + 1) : p->text());
    p->setAccessibleDescription(p->text().isEmpty() && autoInscription_
                                    ? QStringLiteral("Appuyez sur Entrée pour écrire votre nom ici.")
                                    : QString());
}

// The entry over a plate, hidden until a name is written. It is built just
// after the window has first been painted (or when first needed): a line
// edit lays out its empty text in the default font while it is built, a font
// that nothing else of this window shows, so building it at once would make
// every start load that font before the window appears.
void Choix_Eleve::prepareSaisie()
{
    if (saisie_)
        return;
    saisie_ = new QLineEdit(grille_);
    saisie_->setObjectName(QStringLiteral("saisie_nom"));
    saisie_->setAccessibleName(QStringLiteral("Nom de l'élève"));
    // A name goes into the pupil record after its key, and into the rows of
    // the exports, whose fields are first joined by '|': brackets, '|', '#'
    // (the busy marker's) and signs Windows-1252 cannot hold are refused as
    // they are typed, a letter it cannot hold becomes its nearest one, and a
    // name of more than 14 characters is refused whole; each is said under
    // the plates.
    ValideNom(saisie_, indiceNom_, LONGUEUR_NOM);
    saisie_->hide();
    // In the reading order, after the last plate.
    setTabOrder(plaques_[DERNIER_EMPLACEMENT], saisie_);
}

void Choix_Eleve::ouvreSaisie(int i, bool avecNom)
{
    prepareSaisie();
    saisieOuverte_ = i;
    ChargeSaisie(saisie_, avecNom ? plaques_[i]->text() : QString());
    saisie_->setGeometry(plaques_[i]->geometry());
    saisie_->setCursorPosition(saisie_->text().size());
    saisie_->show();
    saisie_->raise();
    saisie_->setFocus();
}

void Choix_Eleve::clicPlaque(int i)
{
    // One listing of the folder for the grid and the refresh after it
    // (listed again after a reservation writes into it).
    OperationDossiers operation;
    fermeSaisie();
    RemplitGrille();
    const QString nom = plaques_[i]->text();
    if (!nom.isEmpty() && nom != MARQUEUR_OCCUPE) {
        eleve_ = i;
        fichierEleve_ = CheminEleve(ctx_, groupe_, i);
    } else if (nom.isEmpty() && autoInscription_) {
        if (ReserveEmplacement(ctx_, groupe_, i)) {
            eleve_ = i;
            fichierEleve_ = CheminEleve(ctx_, groupe_, i);
            ouvreSaisie(i, false);
        } else {
            // Another workstation took the slot meanwhile, or this one may
            // not write there: the second is said, the first shows itself.
            const QString pourquoi = RefusInscription(derniereErreurEcriture());
            RemplitGrille();
            if (!pourquoi.isEmpty())
                ui().message(this, titre(), pourquoi, Icone::Avertissement, Boutons::Ok);
        }
    }
    Rafraichit();
}

void Choix_Eleve::survolPlaque(int i)
{
    PlaqueNom* p = plaques_[i];
    if (i == eleve_ && !p->text().isEmpty())
        p->setToolTip(QStringLiteral("Clic-droit pour modifier ce nom"));
    else if (!p->text().isEmpty())
        p->setToolTip(QStringLiteral("Clic pour sélectionner ce nom"));
    else if (autoInscription_)
        p->setToolTip(QStringLiteral("Clic pour inscrire un nom"));
}

void Choix_Eleve::clicDroitPlaque(int i)
{
    if (i != eleve_ || plaques_[i]->text().isEmpty())
        return;
    menu_->popup(plaques_[i]->mapToGlobal(plaques_[i]->rect().center()));
}

void Choix_Eleve::modifierNom()
{
    if (eleve_ < 0 || !AccesProfesseur())
        return;
    ouvreSaisie(eleve_, true);
}

void Choix_Eleve::supprimerNom()
{
    SuppressionEleve();
    Rafraichit();
}

void Choix_Eleve::SuppressionEleve()
{
    if (eleve_ < 0)
        return;
    if (questionDestructive(this, QStringLiteral("Voulez-vous effacer cet élève ? Ses bilans seront perdus.")) != Reponse::Oui)
        return;
    if (!AccesProfesseur())
        return;
    plaques_[eleve_]->setText(QString());
    plaques_[eleve_]->setProperty("tag", QString());
    if (!SupprimeEleve(ctx_, groupe_, eleve_))
        ui().message(this, titre(),
                     QStringLiteral("La fiche de cet élève n'a pas pu être effacée. Vérifiez que le dossier de "
                                    "l'établissement est accessible en écriture."),
                     Icone::Avertissement, Boutons::Ok);
    eleve_ = -1;
    fichierEleve_.clear();
    RemplitGrille();
}

void Choix_Eleve::deplaceSaisie(int pas)
{
    if (saisieOuverte_ < 0 || !professeurConnecte())
        return;
    const int cible = saisieOuverte_ + pas;
    if (cible < 0 || cible > DERNIER_EMPLACEMENT)
        return;
    fermeSaisie();
    if (plaques_[cible]->text() == MARQUEUR_OCCUPE)
        return;
    eleve_ = cible;
    fichierEleve_ = CheminEleve(ctx_, groupe_, cible);
    ouvreSaisie(cible, !plaques_[cible]->text().isEmpty());
}

// ---------------------------------------------------------------- keys

bool Choix_Eleve::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this))
        return QDialog::eventFilter(o, e);
    // Once per key: at the control that has the focus (or the window itself).
    if (w != QApplication::focusWidget() && w != this)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->isAutoRepeat() && k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)
        return QDialog::eventFilter(o, e);
    bool avale = false;
    touche(k->key(), avale);
    return avale;
}

void Choix_Eleve::touche(int cle, bool& avale)
{
    switch (cle) {
    case Qt::Key_F6: {
        QString code;
        if (ui().saisie(this, titre(), QStringLiteral("DN8"), code, true) && !ctx_.config.codeMaintenance.isEmpty()
            && code == ctx_.config.codeMaintenance)
            OuvreParametresDepot(*this);
        avale = true;
        break;
    }
    case Qt::Key_F8:
        ui().message(this, titre(), QStringLiteral("Le dossier de décompression est : ") + ctx_.dossierTampon,
                     Icone::Information, Boutons::Ok);
        avale = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (saisieOuverte_ >= 0) {
            fermeSaisie();
        } else if (auto* p = qobject_cast<PlaqueNom*>(QApplication::focusWidget()); p && p->window() == this) {
            // On a plate: as a click (a free plate is reserved by this key).
            clicPlaque(p->index());
        }
        avale = true;   // Enter reaches no control
        break;
    case Qt::Key_Up:
        if (saisieOuverte_ >= 0) {
            deplaceSaisie(-1);
            avale = true;
        } else {
            avale = deplaceFocusPlaque(cle);
        }
        break;
    case Qt::Key_Down:
        if (saisieOuverte_ >= 0) {
            deplaceSaisie(+1);
            avale = true;
        } else {
            avale = deplaceFocusPlaque(cle);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        avale = deplaceFocusPlaque(cle);
        break;
    case Qt::Key_Delete:
        if (saisieOuverte_ < 0 && eleve_ >= 0) {
            SuppressionEleve();
            avale = true;
        }
        break;
    default:
        break;
    }
    // Refresh after the key has done its work.
    QMetaObject::invokeMethod(this, [this] { if (!arrete_) Rafraichit(); }, Qt::QueuedConnection);
}

// While no name is being typed, the arrow keys move the focus from plate to
// plate (three columns of twelve), so that a pupil with the keyboard alone
// does not cross 36 plates with Tab; Space then selects the plate. The
// selection itself does not move. False when the focus is not on a plate.
bool Choix_Eleve::deplaceFocusPlaque(int cle)
{
    auto* p = qobject_cast<PlaqueNom*>(QApplication::focusWidget());
    if (!p || p->window() != this || saisieOuverte_ >= 0)
        return false;
    const int i = p->index();
    int cible = i;
    switch (cle) {
    case Qt::Key_Up:
        if (i % 12 > 0)
            cible = i - 1;
        break;
    case Qt::Key_Down:
        if (i % 12 < 11)
            cible = i + 1;
        break;
    case Qt::Key_Left:
        if (i >= 12)
            cible = i - 12;
        break;
    case Qt::Key_Right:
        if (i + 12 < 36)
            cible = i + 12;
        break;
    default:
        break;
    }
    if (cible != i && plaques_[cible]->isEnabled() && plaques_[cible]->isVisible()) {
        arretTabulation(cible);
        plaques_[cible]->setFocus(Qt::TabFocusReason);
    }
    return true;
}

// The grid is one Tab stop: only plate i takes Tab, so that Tab enters the
// grid there and leaves it at once; the arrows move inside it.
void Choix_Eleve::arretTabulation(int i)
{
    for (int k = 0; k <= DERNIER_EMPLACEMENT; ++k) {
        const Qt::FocusPolicy p = k == i ? Qt::TabFocus : Qt::NoFocus;
        if (plaques_[k]->focusPolicy() != p)
            plaques_[k]->setFocusPolicy(p);
    }
}

// The plate that has the focus keeps the stop; otherwise Tab enters the grid
// at the selected plate, or at the first.
void Choix_Eleve::placeArretTabulation()
{
    if (auto* p = qobject_cast<PlaqueNom*>(QApplication::focusWidget()); p && p->window() == this) {
        arretTabulation(p->index());
        return;
    }
    arretTabulation(eleve_ >= 0 && eleve_ <= DERNIER_EMPLACEMENT ? eleve_ : 0);
}

// Space on a free plate reserves nothing: the pupil is told which key does.
void Choix_Eleve::espaceSurPlaceLibre(int i)
{
    if (!autoInscription_ || saisieOuverte_ >= 0 || !plaques_[i]->text().isEmpty())
        return;
    const QString texte = QStringLiteral("Pour écrire votre nom sur cette place libre, appuyez sur Entrée.");
    indiceNom_->setText(texte);
    RemontreAnnonce(indiceNom_);
    QTimer::singleShot(8000, indiceNom_, [this, texte] {
        if (indiceNom_->text() == texte && saisieOuverte_ < 0) {
            indiceNom_->clear();
            indiceNom_->hide();
        }
    });
}

} // namespace oka
