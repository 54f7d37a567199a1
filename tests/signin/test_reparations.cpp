// Jobs killed at random points (kill -9), each followed by a start of the
// program: nothing left behind, nothing missing. The packing of an edited
// questionnaire, a new school year, the updater's index rebuild.
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "NouvelleAnnee.h"
#include "Poste.h"
#include "Reparations.h"
#include "ccZip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <utime.h>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

constexpr int kEssais = 12;

QStringList fichiersDe(const QString& dossier)
{
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A minute and more passes: what another workstation could still be
// writing is now old enough for the sweep.
void vieillit(const QString& dossier)
{
    const time_t avant = time(nullptr) - 120;
    const utimbuf t{avant, avant};
    for (const QString& f : fichiersDe(dossier))
        ::utime(QFile::encodeName(dossier + f).constData(), &t);
}

struct Installation {
    Poste p;
    QString racine() const { return p.d.racine(); }
    QString etab() const { return racine() + QStringLiteral("etablissement/"); }
    QString docs() const { return racine() + QStringLiteral("documents/"); }
    QString exercices() const { return racine() + QStringLiteral("exercices/"); }

    Installation()
    {
        for (const char* d : {"etablissement", "tampon", "documents", "MAJ", "arrivee"})
            QDir().mkpath(racine() + QString::fromLatin1(d));
        p.d.ecrit(QStringLiteral("chemins.txt"), QStringLiteral("[etablissement]{app}etablissement\r\n"
                                                                "[tampon]{app}tampon\r\n[documents]{app}documents\r\n"));
    }
    // A questionnaire archive packed into `dossier`.
    void archive(const QString& dossier, const QString& nom, const QString& titre)
    {
        const QString src = racine() + QStringLiteral("src/");
        QDir(src).removeRecursively();
        p.d.ecrit(QStringLiteral("src/questions.txt"), QStringLiteral("[____otitre]") + titre
                                                           + QStringLiteral("\r\n[00__titre]Un\r\n[0000q]Question ?\r\n"));
        p.d.ecrit(QStringLiteral("src/image.jpg"), QStringLiteral("JPEG"));
        QFile::remove(dossier + nom);
        CompresseDossier(src, dossier + nom);
        QDir(src).removeRecursively();
        ASSERT_TRUE(QFileInfo::exists(dossier + nom));
    }
    // The job, killed after a random time once it has begun.
    void tue(const char* travail, int maxMs, std::mt19937& alea)
    {
        QProcess job;
        job.start(QStringLiteral(AIDE_INTERRUPTION), {QString::fromLatin1(travail), racine()});
        ASSERT_TRUE(job.waitForStarted(5000));
        ASSERT_TRUE(job.waitForReadyRead(20000)) << travail;
        const int attente = std::uniform_int_distribution<int>(0, maxMs)(alea);
        if (!job.waitForFinished(attente))
            ::kill(pid_t(job.processId()), SIGKILL);
        job.waitForFinished(5000);
    }
    // A start of the program on this installation.
    void demarre(InteractionTest& ui)
    {
        Choix_Eleve w(p.d.ctx());
        ASSERT_TRUE(w.demarre());
        EXPECT_FALSE(ui.resteAttentes());
    }
    QString titreArchive(const QString& chemin)
    {
        QByteArray q;
        if (ccZip::LitEntree(chemin, QStringLiteral("questions.txt"), q) != 0)
            return QString();
        return LitCle(QStringLiteral("[____otitre]"), TexteEnregistrement(q));
    }
};

} // namespace

