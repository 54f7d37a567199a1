// The group window on real archives and a real index, driven offscreen
// through its controls: settings, level filter, both sort layouts, the book
// selection file, the details of a questionnaire and the password removal.
#include "Gestion_Groupe.h"

#include "Crypte.h"
#include "DossierTest.h"
#include "Eleve_ChoixQuestionnaire.h"
#include "EncapsulationZIP.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "ImpressionQt.h"
#include "IndexQuestionnaires.h"
#include "InteractionTest.h"
#include "Questionnaire.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace oka;
using oka::test::DossierTest;
using oka::test::InteractionTest;
using oka::test::enfant;

namespace {

const QString kTitre = QStringLiteral("OKA6 - Parcours des Romans - Gestion du groupe");
const QString kEnregistre = QStringLiteral("Modifications enregistrées !");

struct Livre {
    const char* archive;
    const char* titre;
    const char* auteur;
    const char* niveau;
};
// Index order differs from title order and from author order.
const Livre kLivres[] = {
    {"oka6_000A.zip", "Zazie dans le métro", "Queneau", "COL 6e"},
    {"oka6_000B.zip", "Alice au pays des merveilles", "Carroll", "CM1-CM2"},
    {"oka6_000C.zip", "Sans niveau", "Personne", ""},
    {"oka6_000D.zip", "Bambi", "Salten", "CP-CE1"},
    {"oka6_000E.zip", "matilda", "Dahl", "cm2"},
};
const Livre& livre(char c) { return kLivres[c - 'A']; }

QString u(const char* s) { return QString::fromUtf8(s); }
QString parTitre(char c)
{
    const Livre& l = livre(c);
    return CadreGauche(u(l.titre), 45) + '|' + CadreGauche(u(l.auteur), 30) + '|' + u(l.archive);
}
QString parAuteur(char c)
{
    const Livre& l = livre(c);
    return CadreGauche(u(l.auteur), 30) + '|' + CadreGauche(u(l.titre), 45) + '|' + u(l.archive);
}

QStringList elements(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

void capture(QWidget* w, const char* nom)
{
    oka::test::capture(w, QStringLiteral("groupe_") + QString::fromUtf8(nom));
}

class GestionGroupe : public ::testing::Test {
protected:
    InteractionTest seam;
    DossierTest d;
    static constexpr int G = 5;

    Contexte& ctx() { return d.ctx(); }

    void SetUp() override
    {
        for (const Livre& l : kLivres)
            archive(l);
        groupe(QStringLiteral("[NOM]CM2 A|Mme Roux\r\n[MOT_PASSE_ELEVE]1\r\n[NBP]070\r\n[ABANDON]0\r\n[AUTRE]garde\r\n"));
    }

    // Packs the novel; `indexe`: adds its line to the index.
    void archive(const Livre& l, const QString& plus = QString(), bool indexe = true)
    {
        const QString src = d.racine() + QStringLiteral("src/");
        QDir(src).removeRecursively();
        d.ecrit(src + QStringLiteral("questions.txt"),
                QStringLiteral("[____otitre]") + u(l.titre) + QStringLiteral("\r\n[____oauteur]") + u(l.auteur)
                    + QStringLiteral("\r\n[____oniveau]") + u(l.niveau) + QStringLiteral("\r\n[00__titre]Un\r\n") + plus);
        const QString chemin = ctx().dossierExercices + u(l.archive);
        QFile::remove(chemin);
        CompresseDossier(src, chemin);
        ASSERT_TRUE(QFileInfo::exists(chemin));
        if (indexe) {
            ASSERT_TRUE(MajIndex(ctx(), QStringLiteral("A"), u(l.archive)));
        }
    }

    void groupe(const QString& texte) { d.ecrit(CheminGroupe(ctx(), G), texte); }
    QString fiche() { return d.lit(CheminGroupe(ctx(), G)); }
    QString cle(const char* k) { return LitCle(QString::fromLatin1(k), fiche()); }
    QString cheminSelection() { return CheminSelection(ctx(), G); }
    void selection(const QString& texte) { d.ecrit(cheminSelection(), texte); }

    // Opens the window as the teacher menu does and lets `action` act on it.
    void ouvre(const std::function<void(QDialog*)>& action)
    {
        seam.pilote(QStringLiteral("Gestion_Groupe"), [&](QDialog* w) { action(w); });
        ctx().transfert = NumeroGroupe(G);
        Gestion_Groupe w(ctx());
        ui().ouvreModal(&w);
    }

    template <typename T = QWidget>
    static T* c(QWidget* w, const QString& nom)
    {
        return enfant<T>(w, nom);
    }
    static QListWidget* dispo(QWidget* w) { return c<QListWidget>(w, QStringLiteral("Liste_QuestionnairesDisponibles")); }
    static QListWidget* choisis(QWidget* w) { return c<QListWidget>(w, QStringLiteral("Liste_QuestionnairesSelectionnes")); }
    static QListWidget* triee(QWidget* w) { return c<QListWidget>(w, QStringLiteral("Liste_triee")); }
    static QPushButton* bouton(QWidget* w, const char* nom) { return c<QPushButton>(w, QString::fromLatin1(nom)); }
    static QCheckBox* niveau(QWidget* w, int i) { return c<QCheckBox>(w, QStringLiteral("Coche_niveau(%1)").arg(i)); }
    static QRadioButton* seuil(QWidget* w, int i) { return c<QRadioButton>(w, QStringLiteral("Option_Second(%1)").arg(i)); }
    static QRadioButton* tri(QWidget* w, int i) { return c<QRadioButton>(w, QStringLiteral("Option_tri(%1)").arg(i)); }
    static QString compte(QWidget* w, const char* nom) { return c<QLabel>(w, QString::fromLatin1(nom))->text(); }

    static void clique(QWidget* w, const char* nom) { QTest::mouseClick(bouton(w, nom), Qt::LeftButton); }
    static void cliqueLigne(QListWidget* l, const QString& texte)
    {
        const QList<QListWidgetItem*> t = l->findItems(texte, Qt::MatchExactly);
        ASSERT_EQ(t.size(), 1) << texte.toStdString();
        l->scrollToItem(t[0]);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(t[0]).center());
        ASSERT_TRUE(t[0]->isSelected());
    }
    // Ticks exactly the level boxes of `masque`.
    static void niveaux(QWidget* w, int masque)
    {
        for (int i = 0; i < 6; ++i)
            if (niveau(w, i)->isChecked() != bool((masque >> i) & 1))
                QTest::mouseClick(niveau(w, i), Qt::LeftButton, {}, QPoint(6, niveau(w, i)->height() / 2));
    }
    static void applique(QWidget* w, InteractionTest& seam)
    {
        seam.attendMessage(kTitre, kEnregistre, Icone::Information, Boutons::Ok, Reponse::Ok);
        clique(w, "Btn_Ok");
        EXPECT_FALSE(w->isVisible());
    }
};

} // namespace

