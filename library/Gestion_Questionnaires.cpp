#include "Gestion_Questionnaires.h"

#include "Apparence.h"
#include "Consultation.h"
#include "Contexte.h"
#include "DepotFTP.h"
#include "Editeur.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "IndexQuestionnaires.h"
#include "Interaction.h"
#include "Lanceur.h"
#include "LectureParallele.h"
#include "LigneCSV.h"
#include "ListeTriee.h"
#include "ccZip.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QVBoxLayout>


namespace oka {

namespace {

const QString kSuffixe = QStringLiteral(" - Gestion des questionnaires");
const QString kErreurEnregistrement =
    QStringLiteral("Une erreur est survenue lors de l'enregistrement. Voulez-vous revenir à l'éditeur ?");
const QString kConfirmeSuppression =
    QStringLiteral("Voulez vous effacer définitivement le questionnaire sélectionné ?\n"
                   "La question ne sera plus posée pour les effacements suivants tant\n"
                   "que la fenêtre de gestion des questionnaires sera ouverte.");
const QString kPartage = QStringLiteral("Le questionnaire va être déposé sur le serveur pour être relu par M. Dorval.\n"
                                        "Pendant le transfert, seul le bouton « Annuler » reste actif. Voulez-vous continuer ?");
const QString kListe = QStringLiteral("OKA6_Liste_Romans.csv");
const QString kFiche = QStringLiteral("OKA6_Fiche.txt");
const QString kSuffixeNouvelle = QStringLiteral(".nouveau");

QString nomIndexe(const char* nom, int i)
{
    return QString::fromLatin1(nom) + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
}

// The fields of the sheet text use CR LF; the box shows plain line breaks.
QString pourAffichage(QString t)
{
    t.replace(CRLF, QStringLiteral("\n"));
    return t;
}

} // namespace

bool RemplaceArchiveParTampon(const Contexte& ctx, const QString& nomArchive)
{
    const QString cible = cheminArchive(ctx, nomArchive);
    const QString nouvelle = cible + kSuffixeNouvelle;
    if (QFileInfo::exists(nouvelle) && !QFile::remove(nouvelle))
        return false;
    CompresseDossier(ctx.dossierTampon, nouvelle);
    // The new archive must read back with its questions.txt before it may
    // take the place of the stored one.
    QByteArray octets;
    const bool lisible = QFileInfo(nouvelle).isFile()
        && ccZip::LitEntree(nouvelle, QStringLiteral("questions.txt"), octets) == 0;
    // (The ZIP layer has synced the archive it packed.)
    if (!lisible || !remplaceFichier(nouvelle, cible)) {
        if (QFileInfo(nouvelle).isFile())
            QFile::remove(nouvelle);
        return false;
    }
    return true;
}

Gestion_Questionnaires::Gestion_Questionnaires(Contexte& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Gestion_Questionnaires"));
    construit();
    AppliqueApparence(this, ctx_);
    setWindowTitle(windowTitle() + kSuffixe);
    confirmeSuppression_ = true;
    remplis();
}

void Gestion_Questionnaires::construit()
{
    setModal(true);
    // 14910 x 8625 twips.
    setFixedSize(994, 575);

    auto bouton = [this](const char* nom, const QString& legende, const QString& infobulle) {
        auto* b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setAutoDefault(false);
        b->setToolTip(infobulle);
        b->setAccessibleName(QString(legende).remove(QLatin1Char('&')));
        b->setAccessibleDescription(infobulle);
        b->setMinimumHeight(30);
        return b;
    };

    // --- Sort order.
    auto* supportTri = new QGroupBox(QStringLiteral("Tri"), this);
    supportTri->setObjectName(QStringLiteral("Support_Tri"));
    auto* ligneTri = new QHBoxLayout(supportTri);
    ligneTri->setContentsMargins(8, 2, 8, 2);
    auto* groupeTri = new QButtonGroup(this);
    const char* const legendesTri[NB_TRIS] = {"&Titre", "&Auteur", "Ré&dacteur", "&Date", "&Niveau"};
    for (int i = 0; i < NB_TRIS; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(legendesTri[i]), supportTri);
        o->setObjectName(nomIndexe("Option_Tri", i));
        groupeTri->addButton(o, i);
        ligneTri->addWidget(o);
        tris_[i] = o;
    }
    ligneTri->addStretch(1);
    tris_[0]->setChecked(true);

