#include "Choix_Eleve.h"
#include "Choix_Eleve_Interne.h"

#include "SaisieValidee.h"

#include "Annonce.h"
#include "Apparence.h"
#include "BoutonImage.h"
#include "Contexte.h"
#include "Crypte.h"
#include "Dossiers.h"
#include "Ecran.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Instance.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "Migration.h"
#include "MotPasse.h"
#include "NombresVB.h"
#include "Reparations.h"
#include "Travail.h"
#include "frmSplash.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace oka {

using namespace accueil;

namespace {

// The reading to do: empty until a pupil is chosen. Empty, it asks for no
// room of its own (its minimum height keeps its place in the column), so that
// its font is not loaded at start to measure nothing.
class EtiquetteLecture : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return text().isEmpty() ? QSize(0, 0) : QLabel::sizeHint(); }
    QSize minimumSizeHint() const override { return text().isEmpty() ? QSize(0, 0) : QLabel::minimumSizeHint(); }
    int heightForWidth(int w) const override { return text().isEmpty() ? 0 : QLabel::heightForWidth(w); }
};

// The sign-out box: a red badge, rounded, with a white square and the name
// of who is signed in, in white. Painted here rather than by a style sheet,
// whose parsing and styling every start would pay for a box that starts
// hidden. The whole badge takes the click.
class CocheRouge : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return QSize(2 * kMargeH + kCase + kEcart + m.horizontalAdvance(text()),
                     std::max(m.height(), kCase) + 2 * kMargeV);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect c(kMargeH, (height() - kCase) / 2, kCase, kCase);
        p.fillRect(c, Qt::white);
        p.setPen(QColor(128, 0, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(c.adjusted(0, 0, -1, -1));
        if (isChecked()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(128, 0, 0), 2));
            p.drawPolyline(QPolygonF({QPointF(c.left() + 3.5, c.center().y() + 0.5),
                                      QPointF(c.left() + 6.5, c.bottom() - 3.5),
                                      QPointF(c.right() - 3, c.top() + 3.5)}));
        }
        const QRect t = rect().adjusted(kMargeH + kCase + kEcart, 0, -kMargeH, 0);
        p.setPen(Qt::white);
        p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, t.width()));
        // Reached with Tab: a white frame inside the badge.
        if (hasFocus()) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRect(rect().adjusted(3, 2, -4, -3));
        }
    }

private:
    static constexpr int kMargeH = 10;
    static constexpr int kMargeV = 6;
    static constexpr int kCase = 16;
    static constexpr int kEcart = 6;
};

} // namespace

// ---------------------------------------------------------------- names refused

QString RefusInscription(int erreur)
{
    const QString debut = QStringLiteral("Tu ne peux pas inscrire ton nom sur cet ordinateur pour l'instant : ");
    const QString fin = QStringLiteral("\nDemande à ton enseignant de t'aider.");
    if (disquePlein(erreur))
        return debut + QStringLiteral("il n'y a plus de place sur le disque où sont rangées les fiches des élèves.")
            + fin;
    switch (erreur) {
    case EROFS:
    case EACCES:
    case EPERM:
        return debut + QStringLiteral("le dossier où sont rangées les fiches des élèves est protégé en écriture.")
            + fin;
    default: return QString();
    }
}

// ---------------------------------------------------------------- reminders

QDate ProchainRappel(const QDate& j)
{
    if (j.month() <= 2)
        return QDate(j.year(), 3, 21);
    if (j.month() <= 8)
        return QDate(j.year(), 9, 21);
    return QDate(j.year() + 1, 3, 21);
}

// The reminder date lives in param.txt of the establishment folder, so that
// one school is reminded once, whichever workstation closes first.
bool RappelMiseAJourDu(const Contexte& ctx, const QDateTime& maintenant)
{
    const QString chemin = ctx.cheminParam();
    const QString t = ChargeFichier(chemin);
    const QString stocke = LitCle(QStringLiteral("[NOTIFICATION_MAJ]"), t);
    const QDate date = QDate::fromString(stocke, QStringLiteral("dd-MM-yyyy"));
    if (date.isValid() && !(date.startOfDay() < maintenant))
        return false;
    const QDate prochain = ProchainRappel(maintenant.date());
    SauveEnregistrement(chemin, EcritCle(QStringLiteral("[NOTIFICATION_MAJ]"), t,
                                         DateJJMMAAAA(prochain, QLatin1Char('-'))));
    return date.isValid();
}

// ---------------------------------------------------------------- window

Choix_Eleve::Choix_Eleve(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Choix_Elève"));
    construit();
}

Choix_Eleve::~Choix_Eleve() = default;

