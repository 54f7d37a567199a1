#include "Gestion_Groupe.h"

#include "SaisieValidee.h"


#include "Apparence.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "ListeTriee.h"
#include "NombresVB.h"
#include "Questionnaire.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace oka {

namespace {

const QString kSuffixe = QStringLiteral(" - Gestion du groupe");
const QString kEnregistre = QStringLiteral("Modifications enregistrées !");
const QString kIllisible = QStringLiteral(
    "Les réglages de ce groupe n'ont pas pu être lus à l'ouverture de la fenêtre "
    "(le dossier de l'établissement était peut-être inaccessible).\n"
    "Rien n'a été enregistré : fermez cette fenêtre, vérifiez le dossier de l'établissement, puis rouvrez-la.");
const QString kEchec = QStringLiteral("Les modifications n'ont pas pu être enregistrées.\n"
                                      "Vérifiez que le dossier de l'établissement est accessible, "
                                      "puis cliquez de nouveau sur Appliquer.");
const QString kModifieAilleurs = QStringLiteral(
    "Les réglages de ce groupe ont été modifiés sur un autre poste depuis l'ouverture de cette fenêtre.\n"
    "Voulez-vous les remplacer par les vôtres ?\n"
    "(Non : vos changements sont abandonnés et les réglages de l'autre poste sont affichés.)");
const QString kQuestionMotsPasse = QStringLiteral("Voulez-vous supprimer les mots de passe de ce groupe ?\n"
                                                  "Les élèves devront se créer un nouveau mot de passe.");
const QString kNombreSupprimes = QStringLiteral("Nombre d'élèves pour lesquels le mot de passe a été supprimé :");

const struct {
    const char* legende;
    const char* tag;
} kSeuils[NB_SEUILS] = {
    {"Pas de second passage", "000"}, {"Bilan <100%", "100"}, {"<90%", "090"}, {"<80%", "080"},
    {"<70%", "070"},                  {"<60%", "060"},        {"<50%", "050"}, {"<40%", "040"},
};
const char* const kNiveaux[NB_NIVEAUX] = {"CP", "CE1", "CE2", "CM1", "CM2", "Collège"};

// Item widths: title, "|", author, "|", archive name.
constexpr int kLongueurElement = LARGEUR_TITRE_GROUPE + 1 + LARGEUR_AUTEUR_GROUPE + 1 + LONGUEUR_NOM_ARCHIVE;

QString nomIndexe(const char* nom, int i)
{
    return QString::fromLatin1(nom) + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
}

// Blanks (the space only) removed at both ends.
QString sansBlancs(QString t)
{
    while (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}


QListWidgetItem* selectionDe(const QListWidget* liste)
{
    const QList<QListWidgetItem*> s = liste->selectedItems();
    return s.isEmpty() ? nullptr : s.first();
}

} // namespace

// ------------------------------------------------------------------ rules

QString ElementGroupe(const EntreeIndex& e, bool parAuteur)
{
    const QString titre = CadreGauche(e.titre, LARGEUR_TITRE_GROUPE);
    const QString auteur = CadreGauche(e.auteur, LARGEUR_AUTEUR_GROUPE);
    const QChar barre = QLatin1Char('|');
    return (parAuteur ? auteur + barre + titre : titre + barre + auteur) + barre + e.archive;
}

QString TitreDabord(const QString& e)
{
    const QChar barre = QLatin1Char('|');
    return e.mid(LARGEUR_AUTEUR_GROUPE + 1, LARGEUR_TITRE_GROUPE) + barre + e.left(LARGEUR_AUTEUR_GROUPE) + barre
        + nomArchiveDe(e);
}

QString AuteurDabord(const QString& e)
{
    const QChar barre = QLatin1Char('|');
    return e.mid(LARGEUR_TITRE_GROUPE + 1, LARGEUR_AUTEUR_GROUPE) + barre + e.left(LARGEUR_TITRE_GROUPE) + barre
        + nomArchiveDe(e);
}

SelectionGroupe LitSelection(const QString& chemin)
{
    QString texte;
    const bool existe = ChargeEnregistrement(chemin, texte);
    return SelectionDe(texte, existe);
}

SelectionGroupe SelectionDe(const QString& texte, bool existe)
{
    SelectionGroupe s;
    s.existe = existe;
    if (!s.existe)
        return s;
    const QStringList lignes = texte.split(CRLF);
    s.masque = int(ValEntier(lignes.value(0)) & niveaux::TOUS);
    for (int i = 1; i < lignes.size(); ++i)
        if (!lignes[i].isEmpty())
            s.archives << lignes[i];
    return s;
}

QString TexteSelection(int masque, const QStringList& archives)
{
    QString t = PrintVB(masque) + CRLF;
    for (const QString& a : archives)
        if (!a.isEmpty())
            t += a + CRLF;
    return t;
}

QString FicheQuestionnaire(const Questionnaire& q)
{
    QString t = q.titre().toUpper() + QLatin1Char('\n');
    auto paire = [&t](const char* libelle, const QString& valeur) {
        if (!valeur.isEmpty())
            t += QLatin1Char('\n') + QString::fromUtf8(libelle) + valeur;
    };
    paire("Auteur : ", q.ouvrage(tag::oauteur));
    paire("Editeur : ", q.ouvrage(tag::oediteur));
    paire("ISBN - EAN : ", q.ouvrage(tag::oisbn));
    paire("Nombre de pages : ", q.ouvrage(tag::opages));
    paire("Niveau conseillé : ", q.ouvrage(tag::oniveau));
    t += QStringLiteral("\n\n=== QUESTIONNAIRE ==============\n");
    paire("Auteur : ", q.ouvrage(tag::qauteur));
    paire("Mél de l'auteur : ", q.ouvrage(tag::qmel));
    paire("Date de réalisation : ", q.ouvrage(tag::qdate));
    paire("Corrections : ", q.ouvrageAffiche(tag::qcorrections));
    paire("Commentaire : ", q.ouvrageAffiche(tag::qcommentaires));
    return t;
}

// ----------------------------------------------------------------- window

Gestion_Groupe::Gestion_Groupe(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Gestion_Groupe"));
    construit();

    // Opening.
    AppliqueApparence(this, ctx_);
    setWindowTitle(windowTitle() + kSuffixe);
    groupe_ = int(std::clamp<long long>(ValEntier(ctx_.transfert), 0, 99));
    charge();
    actualise();
}

void Gestion_Groupe::construit()
{
    setModal(true);

    auto bouton = [this](const char* nom, const QString& legende, const QString& infobulle = QString()) {
        auto* b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setAutoDefault(false);
        if (!infobulle.isEmpty())
            b->setToolTip(infobulle);
        // A caption made of arrows says nothing to a screen reader.
        b->setAccessibleName(infobulle.isEmpty() ? QString(legende).remove(QLatin1Char('&')) : infobulle);
        return b;
    };

    // --- The group's settings.
    auto* support = new QGroupBox(this);
    support->setObjectName(QStringLiteral("Support_Groupe"));
    auto* reglages = new QGridLayout(support);
    reglages->setHorizontalSpacing(14);
    auto* etiqNom = new QLabel(QStringLiteral("Nom du groupe :"), support);
    etiqNom->setObjectName(QStringLiteral("Etiq_NomGroupe"));
    nom_ = new QLineEdit(support);
    nom_->setObjectName(QStringLiteral("Saisie_NomGroupe"));
    nom_->setAccessibleName(QStringLiteral("Nom du groupe :"));
    nom_->setMinimumWidth(260);
    // The group name is a value of the group record: brackets and what
    // Windows-1252 cannot hold are refused; '|' stays, the line break of a
    // long name.
    ValideSaisie(nom_, GenreSaisie::Valeur);
    etiqNom->setBuddy(nom_);
    motPasse_ = new QCheckBox(QStringLiteral("Mot de passe élève activé"), support);
    motPasse_->setObjectName(QStringLiteral("Coche_mop"));
    abandon_ = new QCheckBox(QStringLiteral("Un livre commencé ne peut être abandonné"), support);
    abandon_->setObjectName(QStringLiteral("coche_abandonner"));
    // For pupils who do not read fluently yet or cannot see: "Écouter" in
    // the quiz reads the question and its answers aloud.
    lectureVoix_ = new QCheckBox(QStringLiteral("Lecture à voix haute des questions"), support);
    lectureVoix_->setObjectName(QStringLiteral("Coche_LectureVoix"));
    lectureVoix_->setToolTip(QStringLiteral("Un bouton « Écouter » (touche F2) lit la question et les réponses aux "
                                            "élèves, sur les ordinateurs qui ont une synthèse vocale."));
    supprimerMotPasse_ = bouton("Btn_SupprimerMotPasse", QStringLiteral("Suppression des mots de passe"),
                                QStringLiteral("Suppression des mots de passe élèves de ce groupe"));
    supprimerMotPasse_->setAccessibleName(QStringLiteral("Suppression des mots de passe"));
    supprimerMotPasse_->setAccessibleDescription(QStringLiteral("Suppression des mots de passe élèves de ce groupe"));
    reglages->addWidget(etiqNom, 0, 0);
    reglages->addWidget(nom_, 0, 1);
    reglages->addWidget(motPasse_, 0, 2);
    reglages->addWidget(supprimerMotPasse_, 0, 3);
    reglages->addWidget(lectureVoix_, 1, 0, 1, 2);
    reglages->addWidget(abandon_, 1, 2, 1, 2);
    reglages->setColumnStretch(4, 1);

    auto* second = new QGroupBox(QStringLiteral("Second passage si erreurs :"), this);
    second->setObjectName(QStringLiteral("Support_Second"));
    auto* ligneSeuils = new QHBoxLayout(second);
    ligneSeuils->setSpacing(14);
    groupeSeuils_ = new QButtonGroup(this);
    for (int i = 0; i < NB_SEUILS; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(kSeuils[i].legende), second);
        o->setObjectName(nomIndexe("Option_Second", i));
        o->setProperty("tag", QString::fromLatin1(kSeuils[i].tag));
        groupeSeuils_->addButton(o, i);
        ligneSeuils->addWidget(o);
        seuils_[i] = o;
    }
    ligneSeuils->addStretch(1);