// The editor's save packs the questionnaire beside its archive, checks it
// and puts it in place; killed anywhere, the next start leaves the archive
// whole (the old version or the new one), its index line, and nothing else.
TEST(Reparations, UnEmballageInterrompuNeLaisseRien)
{
    std::mt19937 alea(2712);
    for (int essai = 0; essai < kEssais; ++essai) {
        SCOPED_TRACE(essai);
        Installation inst;
        InteractionTest ui;
        inst.archive(inst.exercices(), QStringLiteral("oka6_0001.zip"), QStringLiteral("Version 0"));
        inst.p.d.ecrit(QStringLiteral("exercices/index.txt"),
                       QStringLiteral("[otitre]Version 0|[oauteur]|[oniveau]|[qdate]|[qauteur]|[fichier]oka6_0001.zip\r\n"));
        inst.tue("emballage", 400, alea);
        vieillit(inst.exercices());
        inst.demarre(ui);
        EXPECT_EQ(fichiersDe(inst.exercices()),
                  (QStringList{QStringLiteral("index.txt"), QStringLiteral("oka6_0001.zip")}));
        const QString titre = inst.titreArchive(inst.exercices() + QStringLiteral("oka6_0001.zip"));
        EXPECT_TRUE(titre.startsWith(QStringLiteral("Version "))) << titre.toStdString();
        // The index names the archive once, with the title it holds.
        const QStringList lignes = lignesIndex(inst.p.d.ctx());
        ASSERT_EQ(lignes.size(), 1);
        EXPECT_EQ(lisLigneIndex(lignes[0]).archive, QStringLiteral("oka6_0001.zip"));
        EXPECT_EQ(lisLigneIndex(lignes[0]).titre, titre);
    }
}

// A new school year killed anywhere: the next start either finds nothing
// erased (and the year's data whole, with no archive or part of one left),
// or finishes the erasure from the year's archive, which holds every file.
TEST(Reparations, UneNouvelleAnneeInterrompueEstTermineeOuOubliee)
{
    std::mt19937 alea(2713);
    int terminees = 0, oubliees = 0;
    for (int essai = 0; essai < kEssais; ++essai) {
        SCOPED_TRACE(essai);
        Installation inst;
        InteractionTest ui;
        QMap<QString, QString> ecole;
        for (int g = 0; g < 2; ++g) {
            ecole.insert(NumeroGroupe(g) + QStringLiteral("___grp.txt"), QStringLiteral("[NOM]Classe\r\n"));
            for (int e = 0; e <= DERNIER_EMPLACEMENT; ++e)
                ecole.insert(IdentifiantEleve(g, e) + QStringLiteral("_elv.txt"),
                             QStringLiteral("[_NOM]Élève %1\r\n[_AFA]\r\n[_MOP]\r\n[DT]20261201|[FC]100oka6_0001.zip|"
                                            "[DET]j0-|[SC]100\r\n")
                                 .arg(e));
        }
        ecole.insert(QStringLiteral("param.txt"), QStringLiteral("[ASTUCE]0\r\n[ELV_AUTO_INSCRIPTION]1\r\n"));
        for (auto it = ecole.cbegin(); it != ecole.cend(); ++it)
            inst.p.d.ecrit(QStringLiteral("etablissement/") + it.key(), it.value());

        inst.tue("annee", 600, alea);
        vieillit(inst.docs());
        const bool commencee = QFileInfo::exists(inst.etab() + TEMOIN_NOUVELLE_ANNEE);
        if (commencee)
            ui.attendMessage(QString(), Reponse::Ok);   // which one is checked below
        inst.demarre(ui);

        EXPECT_FALSE(QFileInfo::exists(inst.etab() + TEMOIN_NOUVELLE_ANNEE));
        const QStringList archives = fichiersDe(inst.docs());
        const QStringList restes = fichiersDe(inst.etab());
        if (archives.isEmpty()) {
            // Nothing erased: the school is whole (the start adds nothing to it).
            ++oubliees;
            if (commencee) {
                EXPECT_TRUE(ui.messages().join(' ').contains(QStringLiteral("avant l'effacement : rien n'a été effacé")))
                    << ui.messages().join(' ').toStdString();
            }
            EXPECT_EQ(restes, QStringList(ecole.keys())) << restes.join(' ').toStdString();
            for (auto it = ecole.cbegin(); it != ecole.cend(); ++it)
                EXPECT_EQ(inst.p.d.lit(QStringLiteral("etablissement/") + it.key()), it.value()) << it.key().toStdString();
        } else {
            // Erased, from an archive that holds every file of the year.
            ++terminees;
            if (commencee) {
                EXPECT_TRUE(ui.messages().join(' ').contains(QStringLiteral("elle vient d'être terminée")))
                    << ui.messages().join(' ').toStdString();
            }
            ASSERT_EQ(archives.size(), 1) << archives.join(' ').toStdString();
            EXPECT_TRUE(archives[0].startsWith(QStringLiteral("Annee_scolaire_")) && archives[0].endsWith(QStringLiteral(".zip")))
                << archives[0].toStdString();
            for (auto it = ecole.cbegin(); it != ecole.cend(); ++it) {
                QByteArray octets;
                EXPECT_EQ(ccZip::LitEntree(inst.docs() + archives[0], it.key(), octets), 0) << it.key().toStdString();
                EXPECT_EQ(depuis1252(octets), it.value()) << it.key().toStdString();
            }
            // What the start made again after the erasure: the fresh settings,
            // group 00 and its first pupil.
            EXPECT_EQ(restes, (QStringList{QStringLiteral("0000_elv.txt"), QStringLiteral("00___grp.txt"),
                                           QStringLiteral("param.txt")}));
            EXPECT_EQ(LitCle(QStringLiteral("[ELV_CREER_GROUPE]"), inst.p.d.lit(QStringLiteral("etablissement/param.txt"))),
                      QStringLiteral("1"));
        }
    }
    std::printf("nouvelles années tuées : %d terminées au démarrage, %d oubliées (rien d'effacé)\n", terminees, oubliees);
}