TEST_F(GestionGroupe, NewGroupWithoutSelectionOffersEveryNovel)
{
    ouvre([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), kTitre);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(niveau(w, i)->isChecked()) << i;
        EXPECT_TRUE(tri(w, 0)->isChecked());
        EXPECT_EQ(elements(dispo(w)), QStringList({parTitre('B'), parTitre('D'), parTitre('E'), parTitre('C'), parTitre('A')}));
        EXPECT_EQ(choisis(w)->count(), 0);
        EXPECT_EQ(compte(w, "Etiq_NbreDisponibles"), QStringLiteral("5"));
        EXPECT_EQ(compte(w, "etiq_nbreselectionnes"), QStringLiteral("0"));
        for (const char* b : {"Btn_Ajouter", "Btn_Retrancher", "Btn_RetrancherTout", "Btn_voir"})
            EXPECT_FALSE(bouton(w, b)->isEnabled()) << b;
        // The group record: name as stored, flags, threshold by its tag.
        EXPECT_EQ(c<QLineEdit>(w, QStringLiteral("Saisie_NomGroupe"))->text(), QStringLiteral("CM2 A|Mme Roux"));
        EXPECT_TRUE(c<QCheckBox>(w, QStringLiteral("Coche_mop"))->isChecked());
        EXPECT_FALSE(c<QCheckBox>(w, QStringLiteral("coche_abandonner"))->isChecked());
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(seuil(w, i)->isChecked(), i == 4) << i;
        capture(w, "titre");
        applique(w, seam);
    });
    EXPECT_FALSE(QFileInfo::exists(cheminSelection())) << "no novel chosen: no selection file";
    EXPECT_EQ(fiche(), QStringLiteral("[ABANDON]0\r\n[AUTRE]garde\r\n[MOT_PASSE_ELEVE]1\r\n[NBP]070\r\n[NOM]CM2 A|Mme Roux\r\n"));
}

