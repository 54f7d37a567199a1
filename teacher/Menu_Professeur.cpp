#include "Menu_Professeur.h"

#include "Apparence.h"
#include "Contexte.h"
#include "DepotFTP.h"
#include "DossiersInstall.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "NombresVB.h"
#include "NouvelleAnnee.h"
#include "Parametres_Generaux.h"
#include "Programmes.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace oka {

namespace {

const QString kTitre = QStringLiteral("OKA6 - Accès Professeur");

const struct {
    const char* legende;
    const char* cle;   // description key of libelles.txt
} kBoutons[Menu_Professeur::NB_CHOIX] = {
    {"&Paramètres généraux", "[menuprof01]"},
    {"Gestion du &Groupe", "[menuprof02]"},
    {"Gestion des &Questionnaires", "[menuprof03]"},
    {"&Rallye lecture : bilan du groupe", "[menuprof04]"},
    {"Nouvelle &Année", "[menuprof05]"},
    {"&Documentation", "[menuprof06]"},
    {"&Installation du programme", "[menuprof07]"},
    {"Mise à &Jour", "[menuprof08]"},
    {"&Retour", nullptr},
};

const QString kPasDisponible = QStringLiteral(
    "Cette fenêtre n'est pas encore disponible dans cette version du logiciel.");

const QString kConfirmeEffacement = QStringLiteral(
    "Vous allez maintenant effacer tous les groupes, élèves, bilans.\nConfirmez-vous l'effacement ?");
const QString kQuestionExport = QStringLiteral(
    "Avant qu'ils ne soient effacés, voulez-vous faire remonter les résultats anonymés à l'auteur du logiciel ?\n"
    "Cela lui permettra d'améliorer le programme et les questionnaires.\n"
    "Il pourra également établir des statistiques d'utilisation (romans les plus lus, questionnaires adaptés ou "
    "non...)\n"
    "Il faut que ce poste puisse accéder à Internet.");
const QString kAucunBilan = QStringLiteral("Aucun bilan n'a été trouvé");
const QString kExporte = QStringLiteral("Les bilans anonymés ont été exportés dans le fichier :\n");
const QString kDeposer = QStringLiteral("\nVoulez-vous maintenant les déposer sur le serveur ?");
const QString kExportImpossible = QStringLiteral(
    "Le fichier des bilans anonymés n'a pas pu être écrit :\n");
const QString kArchiveImpossible = QStringLiteral(
    "Les données de l'année n'ont pas pu être archivées complètement avant l'effacement.\n"
    "Rien n'a été effacé.\n");
const QString kEtablissementProtege = QStringLiteral(
    "La nouvelle année n'a pas pu commencer : rien n'a été effacé.\n");
const QString kEtablissementConseil = QStringLiteral(
    "\nVérifiez que ce poste peut écrire dans le dossier de l'établissement, puis recommencez.");
const QString kArchiveConseil = QStringLiteral(
    "\nVérifiez que le dossier des documents est accessible en écriture et qu'il reste de la place sur le disque, "
    "puis recommencez.");
const QString kNonTerminee = QStringLiteral(
    "La remise à zéro du logiciel n'a pas pu être terminée : ces fichiers n'ont pas pu être effacés (ils sont "
    "peut-être protégés en écriture ou ouverts sur un autre poste) :\n");
const QString kReprise = QStringLiteral(
    "\nLe logiciel va s'arrêter ; l'effacement sera repris à son prochain démarrage.");
const QString kRemiseAZero = QStringLiteral("La remise à zéro du logiciel a été effectuée.\n");
const QString kArchiveDans = QStringLiteral(
    "Les groupes, élèves et bilans effacés sont conservés dans le fichier :\n");
const QString kRelancer = QStringLiteral("Vous devez maintenant le relancer.");
const QString kMiseAJour = QStringLiteral(
    "Attention ! En réseau, le programme ne doit pas être actif sur les autres postes.\n"
    "Si c'est le cas, voulez-vous également fermer  le programme sur ce poste pour lancer la mise à jour "
    "automatiquement ?");

} // namespace

Menu_Professeur::Menu_Professeur(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Menu_Professeur"));
    construit();

    // Loading.
    appliqueApparence();
    groupe_ = ctx_.transfert.trimmed();
    const QString libelles = ChargeFichier(resoutNom(ctx_.dossierRessources, QStringLiteral("libelles.txt")));
    for (int i = 0; i < NB_CHOIX; ++i) {
        if (kBoutons[i].cle)
            libelles_[i] = LitCle(QString::fromLatin1(kBoutons[i].cle), libelles);
        boutons_[i]->setAccessibleDescription(libelles_[i]);
        boutons_[i]->setEnabled(true);
    }
}

