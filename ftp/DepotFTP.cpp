#include "DepotFTP.h"

#include "Fichiers.h"
#include "Interaction.h"
#include "NombresVB.h"
#include "ParametresFTP.h"
#include "SessionFTP.h"

#include <QFileInfo>

namespace oka {

// The outcome texts carry libcurl's CURLcode of the failed step as their
// error number (see SessionFTP.h), written as the program writes numbers: a
// leading blank after "Erreur : ".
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
                QString raison = session.descriptionErreur();
                if (!raison.isEmpty())
                    raison[0] = raison[0].toUpper();
                resultat = QStringLiteral("Problème d'ouverture de session Internet. Erreur : ")
                    + StrVB(session.codeErreur()) + QLatin1Char('\n') + raison
                    + QStringLiteral(". Une réinstallation du logiciel est nécessaire.");
            } else if (!session.connecte(p)) {
                resultat = QStringLiteral("Problème de connexion. Erreur : ") + StrVB(session.codeErreur());
            } else if (!session.entreDossier(dossierDistant)) {
                resultat = QStringLiteral("Problème d'accès au dossier ") + dossierDistant
                    + QStringLiteral(" Erreur : ") + StrVB(session.codeErreur());
            } else if (!session.envoie(local, nomDistant)) {
                resultat = QStringLiteral("Echec de l'envoi de ") + nomDistant;
            }
            session.ferme();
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
