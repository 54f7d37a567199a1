// A job to be killed by the tests, on an application folder whose working
// folders are etablissement/, tampon/ and documents/ inside it:
//   aide_interruption emballage DOSSIER   packs the buffer's questionnaire again and again
//                                         into exercices/oka6_0001.zip (the editor's save:
//                                         packed beside, checked, put in place, index updated),
//                                         with "[____otitre]Version N" for N = 1, 2...
//   aide_interruption annee DOSSIER       one new school year (archive, then erasure)
//   aide_interruption index DOSSIER       what the updater does with an archive: the archive
//                                         copied from DOSSIER/arrivee/ into exercices/, the list
//                                         of installed updates written, the marker of the
//                                         rebuild written, the index rebuilt, the marker removed;
//                                         then again with the next archive of arrivee/
// Each prints "pret" once it has begun. And, for the independent counts of
// scripts/bench/operations.sh (run under strace):
//   aide_interruption mesure ACTION DOSSIER
//                                         one action on the establishment of DOSSIER: "bilan"
//                                         (the group results of group 00), "histogramme" (the
//                                         record of pupil 0003), "stat" (&Stat. of oka6_0001.zip),
//                                         "export" (the general export into documents/)
#include "Contexte.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Bibliotheque.h"
#include "Bilans.h"
#include "Gestion_Questionnaires.h"
#include "IndexQuestionnaires.h"
#include "NouvelleAnnee.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>

namespace {

void pret()
{
    std::printf("pret\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3)
        return 2;
    const bool mesure = a[1] == QLatin1String("mesure");
    if (mesure && a.size() < 4)
        return 2;
    const QString racine = oka::avecSeparateurFinal(a[mesure ? 3 : 2]);
    oka::Contexte ctx;
    ctx.fixeDossierApplication(racine);
    ctx.dossierMAJ = racine + QStringLiteral("MAJ/");
    ctx.dossierEtablissement = racine + QStringLiteral("etablissement/");
    ctx.dossierTampon = racine + QStringLiteral("tampon/");
    ctx.dossierDocuments = racine + QStringLiteral("documents/");
    ctx.codeProduit = QStringLiteral("OKA6");
    oka::declareDossierBrouillon(ctx.dossierTampon);
    if (mesure) {
        const QString action = a[2];
        if (action == QLatin1String("bilan"))
            return oka::LisGroupeBilan(ctx, QStringLiteral("00")).eleves[0].existe ? 0 : 1;
        if (action == QLatin1String("histogramme"))
            return oka::LisFiche(oka::CheminFiche(ctx, QStringLiteral("00"), 3)).existe ? 0 : 1;
        if (action == QLatin1String("stat")) {
            oka::CompteStatistiques(ctx, QStringLiteral("oka6_0001.zip"));
            return 0;
        }
        if (action == QLatin1String("export"))
            return oka::ExportGeneral(ctx, QStringLiteral(";"), ctx.dossierDocuments + QStringLiteral("general.csv"))
                    == oka::ResultatExport::Ecrit
                ? 0
                : 1;
        return 2;
    }
    if (a[1] == QLatin1String("emballage")) {
        const QString nom = QStringLiteral("oka6_0001.zip");
        bool premier = true;
        for (int n = 1;; ++n) {
            oka::ExtraitArchive(ctx.dossierTampon, ctx.dossierExercices + nom);
            QString q = oka::ChargeFichier(ctx.dossierTampon + QStringLiteral("questions.txt"));
            const qsizetype fin = q.indexOf(QStringLiteral("\r\n"));
            q = QStringLiteral("[____otitre]Version %1").arg(n) + q.mid(fin);
            oka::EcritFichier(ctx.dossierTampon + QStringLiteral("questions.txt"), q);
            if (premier) {
                pret();
                premier = false;
            }
            if (!oka::RemplaceArchiveParTampon(ctx, nom) || !oka::MajIndex(ctx, QStringLiteral("R"), nom))
                return 1;
        }
    }
    if (a[1] == QLatin1String("annee")) {
        pret();
        return oka::FaitNouvelleAnnee(ctx, QDate::currentDate()).etat == oka::ResultatNouvelleAnnee::Faite ? 0 : 1;
    }
    if (a[1] == QLatin1String("index")) {
        const QString arrivee = racine + QStringLiteral("arrivee/");
        const QStringList archives = QDir(arrivee).entryList(QDir::Files, QDir::Name);
        bool premier = true;
        QString installees;
        for (const QString& f : archives) {
            if (!oka::ecritOctetsAtomique(ctx.dossierExercices + oka::TEMOIN_RECONSTRUCTION_INDEX, QByteArray()))
                return 1;
            if (premier) {
                pret();
                premier = false;
            }
            QByteArray octets;
            oka::litOctets(arrivee + f, octets);
            installees += f + QStringLiteral("\r\n");
            if (!oka::ecritOctetsAtomique(ctx.dossierExercices + f, octets)
                || !oka::EcritFichier(ctx.dossierMAJ + QStringLiteral("MAJ_Installees.dat"), installees)
                || !oka::ReconstruitIndex(ctx))
                return 1;
            oka::supprimeFichier(ctx.dossierExercices + oka::TEMOIN_RECONSTRUCTION_INDEX);
        }
        return 0;
    }
    return 2;
}