void Choix_Eleve::construit()
{
    setWindowTitle(titre());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFondFenetre);
    setPalette(pal);
    setAutoFillBackground(true);

    // On a small screen (school netbooks: 1024 x 600) the picture, the
    // reading text and the logo are smaller, so that the whole window and its
    // bottom buttons fit with the window manager's frame.
    const QScreen* ecran = QGuiApplication::primaryScreen();
    const bool compact = ecran && ecran->availableGeometry().height() < 720;

    support_ = new QFrame(this);
    support_->setObjectName(QStringLiteral("Support_Noms"));
    support_->setAccessibleName(QStringLiteral("Noms des élèves du groupe"));
    auto* colonnes = new QHBoxLayout(support_);
    colonnes->setContentsMargins(12, 12, 12, 12);
    colonnes->setSpacing(18);

    auto image = [this](const char* nom, const char* tag, const QString& bulle) {
        auto* b = new BoutonImage(support_);
        b->setObjectName(QString::fromUtf8(nom));
        if (tag)
            b->setProperty("tag", QString::fromUtf8(tag));
        b->setInfobulle(bulle);
        b->setFixedSize(68, 68);
        return b;
    };

    // Left: the group, the plates and the group buttons.
    auto* gauche = new QVBoxLayout;
    auto* haut = new QHBoxLayout;
    precedent_ = image("Btn_ClassePrécédente", "Btn_precedent", QStringLiteral("Groupe précédent"));
    suivant_ = image("Btn_ClasseSuivante", "Btn_suivant", QStringLiteral("Groupe suivant ou créer un groupe"));
    nomGroupe_ = new QLabel(support_);
    nomGroupe_->setObjectName(QStringLiteral("Etiq_NomGroupe"));
    QFont fg(QStringLiteral("Arial"));
    fg.setPointSizeF(20);
    fg.setBold(true);
    nomGroupe_->setFont(fg);
    nomGroupe_->setAlignment(Qt::AlignCenter);
    nomGroupe_->setMinimumHeight(68);
    // A long group name is written on two lines, smaller if it must: never cut.
    nomGroupe_->setWordWrap(true);
    nomGroupe_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette pg = nomGroupe_->palette();
    pg.setColor(QPalette::WindowText, QColor(0, 0, 128));
    nomGroupe_->setPalette(pg);
    haut->addWidget(precedent_);
    haut->addWidget(nomGroupe_, 1);
    haut->addWidget(suivant_);
    gauche->addLayout(haut);

    grille_ = new QWidget(support_);
    grille_->setObjectName(QStringLiteral("Grille_Noms"));
    // The plates and the name entry over them: Arial 14.25, set once on the
    // grid and inherited.
    QFont fs(QStringLiteral("Arial"));
    fs.setPointSizeF(14.25);
    grille_->setFont(fs);
    grille_->setCursor(Qt::PointingHandCursor);   // the plates' (the entry has its own)
    auto* g = new QGridLayout(grille_);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(10);
    // On a small screen the plates are a little less tall, so that the line
    // of the name entry's hints fits under them.
    g->setVerticalSpacing(compact ? 2 : 4);
    for (int i = 0; i <= DERNIER_EMPLACEMENT; ++i) {
        auto* p = new PlaqueNom(i, grille_);
        plaques_[i] = p;
        if (compact)
            p->setMargeVerticale(6);
        g->addWidget(p, i % 12, i / 12);
        connect(p, &QAbstractButton::clicked, this, [this, i] { clicPlaque(i); });
        connect(p, &PlaqueNom::clicDroit, this, &Choix_Eleve::clicDroitPlaque);
        connect(p, &PlaqueNom::survol, this, &Choix_Eleve::survolPlaque);
        connect(p, &PlaqueNom::espaceLibre, this, &Choix_Eleve::espaceSurPlaceLibre);
    }
    plaques_[0]->setFocusPolicy(Qt::TabFocus);
    // The name entry (saisie_nom) is built by prepareSaisie, once the
    // window has been shown.
    gauche->addWidget(grille_);
    // What the name entry refused or changed, said in the window itself
    // (under the plates, covering none) and to a screen reader.
    indiceNom_ = new EtiquetteAnnonce(support_);
    indiceNom_->setObjectName(QStringLiteral("Etiq_IndiceNom"));
    QFont fi(QStringLiteral("Arial"));
    fi.setPointSizeF(12);
    fi.setBold(true);
    indiceNom_->setFont(fi);
    indiceNom_->setWordWrap(true);
    indiceNom_->setTextFormat(Qt::PlainText);
    indiceNom_->setFixedHeight(compact ? 38 : 44);
    QSizePolicy politique(QSizePolicy::Ignored, QSizePolicy::Fixed);
    politique.setRetainSizeWhenHidden(true);   // its room stays: nothing moves when it shows
    indiceNom_->setSizePolicy(politique);
    indiceNom_->setProperty("masqueSiVide", true);
    QPalette pi = indiceNom_->palette();
    pi.setColor(QPalette::WindowText, QColor(160, 0, 0));
    indiceNom_->setPalette(pi);
    gauche->addWidget(indiceNom_);
    gauche->addStretch(1);
    indiceNom_->hide();

    // Right: who is signed in, the reading to do, the picture, the buttons.
    auto* droite = new QVBoxLayout;
    auto* entete = new QHBoxLayout;
    deconnexion_ = new CocheRouge(support_);
    deconnexion_->setObjectName(QStringLiteral("Coche_Deconnexion"));
    deconnexion_->setToolTip(QStringLiteral("Tant que la connexion est active, le mot de passe ne sera pas demandé."));
    QFont fc(QStringLiteral("Arial"));
    fc.setPointSizeF(11);
    fc.setBold(true);
    deconnexion_->setFont(fc);
    // Shown only while someone is signed in (nobody is at start): hidden
    // from the first layout on.
    deconnexion_->hide();
    logo_ = image("LogoLRD", nullptr, QStringLiteral("A propos..."));
    logo_->setFixedSize(compact ? 68 : 84, compact ? 68 : 84);
    entete->addWidget(deconnexion_, 1, Qt::AlignVCenter);
    entete->addWidget(logo_);
    droite->addLayout(entete);

    commentaire_ = new EtiquetteLecture(support_);
    commentaire_->setObjectName(QStringLiteral("Etiq_Commentaire"));
    QFont fe(QStringLiteral("Arial"));
    fe.setPointSizeF(13);
    commentaire_->setFont(fe);
    commentaire_->setWordWrap(true);
    commentaire_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Its room is fixed: a long reading (five lines) is written smaller
    // rather than pushing the picture under the buttons.
    commentaire_->setMinimumHeight(compact ? 76 : 96);
    commentaire_->setMaximumHeight(compact ? 76 : 96);
    droite->addWidget(commentaire_);

    const QSize tailleZone = compact ? QSize(260, 190) : QSize(300, 260);
    auto* zone = new QWidget(support_);
    zone->setFixedSize(tailleZone);
    cadre_ = new QFrame(zone);
    cadre_->setObjectName(QStringLiteral("CadreIllustration"));
    cadre_->setAccessibleName(QStringLiteral("Cadre de l'image du chapitre à lire"));
    cadre_->setGeometry(QRect(QPoint(0, 0), tailleZone));
    illustration_ = new QLabel(zone);
    illustration_->setObjectName(QStringLiteral("Illustration"));
    illustration_->setAccessibleName(QStringLiteral("Image du chapitre à lire"));
    illustration_->hide();
    apercu_ = new QLabel(zone);
    apercu_->setObjectName(QStringLiteral("apercu"));
    apercu_->hide();
    droite->addWidget(zone, 0, Qt::AlignHCenter);
    droite->addStretch(1);

    auto* actions = new QGridLayout;
    actions->setSpacing(8);
    travailler_ = image("Btn_Travailler", "Btn_droite", QStringLiteral("Choisir un questionnaire ou répondre aux questions"));
    changer_ = image("Btn_changer", nullptr, QStringLiteral("Abandonner ce questionnaire et en choisir un autre"));
    bilan_ = image("Btn_Bilan", "Btn_bilan", QStringLiteral("Bilan de l'élève sélectionné."));
    parametrer_ = image("Btn_Paramétrer", "Btn_professeur", QStringLiteral("La page du professeur"));
    quitter_ = image("Btn_Quitter", "Btn_fermer", QStringLiteral("Quitter"));
    actions->addWidget(bilan_, 0, 0);
    actions->addWidget(changer_, 0, 1);
    actions->addWidget(travailler_, 0, 2);
    actions->addWidget(parametrer_, 1, 0);
    actions->addWidget(quitter_, 1, 2);
    droite->addLayout(actions);

    // Tab and Shift+Tab follow the reading order: the group and its names,
    // then the right column from top to bottom, each row from left to right.
    QWidget* ordre[] = {precedent_, suivant_, plaques_[0]};
    setTabOrder(ordre[0], ordre[1]);
    setTabOrder(ordre[1], ordre[2]);
    for (int i = 1; i <= DERNIER_EMPLACEMENT; ++i)
        setTabOrder(plaques_[i - 1], plaques_[i]);
    QWidget* suite[] = {plaques_[DERNIER_EMPLACEMENT], deconnexion_, logo_, bilan_, changer_,
                        travailler_, parametrer_, quitter_};
    for (size_t i = 1; i < std::size(suite); ++i)
        setTabOrder(suite[i - 1], suite[i]);

    colonnes->addLayout(gauche, 3);
    colonnes->addLayout(droite, 1);
    support_->adjustSize();
    support_->setFixedSize(support_->sizeHint());
    // The buttons of a selected pupil are hidden until a pupil is selected
    // (Rafraichit shows them): hidden from now on, their pictures are read
    // only when they first appear, not for the first layout of the window.
    travailler_->hide();
    changer_->hide();
    bilan_->hide();
    // A comfortable first size around the plates, within the screen with the
    // window manager's frame (the screen guard then places the window).
    QSize taille = support_->size() + (compact ? QSize(40, 20) : QSize(120, 80));
    if (ecran) {
        const QMargins m = CadreFenetre(this);
        taille = taille.boundedTo(ecran->availableGeometry().size() - QSize(m.left() + m.right(), m.top() + m.bottom()));
    }
    resize(taille);

    menu_ = new QMenu(QStringLiteral("Edition"), this);
    menu_->setObjectName(QStringLiteral("M_Edition"));
    modifier_ = menu_->addAction(QStringLiteral("&Modifier"));
    modifier_->setObjectName(QStringLiteral("M_Modifier"));
    supprimer_ = menu_->addAction(QStringLiteral("&Supprimer"));
    supprimer_->setObjectName(QStringLiteral("M_Supprimer"));
    connect(modifier_, &QAction::triggered, this, &Choix_Eleve::modifierNom);
    connect(supprimer_, &QAction::triggered, this, &Choix_Eleve::supprimerNom);

    connect(precedent_, &QAbstractButton::clicked, this, &Choix_Eleve::groupePrecedent);
    connect(suivant_, &QAbstractButton::clicked, this, &Choix_Eleve::groupeSuivant);
    connect(travailler_, &QAbstractButton::clicked, this, &Choix_Eleve::travailler);
    connect(changer_, &QAbstractButton::clicked, this, &Choix_Eleve::changer);
    connect(bilan_, &QAbstractButton::clicked, this, &Choix_Eleve::bilan);
    connect(parametrer_, &QAbstractButton::clicked, this, &Choix_Eleve::parametrer);
    connect(quitter_, &QAbstractButton::clicked, this, &QWidget::close);
    connect(logo_, &QAbstractButton::clicked, this, [this] {
        auto* a = new frmSplash(ctx_, 5000, this);
        a->setAttribute(Qt::WA_DeleteOnClose);
        ui().montre(a);
    });
    connect(deconnexion_, &QCheckBox::toggled, this, [this](bool coche) {
        if (coche)
            deconnecte();
        else
            deconnexion_->show();
    });

    // The window sees key presses before its controls.
    qApp->installEventFilter(this);
}

