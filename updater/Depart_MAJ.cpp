#include "Depart_MAJ.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Dossiers.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "ScriptInstallation.h"
#include "Verrou.h"
#include "WebImport.h"

#include <QCloseEvent>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace oka {

namespace {
const QColor kFond(247, 247, 231);
const QColor kVert(0, 160, 60);
} // namespace

Depart_MAJ::Depart_MAJ(Contexte& ctx, QWidget* parent, Horloge horloge)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
    , horloge_(std::move(horloge))
{
    setObjectName(QStringLiteral("Depart_MAJ"));
    setWindowTitle(TITRE_MAJ);
    IconePrincipale(this, ctx_);
    QPalette p = palette();
    p.setColor(QPalette::Window, kFond);
    setPalette(p);
    setAutoFillBackground(true);

    etiqCommentaire_ = new QLabel(this);
    etiqCommentaire_->setObjectName(QStringLiteral("Etiq_Commentaire"));
    etiqCommentaire_->setWordWrap(true);
    etiqCommentaire_->setMinimumHeight(etiqCommentaire_->fontMetrics().height() * 3);
    etiqCommentaire_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    etiq_ = new QLabel(this);
    etiq_->setObjectName(QStringLiteral("Etiq"));
    etiq_->setAccessibleName(QStringLiteral("État de la mise à jour"));
    QFont gras = etiq_->font();
    gras.setBold(true);
    etiq_->setFont(gras);
    etiq_->setMinimumHeight(etiq_->fontMetrics().height() + 4);

    barreMax_ = new QFrame(this);
    barreMax_->setObjectName(QStringLiteral("Barre_Max"));
    barreMax_->setFrameShape(QFrame::Box);
    barreMax_->setFixedHeight(18);
    barreMax_->setMinimumWidth(300);
    QPalette pb = barreMax_->palette();
    pb.setColor(QPalette::Window, Qt::white);
    barreMax_->setPalette(pb);
    barreMax_->setAutoFillBackground(true);
    barreProgression_ = new QFrame(barreMax_);
    barreProgression_->setObjectName(QStringLiteral("Barre_Progression"));
    QPalette pv = barreProgression_->palette();
    pv.setColor(QPalette::Window, kVert);
    barreProgression_->setPalette(pv);
    barreProgression_->setAutoFillBackground(true);
    barreProgression_->setGeometry(0, 0, 1, 18);
    barreMax_->hide();

    etiqRefus_ = new QLabel(this);
    etiqRefus_->setObjectName(QStringLiteral("Etiq_Refus"));
    etiqRefus_->setAccessibleName(QStringLiteral("Mises à jour refusées"));
    etiqRefus_->setWordWrap(true);
    etiqRefus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    etiqRefus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pr = etiqRefus_->palette();
    pr.setColor(QPalette::WindowText, QColor(170, 0, 0));
    etiqRefus_->setPalette(pr);
    etiqRefus_->hide();

    btnRechercher_ = new QPushButton(QStringLiteral("&Rechercher les mises à jour"), this);
    btnRechercher_->setObjectName(QStringLiteral("Btn_Rechercher"));
    btnRechercher_->setDefault(true);
    btnQuitter_ = new QPushButton(QStringLiteral("&Quitter"), this);
    btnQuitter_->setObjectName(QStringLiteral("Btn_Quitter"));
    btnQuitter_->hide();
    for (QPushButton* b : {btnRechercher_, btnQuitter_}) {
        b->setMinimumHeight(32);
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    }

    // Lists the installation works with, never shown.
    listeFichiers_ = new QListWidget(this);
    listeFichiers_->setObjectName(QStringLiteral("Liste_Fichiers"));
    listeMAJ_ = new QListWidget(this);
    listeMAJ_->setObjectName(QStringLiteral("Liste_MAJ"));
    listeMAJEffectuees_ = new QListWidget(this);
    listeMAJEffectuees_->setObjectName(QStringLiteral("Liste_MAJEffectuées"));
    listeTriee_ = new QListWidget(this);
    listeTriee_->setObjectName(QStringLiteral("Liste_triee"));
    listeTriee_->setSortingEnabled(true);
    for (QListWidget* l : {listeFichiers_, listeMAJ_, listeMAJEffectuees_, listeTriee_}) {
        l->hide();
        l->setFocusPolicy(Qt::NoFocus);
    }

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btnRechercher_);
    boutons->addWidget(btnQuitter_);
    boutons->addStretch();

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 18);
    v->setSpacing(12);
    v->addWidget(etiqCommentaire_);
    v->addWidget(etiq_);
    v->addWidget(barreMax_);
    v->addWidget(etiqRefus_);
    v->addStretch();
    v->addLayout(boutons);

    etiqCommentaire_->setText(QStringLiteral(
        "Le programme va se connecter au serveur FTP. Une connexion internet doit être disponible. La connexion "
        "peut échouer pour diverses raisons (par exemple un pare-feu)."));
    connect(btnRechercher_, &QPushButton::clicked, this, &Depart_MAJ::recherche);
    connect(btnQuitter_, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 250);
}