    // --- The level filter and the sort.
    auto* selection = new QGroupBox(QStringLiteral("Selection"), this);
    selection->setObjectName(QStringLiteral("Support_Selection"));
    auto* ligneNiveaux = new QHBoxLayout(selection);
    ligneNiveaux->setSpacing(12);
    for (int i = 0; i < NB_NIVEAUX; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(kNiveaux[i]), selection);
        c->setObjectName(nomIndexe("Coche_niveau", i));
        ligneNiveaux->addWidget(c);
        niveaux_[i] = c;
    }
    auto* tri = new QGroupBox(QStringLiteral("Trié par :"), this);
    tri->setObjectName(QStringLiteral("Support_Tri"));
    auto* ligneTri = new QHBoxLayout(tri);
    auto* groupeTri = new QButtonGroup(this);
    const char* const legendesTri[2] = {"Titre", "Auteur"};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(legendesTri[i]), tri);
        o->setObjectName(nomIndexe("Option_tri", i));
        groupeTri->addButton(o, i);
        ligneTri->addWidget(o);
        tri_[i] = o;
    }
    tri_[0]->setChecked(true);
    actualiser_ = bouton("Btn_Actualiser", QStringLiteral("&Actualiser"));
    actualiser_->setMinimumHeight(34);

    // --- The two lists.
    QFont fListe(QStringLiteral("Courier New"));
    fListe.setStyleHint(QFont::TypeWriter);
    fListe.setPointSizeF(8.25);
    const QFontMetrics fm(fListe);
    auto liste = [&](const char* nom, const QString& accessible) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(nom));
        l->setAccessibleName(accessible);
        l->setFont(fListe);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setUniformItemSizes(true);
        // Wide enough for a whole item, archive name included, as long as the
        // two lists and the buttons between them fit on the screen (a netbook
        // of 1024 pixels): narrower, a list scrolls sideways.
        int largeur = fm.horizontalAdvance(QString(kLongueurElement, QLatin1Char('M'))) + 2 * l->frameWidth()
            + l->verticalScrollBar()->sizeHint().width() + 6;
        if (const QScreen* ecran = QGuiApplication::primaryScreen())
            largeur = std::min(largeur, (ecran->availableGeometry().width() - 160) / 2);
        l->setMinimumWidth(largeur);
        l->setMinimumHeight(fm.lineSpacing() * 22);
        return l;
    };
    const QString texteDisponibles = QStringLiteral("Ouvrages disponibles pour le(s) niveau(x) sélectionné(s) :");
    const QString texteSelectionnes = QStringLiteral("Ouvrages proposés au groupe (aucun = tous) :");
    disponibles_ = liste("Liste_QuestionnairesDisponibles", texteDisponibles);
    selectionnes_ = liste("Liste_QuestionnairesSelectionnes", texteSelectionnes);
    triee_ = new QListWidget(this);
    triee_->setObjectName(QStringLiteral("Liste_triee"));
    triee_->hide();

    auto compteur = [this](const char* nom) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nom));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    nbDisponibles_ = compteur("Etiq_NbreDisponibles");
    nbSelectionnes_ = compteur("etiq_nbreselectionnes");
    auto titreListe = [this](const QString& texte, QListWidget* l) {
        auto* e = new QLabel(texte, this);
        e->setBuddy(l);
        return e;
    };

    ajouter_ = bouton("Btn_Ajouter", QStringLiteral(">"), QStringLiteral("Ajouter"));
    retrancher_ = bouton("Btn_Retrancher", QStringLiteral("<"), QStringLiteral("Retirer"));
    retrancherTout_ = bouton("Btn_RetrancherTout", QStringLiteral("<<"), QStringLiteral("Retirer tout"));
    voir_ = bouton("Btn_voir", QStringLiteral("?"), QStringLiteral("Détails de la fiche"));
    for (QPushButton* b : {ajouter_, retrancher_, retrancherTout_, voir_}) {
        b->setFixedSize(44, 34);
        QFont f = b->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 2);
        b->setFont(f);
    }

    ok_ = bouton("Btn_Ok", QStringLiteral("&Appliquer"));
    ok_->setProperty("tag", QStringLiteral("B_IndexDroit"));
    fermer_ = bouton("Btn_Fermer", QStringLiteral("&Retour"));
    fermer_->setProperty("tag", QStringLiteral("B_Quitter"));
    for (QPushButton* b : {ok_, fermer_})
        b->setMinimumSize(130, 42);

    // --- Layout.
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(12, 10, 12, 10);
    racine->setSpacing(8);
    racine->addWidget(support);
    racine->addWidget(second);
    auto* filtre = new QHBoxLayout;
    filtre->addWidget(selection);
    filtre->addWidget(tri);
    filtre->addWidget(actualiser_, 0, Qt::AlignBottom);
    filtre->addStretch(1);
    racine->addLayout(filtre);

    auto* listes = new QGridLayout;
    listes->setHorizontalSpacing(8);
    listes->setVerticalSpacing(2);
    auto* enteteG = new QHBoxLayout;
    enteteG->addWidget(titreListe(texteDisponibles, disponibles_));
    enteteG->addStretch(1);
    enteteG->addWidget(nbDisponibles_);
    auto* enteteD = new QHBoxLayout;
    enteteD->addWidget(titreListe(texteSelectionnes, selectionnes_));
    enteteD->addStretch(1);
    enteteD->addWidget(nbSelectionnes_);
    listes->addLayout(enteteG, 0, 0);
    listes->addLayout(enteteD, 0, 2);
    listes->addWidget(disponibles_, 1, 0);
    listes->addWidget(selectionnes_, 1, 2);
    auto* milieu = new QVBoxLayout;
    milieu->addStretch(1);
    milieu->addWidget(ajouter_);
    milieu->addWidget(retrancher_);
    milieu->addWidget(retrancherTout_);
    milieu->addSpacing(18);
    milieu->addWidget(voir_);
    milieu->addStretch(1);
    listes->addLayout(milieu, 1, 1);
    listes->setRowStretch(1, 1);
    racine->addLayout(listes, 1);

    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(ok_);
    bas->addSpacing(10);
    bas->addWidget(fermer_);
    racine->addLayout(bas);

    // --- Wiring.
    connect(actualiser_, &QPushButton::clicked, this, &Gestion_Groupe::actualise);
    connect(ajouter_, &QPushButton::clicked, this, &Gestion_Groupe::ajoute);
    connect(retrancher_, &QPushButton::clicked, this, &Gestion_Groupe::retranche);
    connect(retrancherTout_, &QPushButton::clicked, this, &Gestion_Groupe::retrancheTout);
    connect(voir_, &QPushButton::clicked, this, &Gestion_Groupe::voir);
    connect(supprimerMotPasse_, &QPushButton::clicked, this, &Gestion_Groupe::supprimeMotsPasse);
    connect(ok_, &QPushButton::clicked, this, &Gestion_Groupe::applique);
    connect(fermer_, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting in one list clears the other's selection.
    connect(disponibles_, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectionDe(disponibles_))
            selectionnes_->clearSelection();
        majBoutons();
    });
    connect(selectionnes_, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectionDe(selectionnes_))
            disponibles_->clearSelection();
        majBoutons();
    });
}

