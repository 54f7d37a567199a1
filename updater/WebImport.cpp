#include "WebImport.h"

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "ListeTriee.h"
#include "NombresVB.h"
#include "Telechargement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace oka {

WebImport::WebImport(const Contexte& ctx, const QString& parametres, QWidget* parent, Horloge horloge)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ctx_(ctx)
    , parametres_(parametres)
    , log_(avecSeparateurFinal(LitCle(QStringLiteral("[DOSSIER_CIBLE]"), parametres)), PREFIXE_LOG,
           std::move(horloge))
{
    setObjectName(QStringLiteral("WebImport"));
    setWindowTitle(QStringLiteral("Download FTP"));
    if (parent)
        setWindowIcon(parent->windowIcon());

    saisieEtat_ = new QPlainTextEdit(this);
    saisieEtat_->setObjectName(QStringLiteral("Saisie_état"));
    saisieEtat_->setReadOnly(true);
    saisieEtat_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    saisieEtat_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    saisieEtat_->setAccessibleName(QStringLiteral("Déroulement"));
    saisieEtat_->setTabChangesFocus(true);
    saisieEtat_->setMinimumSize(420, 160);

    etiq_ = new QLabel(QStringLiteral("Attention : pendant le téléchargement, seuls le bouton « Arrêter » et la "
                                      "touche Échap restent actifs."),
                       this);
    etiq_->setObjectName(QStringLiteral("etiq"));
    etiq_->setWordWrap(true);

    btnConnecter_ = new QPushButton(QStringLiteral("&Connecter"), this);
    btnConnecter_->setObjectName(QStringLiteral("Btn_Connecter"));
    btnFermer_ = new QPushButton(QStringLiteral("&Retour"), this);
    btnFermer_->setObjectName(QStringLiteral("Btn_Fermer"));
    // Shown while the transfer runs, in the same place: stops it cleanly.
    btnArreter_ = new QPushButton(QStringLiteral("&Arrêter"), this);
    btnArreter_->setObjectName(QStringLiteral("Btn_Arreter"));
    btnArreter_->setToolTip(QStringLiteral("Arrêter le téléchargement (Échap)"));
    btnArreter_->hide();
    for (QPushButton* b : {btnConnecter_, btnFermer_, btnArreter_}) {
        b->setMinimumSize(120, 32);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    }

    listeMAJEffectuees_ = new QListWidget(this);
    listeMAJEffectuees_->setObjectName(QStringLiteral("Liste_MAJEffectuées"));
    listeMAJ_ = new QListWidget(this);
    listeMAJ_->setObjectName(QStringLiteral("Liste_MAJ"));
    for (QListWidget* l : {listeMAJEffectuees_, listeMAJ_}) {
        l->hide();
        l->setFocusPolicy(Qt::NoFocus);
    }

    // Both buttons take the same place: one is shown at a time.
    auto* bas = new QHBoxLayout;
    bas->addWidget(etiq_, 1);
    bas->addStretch(0);
    bas->addWidget(btnConnecter_);
    bas->addWidget(btnArreter_);
    bas->addWidget(btnFermer_);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->addWidget(saisieEtat_, 1);
    v->addLayout(bas);

    const QDateTime maintenant = log_.horloge()();
    ActualiseEtat(QStringLiteral("> Le logiciel va tenter de se connecter en lecture au ")
                      + DateJJMMAAAA(maintenant.date()) + maintenant.toString(QStringLiteral(" hh:mm:ss"))
                      + QStringLiteral(" ;"),
                  true);
    ActualiseEtat(QStringLiteral("> Une connexion Internet active doit être disponible ;"), false);
    ActualiseEtat(QStringLiteral("> Cliquez sur Connecter pour commencer la recherche."), false);
    btnFermer_->hide();
    btnConnecter_->setDefault(true);
    btnConnecter_->setFocus();

    connect(btnConnecter_, &QPushButton::clicked, this, &WebImport::connecte);
    connect(btnFermer_, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 360);
}