TEST_F(GestionGroupe, LevelFilterAppliesOnRefresh)
{
    const struct {
        const char* nom;
        int masque;
        QStringList attendu;
    } cas[] = {
        {"CM2 seul", 16, {parTitre('B'), parTitre('E')}},   // "CM1-CM2" and "cm2"; not the empty level
        {"CP seul", 1, {parTitre('D')}},
        {"Collège seul", 32, {parTitre('A')}},
        {"CE1 et CM1", 2 | 8, {parTitre('B'), parTitre('D')}},
        {"aucun", 0, {}},
        {"les six", 63, {parTitre('B'), parTitre('D'), parTitre('E'), parTitre('C'), parTitre('A')}},
    };
    ouvre([&](QDialog* w) {
        for (const auto& k : cas) {
            SCOPED_TRACE(k.nom);
            const QStringList avant = elements(dispo(w));
            niveaux(w, k.masque);
            EXPECT_EQ(static_cast<Gestion_Groupe*>(w)->masqueCoche(), k.masque);
            EXPECT_EQ(elements(dispo(w)), avant) << "ticking alone changes nothing";
            clique(w, "Btn_Actualiser");
            EXPECT_EQ(elements(dispo(w)), k.attendu);
            EXPECT_EQ(compte(w, "Etiq_NbreDisponibles"), QString::number(k.attendu.size()));
            if (k.masque == 16)
                capture(w, "cm2");
        }
    });
}

TEST_F(GestionGroupe, AddAndRemoveInBothSortLayouts)
{
    ouvre([&](QDialog* w) {
        // Sorted by author.
        tri(w, 1)->click();
        EXPECT_EQ(elements(dispo(w)).value(0), parTitre('B')) << "the sort applies on refresh only";
        clique(w, "Btn_Actualiser");
        EXPECT_EQ(elements(dispo(w)),
                  QStringList({parAuteur('B'), parAuteur('E'), parAuteur('C'), parAuteur('A'), parAuteur('D')}));
        capture(w, "auteur");

        // Add: the selected list always holds title-first items.
        cliqueLigne(dispo(w), parAuteur('E'));
        EXPECT_TRUE(bouton(w, "Btn_Ajouter")->isEnabled());
        EXPECT_TRUE(bouton(w, "Btn_voir")->isEnabled());
        EXPECT_FALSE(bouton(w, "Btn_Retrancher")->isEnabled());
        clique(w, "Btn_Ajouter");
        EXPECT_EQ(elements(choisis(w)), QStringList({parTitre('E')}));
        ASSERT_EQ(choisis(w)->count(), 1);
        EXPECT_TRUE(choisis(w)->item(0)->isSelected());
        EXPECT_TRUE(dispo(w)->selectedItems().isEmpty());
        EXPECT_EQ(elements(dispo(w)), QStringList({parAuteur('B'), parAuteur('C'), parAuteur('A'), parAuteur('D')}));
        EXPECT_EQ(elements(triee(w)), QStringList({QStringLiteral("oka6_000E.zip")}));
        EXPECT_TRUE(bouton(w, "Btn_Retrancher")->isEnabled());
        EXPECT_TRUE(bouton(w, "Btn_RetrancherTout")->isEnabled());
        EXPECT_FALSE(bouton(w, "Btn_Ajouter")->isEnabled());
        EXPECT_EQ(compte(w, "etiq_nbreselectionnes"), QStringLiteral("1"));
        EXPECT_EQ(compte(w, "Etiq_NbreDisponibles"), QStringLiteral("4"));

        // Selecting in one list clears the other's selection.
        cliqueLigne(dispo(w), parAuteur('A'));
        EXPECT_TRUE(choisis(w)->selectedItems().isEmpty());
        clique(w, "Btn_Ajouter");

        // The sort option changed without a refresh: the lists keep the
        // layout they were filled in, and moves stay consistent.
        tri(w, 0)->click();
        cliqueLigne(choisis(w), parTitre('E'));
        EXPECT_TRUE(dispo(w)->selectedItems().isEmpty());
        clique(w, "Btn_Retrancher");
        EXPECT_EQ(elements(dispo(w)), QStringList({parAuteur('B'), parAuteur('E'), parAuteur('C'), parAuteur('D')}));
        const QList<QListWidgetItem*> revenu = dispo(w)->findItems(parAuteur('E'), Qt::MatchExactly);
        ASSERT_EQ(revenu.size(), 1);
        EXPECT_TRUE(revenu[0]->isSelected());
        EXPECT_EQ(elements(choisis(w)), QStringList({parTitre('A')}));
        EXPECT_EQ(elements(triee(w)), QStringList({QStringLiteral("oka6_000A.zip")}));

        // Sorted by title again, then the selected novel comes back title-first.
        clique(w, "Btn_Actualiser");
        EXPECT_EQ(elements(choisis(w)), QStringList({parTitre('A')}));
        EXPECT_EQ(elements(dispo(w)), QStringList({parTitre('B'), parTitre('D'), parTitre('E'), parTitre('C')}));
        cliqueLigne(choisis(w), parTitre('A'));
        clique(w, "Btn_Retrancher");
        EXPECT_EQ(elements(dispo(w)).value(4), parTitre('A'));
        EXPECT_EQ(triee(w)->count(), 0);
        EXPECT_FALSE(bouton(w, "Btn_RetrancherTout")->isEnabled());
    });
}