void Gestion_Groupe::charge()
{
    const QString t = ChargeFichier(CheminGroupe(ctx_, groupe_));
    // A group record always holds its name and settings: an empty text is a
    // record that could not be read (a share that stopped answering).
    lu_ = !t.isEmpty();
    groupeLu_ = t;
    ChargeSaisie(nom_, LitCle(QStringLiteral("[NOM]"), t));
    motPasse_->setChecked(Drapeau(LitCle(QStringLiteral("[MOT_PASSE_ELEVE]"), t)));
    abandon_->setChecked(Drapeau(LitCle(QStringLiteral("[ABANDON]"), t)));
    lectureVoix_->setChecked(Drapeau(LitCle(QStringLiteral("[LECTURE_VOIX]"), t)));
    const QString seuil = LitCle(QStringLiteral("[NBP]"), t);
    for (QRadioButton* o : seuils_)
        if (o->property("tag").toString() == seuil)
            o->setChecked(true);

    const bool selection = ChargeEnregistrement(CheminSelection(ctx_, groupe_), selectionLue_);
    const SelectionGroupe s = SelectionDe(selectionLue_, selection);
    for (int i = 0; i < NB_NIVEAUX; ++i)
        niveaux_[i]->setChecked((s.masque >> i) & 1);
    triee_->clear();
    for (const QString& a : s.archives)
        insereTrie(triee_, a);
}