WebImport::~WebImport()
{
    if (!fermee_)
        log_.ligne(QString(25, QLatin1Char('-')));
}

void WebImport::done(int r)
{
    if (occupe_)
        return;
    if (!fermee_) {
        fermee_ = true;
        log_.ligne(QString(25, QLatin1Char('-')));
    }
    QDialog::done(r);
}

QString WebImport::rapport() const
{
    return saisieEtat_->toPlainText();
}

void WebImport::ActualiseEtat(const QString& ligne, bool journal)
{
    QTextCursor c = saisieEtat_->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("\n") + ligne);
    saisieEtat_->setTextCursor(c);
    saisieEtat_->ensureCursorVisible();
    if (journal)
        log_.ligne(ligne);
    ui().evenements();
}

void WebImport::connecte()
{
    if (occupe_)
        return;
    occupe_ = true;
    btnConnecter_->hide();
    Telechargement t(ctx_, parametres_, [this](const QString& l, bool j) { ActualiseEtat(l, j); }, log_.horloge());
    t.fixeControleArret(btnArreter_);
    if (delaiFichierS_ > 0 || delaiTotalS_ > 0)
        t.fixeDelais(delaiFichierS_, delaiTotalS_);
    telechargement_ = &t;
    const QMetaObject::Connection arret = connect(btnArreter_, &QPushButton::clicked, this, [&t] { t.arrete(); });
    btnArreter_->show();
    btnArreter_->setFocus();
    succes_ = t.execute();
    disconnect(arret);
    telechargement_ = nullptr;
    btnArreter_->hide();
    refus_ = t.refus();
    reglageFautif_ = t.reglageFautif();
    listeMAJEffectuees_->clear();
    for (const QString& n : t.recus())
        insereTrie(listeMAJEffectuees_, n);
    listeMAJ_->clear();
    for (const QString& n : t.aTelecharger())
        insereTrie(listeMAJ_, n);
    occupe_ = false;
    btnFermer_->show();
    btnFermer_->setFocus();
    etiq_->hide();
    // What was refused, one line each, before the outcome.
    QStringList archives;
    for (const RefusMAJ& r : std::as_const(refus_))
        if (!r.nom.isEmpty())
            archives << QStringLiteral(">   ") + r.nom + QStringLiteral(" : ") + r.raison;
    if (!archives.isEmpty())
        ActualiseEtat(QStringLiteral("> Refusé :\n") + archives.join(QLatin1Char('\n')), false);
    if (reglageFautif_)
        ActualiseEtat(QStringLiteral("> Aucune mise à jour ne peut être téléchargée tant que ce réglage n'est pas "
                                     "corrigé.\n> Fermez ensuite cette fenêtre."),
                      false);
    else if (succes_)
        ActualiseEtat(QStringLiteral("> Processus effectué sans incident."), false);
    else
        ActualiseEtat(QStringLiteral("> Un problème est survenu, consultez le script de déroulement ;\n> Fermez ensuite cette fenêtre."),
                      false);
}

void WebImport::closeEvent(QCloseEvent* e)
{
    if (occupe_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void WebImport::keyPressEvent(QKeyEvent* e)
{
    if (occupe_ && e->key() == Qt::Key_Escape) {
        if (telechargement_)
            telechargement_->arrete();
        return;
    }
    QDialog::keyPressEvent(e);
}

BilanTelechargement MontreTelechargement(Contexte& ctx, QWidget* parent, Horloge horloge, bool automatique)
{
    WebImport fenetre(ctx, ParametresTelechargement(ctx), parent, std::move(horloge));
    if (automatique) {
        QTimer::singleShot(0, &fenetre, [&fenetre] {
            fenetre.connecte();
            fenetre.accept();
        });
    }
    ui().ouvreModal(&fenetre);
    return BilanTelechargement{fenetre.succes(), fenetre.reglageFautif(), fenetre.refus()};
}

} // namespace oka
