#include "DepotFTP.h"

#include "Apparence.h"
#include "Contexte.h"
#include "Fichiers.h"
#include "Interaction.h"
#include "NombresVB.h"
#include "ParametresFTP.h"
#include "SessionFTP.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

namespace oka {

QString RaisonFTP(const QString& description)
{
    if (description.isEmpty())
        return QString();
    QString r = description;
    r[0] = r[0].toUpper();
    if (!r.endsWith(QLatin1Char('.')))
        r += QLatin1Char('.');
    return r;
}

Transfert_FTP::Transfert_FTP(const Contexte& ctx, QWidget* parent, const QString& titre)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Transfert_FTP"));
    // No close box: the transfer is stopped by its button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    etat_ = new QLabel(this);
    etat_->setObjectName(QStringLiteral("Etiq_Etat"));
    etat_->setWordWrap(true);
    etat_->setMinimumWidth(380);
    barre_ = new QProgressBar(this);
    barre_->setObjectName(QStringLiteral("Barre_Transfert"));
    barre_->setAccessibleName(QStringLiteral("Progression du transfert"));
    barre_->setTextVisible(true);
    annuler_ = new QPushButton(QStringLiteral("&Annuler"), this);
    annuler_->setObjectName(QStringLiteral("Btn_Annuler"));
    annuler_->setToolTip(QStringLiteral("Arrêter le transfert (Échap)"));
    annuler_->setAccessibleName(QStringLiteral("Annuler"));
    annuler_->setAutoDefault(false);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(annuler_);
    auto* l = new QVBoxLayout(this);
    l->addWidget(etat_);
    l->addWidget(barre_);
    l->addLayout(boutons);
    AppliqueApparence(this, ctx);
    setWindowTitle(titre.isEmpty() ? Contexte::titrePrincipal() : titre);
    // Wide enough for the whole caption in a window manager's bold title
    // font, within the screen.
    QFont gras = font();
    gras.setBold(true);
    int largeur = QFontMetrics(gras).horizontalAdvance(windowTitle()) + 120;
    if (const QScreen* ecran = screen())
        largeur = qMin(largeur, ecran->availableGeometry().width() - 40);
    setMinimumWidth(qMax(largeur, l->minimumSize().width()));
    fixeProgression(0, -1);
}

void Transfert_FTP::fixeEtat(const QString& texte)
{
    etat_->setText(texte);
}

void Transfert_FTP::fixeProgression(qint64 faits, qint64 total)
{
    if (total <= 0) {
        barre_->setRange(0, 0);   // busy
        return;
    }
    // Kilobytes, so that large files stay within an int.
    const int max = int(qMax<qint64>(1, (total + 1023) / 1024));
    barre_->setRange(0, max);
    barre_->setValue(int(qBound<qint64>(0, (faits + 1023) / 1024, qint64(max))));
    barre_->setFormat(QStringLiteral("%p %"));
}

void Transfert_FTP::closeEvent(QCloseEvent* e)
{
    // Closed only by the code that opened it, when the transfer is over.
    e->ignore();
}

void Transfert_FTP::keyPressEvent(QKeyEvent* e)
{
    // Escape stops the transfer (see SessionFTP), it does not close the window.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The outcome texts carry libcurl's CURLcode of the failed step as their
// error number (see SessionFTP.h), written as the program writes numbers: a
// leading blank after "Erreur : "; the reason follows on a line of its own.
bool DeposeFichier(const Contexte& ctx, QWidget* parent, const QString& dossierDistant,
                   const QString& cheminLocal)
{
    QString resultat;
    const QString local = normaliseSeparateurs(cheminLocal);
    const QString nomDistant = local.mid(local.lastIndexOf(QLatin1Char('/')) + 1);
    {
        Sablier sablier;
        ParametresFTP p;
        if (!LitParametresFTP(ctx, p)) {
            resultat = QStringLiteral("Paramètres de connexion non trouvés. Une réinstallation du logiciel est nécessaire.");
        } else if (!QFileInfo(local).isFile()) {
            // Nothing to send: no connection is attempted.
            resultat = QStringLiteral("Echec de l'envoi de ") + nomDistant + QLatin1Char('\n')
                + QStringLiteral("Le fichier n'existe plus sur cet ordinateur : ") + local;
        } else {
            SessionFTP session;
            if (!session.ouverte()) {
                // The FTP transport module missing or unusable: the reason
                // on a line of its own.
                resultat = QStringLiteral("Problème d'ouverture de session Internet. Erreur : ")
                    + StrVB(session.codeErreur()) + QLatin1Char('\n') + RaisonFTP(session.descriptionErreur()).chopped(1)
                    + QStringLiteral(". Une réinstallation du logiciel est nécessaire.");
            } else {
                const QString titre = parent ? parent->window()->windowTitle() : QString();
                Transfert_FTP fenetre(ctx, parent, titre);
                fenetre.fixeEtat(QStringLiteral("Connexion au serveur de dépôt…"));
                session.fixeControleArret(fenetre.annuler());
                session.fixeMemoireTLS(CheminMemoireTLS(ctx));
                ui().montre(&fenetre);
                const auto raison = [&] { return QLatin1Char('\n') + RaisonFTP(session.descriptionErreur()); };
                if (!session.connecte(p)) {
                    resultat = QStringLiteral("Problème de connexion. Erreur : ") + StrVB(session.codeErreur()) + raison();
                } else if (fenetre.fixeEtat(QStringLiteral("Ouverture du dossier ") + dossierDistant + QStringLiteral("…")),
                           !session.entreDossier(dossierDistant)) {
                    resultat = QStringLiteral("Problème d'accès au dossier ") + dossierDistant
                        + QStringLiteral(" Erreur : ") + StrVB(session.codeErreur()) + raison();
                } else {
                    fenetre.fixeEtat(QStringLiteral("Envoi de ") + nomDistant + QStringLiteral(" au serveur de dépôt…"));
                    fenetre.fixeProgression(0, QFileInfo(local).size());
                    if (!session.envoie(local, nomDistant,
                                        [&](qint64 faits, qint64 total) { fenetre.fixeProgression(faits, total); }))
                        resultat = QStringLiteral("Echec de l'envoi de ") + nomDistant + raison();
                }
                session.ferme();
                fenetre.hide();
            }
        }
    }
    if (!resultat.isEmpty()) {
        ui().message(parent, QStringLiteral("Problème !"), resultat, Icone::Avertissement, Boutons::Ok);
        return false;
    }
    ui().message(parent, QStringLiteral("Transfert terminé"),
                 QStringLiteral("Dépôt du fichier ") + nomDistant + QStringLiteral(" effectué"), Icone::Information,
                 Boutons::Ok);
    return true;
}

} // namespace oka