int Gestion_Groupe::masqueCoche() const
{
    int m = 0;
    for (int i = 0; i < NB_NIVEAUX; ++i)
        if (niveaux_[i]->isChecked())
            m |= 1 << i;
    return m;
}

bool Gestion_Groupe::dansSelection(const QString& archive) const
{
    for (int i = 0; i < triee_->count(); ++i)
        if (triee_->item(i)->text().startsWith(archive, Qt::CaseInsensitive))
            return true;
    return false;
}

void Gestion_Groupe::retireDeSelection(const QString& archive)
{
    for (int i = 0; i < triee_->count(); ++i)
        if (triee_->item(i)->text().startsWith(archive, Qt::CaseInsensitive)) {
            delete triee_->takeItem(i);
            return;
        }
}

void Gestion_Groupe::actualise()
{
    const int masque = masqueCoche();
    triAuteur_ = tri_[1]->isChecked();
    disponibles_->clear();
    selectionnes_->clear();
    if (FichierExiste(cheminIndex(ctx_))) {
        for (const EntreeIndex& e : LitIndex(ctx_)) {
            if (dansSelection(e.archive)) {
                insereTrie(selectionnes_, ElementGroupe(e, false));
                continue;
            }
            if (!NiveauOffert(e.niveau, masque))
                continue;
            insereTrie(disponibles_, ElementGroupe(e, triAuteur_));
        }
    }
    majBoutons();
}

