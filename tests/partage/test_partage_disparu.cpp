// The establishment folder is a network share that goes away (renamed) and
// comes back: while the group window saves, while a result is recorded,
// and, with a second process making it vanish every few microseconds,
// while grids are filled, names corrected, results recorded and the group
// saved over and over; or it stops taking bytes in the middle of a write. Each operation either does its work or says so with
// its message; no record is left half written, recreated empty or with
// defaults, and no temporary file is left behind.
#include "BoutonImage.h"
#include "Choix_Eleve.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Gestion_Groupe.h"
#include "Groupes.h"
#include "IndexQuestionnaires.h"
#include "EncapsulationZIP.h"
#include "InteractionTest.h"
#include "Poste.h"
#include "Travail.h"
#include "Bilan.h"
#include "Bilans.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

const QString kTitreReseau = QStringLiteral("Problème temporaire réseau.");
const QString kReseau =
    QStringLiteral("Le réseau est occupé. Voulez-vous tenter une nouvelle sauvegarde des modifications ?");
const QString kEchecGroupe = QStringLiteral("Les modifications n'ont pas pu être enregistrées.\n"
                                            "Vérifiez que le dossier de l'établissement est accessible, "
                                            "puis cliquez de nouveau sur Appliquer.");
const QString kEnregistre = QStringLiteral("Modifications enregistrées !");
const QString kEchecResultat = QStringLiteral(
    "Le résultat de ce chapitre n'a pas pu être enregistré dans la fiche de l'élève.\n"
    "Vérifiez que le dossier de l'établissement est accessible.\n"
    "Le même chapitre sera demandé la prochaine fois.");
const QString kArchive = QStringLiteral("oka6_NE70.zip");
const QString kGroupe = QStringLiteral("[ABANDON]0\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[NOM]CP - Les hiboux\r\n");
const QString kEleve = QStringLiteral("[_NOM]Léa\r\n[_AFA]100oka6_NE70.zip\r\n[_MOP]\r\n"
                                      "[DT]20240110|[FC]300oka6_1111.zip|[DET]j0-|[SC]100\r\n");

// The seam double, with a look at each message box before it is answered
// and, for the runs whose messages cannot be known in advance, an answerer
// that takes the place of the queue.
class InteractionCoupure : public InteractionTest {
public:
    std::function<void(const QString& texte)> avant;
    std::function<void()> pendant;   // at each pending-events pass
    std::function<Reponse(const QString& texte, Boutons b)> repondeur;
    QStringList vus;
    Reponse message(QWidget* parent, const QString& titre, const QString& texte, Icone icone, Boutons b) override
    {
        if (avant)
            avant(texte);
        if (!repondeur)
            return InteractionTest::message(parent, titre, texte, icone, b);
        vus << texte;
        return repondeur(texte, b);
    }
    void evenements() override
    {
        if (pendant)
            pendant();
        InteractionTest::evenements();
    }
};

// 25 chapters of one question with one right answer.
QString livre()
{
    QString t = QStringLiteral("[____otitre]Le hibou et la nuit\r\n[____oauteur]Anne Lune\r\n");
    for (int c = 0; c < 25; ++c) {
        const QString cc = QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
        const QString n = QString::number(c + 1);
        t += QLatin1Char('[') + cc + QStringLiteral("__titre]Nuit ") + n + CRLF + QLatin1Char('[') + cc
            + QStringLiteral("__page]page ") + n + CRLF + QLatin1Char('[') + cc + QStringLiteral("00q]Qui vole la nuit ?")
            + CRLF + QLatin1Char('[') + cc + QStringLiteral("00r1]j|Le hibou") + CRLF + QLatin1Char('[') + cc
            + QStringLiteral("00r2]La poule") + CRLF;
    }
    return t;
}

// Answers the chapter right and closes the quiz; `fin` runs just before "Fermer".
void repondJuste(QDialog* d, const std::function<void()>& fin)
{
    auto* suivant = d->findChild<BoutonImage*>(QStringLiteral("Btn_Suivant"));
    ASSERT_TRUE(suivant);
    auto tag = [suivant] { return suivant->property("tag").toString(); };
    for (int garde = 0; tag() != QLatin1String("Fermer") && garde < 10; ++garde) {
        QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("Coche_Juste(0)")), Qt::LeftButton);
        if (tag() == QLatin1String("Vérifier"))
            QTest::mouseClick(suivant, Qt::LeftButton);
        QTest::mouseClick(suivant, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(tag(), QStringLiteral("Fermer"));
    if (fin)
        fin();
    QTest::mouseClick(suivant, Qt::LeftButton);
}

