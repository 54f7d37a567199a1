#include "Catalogue.h"

#include "Bilan.h"
#include "Bilan_Histogramme.h"
#include "Consultation.h"
#include "CreationLogFTP.h"
#include "DepotFTP.h"
#include "Depart_MAJ.h"
#include "DossiersInstall.h"
#include "Editeur.h"
#include "Eleve_ChoixQuestionnaire.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Gestion_Groupe.h"
#include "Gestion_Questionnaires.h"
#include "IndexQuestionnaires.h"
#include "Interrogation.h"
#include "Menu_Professeur.h"
#include "MotPasse.h"
#include "NombresVB.h"
#include "Parametres_Generaux.h"
#include "WebImport.h"
#include "frmSplash.h"
#include "frmTip.h"

#include <QDate>
#include <QDir>
#include <QImage>

namespace oka::test {

namespace {

const char* const kLivre[] = {
    "[____otitre]Le loup et la lune",
    "[____oauteur]Paul Petit",
    "[____oimage]Couverture.png",
    "[____odescriptif]Un loup regarde la lune et se pose des questions.",
    "[____opages]20",
    "[00__titre]Le départ",
    "[00__page]pages 1 à 10",
    "[0000q]Qui part dans la forêt ?",
    "[0000r1]j|Le loup",
    "[0000r2]Le renard",
    "[0000r3]p|L'ours",
    "[0000c1]Oui, le loup a faim.",
    "[0000c2]Non, le renard dort dans son terrier.",
    "[0001q]Que voit-il dans le ciel ?",
    "[0001r1]j|La lune",
    "[0001r2]Le soleil",
    "[0001r3]j|Les étoiles",
    "[0001r4]Un nuage",
    "[0001c3]Oui, beaucoup d'étoiles.",
    "[01__titre]Le retour",
    "[01__page]pages 11 à 20",
    "[0100q]Où rentre le loup ?",
    "[0100r1]j|Dans sa tanière",
    "[0100r2]Dans une maison",
};

QString livre()
{
    QString t;
    for (const char* x : kLivre)
        t += QString::fromUtf8(x) + CRLF;
    return t;
}

} // namespace

void PrepareInstallation(DossierTest& d)
{
    Contexte& ctx = d.ctx();
    const QString etab = ctx.dossierEtablissement;
    d.ecrit(etab + QStringLiteral("00___grp.txt"),
            QStringLiteral("[NOM]Classe de CE1 B - Mme Bernadette Lefebvre-Dupontel\r\n[MOT_PASSE_ELEVE]0\r\n"
                           "[NBP]000\r\n[ABANDON]0\r\n"));
    const QString jour = DateAAAAMMJJ(QDate::currentDate());
    d.ecrit(etab + QStringLiteral("0000_elv.txt"),
            QStringLiteral("[_NOM]Léa\r\n[_AFA]101oka6_AB12.zip\r\n[_MOP]\r\n[DT]") + jour
                + QStringLiteral("|[FC]100oka6_AB12.zip|[DET]j0-j0j2-|[SC]100\r\n"));
    const QString source = d.racine() + QStringLiteral("source_AB12/");
    QDir().mkpath(source);
    d.ecrit(source + QStringLiteral("questions.txt"), livre());
    QImage i(240, 320, QImage::Format_RGB32);
    i.fill(QColor(70, 90, 160));
    i.save(source + QStringLiteral("Couverture.png"));
    CompresseDossier(source, ctx.dossierExercices + QStringLiteral("oka6_AB12.zip"));
    MajIndex(ctx, QStringLiteral("A"), QStringLiteral("oka6_AB12.zip"));
    QDir().mkpath(ctx.dossierTampon);
    d.ecrit(ctx.dossierTampon + QStringLiteral("questions.txt"), livre());
    i.save(ctx.dossierTampon + QStringLiteral("Couverture.png"));
}

QList<FenetreCatalogue> Catalogue()
{
    auto avec = [](QString transfert, auto fabrique) {
        return [transfert, fabrique](Contexte& ctx) -> std::unique_ptr<QDialog> {
            ctx.transfert = transfert;
            return fabrique(ctx);
        };
    };
    const QString groupe = QStringLiteral("00");
    QList<FenetreCatalogue> c;
    c << FenetreCatalogue{QStringLiteral("frmSplash"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<frmSplash>(ctx, 600000); })};
    c << FenetreCatalogue{QStringLiteral("MotPasse"),
                          avec(QStringLiteral("[MOP]|[ID_ELV]0000"),
                               [](Contexte& ctx) { return std::make_unique<MotPasse>(ctx); }),
                          false};
    c << FenetreCatalogue{QStringLiteral("Eleve_ChoixQuestionnaire"),
                          avec(QStringLiteral("[GRP]00"),
                               [](Contexte& ctx) { return std::make_unique<Eleve_ChoixQuestionnaire>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("Interrogation"),
                          avec(QStringLiteral("[_NOM]Léa\r\n[FC]100oka6_AB12.zip\r\n[LIMITE]000"),
                               [](Contexte& ctx) { return std::make_unique<Interrogation>(ctx); }),
                          true, true};
    c << FenetreCatalogue{QStringLiteral("Gestion_Groupe"),
                          avec(groupe, [](Contexte& ctx) { return std::make_unique<Gestion_Groupe>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("Menu_Professeur"),
                          avec(groupe, [](Contexte& ctx) { return std::make_unique<Menu_Professeur>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("Parametres_Generaux"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<Parametres_Generaux>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("DossiersInstall"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<DossiersInstall>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("frmTip"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<frmTip>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("Consultation"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<Consultation>(ctx); }),
                          false};
    c << FenetreCatalogue{QStringLiteral("Gestion_Questionnaires"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<Gestion_Questionnaires>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("Editeur"),
                          avec(QStringLiteral("oka6_AB12.zip"),
                               [](Contexte& ctx) { return std::make_unique<Editeur>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("Bilan"),
                          avec(groupe, [](Contexte& ctx) { return std::make_unique<Bilan>(ctx); })};
    c << FenetreCatalogue{QStringLiteral("Transfert_FTP"),
                          avec(QString(),
                               [](Contexte& ctx) {
                                   auto t = std::make_unique<Transfert_FTP>(
                                       ctx, nullptr, Contexte::titrePrincipal() + QStringLiteral(" - Gestion des questionnaires"));
                                   t->fixeEtat(QStringLiteral("Envoi de oka6_AB12.zip au serveur de dépôt…"));
                                   t->fixeProgression(12000, 30000);
                                   return t;
                               }),
                          true, true};
    c << FenetreCatalogue{QStringLiteral("Bilan_Histogramme"),
                          [](Contexte& ctx) -> std::unique_ptr<QDialog> {
                              ctx.transfert = QStringLiteral("[NOMFIC_BILAN]") + ctx.dossierEtablissement
                                  + QStringLiteral("0000_elv.txt") + CRLF + QStringLiteral("[NOM_ELEVE]Léa") + CRLF;
                              return std::make_unique<Bilan_Histogramme>(ctx);
                          }};
    c << FenetreCatalogue{QStringLiteral("CreationLogFTP"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<CreationLogFTP>(ctx); }),
                          false};
    c << FenetreCatalogue{QStringLiteral("Depart_MAJ"),
                          avec(QString(), [](Contexte& ctx) { return std::make_unique<Depart_MAJ>(ctx); }),
                          false};
    c << FenetreCatalogue{QStringLiteral("WebImport"),
                          avec(QString(),
                               [](Contexte& ctx) {
                                   // Its log goes to the target folder: the updates folder here.
                                   return std::make_unique<WebImport>(
                                       ctx, QStringLiteral("[DOSSIER_CIBLE]") + ctx.dossierMAJ + CRLF);
                               }),
                          false};
    return c;
}

InteractionMuette::InteractionMuette()
    : precedente_(&Interaction::courante())
{
    Interaction::installe(this);
}

InteractionMuette::~InteractionMuette()
{
    Interaction::installe(precedente_);
}

Reponse InteractionMuette::message(QWidget*, const QString&, const QString& texte, Icone, Boutons boutons)
{
    textes << texte;
    switch (boutons) {
    case Boutons::Ok:
        return Reponse::Ok;
    case Boutons::OkAnnuler:
        return Reponse::Annuler;
    default:
        return Reponse::Non;
    }
}

bool InteractionMuette::saisie(QWidget*, const QString&, const QString& invite, QString&, bool)
{
    textes << invite;
    return false;
}

int InteractionMuette::lance(const QString& cible)
{
    textes << cible;
    return 2;
}

int InteractionMuette::ouvreModal(QDialog* fenetre)
{
    textes << fenetre->objectName();
    return QDialog::Rejected;
}

void InteractionMuette::montre(QWidget* fenetre)
{
    textes << fenetre->objectName();
}

} // namespace oka::test
