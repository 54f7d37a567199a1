// The sign-in window driven offscreen: plates, name entry, sign-in checks,
// groups and keys.
#include "Choix_Eleve.h"
#include "Contexte.h"
#include "Crypte.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "Poste.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::InteractionTest;
using oka::test::Poste;

namespace {

const QString kEffacer = QStringLiteral("Voulez-vous effacer cet élève ? Ses bilans seront perdus.");

void capture(QWidget* w, const char* nom)
{
    oka::test::capture(w, QStringLiteral("choix_eleve_") + QString::fromUtf8(nom));
}

struct Accueil : ::testing::Test {
    Poste p;
    InteractionTest ui;
    std::unique_ptr<Choix_Eleve> w;

    Contexte& ctx() { return p.d.ctx(); }
    QString etab(const QString& f) { return QStringLiteral("etablissement/") + f; }
    void eleve(const QString& id, const QString& texte) { p.d.ecrit(etab(id + QStringLiteral("_elv.txt")), texte); }
    void param(const QString& texte) { p.d.ecrit(etab(QStringLiteral("param.txt")), texte); }

    void demarre()
    {
        QDir().mkpath(p.d.racine() + QStringLiteral("etablissement"));
        // The work button opens the book choice or the quiz: left at once here.
        ui.pilote(QStringLiteral("Eleve_ChoixQuestionnaire"), [](QDialog*) {});
        ui.pilote(QStringLiteral("Interrogation"), [](QDialog*) {});
        w = p.accueil();
    }
    PlaqueNom* plaque(int i) { return w->plaque(i); }
    void clic(int i)
    {
        QTest::mouseClick(plaque(i), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void touche(Qt::Key k)
    {
        QTest::keyClick(w.get(), k);
        QCoreApplication::processEvents();
    }
    template <typename T = QWidget>
    T* c(const char* nom) { return oka::test::enfant<T>(w.get(), QString::fromUtf8(nom)); }
    bool visible(const char* nom) { return c(nom)->isVisibleTo(w.get()); }
    QLineEdit* saisie() { return c<QLineEdit>("saisie_nom"); }
    QCheckBox* coche() { return c<QCheckBox>("Coche_Deconnexion"); }
    QString lit(const QString& f) { return p.d.lit(etab(f)); }
    // The password dialog answers `reponse`.
    void motPasse(const QString& reponse, QString* demande = nullptr)
    {
        ui.pilote(QStringLiteral("MotPasse"), [this, reponse, demande](QDialog* d) {
            if (demande)
                *demande = QStringLiteral("ouvert");
            ctx().transfert = reponse;
            d->accept();
        });
    }
};

} // namespace

TEST_F(Accueil, UnePlaceLibreSInscritEtSeReserve)
{
    demarre();
    EXPECT_EQ(plaque(0)->text(), QStringLiteral("Utilisateur 1"));
    clic(7);
    // Reserved: the busy marker and this reservation's token.
    EXPECT_EQ(SansJeton(lit(QStringLiteral("0007_elv.txt"))), QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_FALSE(LitCle(JETON_RESERVATION, lit(QStringLiteral("0007_elv.txt"))).isEmpty());
    ASSERT_TRUE(saisie()->isVisible());
    EXPECT_EQ(saisie()->geometry(), plaque(7)->geometry());   // lies exactly over its plate
    saisie()->insert(QStringLiteral("Chloé"));
    capture(w.get(), "saisie");
    touche(Qt::Key_Return);
    EXPECT_FALSE(saisie()->isVisible());
    EXPECT_EQ(lit(QStringLiteral("0007_elv.txt")), QStringLiteral("[_NOM]Chloé\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_EQ(plaque(7)->text(), QStringLiteral("Chloé"));
    EXPECT_EQ(w->eleveSelectionne(), 7);
    EXPECT_EQ(plaque(7)->fond(), QColor(128, 128, 255));
    EXPECT_EQ(plaque(7)->couleurTexte(), QColor(240, 255, 255));
    EXPECT_EQ(plaque(0)->fond(), QColor(240, 255, 255));
    EXPECT_EQ(plaque(0)->couleurTexte(), QColor(0, 0, 192));
    EXPECT_TRUE(visible("Btn_Travailler"));
    EXPECT_FALSE(visible("Btn_changer"));
    EXPECT_FALSE(visible("Btn_Bilan"));
    EXPECT_EQ(c<QLabel>("Etiq_Commentaire")->text(), QStringLiteral("Vous allez choisir\nune nouvelle lecture."));
    // A blank entry over a fresh reservation gives the slot back.
    clic(8);
    ASSERT_TRUE(saisie()->isVisible());
    QTest::keyClicks(saisie(), QStringLiteral("   "));
    clic(0);
    EXPECT_FALSE(p.d.existe(etab(QStringLiteral("0008_elv.txt"))));
    EXPECT_EQ(w->eleveSelectionne(), 0);
}

// Another workstation's client created the record over this reservation
// (its creation was not exclusive, and landed late): the name typed is not
// written over that workstation's pupil; the pupil is told why and the grid
// shows the slot as the other workstation left it.
TEST_F(Accueil, UnePlaceReserveeQuUnAutrePosteAPriseEstRefuseeAvantLeNom)
{
    struct Cas {
        const char* quoi;
        QString fiche;   // what the other workstation left in the record
        QString plaque;  // what the grid shows afterwards
    };
    const Cas cas[] = {
        {"sa réservation", QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n[_JETON]0123456789abcdef0123456789abcdef\r\n"),
         MARQUEUR_OCCUPE},
        {"son élève nommé", QStringLiteral("[_NOM]Inès\r\n[_AFA]\r\n[_MOP]\r\n"), QStringLiteral("Inès")},
    };
    demarre();
    int place = 9;
    for (const Cas& c : cas) {
        clic(place);
        ASSERT_TRUE(saisie()->isVisible()) << c.quoi;
        p.d.ecrit(etab(QStringLiteral("00%1_elv.txt").arg(place, 2, 10, QLatin1Char('0'))), c.fiche);
        saisie()->insert(QStringLiteral("Chloé"));
        ui.attendMessage(Contexte::titrePrincipal(),
                         QStringLiteral("Un autre ordinateur a pris cette place au même moment. Clique sur une autre "
                                        "place libre pour écrire ton nom."),
                         Icone::Information, Boutons::Ok, Reponse::Ok);
        touche(Qt::Key_Return);
        EXPECT_FALSE(ui.resteAttentes()) << c.quoi;
        EXPECT_EQ(lit(QStringLiteral("00%1_elv.txt").arg(place, 2, 10, QLatin1Char('0'))), c.fiche) << c.quoi;
        EXPECT_EQ(plaque(place)->text(), c.plaque) << c.quoi;
        EXPECT_EQ(w->eleveSelectionne(), -1) << c.quoi;
        ++place;
    }
}

TEST_F(Accueil, SansAutoInscriptionUnePlaceVideNeFaitRien)
{
    param(QStringLiteral("[ELV_AUTO_INSCRIPTION]0\r\n"));
    demarre();
    plaque(5)->setToolTip(QStringLiteral("avant"));
    QEnterEvent entree(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(plaque(5), &entree);
    EXPECT_EQ(plaque(5)->toolTip(), QStringLiteral("avant"));
    clic(5);
    EXPECT_EQ(w->eleveSelectionne(), -1);
    EXPECT_FALSE(saisie()->isVisible());
    EXPECT_FALSE(p.d.existe(etab(QStringLiteral("0005_elv.txt"))));
    // Pointing at named plates.
    QCoreApplication::sendEvent(plaque(0), &entree);
    EXPECT_EQ(plaque(0)->toolTip(), QStringLiteral("Clic pour sélectionner ce nom"));
    clic(0);
    QCoreApplication::sendEvent(plaque(0), &entree);
    EXPECT_EQ(plaque(0)->toolTip(), QStringLiteral("Clic-droit pour modifier ce nom"));
}

TEST_F(Accueil, UnePlaceOccupeeParUnAutrePosteNeSeSelectionnePas)
{
    demarre();
    eleve(QStringLiteral("0003"), QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n"));
    clic(3);
    EXPECT_EQ(plaque(3)->text(), QStringLiteral("##occupé##"));
    EXPECT_EQ(w->eleveSelectionne(), -1);
    EXPECT_FALSE(saisie()->isVisible());
    // A record written by another workstation after this one last read the grid.
    eleve(QStringLiteral("0004"), QStringLiteral("[_NOM]Nina\r\n[_AFA]\r\n[_MOP]\r\n"));
    clic(4);
    EXPECT_EQ(plaque(4)->text(), QStringLiteral("Nina"));
    EXPECT_EQ(w->eleveSelectionne(), 4);
    EXPECT_FALSE(saisie()->isVisible());
}

TEST_F(Accueil, ViderUnNomExistantDemandeConfirmation)
{
    eleve(QStringLiteral("0002"), QStringLiteral("[_NOM]Jules\r\n[_AFA]\r\n[_MOP]\r\n[DT]20261201|[FC]100oka6_1A01.zip|[DET]j0-|[SC]100\r\n"));
    demarre();
    clic(2);
    // Right-click menu, then Modifier (no teacher password: no dialog).
    QTest::mouseClick(plaque(2), Qt::RightButton);
    EXPECT_TRUE(w->menuEdition()->isVisible());
    w->menuEdition()->close();
    oka::test::enfant<QAction>(w.get(), QStringLiteral("M_Modifier"))->trigger();
    ASSERT_TRUE(saisie()->isVisible());
    EXPECT_EQ(saisie()->text(), QStringLiteral("Jules"));
    EXPECT_EQ(saisie()->cursorPosition(), 5);
    saisie()->clear();
    ui.attendMessage(Contexte::titrePrincipal(), kEffacer, Icone::Question, Boutons::OuiNonDefautNon, Reponse::Non);
    touche(Qt::Key_Return);
    EXPECT_EQ(plaque(2)->text(), QStringLiteral("Jules"));
    EXPECT_TRUE(lit(QStringLiteral("0002_elv.txt")).contains(QStringLiteral("[DT]20261201")));
    // Again, and Yes.
    oka::test::enfant<QAction>(w.get(), QStringLiteral("M_Modifier"))->trigger();
    saisie()->clear();
    ui.attendMessage(kEffacer, Reponse::Oui);
    touche(Qt::Key_Return);
    EXPECT_FALSE(p.d.existe(etab(QStringLiteral("0002_elv.txt"))));
    EXPECT_EQ(plaque(2)->text(), QString());
    EXPECT_EQ(w->eleveSelectionne(), -1);
}

TEST_F(Accueil, SuppressionParLaToucheSuppr)
{
    eleve(QStringLiteral("0001"), QStringLiteral("[_NOM]Marc\r\n[_AFA]\r\n[_MOP]\r\n"));
    demarre();
    clic(1);
    ui.attendMessage(kEffacer, Reponse::Non);
    touche(Qt::Key_Delete);
    EXPECT_TRUE(p.d.existe(etab(QStringLiteral("0001_elv.txt"))));
    ui.attendMessage(kEffacer, Reponse::Oui);   // no teacher password: only the confirmation
    touche(Qt::Key_Delete);
    EXPECT_FALSE(p.d.existe(etab(QStringLiteral("0001_elv.txt"))));
    EXPECT_EQ(w->eleveSelectionne(), -1);
}

// The real message box: with the default installation (no teacher
// password), the Delete key then Enter keeps the pupil and his results.
namespace {
struct MessagesReels : InteractionTest {
    QStringList vus;
    Reponse message(QWidget* parent, const QString& titre, const QString& texte, Icone icone,
                    Boutons boutons) override
    {
        vus << texte;
        InteractionQt reel;
        return reel.message(parent, titre, texte, icone, boutons);
    }
};
} // namespace

TEST_F(Accueil, SupprPuisEntreeNEffacePersonne)
{
    eleve(QStringLiteral("0001"), QStringLiteral("[_NOM]Marc\r\n[_AFA]100oka6_1A01.zip\r\n[_MOP]\r\n"
                                                 "[DT]20261201|[FC]100oka6_1A01.zip|[DET]j0-|[SC]100\r\n"));
    const QString avant = lit(QStringLiteral("0001_elv.txt"));
    demarre();
    clic(1);
    MessagesReels reels;
    bool vu = false;
    QTimer::singleShot(0, [&] {
        auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(b, nullptr);
        vu = true;
        EXPECT_EQ(b->text(), kEffacer);
        EXPECT_EQ(b->defaultButton(), b->button(QMessageBox::No));
        QTest::keyClick(b, Qt::Key_Return);
    });
    touche(Qt::Key_Delete);
    EXPECT_TRUE(vu);
    EXPECT_EQ(reels.vus, QStringList{kEffacer});
    EXPECT_EQ(lit(QStringLiteral("0001_elv.txt")), avant);
    EXPECT_EQ(plaque(1)->text(), QStringLiteral("Marc"));
}

// A name is typed key by key: a key inside it, brackets and characters that
// Windows-1252 cannot hold never reach the pupil record.
TEST_F(Accueil, UnNomNeGardeQueCeQuiPeutEtreEnregistre)
{
    demarre();
    struct Cas {
        int place;
        const char* tape;
        const char* nom;
    } cas[] = {
        {7, "Zaz[_AFA]", "Zaz_AFA"},
        {8, "Łukasz", "Lukasz"},
        {9, "Zoë 🙂", "Zoë "},
        {10, "Léa|Paul", "LéaPaul"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.tape);
        clic(k.place);
        ASSERT_TRUE(saisie()->isVisible());
        const QString t = QString::fromUtf8(k.tape);
        for (qsizetype i = 0; i < t.size(); ++i) {
            QString car(t[i]);
            if (t[i].isHighSurrogate() && i + 1 < t.size())
                car += t[++i];
            QTest::sendKeyEvent(QTest::Click, saisie(), Qt::Key_unknown, car, Qt::NoModifier);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(saisie()->property("indiceSaisie").toString().isEmpty());   // the hint shows
        if (k.place == 7) {
            capture(w.get(), "nom_refuse");
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->inherits("QTipLabel") && t->isVisible())
                    capture(t, "nom_refuse_indice");
        }
        touche(Qt::Key_Return);
        const QString f = QStringLiteral("00%1_elv.txt").arg(k.place, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(lit(f), QStringLiteral("[_NOM]") + QString::fromUtf8(k.nom) + QStringLiteral("\r\n[_AFA]\r\n[_MOP]\r\n"));
        EXPECT_EQ(LitCle(QStringLiteral("[_AFA]"), lit(f)), QString());
    }
}

TEST_F(Accueil, LeProfesseurParcourtLesNomsAuClavier)
{
    param(QStringLiteral("[MOP]") + CrypteTexte(QStringLiteral("maitre"), ctx().config.cleA) + QStringLiteral("\r\n"));
    eleve(QStringLiteral("0004"), QStringLiteral("[_NOM]Ali\r\n[_AFA]\r\n[_MOP]\r\n"));
    eleve(QStringLiteral("0005"), QStringLiteral("[_NOM]##occupé##\r\n[_AFA]\r\n[_MOP]\r\n"));
    eleve(QStringLiteral("0035"), QStringLiteral("[_NOM]Zoé\r\n[_AFA]\r\n[_MOP]\r\n"));
    demarre();
    EXPECT_EQ(w->motPasseProfesseur(), QStringLiteral("maitre"));
    clic(4);
    QString demande;
    motPasse(QStringLiteral("prof"), &demande);
    oka::test::enfant<QAction>(w.get(), QStringLiteral("M_Modifier"))->trigger();
    EXPECT_EQ(demande, QStringLiteral("ouvert"));
    EXPECT_TRUE(w->professeurConnecte());
    EXPECT_EQ(coche()->text(), QStringLiteral("Déconnexion professeur"));
    EXPECT_FALSE(coche()->isHidden());
    ASSERT_TRUE(saisie()->isVisible());
    capture(w.get(), "professeur");
    // Slot 5 shows the busy marker: the entry closes and none opens.
    touche(Qt::Key_Down);
    EXPECT_FALSE(saisie()->isVisible());
    EXPECT_EQ(lit(QStringLiteral("0004_elv.txt")), QStringLiteral("[_NOM]Ali\r\n[_AFA]\r\n[_MOP]\r\n"));
    // Up from 4 to 3 (empty): a name typed there creates the pupil.
    oka::test::enfant<QAction>(w.get(), QStringLiteral("M_Modifier"))->trigger();
    touche(Qt::Key_Up);
    ASSERT_TRUE(saisie()->isVisible());
    EXPECT_EQ(w->eleveSelectionne(), 3);
    EXPECT_EQ(saisie()->geometry(), plaque(3)->geometry());
    saisie()->insert(QStringLiteral("Inès"));
    touche(Qt::Key_Up);
    EXPECT_EQ(lit(QStringLiteral("0003_elv.txt")), QStringLiteral("[_NOM]Inès\r\n[_AFA]\r\n[_MOP]\r\n"));
    EXPECT_EQ(w->eleveSelectionne(), 2);
    // At slot 35 the Down arrow does nothing.
    clic(35);
    oka::test::enfant<QAction>(w.get(), QStringLiteral("M_Modifier"))->trigger();
    touche(Qt::Key_Down);
    EXPECT_TRUE(saisie()->isVisible());
    EXPECT_EQ(w->eleveSelectionne(), 35);
    touche(Qt::Key_Return);
    // Ticking the box signs the teacher out.
    coche()->setChecked(true);
    EXPECT_TRUE(coche()->isHidden());
    EXPECT_EQ(coche()->text(), QString());
    EXPECT_FALSE(w->professeurConnecte());
}

TEST_F(Accueil, SansMotsDePasseToutFonctionneSansDialogue)
{
    eleve(QStringLiteral("0001"), QStringLiteral("[_NOM]Léo\r\n[_AFA]100oka6_FFFF.zip\r\n[_MOP]\r\n[DT]20261201|[FC]100oka6_FFFF.zip|[DET]j0-|[SC]100\r\n"));
    demarre();
    clic(1);
    EXPECT_TRUE(visible("Btn_Bilan"));
    EXPECT_TRUE(visible("Btn_changer"));
    QTest::mouseClick(c("Btn_Travailler"), Qt::LeftButton);
    // No histogram in this build: said plainly.
    ui.attendMessage(QStringLiteral("Cette fenêtre n'est pas encore disponible dans cette version du logiciel."));
    QTest::mouseClick(c("Btn_Bilan"), Qt::LeftButton);
    // The teacher button: the tip, then the menu, without any password.
    QStringList ouvertes;
    ui.pilote(QStringLiteral("frmTip"), [&](QDialog* d) { ouvertes << d->objectName(); });
    ui.pilote(QStringLiteral("Menu_Professeur"), [&](QDialog* d) { ouvertes << d->objectName(); });
    QTest::mouseClick(c("Btn_Paramétrer"), Qt::LeftButton);
    EXPECT_EQ(ouvertes, (QStringList{QStringLiteral("frmTip"), QStringLiteral("Menu_Professeur")}));
    clic(1);   // the menu's return reset the window to group 00 without a selection
    ui.attendMessage(Contexte::titrePrincipal(), QStringLiteral("Voulez-vous abandonner ce livre et en choisir un autre ?"),
                     Icone::Question, Boutons::OuiNonDefautNon, Reponse::Oui);
    QTest::mouseClick(c("Btn_changer"), Qt::LeftButton);
    EXPECT_EQ(lit(QStringLiteral("0001_elv.txt")),
              QStringLiteral("[_NOM]Léo\r\n[_AFA]\r\n[_MOP]\r\n[DT]20261201|[FC]100oka6_FFFF.zip|[DET]j0-|[SC]100\r\n"));
    // Results but no book: the results button stays, the abandon button goes.
    EXPECT_TRUE(visible("Btn_Bilan"));
    EXPECT_FALSE(visible("Btn_changer"));
    EXPECT_EQ(c<QLabel>("Etiq_Commentaire")->text(), QStringLiteral("Vous allez choisir\nune nouvelle lecture."));
    EXPECT_FALSE(ui.resteAttentes());
}

// A pupil deleted on another workstation while his plate is still shown:
// giving up his book says so and does not bring back a record without a name.
TEST_F(Accueil, AbandonDUnEleveEffaceAilleurs)
{
    eleve(QStringLiteral("0001"), QStringLiteral("[_NOM]Léo\r\n[_AFA]100oka6_FFFF.zip\r\n[_MOP]\r\n"));
    demarre();
    clic(1);
    ASSERT_TRUE(visible("Btn_changer"));
    const QString fiche = w->fichierEleve();
    ASSERT_TRUE(QFile::remove(fiche));
    ui.attendMessage(Contexte::titrePrincipal(), QStringLiteral("Voulez-vous abandonner ce livre et en choisir un autre ?"),
                     Icone::Question, Boutons::OuiNonDefautNon, Reponse::Oui);
    ui.attendMessage(QStringLiteral("La fiche de l'élève n'a pas pu être lue. Vérifiez que le dossier de "
                                    "l'établissement est accessible, puis recommencez."));
    QTest::mouseClick(c("Btn_changer"), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(fiche));
    EXPECT_EQ(w->eleveSelectionne(), -1);
    EXPECT_FALSE(ui.resteAttentes());
}

TEST_F(Accueil, UnEleveConnecteSeDeconnecteEnChangeantDeGroupe)
{
    p.d.ecrit(etab(QStringLiteral("00___grp.txt")), QStringLiteral("[NOM]CE2|M. Martin\r\n[MOT_PASSE_ELEVE]1\r\n[NBP]000\r\n"));
    p.d.ecrit(etab(QStringLiteral("01___grp.txt")), QStringLiteral("[NOM]CM1\r\n"));
    eleve(QStringLiteral("0000"), QStringLiteral("[_NOM]Anna\r\n[_AFA]\r\n[_MOP]\r\n"));
    demarre();
    EXPECT_EQ(c<QLabel>("Etiq_NomGroupe")->text(), QStringLiteral("CE2\nM. Martin"));
    EXPECT_FALSE(visible("Btn_ClassePrécédente"));
    EXPECT_TRUE(visible("Btn_ClasseSuivante"));
    clic(0);
    QString requete;
    ui.pilote(QStringLiteral("MotPasse"), [&](QDialog* d) {
        requete = QStringLiteral("vu");
        ctx().transfert = QStringLiteral("elv");
        d->accept();
    });
    QTest::mouseClick(c("Btn_Travailler"), Qt::LeftButton);
    EXPECT_EQ(requete, QStringLiteral("vu"));
    EXPECT_EQ(coche()->text(), QStringLiteral("Déconnexion Anna"));
    EXPECT_EQ(coche()->property("tag").toString(), QStringLiteral("0000"));
    EXPECT_FALSE(coche()->isHidden());
    requete.clear();
    QTest::mouseClick(c("Btn_Travailler"), Qt::LeftButton);   // still signed in: no dialog
    EXPECT_TRUE(requete.isEmpty());
    QTest::mouseClick(c("Btn_ClasseSuivante"), Qt::LeftButton);
    EXPECT_EQ(w->groupeCourant(), 1);
    EXPECT_TRUE(coche()->isHidden());
    EXPECT_EQ(coche()->property("tag").toString(), QString());
    EXPECT_EQ(w->eleveSelectionne(), -1);
    QTest::mouseClick(c("Btn_ClassePrécédente"), Qt::LeftButton);
    clic(0);
    ui.pilote(QStringLiteral("MotPasse"), [&](QDialog* d) {
        requete = QStringLiteral("encore");
        ctx().transfert = QString();   // closed without OK
        d->reject();
    });
    QTest::mouseClick(c("Btn_Travailler"), Qt::LeftButton);
    EXPECT_EQ(requete, QStringLiteral("encore"));
    EXPECT_TRUE(coche()->isHidden());
}

TEST_F(Accueil, CreationDeGroupes)
{
    param(QStringLiteral("[ELV_CREER_GROUPE]1\r\n[MOP]") + CrypteTexte(QStringLiteral("prof1"), ctx().config.cleA)
          + QStringLiteral("\r\n"));
    demarre();
    EXPECT_TRUE(visible("Btn_ClasseSuivante"));
    ui.attendMessage(Contexte::titrePrincipal(), QStringLiteral("Voulez-vous créer un nouveau groupe ?"), Icone::Question,
                     Boutons::OuiNon, Reponse::Oui);
    motPasse(QString());   // refused
    QTest::mouseClick(c("Btn_ClasseSuivante"), Qt::LeftButton);
    EXPECT_EQ(w->groupeCourant(), 0);
    EXPECT_FALSE(p.d.existe(etab(QStringLiteral("01___grp.txt"))));
    ui.attendMessage(QStringLiteral("Voulez-vous créer un nouveau groupe ?"), Reponse::Oui);
    motPasse(QStringLiteral("prof"));
    QTest::mouseClick(c("Btn_ClasseSuivante"), Qt::LeftButton);
    EXPECT_EQ(w->groupeCourant(), 1);
    EXPECT_EQ(c<QLabel>("Etiq_NomGroupe")->text(), QStringLiteral("Groupe 2"));
    EXPECT_EQ(plaque(0)->text(), QStringLiteral("Utilisateur 1"));
    EXPECT_TRUE(coche()->isVisibleTo(w.get()));   // the teacher stays signed in
}

TEST_F(Accueil, LeGroupe99NaPasDeSuivant)
{
    param(QStringLiteral("[ELV_CREER_GROUPE]1\r\n"));
    p.d.ecrit(etab(QStringLiteral("98___grp.txt")), QStringLiteral("[NOM]Avant-dernier\r\n"));
    p.d.ecrit(etab(QStringLiteral("99___grp.txt")), QStringLiteral("[NOM]Dernier\r\n"));
    demarre();
    for (int g = 0; g < 98; ++g)
        p.d.ecrit(etab(QStringLiteral("%1___grp.txt").arg(g, 2, 10, QLatin1Char('0'))), QStringLiteral("[NOM]G\r\n"));
    for (int g = 0; g < 99; ++g)
        QTest::mouseClick(c("Btn_ClasseSuivante"), Qt::LeftButton);
    EXPECT_EQ(w->groupeCourant(), 99);
    EXPECT_EQ(c<QLabel>("Etiq_NomGroupe")->text(), QStringLiteral("Dernier"));
    EXPECT_FALSE(visible("Btn_ClasseSuivante"));
    EXPECT_TRUE(visible("Btn_ClassePrécédente"));
}

TEST_F(Accueil, ToucheF6EtF8)
{
    demarre();
    ui.attendMessage(Contexte::titrePrincipal(), QStringLiteral("Le dossier de décompression est : ") + ctx().dossierTampon,
                     Icone::Information, Boutons::Ok, Reponse::Ok);
    touche(Qt::Key_F8);
    ui.attendSaisie(QStringLiteral("DN8"), QStringLiteral("12345678"));   // a wrong code does nothing
    touche(Qt::Key_F6);
    ui.attendSaisie(QStringLiteral("DN8"), QString(), true);
    touche(Qt::Key_F6);
}

TEST_F(Accueil, LaLectureAFaireAvecSonImage)
{
    // A questionnaire archive with a chapter picture.
    const QString source = p.d.racine() + QStringLiteral("source/");
    QDir().mkpath(source);
    p.d.ecrit(QStringLiteral("source/questions.txt"),
              QStringLiteral("[00__page]Chapitre 1\r\n[00__titre]Le départ\r\n[01__imagedebut]Gare.png\r\n[01__page]Chapitres 2 et 3\r\n"
                             "[01__titre]Le voyage\r\n[____oimage]Couverture.png\r\n[____otitre]Le Tour du monde\r\n"));
    QImage i(400, 200, QImage::Format_RGB32);
    i.fill(Qt::darkGreen);
    i.save(source + QStringLiteral("gare.png"));
    i.fill(Qt::darkBlue);
    i.save(source + QStringLiteral("Couverture.png"));
    CompresseDossier(source, ctx().dossierExercices + QStringLiteral("oka6_4A2B.zip"));
    eleve(QStringLiteral("0000"), QStringLiteral("[_NOM]Pia\r\n[_AFA]101oka6_4A2B.zip\r\n[_MOP]\r\n"));
    eleve(QStringLiteral("0001"), QStringLiteral("[_NOM]Max\r\n[_AFA]100oka6_4A2B.zip\r\n[_MOP]\r\n"));
    eleve(QStringLiteral("0002"), QStringLiteral("[_NOM]Eva\r\n[_AFA]100oka6_9999.zip\r\n[_MOP]\r\n"));
    eleve(QStringLiteral("0003"), QStringLiteral("[_NOM]Bob\r\n[_AFA]100oka6\r\n[_MOP]\r\n"));
    demarre();
    clic(0);
    EXPECT_EQ(c<QLabel>("Etiq_Commentaire")->text(), QStringLiteral("Vous devez avoir lu :\nLe voyage\nChapitres 2 et 3"));
    auto* image = c<QLabel>("Illustration");
    EXPECT_TRUE(image->isVisibleTo(w.get()));
    EXPECT_EQ(image->size(), QSize(300, 150));   // fitted into its 300 x 260 frame
    capture(w.get(), "lecture");
    clic(1);   // no start picture: the cover
    EXPECT_EQ(c<QLabel>("Etiq_Commentaire")->text(), QStringLiteral("Vous devez avoir lu :\nLe départ\nChapitre 1"));
    EXPECT_TRUE(image->isVisibleTo(w.get()));
    for (int e : {2, 3}) {   // missing archive, code too short
        clic(e);
        EXPECT_EQ(c<QLabel>("Etiq_Commentaire")->text(), QString());
        EXPECT_FALSE(image->isVisibleTo(w.get()));
        EXPECT_TRUE(visible("Btn_Travailler"));
    }
}

TEST_F(Accueil, FichesAbimeesSansPlantage)
{
    eleve(QStringLiteral("0000"), QStringLiteral("[_AFA]\r\n[_MOP]\r\n"));   // no name
    eleve(QStringLiteral("0001"), QStringLiteral("[_NOM]Maximilien-Alexandre de la Tour\r\n"));
    p.d.ecritOctets(etab(QStringLiteral("0002_elv.txt")), QByteArray("\xff\xfe\x00\x01garbage"));
    demarre();
    clic(0);
    EXPECT_EQ(w->eleveSelectionne(), -1);   // the slot is taken but has nothing to select
    EXPECT_FALSE(saisie()->isVisible());
    clic(1);
    EXPECT_EQ(w->eleveSelectionne(), 1);
    clic(2);
}

TEST_F(Accueil, UneClasseComplete)
{
    const char* prenoms[] = {"Adam", "Alice", "Arthur", "Camille", "Chloé", "Clément", "Élise", "Emma", "Enzo",
                             "Gabriel", "Hugo", "Inès", "Jade", "Jules", "Léa", "Léna", "Liam", "Louise", "Lucas",
                             "Manon", "Maël", "Mila", "Nathan", "Noah", "Nolan", "Paul", "Raphaël", "Rose",
                             "Sacha", "Sarah", "Théo", "Tom", "Victor", "Zoé", "Anaïs", "Maximilien-Aug"};
    for (int i = 0; i < 36; ++i)
        eleve(QStringLiteral("00%1").arg(i, 2, 10, QLatin1Char('0')),
              QStringLiteral("[_NOM]") + QString::fromUtf8(prenoms[i]) + QStringLiteral("\r\n[_AFA]\r\n[_MOP]\r\n"));
    p.d.ecrit(etab(QStringLiteral("00___grp.txt")), QStringLiteral("[NOM]CM2 - Mme Lefèvre\r\n[MOT_PASSE_ELEVE]1\r\n"));
    demarre();
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(plaque(i)->text(), QString::fromUtf8(prenoms[i]));
    // Plate i is in column i div 12 and row i mod 12.
    EXPECT_EQ(plaque(12)->y(), plaque(0)->y());
    EXPECT_GT(plaque(12)->x(), plaque(0)->x());
    EXPECT_GT(plaque(11)->y(), plaque(10)->y());
    // The whole container is centred in the window.
    auto* support = c("Support_Noms");
    EXPECT_NEAR(support->x(), (w->width() - support->width()) / 2, 1);
    EXPECT_NEAR(support->y(), (w->height() - support->height()) / 2, 1);
    capture(w.get(), "classe");
    clic(14);
    motPasse(QStringLiteral("elv"));
    QTest::mouseClick(c("Btn_Travailler"), Qt::LeftButton);
    capture(w.get(), "eleve_connecte");
    EXPECT_EQ(coche()->text(), QStringLiteral("Déconnexion Léa"));
}

TEST_F(Accueil, UnEleveCreeSonMotDePasseAuClavierDeLEcran)
{
    p.d.ecrit(etab(QStringLiteral("00___grp.txt")), QStringLiteral("[NOM]CE1\r\n[MOT_PASSE_ELEVE]1\r\n"));
    param(QStringLiteral("[MOP]") + CrypteTexte(QStringLiteral("tableau"), ctx().config.cleA) + QStringLiteral("\r\n"));
    eleve(QStringLiteral("0003"), QStringLiteral("[_NOM]Lou\r\n[_AFA]\r\n[_MOP]\r\n"));
    eleve(QStringLiteral("0004"), QStringLiteral("[_NOM]Ravi\r\n[_AFA]\r\n[_MOP]") + CrypteTexte(QStringLiteral("zzz"), ctx().config.cleB)
                                      + QStringLiteral("\r\n"));
    demarre();
    // Keys "1" "b" "a" in both boxes, then OK: the real dialog, with the mouse.
    ui.pilote(QStringLiteral("MotPasse"), [](QDialog* d) {
        auto cle = [d](int i) { QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("Btn_Lettre(%1)").arg(i)), Qt::LeftButton); };
        for (int boite = 0; boite < 2; ++boite) {
            d->findChild<QWidget*>(QStringLiteral("Saisie_MotPasse(%1)").arg(boite))->setFocus();
            cle(26);
            cle(1);
            cle(0);
        }
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("Btn_Ok"));
        ASSERT_TRUE(ok && ok->isVisible());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    clic(3);
    QTest::mouseClick(c("Btn_Travailler"), Qt::LeftButton);
    EXPECT_EQ(coche()->text(), QStringLiteral("Déconnexion Lou"));
    const QString mop = LitCle(QStringLiteral("[_MOP]"), lit(QStringLiteral("0003_elv.txt")));
    EXPECT_EQ(mop.size(), 2 * (3 + 3));
    EXPECT_EQ(DecrypteTexte(mop, ctx().config.cleB), QStringLiteral("1ba"));
    EXPECT_TRUE(lit(QStringLiteral("0003_elv.txt")).startsWith(QStringLiteral("[_NOM]Lou\r\n")));
    // The teacher password opens another pupil: the teacher is signed in.
    ui.pilote(QStringLiteral("MotPasse"), [](QDialog* d) {
        QTest::keyClicks(d->findChild<QWidget*>(QStringLiteral("Saisie_MotPasse(0)")), QStringLiteral("tableau"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Btn_Ok")), Qt::LeftButton);
    });
    clic(4);
    QTest::mouseClick(c("Btn_Travailler"), Qt::LeftButton);
    EXPECT_EQ(coche()->text(), QStringLiteral("Déconnexion professeur"));
    EXPECT_EQ(coche()->property("tag").toString(), QStringLiteral("0004"));
    EXPECT_TRUE(w->professeurConnecte());
}