int entrees(const QString& fiche)
{
    return CompteOccurrences(fiche, QStringLiteral("\r\n[DT]"));
}

struct Disparition : ::testing::Test {
    Poste p;
    InteractionCoupure ui;
    std::unique_ptr<Choix_Eleve> w;

    Contexte& ctx() { return p.d.ctx(); }
    QString dossier() { return ctx().dossierEtablissement; }
    QString absent() { return p.d.racine() + QStringLiteral("partage_absent"); }
    QString groupe() { return p.d.lit(dossier() + QStringLiteral("00___grp.txt")); }
    QString fiche() { return p.d.lit(dossier() + QStringLiteral("0000_elv.txt")); }
    QStringList fichiers() { return QDir(dossier()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    void coupe() { ASSERT_TRUE(QDir().rename(dossier(), absent())); }
    void retablit() { ASSERT_TRUE(QDir().rename(absent(), dossier())); }

    void SetUp() override
    {
        p.d.ecrit(QStringLiteral("etablissement/00___grp.txt"), kGroupe);
        p.d.ecrit(QStringLiteral("etablissement/0000_elv.txt"), kEleve);
        w = p.accueil();
        const QString source = p.d.racine() + QStringLiteral("source/");
        QDir().mkpath(source);
        p.d.ecrit(source + QStringLiteral("questions.txt"), livre());
        CompresseDossier(source, ctx().dossierExercices + kArchive);
        ASSERT_TRUE(MajIndex(ctx(), QStringLiteral("A"), kArchive));
        QTest::mouseClick(w->plaque(0), Qt::LeftButton);
        ASSERT_EQ(w->eleveSelectionne(), 0);
    }
};

} // namespace

// The group window's save: the share gone, the retry declined: the window
// says so and stays open; the share back while the retry question is shown,
// the retry saves.
TEST_F(Disparition, LaSauvegardeDuGroupe)
{
    ctx().transfert = QStringLiteral("00");
    Gestion_Groupe g(ctx(), w.get());
    g.findChild<QLineEdit*>(QStringLiteral("Saisie_NomGroupe"))->setText(QStringLiteral("CP - Les chouettes"));
    const QStringList avant = fichiers();

    coupe();
    ui.attendMessage(kTitreReseau, kReseau, Icone::Avertissement, Boutons::OuiNon, Reponse::Non);
    ui.attendMessage(g.windowTitle(), kEchecGroupe, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    g.findChild<QAbstractButton*>(QStringLiteral("Btn_Ok"))->click();
    EXPECT_FALSE(QFileInfo::exists(dossier()));   // nothing recreated in its place
    retablit();
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_NE(g.result(), QDialog::Accepted);
    EXPECT_EQ(groupe(), kGroupe);
    EXPECT_EQ(fichiers(), avant);

    coupe();
    ui.avant = [this](const QString& t) {
        if (t == kReseau)
            retablit();
    };
    ui.attendMessage(kTitreReseau, kReseau, Icone::Avertissement, Boutons::OuiNon, Reponse::Oui);
    ui.attendMessage(g.windowTitle(), kEnregistre, Icone::Information, Boutons::Ok, Reponse::Ok);
    g.findChild<QAbstractButton*>(QStringLiteral("Btn_Ok"))->click();
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_EQ(g.result(), QDialog::Accepted);
    EXPECT_EQ(groupe(), QStringLiteral("[ABANDON]0\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[NOM]CP - Les chouettes\r\n"));
    EXPECT_EQ(fichiers(), avant);
}

// The group window opened while the share was away shows nothing it could
// read: applying it once the share is back must not write those empty fields
// over the group's record and book selection.
TEST_F(Disparition, UnGroupeLuSansPartageNEstPasEcrase)
{
    p.d.ecrit(QStringLiteral("etablissement/00_questionnaires.dat"), QStringLiteral(" 63 \r\n") + kArchive + CRLF);
    const QStringList avant = fichiers();
    coupe();
    ctx().transfert = QStringLiteral("00");
    Gestion_Groupe g(ctx(), w.get());
    retablit();
    ui.attendMessage(g.windowTitle(),
                     QStringLiteral("Les réglages de ce groupe n'ont pas pu être lus à l'ouverture de la fenêtre "
                                    "(le dossier de l'établissement était peut-être inaccessible).\n"
                                    "Rien n'a été enregistré : fermez cette fenêtre, vérifiez le dossier de "
                                    "l'établissement, puis rouvrez-la."),
                     Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    g.findChild<QAbstractButton*>(QStringLiteral("Btn_Ok"))->click();
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_EQ(groupe(), kGroupe);
    EXPECT_EQ(p.d.lit(dossier() + QStringLiteral("00_questionnaires.dat")), QStringLiteral(" 63 \r\n") + kArchive + CRLF);
    EXPECT_EQ(fichiers(), avant);
}

// A result: the share goes while the quiz is open and comes back while the
// failure is shown; the same chapter is asked again and then recorded.
TEST_F(Disparition, LEnregistrementDUnResultat)
{
    const QStringList avant = fichiers();
    ui.pilote(QStringLiteral("Interrogation"), [this](QDialog* d) { repondJuste(d, [this] { coupe(); }); });
    ui.avant = [this](const QString& t) {
        if (t == kEchecResultat)
            retablit();
    };
    ui.attendMessage(Contexte::titrePrincipal(), kEchecResultat, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    Travaille(*w);
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_EQ(fiche(), kEleve);
    EXPECT_EQ(fichiers(), avant);
    EXPECT_EQ(w->codeSelectionne(), QStringLiteral("100oka6_NE70.zip"));

    ui.avant = nullptr;
    ui.pilote(QStringLiteral("Interrogation"), [](QDialog* d) { repondJuste(d, nullptr); });
    Travaille(*w);
    EXPECT_EQ(entrees(fiche()), entrees(kEleve) + 1);
    EXPECT_TRUE(fiche().startsWith(QStringLiteral("[_NOM]Léa\r\n[_AFA]101oka6_NE70.zip\r\n")));
    EXPECT_EQ(fichiers(), avant);
}

// A share that keeps vanishing (every 300 microseconds) under grids being
// filled, results recorded and the group saved, in turns.
TEST_F(Disparition, UnPartageQuiClignote)
{
    const QStringList avant = fichiers();
    int succes = 0, echecs = 0, sauvegardes = 0, refus = 0, grilles = 0;
    QString nomAttendu = QStringLiteral("CP - Les hiboux");
    ui.repondeur = [&](const QString& t, Boutons) {
        if (t == kEchecResultat)
            ++echecs;
        else if (t == kEnregistre)
            ++sauvegardes;
        else if (t == kEchecGroupe)
            ++refus;
        else if (t != kReseau)
            ADD_FAILURE() << "message inattendu : " << t.toStdString();
        return t == kReseau ? Reponse::Non : Reponse::Ok;
    };
    ui.pilote(QStringLiteral("Interrogation"), [](QDialog* d) { repondJuste(d, nullptr); });

    QProcess bascule;
    bascule.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bascule.start(QStringLiteral(POSTE_PARTAGE), {QStringLiteral("bascule"), dossier().chopped(1), absent(),
                                                   QStringLiteral("300")});
    ASSERT_TRUE(bascule.waitForReadyRead(10000));
    ASSERT_EQ(bascule.readLine().trimmed(), QByteArray("pret"));
    auto pause = [&](bool oui) {
        bascule.write(oui ? "p" : "r");
        bascule.waitForBytesWritten(5000);
        if (oui) {
            while (bascule.canReadLine() || bascule.waitForReadyRead(5000))
                if (bascule.readLine().trimmed() == "pause")
                    break;
        }
    };

    for (int tour = 0; tour < 60; ++tour) {
        switch (tour % 3) {
        case 0: {
            // The grid: the group, then the plates, each showing its pupil or nothing.
            const Groupe g = ChargeGroupe(ctx(), 0);
            w->RemplitGrille();
            const QString nom = w->plaque(0)->text();
            EXPECT_TRUE(nom.isEmpty() || nom == QStringLiteral("Léa")) << nom.toStdString();
            for (int s = 1; s <= DERNIER_EMPLACEMENT; ++s)
                EXPECT_TRUE(w->plaque(s)->text().isEmpty());
            EXPECT_TRUE(g.nom.isEmpty() || g.nom == nomAttendu) << g.nom.toStdString();
            ++grilles;
            break;
        }
        case 1: {
            // A result: recorded, or the message says it was not.
            const int avantEchecs = echecs;
            w->RemplitGrille();
            if (w->eleveSelectionne() != 0 || w->codeSelectionne().isEmpty()) {
                pause(true);
                QTest::mouseClick(w->plaque(0), Qt::LeftButton);
                pause(false);
            }
            ASSERT_EQ(w->eleveSelectionne(), 0);
            Travaille(*w);
            if (echecs == avantEchecs)
                ++succes;
            pause(true);
            EXPECT_EQ(entrees(fiche()), entrees(kEleve) + succes) << "tour " << tour;
            EXPECT_TRUE(fiche().startsWith(QStringLiteral("[_NOM]Léa\r\n[_AFA]"))) << fiche().left(60).toStdString();
            pause(false);
            break;
        }
        case 2: {
            // The group window opened with the share there, saved while it vanishes.
            pause(true);
            ctx().transfert = QStringLiteral("00");
            Gestion_Groupe g(ctx(), w.get());
            const QString nom = QStringLiteral("CP - Tour %1").arg(tour);
            g.findChild<QLineEdit*>(QStringLiteral("Saisie_NomGroupe"))->setText(nom);
            pause(false);
            const int avantSauvegardes = sauvegardes;
            g.findChild<QAbstractButton*>(QStringLiteral("Btn_Ok"))->click();
            if (sauvegardes > avantSauvegardes)
                nomAttendu = nom;
            pause(true);
            EXPECT_EQ(LitCle(QStringLiteral("[NOM]"), groupe()), nomAttendu) << "tour " << tour;
            EXPECT_EQ(LitCle(QStringLiteral("[NBP]"), groupe()), QStringLiteral("000"));
            pause(false);
            break;
        }
        }
    }
    bascule.closeWriteChannel();
    ASSERT_TRUE(bascule.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(dossier()));
    // Nothing else beside the records but, at most, the temporary file of a
    // write whose folder went away between writing it and renaming it (the
    // record itself is whole): "<record>.~oka.<workstation>.<pid>.XXXXXX",
    // which the next start sweeps.
    for (const QString& f : fichiers()) {
        const QString base = f.left(f.indexOf(QStringLiteral(".~oka.")));
        EXPECT_TRUE(avant.contains(f) || (estNomTemporaire(f) && avant.contains(base))) << f.toStdString();
    }
    EXPECT_EQ(LitCle(QStringLiteral("[NOM]"), groupe()), nomAttendu);
    EXPECT_EQ(entrees(fiche()), entrees(kEleve) + succes);
    EXPECT_TRUE(fiche().startsWith(QStringLiteral("[_NOM]Léa\r\n")));
    std::printf("%d grilles, %d résultats enregistrés, %d refusés, %d groupes enregistrés, %d refusés\n", grilles,
                succes, echecs, sauvegardes, refus);
}

// Loading a group while its share comes and goes: a group record that was
// there is never replaced by the defaults of a new group.
TEST_F(Disparition, LeGroupeNEstJamaisRecreeParDefaut)
{
    QProcess bascule;
    bascule.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bascule.start(QStringLiteral(POSTE_PARTAGE), {QStringLiteral("bascule"), dossier().chopped(1), absent(),
                                                   QStringLiteral("20")});
    ASSERT_TRUE(bascule.waitForReadyRead(10000));
    int vus = 0;
    for (int i = 0; i < 20000; ++i)
        vus += ChargeGroupe(ctx(), 0).nom == QStringLiteral("CP - Les hiboux");
    bascule.closeWriteChannel();
    ASSERT_TRUE(bascule.waitForFinished(10000));
    EXPECT_EQ(groupe(), kGroupe);
    EXPECT_GT(vus, 0);
    std::printf("%d lectures du groupe sur 20000\n", vus);
}

// Correcting a pupil's name while the share comes and goes: the record keeps
// its results and progress code whatever happens; the name is the old or
// the new one.
TEST_F(Disparition, UnNomCorrigeGardeLesResultats)
{
    QProcess bascule;
    bascule.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bascule.start(QStringLiteral(POSTE_PARTAGE), {QStringLiteral("bascule"), dossier().chopped(1), absent(),
                                                   QStringLiteral("20")});
    ASSERT_TRUE(bascule.waitForReadyRead(10000));
    for (int i = 0; i < 20000; ++i)
        FermeSaisieNom(ctx(), 0, 0, i % 2 ? QStringLiteral("Léa") : QStringLiteral("Léa B."));
    bascule.closeWriteChannel();
    ASSERT_TRUE(bascule.waitForFinished(10000));
    const QString f = fiche();
    EXPECT_TRUE(f == kEleve || f == QString(kEleve).replace(QStringLiteral("[_NOM]Léa"), QStringLiteral("[_NOM]Léa B.")))
        << f.toStdString();
}

// Recording results while the share comes and goes every few microseconds:
// each chapter is recorded whole or reported; the pupil file never loses its
// name, its progress code or an entry.
TEST_F(Disparition, DesResultatsSousUnPartageQuiClignote)
{
    int succes = 0, echecs = 0;
    ui.repondeur = [&](const QString& t, Boutons) {
        if (t == kEchecResultat)
            ++echecs;
        else
            ADD_FAILURE() << "message inattendu : " << t.toStdString();
        return Reponse::Ok;
    };
    ui.pilote(QStringLiteral("Interrogation"), [](QDialog* d) { repondJuste(d, nullptr); });
    QProcess bascule;
    bascule.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bascule.start(QStringLiteral(POSTE_PARTAGE), {QStringLiteral("bascule"), dossier().chopped(1), absent(),
                                                   QStringLiteral("20")});
    ASSERT_TRUE(bascule.waitForReadyRead(10000));
    ASSERT_EQ(bascule.readLine().trimmed(), QByteArray("pret"));
    auto pause = [&](bool oui) {
        bascule.write(oui ? "p" : "r");
        bascule.waitForBytesWritten(5000);
        while (oui && (bascule.canReadLine() || bascule.waitForReadyRead(5000)))
            if (bascule.readLine().trimmed() == "pause")
                break;
    };
    for (int tour = 0; tour < 300 && !HasFailure(); ++tour) {
        const int avant = echecs;
        Travaille(*w);
        if (echecs == avant)
            ++succes;
        pause(true);
        const QString f = fiche();
        EXPECT_TRUE(f.startsWith(QStringLiteral("[_NOM]Léa\r\n[_AFA]"))) << "tour " << tour << " : " << f.left(80).toStdString();
        EXPECT_EQ(entrees(f), entrees(kEleve) + succes) << "tour " << tour;
        EXPECT_EQ(LitCle(QStringLiteral("[_AFA]"), f), w->codeSelectionne()) << "tour " << tour;
        if (w->codeSelectionne().isEmpty()) {
            // The book is finished: the next one starts at its first chapter.
            ASSERT_TRUE(EcritFichier(dossier() + QStringLiteral("0000_elv.txt"),
                                     EcritCle(QStringLiteral("[_AFA]"), f, QStringLiteral("100oka6_NE70.zip"))));
            w->setCodeSelectionne(QStringLiteral("100oka6_NE70.zip"));
        }
        pause(false);
    }
    bascule.closeWriteChannel();
    ASSERT_TRUE(bascule.waitForFinished(10000));
    EXPECT_GT(succes, 0);
    EXPECT_GT(echecs, 0);
    std::printf("%d résultats enregistrés, %d refusés\n", succes, echecs);
}

// The share stops taking bytes in the middle of a write (as a network drive
// that drops, or a full disk: here the size limit of the process): the
// group window's save, a result and a name correction each fail whole, with
// their message where they have one, and leave the record as it was.
TEST_F(Disparition, UneEcritureCoupeeEnRoute)
{
    signal(SIGXFSZ, SIG_IGN);
    rlimit ancienne{};
    getrlimit(RLIMIT_FSIZE, &ancienne);
    auto limite = [&](const QString& fichier) {
        rlimit r = ancienne;
        r.rlim_cur = static_cast<rlim_t>(QFileInfo(fichier).size() + 8);
        setrlimit(RLIMIT_FSIZE, &r);
    };
    auto leve = [&] { setrlimit(RLIMIT_FSIZE, &ancienne); };
    const QString cheminGroupe = dossier() + QStringLiteral("00___grp.txt");
    const QString cheminFiche = dossier() + QStringLiteral("0000_elv.txt");
    const QStringList avant = fichiers();

    {
        ctx().transfert = QStringLiteral("00");
        Gestion_Groupe g(ctx(), w.get());
        g.findChild<QLineEdit*>(QStringLiteral("Saisie_NomGroupe"))
            ->setText(QStringLiteral("CP - Les chouettes de la grande forêt"));
        ui.attendMessage(kTitreReseau, kReseau, Icone::Avertissement, Boutons::OuiNon, Reponse::Oui);
        ui.attendMessage(g.windowTitle(), kEchecGroupe, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        limite(cheminGroupe);
        g.findChild<QAbstractButton*>(QStringLiteral("Btn_Ok"))->click();
        leve();
        EXPECT_FALSE(ui.resteAttentes());
        EXPECT_EQ(groupe(), kGroupe);
        EXPECT_EQ(fichiers(), avant);
    }
    {
        ui.pilote(QStringLiteral("Interrogation"), [&](QDialog* d) { repondJuste(d, [&] { limite(cheminFiche); }); });
        ui.attendMessage(Contexte::titrePrincipal(), kEchecResultat, Icone::Avertissement, Boutons::Ok, Reponse::Ok);
        Travaille(*w);
        leve();
        EXPECT_FALSE(ui.resteAttentes());
        EXPECT_EQ(fiche(), kEleve);
        EXPECT_EQ(fichiers(), avant);
    }
    {
        limite(cheminFiche);
        const FinSaisie fin = FermeSaisieNom(ctx(), 0, 0, QStringLiteral("Léa Dupont-Marchand de la Tour"));
        leve();
        EXPECT_EQ(fin, FinSaisie::Inchange);
        EXPECT_EQ(fiche(), kEleve);
        EXPECT_EQ(fichiers(), avant);
    }
}

// The general export of the group results window reads every pupil file of
// the establishment: the share goes away in the middle (at the first
// pending-events pass, after 256 files) and comes back once the message is
// shown. The export says it could not read them all and leaves the previous
// export as it was; it does not offer a file that lacks pupils.
TEST_F(Disparition, LExportGeneral)
{
    // Enough pupils that the export is still reading when it first serves
    // pending events, however many threads read ahead of its writing.
    const int groupes = 30;
    for (int g = 0; g < groupes; ++g) {
        p.d.ecrit(QStringLiteral("etablissement/%1___grp.txt").arg(g, 2, 10, QLatin1Char('0')),
                  QStringLiteral("[NOM]Groupe %1\r\n").arg(g));
        for (int s = g == 0 ? 1 : 0; s < 36; ++s)
            p.d.ecrit(QStringLiteral("etablissement/%1%2_elv.txt").arg(g, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0')),
                      QStringLiteral("[_NOM]Élève %1-%2\r\n[_AFA]\r\n[_MOP]\r\n[DT]20240110|[FC]100oka6_NE70.zip|[DET]j0-|[SC]100\r\n")
                          .arg(g)
                          .arg(s));
    }
    const QString exportPrecedent = ctx().dossierDocuments + QStringLiteral("Bilans_Général_OKA6.csv");
    QDir().mkpath(ctx().dossierDocuments);
    p.d.ecrit(exportPrecedent, QStringLiteral("l'export de la veille\r\n"));
    const QStringList avant = fichiers();

    ctx().transfert = QStringLiteral("00");
    Bilan b(ctx(), w.get());
    bool coupee = false;
    ui.pendant = [&] {
        if (!coupee && b.findChild<QWidget*>(QStringLiteral("Btn_Export_CSV")) && !b.isEnabled()) {
            coupee = true;
            coupe();
        }
    };
    ui.avant = [&](const QString&) {
        if (coupee && !QFileInfo::exists(dossier()))
            retablit();
    };
    ui.attendMessage(b.windowTitle(), EchecLectureEtablissement(), Icone::Avertissement, Boutons::Ok, Reponse::Ok);
    QTest::mouseClick(b.findChild<QWidget*>(QStringLiteral("Btn_Export_CSV")), Qt::LeftButton);
    EXPECT_TRUE(coupee);
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_EQ(p.d.lit(exportPrecedent), QStringLiteral("l'export de la veille\r\n"));
    EXPECT_EQ(QDir(ctx().dossierDocuments).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(fichiers(), avant);

    // The share there all along: the export is written and offered.
    ui.pendant = nullptr;
    ui.avant = nullptr;
    ui.attendMessage(b.windowTitle(), QuestionOuvrirCSV(QStringLiteral("Bilans_Général_OKA6.csv"), ctx().dossierDocuments),
                     Icone::Question, Boutons::OuiNon, Reponse::Non);
    QTest::mouseClick(b.findChild<QWidget*>(QStringLiteral("Btn_Export_CSV")), Qt::LeftButton);
    EXPECT_FALSE(ui.resteAttentes());
    EXPECT_EQ(CompteOccurrences(p.d.lit(exportPrecedent), QStringLiteral("\r\n")), 1 + groupes * 36);
}