void Menu_Professeur::construit()
{
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 16, 18, 14);
    l->setSpacing(6);
    auto ligne = [this, l](int n) {
        auto* f = new QFrame(this);
        f->setObjectName(QStringLiteral("Ligne(%1)").arg(n));
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        l->addSpacing(4);
        l->addWidget(f);
        l->addSpacing(4);
    };
    for (int i = 0; i < NB_CHOIX; ++i) {
        // Three groups: settings, group, questionnaires and results; the new
        // year alone; documentation, installation, update and the way back.
        if (i == NouvelleAnnee || i == Documentation)
            ligne(i == NouvelleAnnee ? 0 : 1);
        auto* b = new QPushButton(QString::fromUtf8(kBoutons[i].legende), this);
        b->setObjectName(QStringLiteral("Btn_Choix(%1)").arg(i));
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
        b->setMinimumWidth(320);
        b->installEventFilter(this);
        boutons_[i] = b;
        l->addWidget(b);
    }
    libelle_ = new QLabel(this);
    libelle_->setObjectName(QStringLiteral("etiq_libelle"));
    libelle_->setWordWrap(true);
    libelle_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    libelle_->setMinimumHeight(libelle_->fontMetrics().lineSpacing() * 4 + 4);
    libelle_->setMaximumWidth(360);
    libelle_->setFrameShape(QFrame::StyledPanel);
    libelle_->setMargin(4);
    l->addSpacing(6);
    l->addWidget(libelle_);
    l->setSizeConstraint(QLayout::SetFixedSize);

    connect(boutons_[Parametres], &QPushButton::clicked, this, &Menu_Professeur::parametresGeneraux);
    connect(boutons_[Groupe], &QPushButton::clicked, this, &Menu_Professeur::gestionGroupe);
    connect(boutons_[Questionnaires], &QPushButton::clicked, this, &Menu_Professeur::gestionQuestionnaires);
    connect(boutons_[BilanGroupe], &QPushButton::clicked, this, &Menu_Professeur::bilanGroupe);
    connect(boutons_[NouvelleAnnee], &QPushButton::clicked, this, &Menu_Professeur::nouvelleAnnee);
    connect(boutons_[Documentation], &QPushButton::clicked, this, &Menu_Professeur::documentation);
    connect(boutons_[Installation], &QPushButton::clicked, this, &Menu_Professeur::installation);
    connect(boutons_[MiseAJour], &QPushButton::clicked, this, &Menu_Professeur::miseAJour);
    connect(boutons_[Retour], &QPushButton::clicked, this, &QDialog::accept);
}

void Menu_Professeur::appliqueApparence()
{
    AppliqueApparence(this, ctx_);
    setWindowTitle(kTitre);
}

// The help line follows the mouse, and the keyboard focus as well, so that
// a teacher working with the keyboard reads the same descriptions.
bool Menu_Professeur::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Enter || e->type() == QEvent::FocusIn) {
        for (int i = 0; i < NB_CHOIX; ++i)
            if (o == boutons_[i])
                libelle_->setText(libelles_[i]);
    }
    return QDialog::eventFilter(o, e);
}

void Menu_Professeur::rendGroupe()
{
    ctx_.transfert = groupe_;
}

void Menu_Professeur::ouvre(const std::function<void(Contexte&, QWidget*)>& ouvreur)
{
    rendGroupe();
    if (!ouvreur) {
        // The window belongs to a part of the program this build lacks.
        ui().message(this, windowTitle(), kPasDisponible, Icone::Information, Boutons::Ok);
        return;
    }
    ouvreur(ctx_, this);
}

void Menu_Professeur::parametresGeneraux()
{
    rendGroupe();
    {
        Parametres_Generaux fenetre(ctx_, this);
        ui().ouvreModal(&fenetre);
    }
    // Colours may have changed; the settings window emptied the hand-over
    // text, so the colour comes from param.txt again.
    appliqueApparence();
}

void Menu_Professeur::gestionGroupe()
{
    ouvre(ctx_.fenetres.gestionGroupe);
}

void Menu_Professeur::gestionQuestionnaires()
{
    ouvre(ctx_.fenetres.gestionQuestionnaires);
}

void Menu_Professeur::bilanGroupe()
{
    ouvre(ctx_.fenetres.bilanGroupe);
}