bool Choix_Eleve::demarre()
{
    // 1. A second copy ends at once.
    verrou_ = std::make_unique<VerrouInstance>(QStringLiteral("OKA2012"));
    if (!verrou_->prend()) {
        ui().message(this, titre(),
                     QStringLiteral("Une instance du programme est déjà en cours sur cet ordinateur. Appuyez sur "
                                    "Alt-Tab pour la faire passer au prermier plan. Cette instance va se terminer."),
                     Icone::Avertissement, Boutons::Ok);
        return false;
    }
    // The whole start-up is one operation on the folders: each is listed at
    // most once for the case-insensitive lookups (and again after a write).
    OperationDossiers operation;
    // 2-3. Product code and folders.
    ctx_.codeProduit = QStringLiteral("OKA6");
    if (!ResoutDossiers(ctx_))
        return false;
    // What interrupted writes left behind, then what interrupted jobs did
    // not finish (the index, a new school year).
    BalayeDossiers(ctx_);
    RepareAuDemarrage(ctx_, this);
    // 4-6. Pictures and title.
    ImagesBoutons(this, ctx_);
    // Both from the listing of ressources/ the sweep took (no look at each).
    const QString changer = fichierDans(ctx_.dossierRessources, QStringLiteral("btn_changer.gif"));
    if (!changer.isEmpty())
        changer_->setImageDifferee(changer);
    setWindowTitle(titre());
    const QString fLogo = fichierDans(ctx_.dossierRessources, QStringLiteral("LogoLRD.gif"));
    if (!fLogo.isEmpty())
        logo_->setImageDifferee(fLogo);
    // 7-8. Older pupil data.
    const QString questionConversion = QStringLiteral(
        "Une mise à jour des bases élèves et bilans va être effectuée.\n\n"
        "Sur un réseau, la mise à jour doit être effectuée sur un seul poste et les autres utilisateurs ne doivent "
        "pas utiliser le logiciel.\n\nEtes-vous prêt à lancer cette mise à jour ?");
    auto conversion = [&](const QString& temoin, bool (*convertit)(const Contexte&)) {
        // The sweep's listing of the establishment folder says whether the
        // witness is there: an absent one costs no request.
        const int connu = presenceConnue(ctx_.dossierEtablissement, temoin);
        if (connu == 0 || (connu < 0 && !FichierExiste(resoutNom(ctx_.dossierEtablissement, temoin))))
            return true;
        if (ui().message(this, titre(), questionConversion, Icone::Information, Boutons::OuiNon) != Reponse::Oui) {
            ui().message(this, titre(), QStringLiteral("Vous lancerez la mise à jour plus tard. Le programme va s'arrêter."),
                         Icone::Information, Boutons::Ok);
            return false;
        }
        if (convertit(ctx_))
            ui().message(this, titre(), QStringLiteral("Mise à jour terminée."), Icone::Information, Boutons::Ok);
        else
            ui().message(this, titre(),
                         QStringLiteral("La mise à jour n'a pas pu être terminée : certains fichiers n'ont pas pu être "
                                        "écrits. Les anciens fichiers ont été conservés ; elle sera proposée de nouveau "
                                        "au prochain démarrage."),
                         Icone::Avertissement, Boutons::Ok);
        return true;
    };
    if (!conversion(QStringLiteral("eleves.txt"), &ConvertitFormatAncien))
        return false;
    if (!conversion(QStringLiteral("00_grp.txt"), &ConvertitFormatIntermediaire))
        return false;
    // 9. The about box for two seconds. It is built and shown just after the
    // sign-in window has been painted for the first time (it covers that
    // window, which a pupil sees a few milliseconds sooner: building the box
    // costs about a tenth of a start), or after 300 ms when no paint comes;
    // the window's icon is set at the same moment.
    aproposAttendu_ = true;
    QTimer::singleShot(300, this, &Choix_Eleve::montreAPropos);
    // 10-16.
    reinitialise();
    return true;
}