TEST_F(GestionGroupe, SelectionFileRoundTripAndTheBookChoiceOffersExactlyIt)
{
    ouvre([&](QDialog* w) {
        niveaux(w, 1 | 16);   // CP and CM2
        clique(w, "Btn_Actualiser");
        EXPECT_EQ(elements(dispo(w)), QStringList({parTitre('B'), parTitre('D'), parTitre('E')}));
        cliqueLigne(dispo(w), parTitre('D'));
        clique(w, "Btn_Ajouter");
        cliqueLigne(dispo(w), parTitre('B'));
        clique(w, "Btn_Ajouter");
        applique(w, seam);
    });
    EXPECT_EQ(d.lit(cheminSelection()), QStringLiteral(" 17 \r\noka6_000B.zip\r\noka6_000D.zip\r\n"));

    // The pupil's book choice offers these two and no other.
    QStringList offerts;
    for (const QString& e : OuvragesProposes(ctx(), NumeroGroupe(G)))
        offerts << nomArchiveDe(e);
    EXPECT_EQ(offerts, QStringList({QStringLiteral("oka6_000B.zip"), QStringLiteral("oka6_000D.zip")}));

    // Reopened: the boxes of the mask, the selection in its list, the others
    // filtered by the mask.
    ouvre([&](QDialog* w) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(niveau(w, i)->isChecked(), i == 0 || i == 4) << i;
        EXPECT_EQ(elements(choisis(w)), QStringList({parTitre('B'), parTitre('D')}));
        EXPECT_EQ(elements(dispo(w)), QStringList({parTitre('E')}));
        EXPECT_EQ(compte(w, "etiq_nbreselectionnes"), QStringLiteral("2"));
        capture(w, "selection");

        // Removing every selected novel and applying deletes the file.
        clique(w, "Btn_RetrancherTout");
        EXPECT_EQ(choisis(w)->count(), 0);
        EXPECT_EQ(elements(dispo(w)), QStringList({parTitre('B'), parTitre('D'), parTitre('E')}));
        EXPECT_EQ(triee(w)->count(), 0);
        applique(w, seam);
    });
    EXPECT_FALSE(QFileInfo::exists(cheminSelection()));
    EXPECT_EQ(OuvragesProposes(ctx(), NumeroGroupe(G)).size(), 5) << "aucun = tous";
}