    // --- The list.
    liste_ = new QListWidget(this);
    liste_->setObjectName(QStringLiteral("Liste_Questionnaires"));
    liste_->setAccessibleName(QStringLiteral("Questionnaires"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(9.75);
    liste_->setFont(courier);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_->setUniformItemSizes(true);
    liste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    barreExt_ = new QFrame(this);
    barreExt_->setObjectName(QStringLiteral("barre_ext"));
    barreExt_->setAccessibleName(QStringLiteral("Progression"));
    barreExt_->setFrameShape(QFrame::Box);
    barreExt_->setFixedHeight(12);
    barre_ = new QFrame(barreExt_);
    barre_->setObjectName(QStringLiteral("Barre"));
    barre_->setAccessibleName(QStringLiteral("Progression"));
    barre_->setAutoFillBackground(true);
    QPalette pb = barre_->palette();
    pb.setColor(QPalette::Window, QColor(0, 0, 128));
    barre_->setPalette(pb);
    barre_->setGeometry(1, 1, 1, 10);

    nb_ = new QLabel(this);
    nb_->setObjectName(QStringLiteral("Etiq_Nb"));
    nomFic_ = new QLabel(this);
    nomFic_->setObjectName(QStringLiteral("etiq_nomfic"));
    nomFic_->setAccessibleName(QStringLiteral("Fichier en cours"));
    nomFic_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fichiers_ = new QListWidget(this);
    fichiers_->setObjectName(QStringLiteral("Liste_fichiers"));
    fichiers_->hide();

    // --- Detail view.
    auto* supportDetail = new QGroupBox(QStringLiteral("Affichage"), this);
    supportDetail->setObjectName(QStringLiteral("Support_Detail"));
    auto* ligneDetail = new QHBoxLayout(supportDetail);
    ligneDetail->setContentsMargins(8, 2, 8, 2);
    auto* groupeDetail = new QButtonGroup(this);
    const char* const legendesDetail[4] = {"Fiche élève", "Fiche prof.", "Couverture", "Questions"};
    for (int i = 0; i < 4; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(legendesDetail[i]), supportDetail);
        o->setObjectName(nomIndexe("Option_Detail", i));
        groupeDetail->addButton(o, i);
        ligneDetail->addWidget(o);
        details_[i] = o;
    }
    details_[1]->setChecked(true);
    corrige_ = new QCheckBox(QStringLiteral(" avec corrigé"), this);
    corrige_->setObjectName(QStringLiteral("Coche_AvecCorrige"));

    auto* droite = new QWidget(this);
    auto* pile = new QGridLayout(droite);
    pile->setContentsMargins(0, 0, 0, 0);
    fiche_ = new QPlainTextEdit(droite);
    fiche_->setObjectName(QStringLiteral("Fiche"));
    fiche_->setAccessibleName(QStringLiteral("Fiche"));
    fiche_->setReadOnly(true);
    fiche_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    fiche_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pf = fiche_->palette();
    pf.setColor(QPalette::Base, QColor(255, 255, 255));
    fiche_->setPalette(pf);
    cadre_ = new QFrame(droite);
    cadre_->setObjectName(QStringLiteral("CadreIllustration"));
    cadre_->setAccessibleName(QStringLiteral("Cadre de l'image"));
    pile->addWidget(fiche_, 0, 0);
    pile->addWidget(cadre_, 0, 0);
    illustration_ = new QLabel(droite);
    illustration_->setObjectName(QStringLiteral("Illustration"));
    illustration_->setAccessibleName(QStringLiteral("Couverture"));
    illustration_->hide();
    apercu_ = new QLabel(droite);
    apercu_->setObjectName(QStringLiteral("apercu"));
    apercu_->hide();

    // --- Buttons.
    creer_ = bouton("Btn_EditeurNouveau", QStringLiteral("C&réer"),
                    QStringLiteral("Créer ou importer un nouveau questionnaire"));
    modifier_ = bouton("Btn_Editeur", QStringLiteral("M&odifier"), QStringLiteral("Modifier le questionnaire sélectionné"));
    supprimer_ = bouton("Btn_Supprimer", QStringLiteral("&Supprimer"),
                        QStringLiteral("Supprimer définitivement le questionnaire sélectionné"));
    partager_ = bouton("Btn_Partager", QStringLiteral("&Partager"),
                       QStringLiteral("Déposer le questionnaire sélectionné sur le site  de l'auteur pour le partager "
                                      "avec les collègues."));
    compiler_ = bouton("Btn_Compiler", QStringLiteral("Inde&xer"),
                       QStringLiteral("Rétablir la cohérence de l'index si des ouvrages manquent ou sont en trop dans la "
                                      "liste."));
    imprimerListe_ = bouton("Btn_ImprimerListe", QStringLiteral("&Liste"),
                            QStringLiteral("Imprimer la liste des ouvrages correspondant aux questionnaires."));
    imprimerFiche_ = bouton("Btn_ImprimerFiche", QStringLiteral("&Fiche"), QStringLiteral("Imprimer la fiche sélectionnée"));
    bilan_ = bouton("Btn_BilanQuestionnaire", QStringLiteral("&Stat."),
                    QStringLiteral("Imprimer les statistiques de réussite sur le questionnaire sélectionné."));
    quitter_ = bouton("Btn_Quitter", QStringLiteral("&Retour"), QStringLiteral("Retour"));
    quitter_->setProperty("tag", QStringLiteral("B_Quitter"));

    // --- Layout: list on the left, detail on the right, buttons below.
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(10, 8, 10, 8);
    racine->setSpacing(6);
    auto* haut = new QHBoxLayout;
    haut->setSpacing(10);
    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(4);
    gauche->addWidget(supportTri);
    gauche->addWidget(liste_, 1);
    gauche->addWidget(barreExt_);
    auto* infos = new QHBoxLayout;
    infos->addWidget(nb_);
    infos->addStretch(1);
    infos->addWidget(nomFic_);
    gauche->addLayout(infos);
    auto* colDroite = new QVBoxLayout;
    colDroite->setSpacing(4);
    colDroite->addWidget(supportDetail);
    colDroite->addWidget(corrige_);
    colDroite->addWidget(droite, 1);
    haut->addLayout(gauche, 11);
    haut->addLayout(colDroite, 9);
    racine->addLayout(haut, 1);
    auto* bas = new QHBoxLayout;
    bas->setSpacing(6);
    for (QPushButton* b : {creer_, modifier_, supprimer_, partager_, compiler_, imprimerListe_, imprimerFiche_, bilan_})
        bas->addWidget(b);
    bas->addStretch(1);
    bas->addWidget(quitter_);
    racine->addLayout(bas);

    // Reading order for the keyboard.
    QWidget* ordre[] = {tris_[0], tris_[1], tris_[2], tris_[3], tris_[4], liste_, details_[0], details_[1],
                        details_[2], details_[3], corrige_, fiche_, creer_, modifier_, supprimer_, partager_,
                        compiler_, imprimerListe_, imprimerFiche_, bilan_, quitter_};
    for (size_t i = 1; i < std::size(ordre); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);

    // --- Wiring.
    connect(groupeTri, &QButtonGroup::idClicked, this, [this](int) { remplis(); });
    connect(groupeDetail, &QButtonGroup::idClicked, this, [this](int) { detail(); });
    connect(liste_, &QListWidget::itemSelectionChanged, this, [this] { detail(); });
    connect(corrige_, &QCheckBox::toggled, this, [this](bool) {
        fiche_->show();
        fiche_->setPlainText(pourAffichage(TexteQuestions(charge_, corrige_->isChecked())));
    });
    connect(creer_, &QPushButton::clicked, this, &Gestion_Questionnaires::cree);
    connect(modifier_, &QPushButton::clicked, this, &Gestion_Questionnaires::modifie);
    connect(supprimer_, &QPushButton::clicked, this, &Gestion_Questionnaires::supprime);
    connect(partager_, &QPushButton::clicked, this, &Gestion_Questionnaires::partage);
    connect(compiler_, &QPushButton::clicked, this, &Gestion_Questionnaires::indexe);
    connect(imprimerListe_, &QPushButton::clicked, this, &Gestion_Questionnaires::exporteListe);
    connect(imprimerFiche_, &QPushButton::clicked, this, &Gestion_Questionnaires::exporteFiche);
    connect(bilan_, &QPushButton::clicked, this, &Gestion_Questionnaires::statistiques);
    connect(quitter_, &QPushButton::clicked, this, &QDialog::reject);
    // The window sees key presses before its controls (F6: the count).
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool Gestion_Questionnaires::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F6
        && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
        compte();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

Tri Gestion_Questionnaires::tri() const
{
    for (int i = 0; i < NB_TRIS; ++i)
        if (tris_[i]->isChecked())
            return Tri(i);
    return Tri::Titre;
}

QString Gestion_Questionnaires::archiveSelectionnee() const
{
    const QList<QListWidgetItem*> s = liste_->selectedItems();
    return s.isEmpty() ? QString() : nomArchiveDe(s.first()->text());
}

void Gestion_Questionnaires::selectionne(const QString& nomArchive)
{
    const QSignalBlocker bloque(liste_);
    liste_->clearSelection();
    for (int i = 0; i < liste_->count(); ++i) {
        if (nomArchiveDe(liste_->item(i)->text()).compare(nomArchive, Qt::CaseInsensitive) == 0) {
            liste_->setCurrentRow(i);
            liste_->item(i)->setSelected(true);
            liste_->scrollToItem(liste_->item(i));
            detail();
            return;
        }
    }
    liste_->setCurrentRow(-1);
    detail();
}

void Gestion_Questionnaires::remplis()
{
    const QString avant = archiveSelectionnee();
    {
        const QSignalBlocker bloque(liste_);
        liste_->clear();
        const Tri t = tri();
        // The list's order: the shared ordering, equal items in index order
        // (what inserting them one by one at their place gives).
        QStringList elements;
        for (const EntreeIndex& e : LitIndex(ctx_))
            elements << ElementListe(e, t);
        trieListe(elements);
        liste_->addItems(elements);
        int cible = -1;
        if (!avant.isEmpty() && liste_->count() > 0) {
            cible = 0;
            for (int i = 0; i < liste_->count(); ++i)
                if (nomArchiveDe(liste_->item(i)->text()) == avant) {
                    cible = i;
                    break;
                }
        }
        liste_->setCurrentRow(cible);
        if (cible >= 0) {
            liste_->item(cible)->setSelected(true);
            liste_->scrollToItem(liste_->item(cible));
        }
    }
    detail();
}

void Gestion_Questionnaires::majBoutons()
{
    const bool choisi = !archiveSelectionnee().isEmpty();
    for (QPushButton* b : {modifier_, partager_, supprimer_, bilan_, imprimerFiche_})
        b->setEnabled(choisi);
    nb_->setText(QString::number(liste_->count()) + QStringLiteral(" questionnaires"));
}

void Gestion_Questionnaires::detail()
{
    illustration_->hide();
    fiche_->hide();
    nomFic_->clear();
    corrige_->hide();
    majBoutons();
    const QString a = archiveSelectionnee();
    if (a.isEmpty() || !archiveExiste(ctx_, a))
        return;
    nomFic_->setText(a);
    charge_ = ChargeQuestionnaire(ctx_, a);
    if (details_[0]->isChecked() || details_[1]->isChecked()) {
        fiche_->setPlainText(pourAffichage(TexteFiche(charge_, details_[1]->isChecked())));
        fiche_->show();
    } else if (details_[2]->isChecked()) {
        AfficheIllustration(fichierDuTampon(ctx_, charge_.image()), illustration_, cadre_, apercu_);
        illustration_->show();
    } else {
        corrige_->show();
        fiche_->setPlainText(pourAffichage(TexteQuestions(charge_, corrige_->isChecked())));
        fiche_->show();
    }
}

void Gestion_Questionnaires::ouvreEditeur(const QString& nomArchive, bool nouveau)
{
    (void)nouveau;
    Editeur editeur(ctx_, this);
    editeur.setWindowTitle(editeur.windowTitle() + QStringLiteral(" - ") + nomArchive);
    ui().ouvreModal(&editeur);
}

void Gestion_Questionnaires::sauveTampon(const QString& code, const QString& nomArchive)
{
    for (;;) {
        if (!FichierExiste(cheminQuestionsTampon(ctx_)))
            return;
        if (RemplaceArchiveParTampon(ctx_, nomArchive)) {
            VideDossier(ctx_.dossierTampon);
            MajIndex(ctx_, code, nomArchive);
            return;
        }
        // The stored archive and the index are as they were; the edited
        // questionnaire is only in the buffer. Back in the editor, the
        // teacher may fix the cause and leave it again: packing is tried
        // again then, so the work is not lost by a second failure.
        if (ui().message(this, windowTitle(), kErreurEnregistrement, Icone::Erreur, Boutons::OuiNon) != Reponse::Oui)
            return;
        ouvreEditeur(nomArchive, false);
    }
}

void Gestion_Questionnaires::cree()
{
    VideDossier(ctx_.dossierTampon);
    const QString nom = NouveauNomArchive(ctx_);
    ouvreEditeur(nom, true);
    sauveTampon(QStringLiteral("A"), nom);
    remplis();
    selectionne(nom);
}

void Gestion_Questionnaires::modifie()
{
    const QString a = archiveSelectionnee();
    if (a.isEmpty() || !archiveExiste(ctx_, a))
        return;
    // The archive's own name as stored (its case may differ from the item's).
    const QString nom = QFileInfo(cheminArchive(ctx_, a)).fileName();
    ExtraitQuestionnaire(ctx_, a);
    ouvreEditeur(nom, false);
    sauveTampon(QStringLiteral("R"), nom);
    remplis();
    selectionne(nom);
}

void Gestion_Questionnaires::supprime()
{
    const QString a = archiveSelectionnee();
    if (a.isEmpty())
        return;
    const int ligne = liste_->row(liste_->selectedItems().first());
    if (confirmeSuppression_) {
        if (ui().message(this, windowTitle(), kConfirmeSuppression, Icone::Erreur, Boutons::OuiNonDefautNon) != Reponse::Oui)
            return;
    }
    confirmeSuppression_ = false;
    if (archiveExiste(ctx_, a)) {
        if (QFile::remove(cheminArchive(ctx_, a)))
            MajIndex(ctx_, QStringLiteral("S"), a);
    }
    {
        const QSignalBlocker bloque(liste_);
        delete liste_->takeItem(ligne);
        const int n = liste_->count();
        const int cible = n == 0 ? -1 : std::min(ligne, n - 1);
        liste_->setCurrentRow(cible);
        if (cible >= 0)
            liste_->item(cible)->setSelected(true);
    }
    detail();
}

void Gestion_Questionnaires::partage()
{
    const QString a = archiveSelectionnee();
    if (a.isEmpty())
        return;
    if (ui().message(this, windowTitle(), kPartage, Icone::Question, Boutons::OuiNon) != Reponse::Oui)
        return;
    DeposeFichier(ctx_, this, QStringLiteral("/oka6q/"), cheminArchive(ctx_, a));
}

void Gestion_Questionnaires::progression(int fait, int total)
{
    const int max = std::max(1, barreExt_->width() - 2);
    const int l = total <= 0 ? 1 : std::clamp(int(qint64(max) * fait / total), 1, max);
    barre_->setGeometry(1, 1, l, std::max(1, barreExt_->height() - 2));
    barre_->repaint();
}

int Gestion_Questionnaires::largeurBarre() const
{
    return barre_->width();
}

void Gestion_Questionnaires::activeFenetre(bool actif)
{
    // The window's controls, not the window itself, so the bar still paints.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != barreExt_)
            w->setEnabled(actif);
    if (actif)
        majBoutons();
}

void Gestion_Questionnaires::indexe()
{
    activeFenetre(false);
    ReconstruitIndex(ctx_, [this](int fait, int total) { progression(fait, total); });
    progression(0, 0);
    activeFenetre(true);
    remplis();
}

void Gestion_Questionnaires::exporteListe()
{
    activeFenetre(false);
    ui().evenements();
    const int avant = liste_->currentRow();
    const QString sep = SeparateurCSV(ctx_);
    QString texte;
    QString derniere;
    const int n = liste_->count();
    const QStringList noms = [&] {
        QStringList l;
        l.reserve(n);
        for (int i = 0; i < n; ++i)
            l << nomArchiveDe(liste_->item(i)->text());
        return l;
    }();
    // Read straight from the archives, on several threads; the rows come
    // back here in list order. The buffer gets the last one below.
    struct Rangee {
        bool presente = false;
        QString texte;
    };
    const Contexte& ctx = ctx_;
    LitEnOrdre<Rangee>(
        n,
        [&](int i) {
            const QuestionsArchive a = LitQuestionsArchive(ctx, noms[i]);
            return a.presente ? Rangee{true, LigneCSV(RangeeListe(OuvrageBrut(a.octets)), sep)} : Rangee{};
        },
        [&](int i, Rangee&& r) {
            progression(i + 1, n);
            ui().evenements();
            if (!r.presente)
                return;
            texte += r.texte;
            texte += CRLF;
            derniere = noms[i];
        },
        [] { ui().evenements(); });
    // The buffer as the walk leaves it: the last archive read, unless a
    // selection is restored below (its detail view unpacks it).
    if (!derniere.isEmpty() && (avant < 0 || avant >= n))
        ExtraitQuestionnaire(ctx_, derniere);
    progression(0, 0);
    {
        const QSignalBlocker bloque(liste_);
        liste_->setCurrentRow(avant);
        if (avant >= 0 && avant < n)
            liste_->item(avant)->setSelected(true);
    }
    const QString chemin = ctx_.dossierDocuments + kListe;
    const bool ecrit = EcritFichier(chemin, texte);
    activeFenetre(true);
    // The remembered item selected again: its detail view, as a click gives.
    if (avant >= 0 && avant < n)
        detail();
    if (!ecrit) {
        ui().message(this, windowTitle(),
                     QStringLiteral("Le fichier ") + kListe + QStringLiteral(" n'a pas pu être écrit dans le dossier\n")
                         + ctx_.dossierDocuments,
                     Icone::Erreur, Boutons::Ok);
        return;
    }
    if (ui().message(this, windowTitle(),
                     QStringLiteral("Le fichier OKA6_Liste_Romans.csv a été créé dans le dossier \n")
                         + ctx_.dossierDocuments
                         + QStringLiteral("\nVoulez-vous l'ouvrir avec le tableur pour l'imprimer ?"),
                     Icone::Question, Boutons::OuiNon)
        == Reponse::Oui)
        LanceDocument(chemin);
}

void Gestion_Questionnaires::exporteFiche()
{
    QString texte = fiche_->toPlainText();
    texte.replace(QLatin1Char('\n'), CRLF);
    const QString chemin = ctx_.dossierDocuments + kFiche;
    if (!EcritFichier(chemin, texte)) {
        ui().message(this, windowTitle(),
                     QStringLiteral("Le fichier ") + kFiche + QStringLiteral(" n'a pas pu être écrit dans le dossier\n")
                         + ctx_.dossierDocuments,
                     Icone::Erreur, Boutons::Ok);
        return;
    }
    if (ui().message(this, windowTitle(),
                     QStringLiteral("Le fichier OKA6_Fiche.txt a été créé dans le dossier \n") + ctx_.dossierDocuments
                         + QStringLiteral("\nVoulez-vous l'ouvrir avec l'éditeur de texte pour l'imprimer ?"),
                     Icone::Question, Boutons::OuiNon)
        == Reponse::Oui)
        LanceDocument(chemin);
}

void Gestion_Questionnaires::statistiques()
{
    const QString a = archiveSelectionnee();
    if (a.isEmpty())
        return;
    StatistiquesQuestionnaire s;
    {
        Sablier sablier;
        activeFenetre(false);
        s = CompteStatistiques(ctx_, a, [this](int fait, int total) {
            if (fait % 64 == 0 || fait == total) {
                progression(fait, total);
                ui().evenements();
            }
        });
        progression(0, 0);
        activeFenetre(true);
    }
    Consultation c(ctx_, this);
    c.efface();
    for (const QString& l : LignesBilan(s, a, TitreQuestionnaire(ctx_, a)))
        c.ajoute(l);
    ui().ouvreModal(&c);
}

void Gestion_Questionnaires::compte()
{
    CompteBibliotheque total;
    {
        Sablier sablier;
        const QStringList archives = listeFichiers(ctx_.dossierExercices, QStringLiteral("oka6_????.zip"));
        const int n = int(archives.size());
        // Each archive counted on a worker thread; the counts are added up
        // here, with the progress bar, in the listing's order.
        const QString dossier = ctx_.dossierExercices;
        LitEnOrdre<CompteBibliotheque>(
            n,
            [&](int i) {
                const QuestionsArchive a = LitQuestionsChemin(dossier + archives[i]);
                CompteBibliotheque c;
                ajouteAuCompte(c, a.octets);
                return c;
            },
            [&](int i, CompteBibliotheque&& c) {
                progression(i + 1, n);
                ui().evenements();
                total.chapitres += c.chapitres;
                total.questions += c.questions;
            },
            [] { ui().evenements(); });
        VideDossier(ctx_.dossierTampon);
        progression(0, 0);
    }
    QString texte = TexteCompte(total);
    texte.replace(CRLF, QStringLiteral("\n"));
    ui().message(this, windowTitle(), texte, Icone::Information, Boutons::Ok);
}

} // namespace oka