void Choix_Eleve::reinitialise()
{
    ctx_.transfert.clear();
    const QString param = ChargeParametres(ctx_);
    autoInscription_ = Drapeau(LitCle(QStringLiteral("[ELV_AUTO_INSCRIPTION]"), param));
    creerGroupes_ = Drapeau(LitCle(QStringLiteral("[ELV_CREER_GROUPE]"), param));
    motPasseProf_ = DecrypteTexte(LitCle(QStringLiteral("[MOP]"), param), ctx_.config.cleA);
    const bool plein = Drapeau(LitCle(QStringLiteral("[PLEIN_ECRAN]"), param));
    setWindowState(plein ? (windowState() | Qt::WindowMaximized) : (windowState() & ~Qt::WindowMaximized));

    if (deconnexion_->text() != QStringLiteral("Déconnexion professeur")) {
        if (deconnexion_->isChecked())
            deconnecte();
        else
            deconnexion_->setChecked(true);
    }
    groupe_ = 0;
    eleve_ = -1;
    fichierEleve_.clear();
    infoGroupe_ = ChargeGroupe(ctx_, groupe_);
    afficheNomGroupe();
    RemplitGrille();
    Rafraichit();
}

bool Choix_Eleve::professeurConnecte() const
{
    return deconnexion_->text() == QStringLiteral("Déconnexion professeur");
}