void Menu_Professeur::documentation()
{
    rendGroupe();
    // The guide is delivered as oka6_documentation.pdf in the application
    // folder. While an installation lacks it, the launcher's own message
    // ("Fichier non trouvé") tells why nothing opens, and the menu stays.
    LanceDocument(resoutNom(ctx_.dossierApplication, QStringLiteral("oka6_documentation.pdf")));
}

void Menu_Professeur::installation()
{
    rendGroupe();
    DossiersInstall fenetre(ctx_, this);
    ui().ouvreModal(&fenetre);
}

void Menu_Professeur::termine()
{
    fin_ = true;
    done(QDialog::Accepted);
}

QString Menu_Professeur::exporteBilansAnonymes()
{
    const QStringList eleves = FichiersEleves(ctx_);
    if (eleves.isEmpty()) {
        ui().message(this, windowTitle(), kAucunBilan, Icone::Information, Boutons::Ok);
        return QString();
    }
    const QString chemin =
        ctx_.dossierDocuments + NomExportAnonyme(ctx_.codeProduit, QDateTime::currentDateTime());
    bool ecrit = false;
    {
        Sablier sablier;
        ecrit = EcritFichier(chemin, TexteExportAnonyme(ctx_, eleves));
    }
    if (!ecrit) {
        ui().message(this, windowTitle(), kExportImpossible + chemin, Icone::Avertissement, Boutons::Ok);
        return QString();
    }
    if (ui().message(this, windowTitle(), kExporte + chemin + kDeposer, Icone::Question, Boutons::OuiNon)
        == Reponse::Oui)
        DeposeFichier(ctx_, this, QStringLiteral("/bilans/"), chemin);   // reports its outcome itself
    return chemin;
}

void Menu_Professeur::nouvelleAnnee()
{
    rendGroupe();
    if (ui().message(this, windowTitle(), kConfirmeEffacement, Icone::Erreur, Boutons::OuiNonDefautNon) != Reponse::Oui)
        return;
    if (ui().message(this, windowTitle(), kQuestionExport, Icone::Question, Boutons::OuiNon) == Reponse::Oui)
        exporteBilansAnonymes();   // whatever its outcome, the new year goes on

    // The whole year is kept in a dated archive of the documents folder
    // before anything is erased; without a complete archive nothing is.
    // A new year stopped on its way is finished by the next start.
    ResultatNouvelleAnnee r;
    {
        Sablier sablier;
        r = FaitNouvelleAnnee(ctx_, QDate::currentDate());
    }
    if (r.etat == ResultatNouvelleAnnee::RienEfface && r.etablissementProtege) {
        ui().message(this, windowTitle(), kEtablissementProtege + r.detail + kEtablissementConseil,
                     Icone::Avertissement, Boutons::Ok);
        return;
    }
    if (r.etat == ResultatNouvelleAnnee::RienEfface) {
        QString texte = kArchiveImpossible;
        if (!r.archive.isEmpty())
            texte += QStringLiteral("Archive : ") + r.archive + QLatin1Char('\n');
        texte += r.detail + kArchiveConseil;
        ui().message(this, windowTitle(), texte, Icone::Avertissement, Boutons::Ok);
        return;
    }
    if (r.etat == ResultatNouvelleAnnee::Inachevee) {
        // Said as it is: the reset is not done, and what is left is named.
        QString texte = kNonTerminee + r.refuses.join(QLatin1Char('\n')) + kReprise;
        if (!r.archive.isEmpty())
            texte += QLatin1Char('\n') + kArchiveDans + r.archive;
        ui().message(this, windowTitle(), texte, Icone::Avertissement, Boutons::Ok);
        termine();
        return;
    }
    QString fin = kRemiseAZero;
    if (!r.archive.isEmpty())
        fin += kArchiveDans + r.archive + QLatin1Char('\n');
    ui().message(this, windowTitle(), fin + kRelancer, Icone::Information, Boutons::Ok);
    termine();
}

void Menu_Professeur::miseAJour()
{
    rendGroupe();
    if (ui().message(this, windowTitle(), kMiseAJour, Icone::Question, Boutons::OuiNon) != Reponse::Oui)
        return;
    // A newly downloaded updater replaces the old one before it starts; a
    // failed swap leaves the old one, which is started all the same.
    RemplaceActualiseur(ctx_);
    LanceDocument(resoutNom(ctx_.dossierApplication, NomExecutable(QStringLiteral("Actualiseur"))));
    // The program ends even when the updater could not be started (the
    // launcher has said why), so that the updater can replace its files.
    termine();
}

} // namespace oka
