// Failures said as what they are, on a real small disk (a tmpfs mounted by
// the test, so root only; skipped otherwise): a full disk is told as a full
// disk, and a free plate that cannot be reserved on a folder protected
// against writing says why.
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "InteractionTest.h"
#include "NouvelleAnnee.h"
#include "Poste.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

const QString kPlein = QStringLiteral(
    "Tu ne peux pas inscrire ton nom sur cet ordinateur pour l'instant : il n'y a plus de place sur le disque où "
    "sont rangées les fiches des élèves.\nDemande à ton enseignant de t'aider.");
const QString kProtege = QStringLiteral(
    "Tu ne peux pas inscrire ton nom sur cet ordinateur pour l'instant : le dossier où sont rangées les fiches des "
    "élèves est protégé en écriture.\nDemande à ton enseignant de t'aider.");
const QString kResultatPlein = QStringLiteral(
    "Le résultat de ce chapitre n'a pas pu être enregistré dans la fiche de l'élève.\n"
    "Le disque est plein : il faut libérer de la place sur le disque.\n"
    "Le même chapitre sera demandé la prochaine fois.");
const QString kSauvegardePleine = QStringLiteral(
    "Le disque est plein : les modifications n'ont pas pu être enregistrées.\n"
    "Libérez de la place sur le disque, puis répondez Oui pour tenter une nouvelle sauvegarde.");