int BalayeCopiesInterrompues(const QString& dossier)
{
    // The name an earlier way of copying gave its file beside the target
    // ("OKA2012.aB3xZ9": six letters or digits after the target's name),
    // left when the copy was cut before its rename. Only beside a file of
    // that name, and older than a minute.
    static const QRegularExpression motif(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    const QDateTime avant = QDateTime::currentDateTime().addSecs(-60);
    const QStringList noms = QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::System);
    int n = 0;
    for (const QString& nom : noms) {
        const QRegularExpressionMatch m = motif.match(nom);
        if (!m.hasMatch() || !noms.contains(m.captured(1)))
            continue;
        const QFileInfo fi(dossier + nom);
        if (fi.isSymLink() || fi.lastModified() >= avant)
            continue;
        if (QFile::remove(fi.filePath()))
            ++n;
    }
    return n;
}

bool Depart_MAJ::demarre()
{
    // What interrupted writes left behind in the application's folders, as
    // the main program sweeps at its start: an update run writes into the
    // same folders (resources, questionnaires and their index, MAJ).
    BalayeDossiers(ctx_);
    // Archives whose download was cut by the end of an earlier run: their
    // temporary names older than a minute are swept.
    const QDateTime avant = QDateTime::currentDateTime().addSecs(-60);
    for (const QString& f : listeFichiers(ctx_.dossierMAJ, QStringLiteral("*.part"))) {
        const QFileInfo fi(ctx_.dossierMAJ + f);
        if (fi.lastModified() < avant)
            QFile::remove(fi.filePath());
    }
    BalayeCopiesInterrompues(ctx_.dossierApplication);
    const QString tampon = ctx_.dossierTampon;
    if (DossierExiste(tampon))
        return true;
    return CreeDossier(tampon);
}

void Depart_MAJ::largeurBarre(double largeur)
{
    const int w = barreMax_->width();
    const int l = std::clamp(static_cast<int>(largeur), 0, w);
    barreProgression_->setGeometry(0, 0, l, barreMax_->height());
    barreProgression_->setVisible(l > 0);
    ui().evenements();
}

void Depart_MAJ::montreRefus(const QList<RefusMAJ>& refus)
{
    QStringList lignes;
    for (const RefusMAJ& r : refus) {
        const QString l = r.nom.isEmpty() ? r.raison : r.nom + QStringLiteral(" : ") + r.raison;
        if (!lignes.contains(l))
            lignes << l;
    }
    constexpr int kMax = 6;
    QStringList montrees = lignes.mid(0, kMax);
    if (lignes.size() > kMax)
        montrees << QStringLiteral("et %1 autres (voir l'historique)").arg(lignes.size() - kMax);
    etiqRefus_->setText(montrees.join(QLatin1Char('\n')));
    etiqRefus_->setVisible(!montrees.isEmpty());
}