QString Choix_Eleve::nomSelectionne() const
{
    return eleve_ >= 0 ? plaques_[eleve_]->text() : QString();
}

QString Choix_Eleve::codeSelectionne() const
{
    return eleve_ >= 0 ? plaques_[eleve_]->property("tag").toString() : QString();
}

void Choix_Eleve::setCodeSelectionne(const QString& code)
{
    if (eleve_ >= 0)
        plaques_[eleve_]->setProperty("tag", code);
    lectureAffichee_.clear();
}

void Choix_Eleve::RemplitGrille()
{
    // One listing of the establishment folder for the 36 slots, not one per
    // free slot; another workstation's changes are seen at the next filling.
    OperationDossiers operation;
    for (int i = 0; i <= DERNIER_EMPLACEMENT; ++i) {
        PlaqueNom* p = plaques_[i];
        p->setText(QString());
        p->setProperty("tag", QString());
        p->setProperty(PROPRIETE_RESULTATS, false);
        p->setToolTip(QString());
        p->setEnabled(true);
        // A free slot costs nothing (the listing says so); a pupil's record
        // is read with one open.
        const QString nom = IdentifiantEleve(groupe_, i) + QStringLiteral("_elv.txt");
        QString t;
        if (presentDansDossier(ctx_.dossierEtablissement, nom)
            && ChargeEnregistrement(resoutNom(ctx_.dossierEtablissement, nom), t)) {
            p->setText(LitCle(QStringLiteral("[_NOM]"), t));
            p->setProperty("tag", LitCle(QStringLiteral("[_AFA]"), t));
            p->setProperty(PROPRIETE_RESULTATS, t.contains(QLatin1String("[DT]")));
        }
        nommePlaque(i);
    }
}