bool monte(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("mount"), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An establishment folder on its own 256 KiB disk.
struct Ecole {
    Poste p;
    InteractionTest ui;
    std::unique_ptr<Choix_Eleve> w;
    QString disque;
    bool monte_ = false;

    Ecole()
    {
        disque = p.d.racine() + QStringLiteral("disque");
        QDir().mkpath(disque);
        monte_ = monte({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=256k"),
                        QStringLiteral("tmpfs"), disque});
        if (!monte_)
            return;
        QDir().mkpath(disque + QStringLiteral("/etablissement"));
        p.d.ecrit(QStringLiteral("chemins.txt"), QStringLiteral("[etablissement]{app}disque/etablissement\r\n"));
        p.d.ecrit(etab(QStringLiteral("param.txt")),
                  QStringLiteral("[ASTUCE]0\r\n[ELV_AUTO_INSCRIPTION]1\r\n[ELV_CREER_GROUPE]0\r\n[PLEIN_ECRAN]0\r\n"));
        p.d.ecrit(etab(QStringLiteral("00___grp.txt")),
                  QStringLiteral("[NOM]Classe\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[ABANDON]0\r\n"));
        p.d.ecrit(etab(QStringLiteral("0000_elv.txt")), QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_0001.zip\r\n[_MOP]\r\n"));
        ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [](QDialog*) {});
        ui.pilote(QStringLiteral("Interrogation"), [this](QDialog*) {
            p.d.ctx().transfert = QStringLiteral("[FC]100oka6_0001.zip\r\n[DET]j0-j1-\r\n[SC]100\r\n");
        });
        w = std::make_unique<Choix_Eleve>(p.d.ctx());
        EXPECT_TRUE(w->demarre());
    }
    ~Ecole()
    {
        w.reset();
        if (monte_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disque});
    }
    static QString etab(const QString& f) { return QStringLiteral("disque/etablissement/") + f; }
    // Fills the disk to its last byte.
    void remplit()
    {
        QFile f(disque + QStringLiteral("/plein"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bloc(4096, 'x');
        while (f.write(bloc) == bloc.size() && f.flush())
            ;
        f.close();
    }
    void protege() { ASSERT_TRUE(monte({QStringLiteral("-o"), QStringLiteral("remount,ro"), disque})); }
};

} // namespace

TEST(Pannes, UnePlaceLibreRefuseeDitPourquoi)
{
    struct Cas {
        const char* nom;
        void (Ecole::*panne)();
        QString message;
    };
    const Cas cas[] = {
        {"disque plein", &Ecole::remplit, kPlein},
        {"dossier protégé en écriture", &Ecole::protege, kProtege},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        Ecole e;
        if (!e.monte_)
            GTEST_SKIP() << "un petit disque (tmpfs) ne peut pas être monté ici";
        (e.*k.panne)();
        e.ui.attendMessage(Contexte::titrePrincipal(), k.message, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        QTest::mouseClick(e.w->plaque(4), Qt::LeftButton);
        EXPECT_FALSE(e.ui.resteAttentes());
        // Nothing was taken: the plate stays free, no record half made.
        EXPECT_TRUE(e.w->plaque(4)->text().isEmpty());
        EXPECT_FALSE(QFile::exists(e.p.d.racine() + Ecole::etab(QStringLiteral("0004_elv.txt"))));
        EXPECT_EQ(e.w->eleveSelectionne(), -1);
    }
}

// Another workstation's pupil taking a free plate is not a failure: no word.
TEST(Pannes, UnePlacePriseAilleursNeDitRien)
{
    EXPECT_TRUE(RefusInscription(EEXIST).isEmpty());
    EXPECT_TRUE(RefusInscription(0).isEmpty());
    EXPECT_EQ(RefusInscription(EDQUOT), kPlein);
    EXPECT_EQ(RefusInscription(EACCES), kProtege);
}

TEST(Pannes, UnDisquePleinEstDitCommeTel)
{
    Ecole e;
    if (!e.monte_)
        GTEST_SKIP() << "un petit disque (tmpfs) ne peut pas être monté ici";
    const QString fiche = e.p.d.racine() + Ecole::etab(QStringLiteral("0000_elv.txt"));
    const QString avant = e.p.d.lit(Ecole::etab(QStringLiteral("0000_elv.txt")));
    e.remplit();
    // A chapter answered: its result cannot be recorded, and the pupil's
    // teacher is told why.
    QTest::mouseClick(e.w->plaque(0), Qt::LeftButton);
    e.ui.attendMessage(Contexte::titrePrincipal(), kResultatPlein, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    QTest::mouseClick(oka::test::enfant<QWidget>(e.w.get(), QStringLiteral("Btn_Travailler")), Qt::LeftButton);
    EXPECT_FALSE(e.ui.resteAttentes());
    EXPECT_EQ(e.p.d.lit(Ecole::etab(QStringLiteral("0000_elv.txt"))), avant);
    // A settings record: the full disk is named, and the retry offered.
    e.ui.attendMessage(QStringLiteral("Disque plein."), kSauvegardePleine, Icone::Avertissement, Boutons::OuiNon,
                       Reponse::Non);
    EXPECT_FALSE(SauveEnregistrement(e.p.d.ctx().cheminParam(), QStringLiteral("[ASTUCE]1\r\n[R]12\r\n")));
    EXPECT_FALSE(e.ui.resteAttentes());
    EXPECT_EQ(derniereErreurEcriture(), ENOSPC);
    EXPECT_TRUE(disquePlein(derniereErreurEcriture()));
    // Nothing left behind by the failed writes.
    QStringList restes = QDir(e.disque + QStringLiteral("/etablissement")).entryList(QDir::Files | QDir::Hidden);
    restes.sort();
    EXPECT_EQ(restes, (QStringList{QStringLiteral("0000_elv.txt"), QStringLiteral("00___grp.txt"),
                                   QStringLiteral("param.txt")}));
    Q_UNUSED(fiche);
}

// A new school year on an establishment folder protected against writing:
// nothing is erased or archived, and the reason is given.
TEST(Pannes, UneNouvelleAnneeSurUnDossierProtegeNeCommencePas)
{
    Ecole e;
    if (!e.monte_)
        GTEST_SKIP() << "un petit disque (tmpfs) ne peut pas être monté ici";
    const QString etab = e.disque + QStringLiteral("/etablissement/");
    const QStringList avant = QDir(etab).entryList(QDir::Files | QDir::Hidden);
    e.protege();
    const ResultatNouvelleAnnee r = FaitNouvelleAnnee(e.p.d.ctx(), QDate::currentDate());
    EXPECT_EQ(r.etat, ResultatNouvelleAnnee::RienEfface);
    EXPECT_TRUE(r.etablissementProtege);
    EXPECT_EQ(r.detail, QStringLiteral("Le dossier de l'établissement est protégé en écriture."));
    EXPECT_EQ(QDir(etab).entryList(QDir::Files | QDir::Hidden), avant);
    EXPECT_TRUE(QDir(e.p.d.ctx().dossierDocuments).entryList(QStringList{QStringLiteral("Annee_scolaire_*")}).isEmpty());
}