// The updater's rebuild killed anywhere: the next start rebuilds the index,
// which then names every archive of the folder once, and no marker is left.
// A start on a fresh index rebuilds nothing.
TEST(Reparations, UneReconstructionInterrompueEstRefaiteAuDemarrage)
{
    std::mt19937 alea(2714);
    for (int essai = 0; essai < kEssais; ++essai) {
        SCOPED_TRACE(essai);
        Installation inst;
        InteractionTest ui;
        inst.archive(inst.exercices(), QStringLiteral("oka6_0001.zip"), QStringLiteral("Premier"));
        ASSERT_TRUE(ReconstruitIndex(inst.p.d.ctx()));
        // The index was made a while ago.
        vieillit(inst.exercices());
        for (int n = 2; n <= 4; ++n)
            inst.archive(inst.racine() + QStringLiteral("arrivee/"), QStringLiteral("oka6_000%1.zip").arg(n),
                         QStringLiteral("Livre %1").arg(n));
        inst.tue("index", 300, alea);
        vieillit(inst.exercices());
        inst.demarre(ui);
        QStringList attendues = fichiersDe(inst.exercices()).filter(QStringLiteral(".zip"));
        EXPECT_EQ(fichiersDe(inst.exercices()), QStringList{QStringLiteral("index.txt")} + attendues);
        QStringList indexees;
        for (const QString& l : lignesIndex(inst.p.d.ctx()))
            indexees << lisLigneIndex(l).archive;
        EXPECT_EQ(indexees, attendues);
        EXPECT_EQ(IndexARefaire(inst.p.d.ctx()), RaisonIndex::Aucune);
    }
}