void Choix_Eleve::Rafraichit()
{
    OperationDossiers operation;
    // Each button's visibility is set once, never hidden then shown again:
    // hiding the control that has the focus hands the focus to the next one,
    // and the window refreshes after every key, so a button reached with Tab
    // would lose the focus at once.
    precedent_->setVisible(groupe_ > 0);
    // The next group's plate: from the listing the operation may hold, else
    // by one open (a refresh follows every key; it never lists the folder).
    bool suivant = false;
    if (groupe_ < 99) {
        const int connu =
            presenceConnue(ctx_.dossierEtablissement, NumeroGroupe(groupe_ + 1) + QStringLiteral("___grp.txt"));
        // Its exact name first, by one open; only a record not found so
        // is looked for without regard to case.
        suivant = connu < 0 ? fichierLisible(ctx_.dossierEtablissement + NumeroGroupe(groupe_ + 1)
                                             + QStringLiteral("___grp.txt"))
                || GroupeExiste(ctx_, groupe_ + 1)
                            : connu == 1;
    }
    suivant_->setVisible(suivant || (groupe_ < 99 && creerGroupes_));
    for (PlaqueNom* p : plaques_)
        p->setCouleurs(kFondActif, kTexteActif);
    for (int i = 0; i <= DERNIER_EMPLACEMENT; ++i)
        plaques_[i]->setChecked(i == eleve_ && !plaques_[i]->text().isEmpty() && saisieOuverte_ < 0);
    placeArretTabulation();
    commentaire_->clear();
    illustration_->clear();
    illustration_->hide();
    bool travail = false;
    bool abandon = false;
    bool resultats = false;
    if (eleve_ >= 0 && !plaques_[eleve_]->text().isEmpty() && saisieOuverte_ < 0) {
        plaques_[eleve_]->setCouleurs(kFondSelection, kTexteSelection);
        travail = true;
        abandon = !codeSelectionne().isEmpty() && !infoGroupe_.sansAbandon;
        afficheLecture();
        // Known from the grid's reading of the record (and from the work
        // recorded since): the record is not read again at every refresh.
        resultats = plaques_[eleve_]->property(PROPRIETE_RESULTATS).toBool();
    }
    travailler_->setVisible(travail);
    changer_->setVisible(abandon);
    bilan_->setVisible(resultats);
    commentaire_->setAccessibleName(commentaire_->text().isEmpty() ? QStringLiteral("Lecture à faire")
                                                                   : commentaire_->text());
    supprimer_->setEnabled(true);
}

void Choix_Eleve::afficheLecture()
{
    const QString code = codeSelectionne();
    if (code.isEmpty()) {
        commentaire_->setText(QStringLiteral("Vous allez choisir\nune nouvelle lecture."));
        return;
    }
    if (code.size() < 16)
        return;
    const QString archive = resoutNom(ctx_.dossierExercices, code.right(13));
    if (!QFileInfo(archive).isFile())
        return;
    const QFileInfo fi(archive);
    const QString memo = code + QLatin1Char('|') + fi.lastModified().toString(Qt::ISODateWithMs)
        + QLatin1Char('|') + QString::number(fi.size());
    if (memo != lectureAffichee_ || !FichierExiste(ctx_.dossierTampon + QStringLiteral("questions.txt"))) {
        ExtraitArchive(ctx_.dossierTampon, archive);
        lectureAffichee_ = memo;
    }
    const QString q = ChargeFichier(resoutNom(ctx_.dossierTampon, QStringLiteral("questions.txt")));
    if (q.isEmpty())
        return;
    const QString cc = code.mid(1, 2);
    commentaire_->setText(QStringLiteral("Vous devez avoir lu :\n")
                          + LitCle(QLatin1Char('[') + cc + QStringLiteral("__titre]"), q) + QLatin1Char('\n')
                          + LitCle(QLatin1Char('[') + cc + QStringLiteral("__page]"), q));
    ajusteLecture();
    QString image = LitCle(QLatin1Char('[') + cc + QStringLiteral("__imagedebut]"), q);
    if (image.isEmpty())
        image = LitCle(QStringLiteral("[____oimage]"), q);
    if (image.isEmpty())
        return;
    const QString f = resoutNom(ctx_.dossierTampon, image);
    if (QFileInfo(f).isFile())
        AfficheIllustration(f, illustration_, cadre_, apercu_);
}

// The reading text in its fixed room: written smaller until it fits.
void Choix_Eleve::ajusteLecture()
{
    QFont f = commentaire_->font();
    const int largeur = std::max(60, commentaire_->width() - 2 * commentaire_->margin());
    for (double t = 13; t >= 8.5; t -= 0.5) {
        f.setPointSizeF(t);
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, largeur, 100000), Qt::TextWordWrap | Qt::AlignHCenter,
                                                     commentaire_->text());
        if (r.height() <= commentaire_->maximumHeight())
            break;
    }
    commentaire_->setFont(f);
}

// ---------------------------------------------------------------- sign-in

void Choix_Eleve::connecteEleve(const QString& id, const QString& legende)
{
    deconnexion_->setProperty("tag", id);
    deconnexion_->setText(legende);
    deconnexion_->setAccessibleName(legende);
    if (deconnexion_->isChecked())
        deconnexion_->setChecked(false);
    deconnexion_->show();
}