void Depart_MAJ::recherche()
{
    if (occupe_)
        return;
    occupe_ = true;
    btnRechercher_->hide();
    etiqCommentaire_->clear();

    // One updater at a time on this application folder, whichever
    // workstation runs it.
    VerrouMAJ verrou(ctx_.dossierMAJ);
    if (!verrou.prend()) {
        const QString qui = verrou.occupant().isEmpty() ? QStringLiteral("un autre poste") : verrou.occupant();
        etiq_->setText(QStringLiteral("Une mise à jour est déjà en cours sur cette installation."));
        etiqCommentaire_->setText(QStringLiteral("Elle est faite par ") + qui
                                  + QStringLiteral(". Attendez qu'elle soit finie avant de relancer la recherche des "
                                                   "mises à jour."));
        Journal(ctx_.dossierMAJ, PREFIXE_HISTORIQUE, horloge_)
            .ligne(QStringLiteral("> Mise à jour non lancée, une autre est déjà en cours (") + qui
                   + QStringLiteral(")."));
        occupe_ = false;
        btnQuitter_->show();
        btnQuitter_->setFocus();
        return;
    }
    QTimer renouvellement;
    connect(&renouvellement, &QTimer::timeout, this, [&verrou] { verrou.renouvelle(); });
    renouvellement.start(30 * 1000);

    const BilanTelechargement bilan = MontreTelechargement(ctx_, this, horloge_, automatique_);

    Installation installation(ctx_, horloge_);
    Installation::Vue vue;
    vue.etat = [this](const QString& t) {
        etiq_->setText(t);
        ui().evenements();
    };
    vue.commentaire = [this](const QString& t) {
        etiqCommentaire_->setText(t);
        ui().evenements();
    };
    vue.progressionInstallation = [this](int pas, int total) {
        barreMax_->show();
        largeurBarre(total > 0 ? pas * (barreMax_->width() / total) : 0);
    };
    vue.finInstallation = [this] { largeurBarre(1); };
    vue.progressionIndex = [this](int pas, int total) {
        barreMax_->show();
        largeurBarre(total > 0 ? 1 + pas * (double(barreMax_->width()) / total) : 1);
    };
    const Installation::Issue issue = installation.installe(vue);
    renouvellement.stop();
    verrou.rend();

    QList<RefusMAJ> refus;
    for (const RefusMAJ& r : bilan.refus)
        if (!r.nom.isEmpty())
            refus << r;
    refus << installation.refus();
    if (issue == Installation::Issue::SansCle || issue == Installation::Issue::CleInvalide) {
        etiq_->setText(QStringLiteral("Aucune mise à jour n'a été téléchargée ni installée."));
        etiqCommentaire_->setText(installation.refus().isEmpty() ? QString() : installation.refus().first().raison);
        refus.clear();
    } else if (!refus.isEmpty()) {
        // Never "Mise à jour terminée." over a refusal.
        etiq_->setText(QStringLiteral("Des mises à jour ont été refusées :"));
    } else if (!bilan.succes
               && (issue == Installation::Issue::PasDeNouvelle || issue == Installation::Issue::RienAFaire)) {
        etiq_->setText(QStringLiteral("Le téléchargement des mises à jour a échoué : rien de nouveau n'a été "
                                      "installé."));
    }
    montreRefus(refus);

    listeMAJ_->clear();
    listeMAJ_->addItems(installation.aInstaller());
    listeMAJEffectuees_->clear();
    listeMAJEffectuees_->addItems(installation.installees());
    occupe_ = false;
    if (issue == Installation::Issue::Arret) {
        arret_ = true;
        done(QDialog::Rejected);
        return;
    }
    btnQuitter_->show();
    btnQuitter_->setFocus();
}

void Depart_MAJ::closeEvent(QCloseEvent* e)
{
    if (occupe_) {
        e->ignore();   // never in the middle of an installation
        return;
    }
    QDialog::closeEvent(e);
}

void Depart_MAJ::keyPressEvent(QKeyEvent* e)
{
    if (occupe_ && e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

} // namespace oka