void Gestion_Groupe::majBoutons()
{
    const bool dispo = selectionDe(disponibles_) != nullptr;
    const bool choisi = selectionDe(selectionnes_) != nullptr;
    retrancherTout_->setEnabled(selectionnes_->count() > 0);
    ajouter_->setEnabled(dispo);
    retrancher_->setEnabled(choisi);
    voir_->setEnabled(dispo || choisi);
    nbDisponibles_->setText(QString::number(disponibles_->count()));
    nbSelectionnes_->setText(QString::number(selectionnes_->count()));
}

void Gestion_Groupe::ajoute()
{
    QListWidgetItem* item = selectionDe(disponibles_);
    if (!item)
        return;
    QString texte = item->text();
    if (triAuteur_)
        texte = TitreDabord(texte);
    delete disponibles_->takeItem(disponibles_->row(item));
    QListWidgetItem* nouveau = insereTrie(selectionnes_, texte);
    selectionnes_->setCurrentItem(nouveau);
    nouveau->setSelected(true);
    const QString archive = nomArchiveDe(texte);
    if (!dansSelection(archive))
        insereTrie(triee_, archive);
    majBoutons();
}

void Gestion_Groupe::retranche()
{
    QListWidgetItem* item = selectionDe(selectionnes_);
    if (!item)
        return;
    QString texte = item->text();
    const QString archive = nomArchiveDe(texte);
    if (triAuteur_)
        texte = AuteurDabord(texte);
    delete selectionnes_->takeItem(selectionnes_->row(item));
    QListWidgetItem* nouveau = insereTrie(disponibles_, texte);
    disponibles_->setCurrentItem(nouveau);
    nouveau->setSelected(true);
    retireDeSelection(archive);
    majBoutons();
}