// The cases of the start's check, each on a fresh index: what makes it
// rebuild, and that a fresh index costs two looks (the index and its
// folder: the absent list of installed updates is known from the listing of
// MAJ/) and no listing.
TEST(Reparations, LIndexEstRefaitQuandIlLeFaut)
{
    struct Cas {
        const char* nom;
        std::function<void(Installation&)> prepare;
        RaisonIndex attendue;
    };
    auto rien = [](Installation&) {};
    const Cas cas[] = {
        {"index frais", rien, RaisonIndex::Aucune},
        {"reconstruction arrêtée",
         [](Installation& i) { i.p.d.ecrit(QStringLiteral("exercices/") + TEMOIN_RECONSTRUCTION_INDEX, QString()); },
         RaisonIndex::ReconstructionInterrompue},
        {"mises à jour installées après",
         [](Installation& i) { i.p.d.ecrit(QStringLiteral("MAJ/MAJ_Installees.dat"), QStringLiteral("E-1.zip\r\n")); },
         RaisonIndex::MisesAJourPlusRecentes},
        {"archive ajoutée après",
         [](Installation& i) { i.archive(i.exercices(), QStringLiteral("oka6_0002.zip"), QStringLiteral("Deux")); },
         RaisonIndex::DossierPlusRecent},
        {"index absent", [](Installation& i) { QFile::remove(i.exercices() + QStringLiteral("index.txt")); },
         RaisonIndex::IndexAbsent},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Installation inst;
        inst.archive(inst.exercices(), QStringLiteral("oka6_0001.zip"), QStringLiteral("Un"));
        ASSERT_TRUE(ReconstruitIndex(inst.p.d.ctx()));
        // Made a while ago, as in a school: an index and its folder
        // written at the same moment, then left alone.
        const time_t avant = time(nullptr) - 600;
        const utimbuf t{avant, avant};
        ::utime(QFile::encodeName(inst.exercices() + QStringLiteral("index.txt")).constData(), &t);
        ::utime(QFile::encodeName(inst.exercices()).constData(), &t);
        c.prepare(inst);
        Contexte& ctx = inst.p.d.ctx();
        // As at a start, whose sweep has listed the folders.
        OperationDossiers operation;
        listeFichiers(inst.exercices(), QStringLiteral("*"));
        listeFichiers(ctx.dossierMAJ, QStringLiteral("*"));
        const CompteFichiers avantCompte = compteFichiers();
        EXPECT_EQ(IndexARefaire(ctx), c.attendue);
        if (c.attendue == RaisonIndex::Aucune) {
            const CompteFichiers fait = compteFichiers() - avantCompte;
            EXPECT_EQ(fait.etats, 2) << fait.texte().toStdString();
            EXPECT_EQ(fait.ouvertures + fait.listages, 0) << fait.texte().toStdString();
        }
        RepareIndex(ctx);
        EXPECT_EQ(IndexARefaire(ctx), RaisonIndex::Aucune);
        EXPECT_FALSE(QFileInfo::exists(inst.exercices() + TEMOIN_RECONSTRUCTION_INDEX));
        EXPECT_EQ(lignesIndex(ctx).size(), listeFichiers(inst.exercices(), QStringLiteral("oka6_????.zip")).size());
    }
}

// What a packing leaves when it is stopped, swept like every interrupted
// write once it is a minute old (younger, it may be another workstation's
// packing in progress); archives themselves are never taken for leftovers.
TEST(Reparations, LesRestesDUnEmballageSontBalayes)
{
    oka::test::DossierTest d(false);
    const QString ex = d.ctx().dossierExercices;
    struct Cas {
        const char* nom;
        bool vieux;
        bool reste;
    };
    const Cas cas[] = {
        {"oka6_0001.zip.nouveau", true, false},
        {"oka6_0001.zip.nouveau.Ab12Cd", true, false},
        {"oka6_0002.ZIP.NOUVEAU.xY98zW", true, false},
        {"oka6_0001.zip.Qw34Er", true, false},
        {"oka6_0003.zip.nouveau.Ab12Cd", false, true},
        {"oka6_0003.zip.nouveau", false, true},
        {"oka6_0001.zip", true, true},
        {"oka6_0001.zip.nouveaux", true, true},
        {"index.txt", true, true},
    };
    for (const Cas& c : cas) {
        d.ecrit(QStringLiteral("exercices/") + QString::fromLatin1(c.nom), QStringLiteral("x"));
        if (c.vieux) {
            const time_t avant = time(nullptr) - 120;
            const utimbuf t{avant, avant};
            ::utime(QFile::encodeName(ex + QString::fromLatin1(c.nom)).constData(), &t);
        }
    }
    EXPECT_EQ(BalayeTemporaires(ex), 4);
    for (const Cas& c : cas)
        EXPECT_EQ(QFileInfo::exists(ex + QString::fromLatin1(c.nom)), c.reste) << c.nom;
}