void Choix_Eleve::deconnecte()
{
    deconnexion_->hide();
    deconnexion_->setProperty("tag", QString());
    deconnexion_->setText(QString());
}

bool Choix_Eleve::demandeMotPasse(const QString& requete, QString& reponse)
{
    ctx_.transfert = requete;
    MotPasse fenetre(ctx_, this);
    ui().ouvreModal(&fenetre);
    reponse = ctx_.transfert;
    lectureAffichee_.clear();
    return true;
}

bool Choix_Eleve::AccesEleve()
{
    if (professeurConnecte() || !infoGroupe_.motPasseEleve)
        return true;
    const QString id = IdentifiantEleve(groupe_, eleve_);
    if (deconnexion_->property("tag").toString() == id)
        return true;
    QString r;
    demandeMotPasse(QStringLiteral("[MOP]") + motPasseProf_ + QStringLiteral("|[ID_ELV]") + id, r);
    if (r == QLatin1String("elv")) {
        connecteEleve(id, QStringLiteral("Déconnexion ") + nomSelectionne());
        return true;
    }
    if (r == QLatin1String("prof")) {
        connecteEleve(id, QStringLiteral("Déconnexion professeur"));
        return true;
    }
    return false;
}

bool Choix_Eleve::AccesProfesseur()
{
    if (motPasseProf_.isEmpty() || professeurConnecte())
        return true;
    QString r;
    demandeMotPasse(QStringLiteral("[MOP]") + motPasseProf_ + QStringLiteral("|[ID_ELV]"), r);
    if (r == QLatin1String("prof")) {
        connecteEleve(deconnexion_->property("tag").toString(), QStringLiteral("Déconnexion professeur"));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- groups

void Choix_Eleve::changeGroupe(int nouveau)
{
    // One listing of the establishment folder for the whole change: the
    // group's record, its 36 slots and the next group's plate.
    OperationDossiers operation;
    groupe_ = nouveau;
    infoGroupe_ = ChargeGroupe(ctx_, groupe_);
    afficheNomGroupe();
    eleve_ = -1;
    fichierEleve_.clear();
    RemplitGrille();
    ui().evenements();
    Rafraichit();
}

void Choix_Eleve::groupePrecedent()
{
    if (!professeurConnecte())
        deconnexion_->setChecked(true);
    fermeSaisie();
    changeGroupe(std::max(0, groupe_ - 1));
}

void Choix_Eleve::groupeSuivant()
{
    if (!professeurConnecte())
        deconnexion_->setChecked(true);
    fermeSaisie();
    if (groupe_ >= 99) {
        Rafraichit();
        return;
    }
    if (!GroupeExiste(ctx_, groupe_ + 1)) {
        if (question(this, QStringLiteral("Voulez-vous créer un nouveau groupe ?")) != Reponse::Oui || !AccesProfesseur()) {
            Rafraichit();
            return;
        }
    }
    changeGroupe(groupe_ + 1);
}

// ---------------------------------------------------------------- buttons

void Choix_Eleve::travailler()
{
    fermeSaisie();
    if (eleve_ < 0 || !AccesEleve())
        return;
    Travaille(*this);
    lectureAffichee_.clear();
    Rafraichit();
}

void Choix_Eleve::changer()
{
    fermeSaisie();
    if (eleve_ < 0)
        return;
    if (questionDestructive(this, QStringLiteral("Voulez-vous abandonner ce livre et en choisir un autre ?")) != Reponse::Oui)
        return;
    if (!AccesEleve())
        return;
    const int i = eleve_;
    // The record is read again now; one that has gone (deleted on another
    // workstation) or did not read (a share that stopped answering) is not
    // written: a record without its name would take the slot, and one
    // written from nothing would lose the pupil's results.
    QString t;
    ChargeEnregistrement(fichierEleve_, t);
    if (t.isEmpty()) {
        ui().message(this, titre(),
                     QStringLiteral("La fiche de l'élève n'a pas pu être lue. Vérifiez que le dossier de "
                                    "l'établissement est accessible, puis recommencez."),
                     Icone::Avertissement, Boutons::Ok);
        // The grid shows what the folder holds now; the selection goes, so
        // that an emptied plate is not taken for a new pupil's.
        eleve_ = -1;
        fichierEleve_.clear();
        RemplitGrille();
        Rafraichit();
        return;
    }
    plaques_[i]->setProperty("tag", QString());
    if (!EcritFichier(fichierEleve_, EcritCle(QStringLiteral("[_AFA]"), t, QString())))
        ui().message(this, titre(),
                     QStringLiteral("La fiche de l'élève n'a pas pu être enregistrée. Vérifiez que le dossier de "
                                    "l'établissement est accessible, puis recommencez."),
                     Icone::Avertissement, Boutons::Ok);
    clicPlaque(i);
}

void Choix_Eleve::bilan()
{
    fermeSaisie();
    if (eleve_ < 0 || !AccesEleve())
        return;
    OuvreBilanEleve(*this);
    lectureAffichee_.clear();
    Rafraichit();
}

void Choix_Eleve::parametrer()
{
    if (!AccesProfesseur())
        return;
    fermeSaisie();
    if (OuvreMenuProfesseur(*this))
        reinitialise();
    else
        Rafraichit();
}

// ---------------------------------------------------------------- window

void Choix_Eleve::centre()
{
    const QRect r = contentsRect();
    support_->move(r.left() + std::max(0, (r.width() - support_->width()) / 2),
                   r.top() + std::max(0, (r.height() - support_->height()) / 2));
    if (saisieOuverte_ >= 0)
        saisie_->setGeometry(plaques_[saisieOuverte_]->geometry());
}

void Choix_Eleve::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    centre();
}

void Choix_Eleve::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    afficheNomGroupe();
    centre();
}