void Gestion_Groupe::retrancheTout()
{
    for (int i = selectionnes_->count() - 1; i >= 0; --i) {
        selectionnes_->clearSelection();
        selectionnes_->item(i)->setSelected(true);
        retranche();
    }
}

void Gestion_Groupe::voir()
{
    QListWidgetItem* item = selectionDe(selectionnes_);
    if (!item)
        item = selectionDe(disponibles_);
    if (!item)
        return;
    const QString archive = nomArchiveDe(item->text());
    if (!archiveExiste(ctx_, archive))
        return;
    const Questionnaire q = ChargeQuestionnaire(ctx_, archive);
    ui().message(this, QCoreApplication::applicationName(), FicheQuestionnaire(q), Icone::Aucune, Boutons::Ok);
}

void Gestion_Groupe::supprimeMotsPasse()
{
    if (ui().message(this, windowTitle(), kQuestionMotsPasse, Icone::Question, Boutons::OuiNonDefautNon) != Reponse::Oui)
        return;
    int n = 0;
    {
        Sablier sablier;
        OperationDossiers operation;   // one listing for the 36 slots
        for (int s = 0; s <= DERNIER_EMPLACEMENT; ++s) {
            const QString chemin = CheminEleve(ctx_, groupe_, s);
            if (!FichierExiste(chemin))
                continue;
            const QString t = ChargeFichier(chemin);
            // A record that did not read is left alone: writing it back would
            // lose the pupil's name and results.
            if (t.isEmpty() || LitCle(QStringLiteral("[_MOP]"), t).isEmpty())
                continue;
            // Only the passwords actually removed are counted.
            if (EcritFichier(chemin, EcritCle(QStringLiteral("[_MOP]"), t, QString())))
                ++n;
        }
    }
    ui().message(this, windowTitle(), kNombreSupprimes + StrVB(n), Icone::Information, Boutons::Ok);
}

void Gestion_Groupe::applique()
{
    // Fields that were never read must not be written over the real record
    // and book selection once the share answers again.
    if (!lu_) {
        ui().message(this, windowTitle(), kIllisible, Icone::Avertissement, Boutons::Ok);
        return;
    }
    const QString cheminGroupe = CheminGroupe(ctx_, groupe_);
    QString t = ChargeFichier(cheminGroupe);
    // Changed on another workstation since this window loaded: the teacher
    // chooses, and by default keeps the other change, which is then shown.
    QString selection;
    ChargeEnregistrement(CheminSelection(ctx_, groupe_), selection);
    if (!t.isEmpty() && (t != groupeLu_ || selection != selectionLue_)) {
        if (ui().message(this, windowTitle(), kModifieAilleurs, Icone::Question, Boutons::OuiNonDefautNon)
            != Reponse::Oui) {
            charge();
            actualise();
            return;
        }
    }
    t = EcritCle(QStringLiteral("[NOM]"), t, sansBlancs(nom_->text()));
    t = EcritCle(QStringLiteral("[MOT_PASSE_ELEVE]"), t, motPasse_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    t = EcritCle(QStringLiteral("[ABANDON]"), t, abandon_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Written once it has been ticked: the record of a group that never
    // asked for it stays as it was.
    if (lectureVoix_->isChecked() || t.contains(QLatin1String("[LECTURE_VOIX]")))
        t = EcritCle(QStringLiteral("[LECTURE_VOIX]"), t, lectureVoix_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (QAbstractButton* o = groupeSeuils_->checkedButton())
        t = EcritCle(QStringLiteral("[NBP]"), t, o->property("tag").toString());
    bool ecrit = SauveEnregistrement(cheminGroupe, t);

    if (ecrit) {
        const QString cheminSelection = CheminSelection(ctx_, groupe_);
        QStringList archives;
        for (int i = 0; i < triee_->count(); ++i)
            archives << triee_->item(i)->text();
        if (archives.isEmpty()) {
            ecrit = supprimeFichier(cheminSelection);
        } else {
            ecrit = EcritFichier(cheminSelection, TexteSelection(masqueCoche(), archives));
        }
    }
    // A change that was not kept is not reported as saved: the window stays
    // open so that the teacher can try again.
    if (!ecrit) {
        ui().message(this, windowTitle(), kEchec, Icone::Avertissement, Boutons::Ok);
        return;
    }
    ui().message(this, windowTitle(), kEnregistre, Icone::Information, Boutons::Ok);
    accept();
}

} // namespace oka