TEST_F(GestionGroupe, ArchivesThatLeftTheIndexStayInTheSelection)
{
    // Written by hand: a mask with extra text, names out of order and in
    // another case, one whose archive left the index, blank lines.
    selection(QStringLiteral(" 63 niveaux\r\noka6_GONE.zip\r\n\r\nOKA6_000C.ZIP\r\n"));
    ouvre([&](QDialog* w) {
        EXPECT_EQ(elements(choisis(w)), QStringList({parTitre('C')}));
        EXPECT_EQ(elements(triee(w)), QStringList({QStringLiteral("OKA6_000C.ZIP"), QStringLiteral("oka6_GONE.zip")}));
        EXPECT_EQ(dispo(w)->count(), 4);
        // Removing the last novel shown still leaves the one that left.
        cliqueLigne(choisis(w), parTitre('C'));
        clique(w, "Btn_Retrancher");
        applique(w, seam);
    });
    EXPECT_EQ(d.lit(cheminSelection()), QStringLiteral(" 63 \r\noka6_GONE.zip\r\n"));
    EXPECT_TRUE(OuvragesProposes(ctx(), NumeroGroupe(G)).isEmpty());
}

TEST_F(GestionGroupe, WithoutIndexTheSelectionIsStillWritten)
{
    QFile::remove(cheminIndex(ctx()));
    selection(QStringLiteral(" 8 \r\noka6_000B.zip\r\n"));
    ouvre([&](QDialog* w) {
        EXPECT_EQ(dispo(w)->count(), 0);
        EXPECT_EQ(choisis(w)->count(), 0);
        EXPECT_EQ(compte(w, "Etiq_NbreDisponibles"), QStringLiteral("0"));
        applique(w, seam);
    });
    EXPECT_EQ(d.lit(cheminSelection()), QStringLiteral(" 8 \r\noka6_000B.zip\r\n"));
}