// The group's name, whole: on one line at 20 points when it fits, else on two
// lines, written smaller until it fits them (down to 11 points).
void Choix_Eleve::afficheNomGroupe()
{
    const QString nom = infoGroupe_.nom;
    // A hyphenated name ("Lefebvre-Dupontel") is never split at its hyphen:
    // a word joiner after it keeps the two halves on one line.
    QString affiche = nom;
    for (int i = affiche.size() - 2; i > 0; --i)
        if (affiche[i] == QLatin1Char('-') && !affiche[i - 1].isSpace() && !affiche[i + 1].isSpace())
            affiche.insert(i + 1, QChar(0x2060));
    nomGroupe_->setText(affiche);
    nomGroupe_->setAccessibleName(nom.isEmpty() ? QStringLiteral("Groupe sans nom") : nom);
    // Fitted to the room the layout gives it, once the window is shown (its
    // showEvent comes here): before, the layout would be made for nothing.
    if (!isVisible())
        return;
    if (support_->layout())
        support_->layout()->activate();
    const int largeur = nomGroupe_->width() - 2 * nomGroupe_->margin() - 4;
    if (largeur <= 0)
        return;
    QFont f = nomGroupe_->font();
    for (double t = 20; t >= 11; t -= 0.5) {
        f.setPointSizeF(t);
        const QFontMetrics m(f);
        bool motTropLong = false;
        for (const QString& mot : nom.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            motTropLong = motTropLong || m.horizontalAdvance(mot) > largeur;
        const QRect r = m.boundingRect(QRect(0, 0, largeur, 100000), Qt::TextWordWrap | Qt::AlignHCenter, affiche);
        if (!motTropLong && r.height() <= 2 * m.lineSpacing())
            break;
    }
    nomGroupe_->setFont(f);
}

void Choix_Eleve::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    if (aproposAttendu_)
        QMetaObject::invokeMethod(this, &Choix_Eleve::montreAPropos, Qt::QueuedConnection);
}

void Choix_Eleve::montreAPropos()
{
    if (!aproposAttendu_ || arrete_)
        return;
    aproposAttendu_ = false;
    prepareSaisie();
    // The window's icon too: nothing shows it before the window is there.
    IconePrincipale(this, ctx_);
    auto* apropos = new frmSplash(ctx_, 2000, this);
    apropos->setAttribute(Qt::WA_DeleteOnClose);
    apropos->setModal(false);
    ui().montre(apropos);
}

void Choix_Eleve::reject()
{
    // Escape does not close the program; the close box and Quitter do.
}

void Choix_Eleve::arret()
{
    if (arrete_)
        return;
    arrete_ = true;
    fermeSaisie();
    RemplaceActualiseur(ctx_);
    if (RappelMiseAJourDu(ctx_, QDateTime::currentDateTime())) {
        const QString texte =
            QStringLiteral("Des mises à jour pour le logiciel ou les exercices sont peut-être disponibles. Voulez-vous "
                           "lancer le logiciel de mise à jour de l'application?\n\n"
                           "Ce message de rappel vous est  proposé en mars et en septembre de chaque année.\n"
                           "Vous pouvez aussi consulter le site de l'auteur sur ")
            + ctx_.config.auteurWeb + QStringLiteral(" pour être tenu au courant des nouveautés.");
        if (ui().message(this, titre(), texte, Icone::Question, Boutons::OuiNon) == Reponse::Oui)
            LanceDocument(resoutNom(ctx_.dossierApplication, NomExecutable(QStringLiteral("Actualiseur"))));
    }
}

void Choix_Eleve::termine()
{
    arrete_ = true;
    close();
}

void Choix_Eleve::closeEvent(QCloseEvent* e)
{
    arret();
    e->accept();
    QDialog::done(QDialog::Accepted);
    QCoreApplication::quit();
}

} // namespace oka