TEST_F(GestionGroupe, GroupSettingsAreSavedOnApplyOnly)
{
    const struct {
        const char* nom;
        QString nbp;         // stored before
        int choix;           // option clicked, -1 none
        QString nomGroupe;   // typed
        QString attendu;     // the record after
    } cas[] = {
        {"seuil inconnu gardé", QStringLiteral("030"), -1, QStringLiteral("  Les Lynx  "),
         QStringLiteral("[ABANDON]1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]030\r\n[NOM]Les Lynx\r\n")},
        {"nom effacé", QStringLiteral("070"), 1, QString(),
         QStringLiteral("[ABANDON]1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]100\r\n")},
        {"sans seuil", QString(), 0, QStringLiteral("A|B"),
         QStringLiteral("[ABANDON]1\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]000\r\n[NOM]A|B\r\n")},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        groupe(QStringLiteral("[NOM]Ancien\r\n[MOT_PASSE_ELEVE]1\r\n[ABANDON]0\r\n")
               + (k.nbp.isEmpty() ? QString() : QStringLiteral("[NBP]") + k.nbp + CRLF));
        const QString avant = fiche();
        // Return drops every change.
        ouvre([&](QDialog* w) {
            c<QLineEdit>(w, QStringLiteral("Saisie_NomGroupe"))->setText(k.nomGroupe);
            c<QCheckBox>(w, QStringLiteral("coche_abandonner"))->click();
            clique(w, "Btn_Fermer");
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_EQ(fiche(), avant);
        ouvre([&](QDialog* w) {
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(seuil(w, i)->isChecked(), k.nbp == QLatin1String("070") && i == 4) << i;
            auto* nom = c<QLineEdit>(w, QStringLiteral("Saisie_NomGroupe"));
            nom->selectAll();
            QTest::keyClick(nom, Qt::Key_Delete);
            QTest::keyClicks(nom, k.nomGroupe);
            c<QCheckBox>(w, QStringLiteral("Coche_mop"))->click();
            c<QCheckBox>(w, QStringLiteral("coche_abandonner"))->click();
            if (k.choix >= 0)
                seuil(w, k.choix)->click();
            applique(w, seam);
        });
        EXPECT_EQ(fiche(), k.attendu);
        if (k.nomGroupe.isEmpty()) {
            EXPECT_EQ(ChargeGroupe(ctx(), G).nom, QString()) << "no name on the sign-in window";
        }
    }
    EXPECT_FALSE(QFileInfo::exists(cheminSelection()));
}

TEST_F(GestionGroupe, DetailsOfTheSelectedQuestionnaire)
{
    archive(livre('B'), QStringLiteral("[____oediteur]Gallimard\r\n[____opages]96\r\n[____qauteur]M. Martin\r\n"
                                       "[____qdate]2012-09-01\r\n[____qcorrections]v1|v2\r\n"
                                       "[____qcommentaires]Pour CM2.\r\n"),
            false);
    ouvre([&](QDialog* w) {
        cliqueLigne(dispo(w), parTitre('B'));
        seam.attendMessage(QCoreApplication::applicationName(),
                           QStringLiteral("ALICE AU PAYS DES MERVEILLES\n\nAuteur : Carroll\nEditeur : Gallimard\n"
                                          "Nombre de pages : 96\nNiveau conseillé : CM1-CM2\n\n"
                                          "=== QUESTIONNAIRE ==============\n\nAuteur : M. Martin\n"
                                          "Date de réalisation : 2012-09-01\nCorrections : v1\nv2\n"
                                          "Commentaire : Pour CM2."),
                           Icone::Aucune, Boutons::Ok, Reponse::Ok);
        clique(w, "Btn_voir");
        EXPECT_EQ(QuestionnaireDuTampon(ctx()).titre(), u(livre('B').titre));

        // Only the title: the empty fields are left out.
        cliqueLigne(dispo(w), parTitre('C'));
        clique(w, "Btn_Ajouter");
        ASSERT_EQ(choisis(w)->count(), 1);
        ASSERT_TRUE(choisis(w)->item(0)->isSelected());
        seam.attendMessage(QStringLiteral("SANS NIVEAU\n\nAuteur : Personne\n\n=== QUESTIONNAIRE ==============\n"));
        clique(w, "Btn_voir");

        // An archive that is gone: nothing is shown.
        QFile::remove(ctx().dossierExercices + u(livre('D').archive));
        cliqueLigne(dispo(w), parTitre('D'));
        clique(w, "Btn_voir");
    });
}

TEST_F(GestionGroupe, RemovingThePupilsPasswords)
{
    const QString cleB = ctx().config.cleB;
    auto eleve = [&](int g, int s, const QString& mop) {
        d.ecrit(CheminEleve(ctx(), g, s), QStringLiteral("[_NOM]Élève %1\r\n[_AFA]100oka6_000B.zip\r\n[_MOP]%2\r\n"
                                                         "[DT]20240101|[FC]100oka6_000B.zip|[DET]|[SC]80\r\n")
                                              .arg(s)
                                              .arg(mop.isEmpty() ? QString() : CrypteTexte(mop, cleB)));
    };
    eleve(G, 0, QStringLiteral("soleil"));
    eleve(G, 1, QString());
    eleve(G, 35, QStringLiteral("lune"));
    eleve(G + 1, 0, QStringLiteral("autre"));
    const QString question = QStringLiteral("Voulez-vous supprimer les mots de passe de ce groupe ?\n"
                                            "Les élèves devront se créer un nouveau mot de passe.");
    const QString avant0 = d.lit(CheminEleve(ctx(), G, 0));
    ouvre([&](QDialog* w) {
        EXPECT_EQ(bouton(w, "Btn_SupprimerMotPasse")->toolTip(),
                  QStringLiteral("Suppression des mots de passe élèves de ce groupe"));
        seam.attendMessage(kTitre, question, Icone::Question, Boutons::OuiNonDefautNon, Reponse::Non);
        clique(w, "Btn_SupprimerMotPasse");
        EXPECT_EQ(d.lit(CheminEleve(ctx(), G, 0)), avant0);

        seam.attendMessage(kTitre, question, Icone::Question, Boutons::OuiNonDefautNon, Reponse::Oui);
        seam.attendMessage(kTitre, QStringLiteral("Nombre d'élèves pour lesquels le mot de passe a été supprimé : 2"),
                           Icone::Information, Boutons::Ok, Reponse::Ok);
        clique(w, "Btn_SupprimerMotPasse");
        EXPECT_EQ(seam.sabliers(), 0);
        clique(w, "Btn_Fermer");   // the removal does not wait for Apply
    });
    for (int s : {0, 1, 35}) {
        SCOPED_TRACE(s);
        const QString t = d.lit(CheminEleve(ctx(), G, s));
        EXPECT_EQ(LitCle(QStringLiteral("[_MOP]"), t), QString());
        EXPECT_EQ(LitCle(QStringLiteral("[_AFA]"), t), QStringLiteral("100oka6_000B.zip"));
        EXPECT_TRUE(t.contains(QLatin1String("[DT]20240101|[FC]100oka6_000B.zip|[DET]|[SC]80\r\n")));
    }
    EXPECT_EQ(DecrypteTexte(LitCle(QStringLiteral("[_MOP]"), d.lit(CheminEleve(ctx(), G + 1, 0))), cleB),
              QStringLiteral("autre"));
}

TEST_F(GestionGroupe, EveryControlIsNamedAndReachable)
{
    ouvre([&](QDialog* w) {
        const char* const tags[8] = {"000", "100", "090", "080", "070", "060", "050", "040"};
        const char* const legendes[8] = {"Pas de second passage", "Bilan <100%", "<90%", "<80%",
                                         "<70%", "<60%", "<50%", "<40%"};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(seuil(w, i)->property("tag").toString(), QString::fromLatin1(tags[i]));
            EXPECT_EQ(seuil(w, i)->text(), u(legendes[i]));
        }
        const char* const niveaux[6] = {"CP", "CE1", "CE2", "CM1", "CM2", "Collège"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(niveau(w, i)->text(), u(niveaux[i]));
        EXPECT_EQ(tri(w, 0)->text(), QStringLiteral("Titre"));
        EXPECT_EQ(tri(w, 1)->text(), QStringLiteral("Auteur"));
        const struct {
            const char* nom;
            const char* bulle;
        } bulles[] = {{"Btn_Ajouter", "Ajouter"}, {"Btn_Retrancher", "Retirer"}, {"Btn_RetrancherTout", "Retirer tout"},
                      {"Btn_voir", "Détails de la fiche"}};
        for (const auto& b : bulles)
            EXPECT_EQ(bouton(w, b.nom)->toolTip(), u(b.bulle)) << b.nom;
        EXPECT_EQ(bouton(w, "Btn_RetrancherTout")->text(), QStringLiteral("<<"));
        EXPECT_EQ(bouton(w, "Btn_Ok")->text(), QStringLiteral("&Appliquer"));
        EXPECT_EQ(bouton(w, "Btn_Fermer")->text(), QStringLiteral("&Retour"));
        EXPECT_EQ(bouton(w, "Btn_Actualiser")->text(), QStringLiteral("&Actualiser"));
        EXPECT_EQ(bouton(w, "Btn_SupprimerMotPasse")->text(), QStringLiteral("Suppression des mots de passe"));
        EXPECT_FALSE(triee(w)->isVisible());
        EXPECT_EQ(dispo(w)->font().family(), QStringLiteral("Courier New"));

        // Everything a user can act on has a name for a screen reader.
        for (QWidget* x : w->findChildren<QWidget*>()) {
            if (!x->isVisible() || x->focusPolicy() == Qt::NoFocus)
                continue;
            if (qobject_cast<QAbstractButton*>(x) || qobject_cast<QLineEdit*>(x) || qobject_cast<QListWidget*>(x)) {
                const QString nom = x->accessibleName().isEmpty() && qobject_cast<QAbstractButton*>(x)
                    ? static_cast<QAbstractButton*>(x)->text()
                    : x->accessibleName();
                EXPECT_FALSE(nom.isEmpty()) << x->objectName().toStdString();
            }
        }
        // It fits a 1366 x 768 screen.
        EXPECT_LE(w->frameGeometry().width(), 1366);
        EXPECT_LE(w->frameGeometry().height(), 740);
        clique(w, "Btn_Fermer");
    });
}

// Two teachers on two workstations: the group's settings (or its book
// selection) changed elsewhere since this window loaded are not silently
// written over. Asked, with "Non" by default; "Non" keeps the other change
// and shows it, "Oui" writes this window's settings.
TEST_F(GestionGroupe, DesReglagesChangesSurUnAutrePosteSontDemandesAvantDEtreRemplaces)
{
    const QString kAilleurs = QStringLiteral(
        "Les réglages de ce groupe ont été modifiés sur un autre poste depuis l'ouverture de cette fenêtre.\n"
        "Voulez-vous les remplacer par les vôtres ?\n"
        "(Non : vos changements sont abandonnés et les réglages de l'autre poste sont affichés.)");
    const QString autrePoste = QStringLiteral("[ABANDON]0\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]070\r\n[NOM]Changé ailleurs\r\n");
    struct Cas {
        const char* nom;
        bool groupeChange;
        bool selectionChangee;
        Reponse reponse;   // Reponse::Annuler: no question expected
        QString nomFinal;
    };
    const Cas cas[] = {
        {"rien changé ailleurs", false, false, Reponse::Annuler, QStringLiteral("Ici")},
        {"groupe changé, Non", true, false, Reponse::Non, QStringLiteral("Changé ailleurs")},
        {"groupe changé, Oui", true, false, Reponse::Oui, QStringLiteral("Ici")},
        {"sélection changée, Non", false, true, Reponse::Non, QStringLiteral("CM2 A|Mme Roux")},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        groupe(QStringLiteral("[NOM]CM2 A|Mme Roux\r\n[MOT_PASSE_ELEVE]1\r\n[NBP]070\r\n[ABANDON]0\r\n"));
        QFile::remove(cheminSelection());
        QString nomAffiche;
        bool fermee = true;
        ouvre([&](QDialog* w) {
            auto* nom = c<QLineEdit>(w, QStringLiteral("Saisie_NomGroupe"));
            nom->setText(QStringLiteral("Ici"));
            if (k.groupeChange)
                groupe(autrePoste);
            if (k.selectionChangee)
                selection(QStringLiteral(" 63 \r\noka6_000A.zip\r\n"));
            if (k.reponse != Reponse::Annuler)
                seam.attendMessage(kTitre, kAilleurs, Icone::Question, Boutons::OuiNonDefautNon, k.reponse);
            if (k.reponse != Reponse::Non)
                seam.attendMessage(kTitre, kEnregistre, Icone::Information, Boutons::Ok, Reponse::Ok);
            clique(w, "Btn_Ok");
            nomAffiche = nom->text();
            fermee = !w->isVisible();
            if (w->isVisible())
                w->reject();
        });
        EXPECT_FALSE(seam.resteAttentes());
        EXPECT_EQ(cle("[NOM]"), k.nomFinal);
        if (k.reponse == Reponse::Non) {
            // The other change is kept whole and shown; the window stays open.
            EXPECT_FALSE(fermee);
            EXPECT_EQ(nomAffiche, k.nomFinal);
            if (k.groupeChange) {
                EXPECT_EQ(fiche(), autrePoste);
            }
            if (k.selectionChangee) {
                EXPECT_EQ(d.lit(cheminSelection()), QStringLiteral(" 63 \r\noka6_000A.zip\r\n"));
            }
        } else {
            EXPECT_TRUE(fermee);
        }
    }
}

// "Lecture à voix haute des questions": read from [LECTURE_VOIX], written
// back on Apply; a group that never asked for it keeps its record as it was.
TEST_F(GestionGroupe, LaLectureAVoixHauteEstUnReglageDuGroupe)
{
    ouvre([&](QDialog* w) {
        auto* coche = c<QCheckBox>(w, QStringLiteral("Coche_LectureVoix"));
        EXPECT_EQ(coche->text(), QStringLiteral("Lecture à voix haute des questions"));
        EXPECT_FALSE(coche->isChecked());
        applique(w, seam);
    });
    EXPECT_FALSE(fiche().contains(QStringLiteral("[LECTURE_VOIX]")));   // no key written for nothing
    ouvre([&](QDialog* w) {
        QTest::mouseClick(c<QCheckBox>(w, QStringLiteral("Coche_LectureVoix")), Qt::LeftButton, {}, QPoint(6, 8));
        capture(w, "lecture_voix");
        applique(w, seam);
    });
    EXPECT_EQ(cle("[LECTURE_VOIX]"), QStringLiteral("1"));
    EXPECT_EQ(cle("[AUTRE]"), QStringLiteral("garde"));
    EXPECT_TRUE(ChargeGroupe(ctx(), G).lectureVoix);
    ouvre([&](QDialog* w) {
        auto* coche = c<QCheckBox>(w, QStringLiteral("Coche_LectureVoix"));
        EXPECT_TRUE(coche->isChecked());
        QTest::mouseClick(coche, Qt::LeftButton, {}, QPoint(6, 8));
        applique(w, seam);
    });
    EXPECT_EQ(cle("[LECTURE_VOIX]"), QStringLiteral("0"));
    EXPECT_FALSE(ChargeGroupe(ctx(), G).lectureVoix);
}
