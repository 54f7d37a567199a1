// Both results windows on a real test establishment, driven offscreen: the
// statistics, the title filter, the paging, the bars, the exports read back
// with Python's csv module, the PDF report, the pupil's histogram opened from
// a bar and from the sign-in window's results button, and the failures.
#include "Bilan.h"
#include "Bilan_Histogramme.h"

#include "Bilans.h"
#include "Choix_Eleve.h"
#include "Donnees.h"
#include "Enregistrement.h"
#include "Fenetres.h"
#include "GraphiqueBarres.h"
#include "ImpressionQt.h"
#include "InteractionTest.h"
#include "OutilsPDF.h"
#include "Poste.h"
#include "RapportsPDF.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>

using namespace oka;
using namespace oka::test;

namespace {

const QString kGroupe = QStringLiteral("05");
const QString kCaption = QStringLiteral("OKA6 - Rallye lecture - Bilan du groupe CM2 Les Hiboux");
const QString kPetitPrince = QStringLiteral("oka6_3F0A.zip");
const QString kMisérables = QStringLiteral("oka6_77B2.zip");

class Resultats : public ::testing::Test {
protected:
    InteractionTest seam;
    DossierTest d;
    Contexte& ctx() { return d.ctx(); }

    void SetUp() override
    {
        ecritGroupe(d, kGroupe, QStringLiteral("CM2|Les Hiboux"));
        ecritIndex(d, {{kPetitPrince, QStringLiteral("Le Petit Prince")}, {kMisérables, QStringLiteral("Les Misérables, tome 1")}});
        separateur(QStringLiteral("2"));
    }
    void separateur(const QString& v)
    {
        d.ecrit(ctx().dossierEtablissement + QStringLiteral("param.txt"), QStringLiteral("[SEPARATEUR]") + v + CRLF);
    }
    // Three pupils: Léa (80, 75, 60, 90), Théo (100 at a single pass, then a
    // second novel at 40), Zoé (a first pass 30, then its second pass 55:
    // 3 points, then 8.5 rounded to 8).
    void classe()
    {
        ecritEleve(d, kGroupe, 0, QStringLiteral("Léa"),
                   {feuille(1, QStringLiteral("3F0A"), 1, 0, 80), feuille(2, QStringLiteral("3F0A"), 1, 1, 75, QStringLiteral("j0-f1-")),
                    feuille(3, QStringLiteral("3F0A"), 1, 2, 60), feuille(4, QStringLiteral("3F0A"), 1, 3, 90)});
        ecritEleve(d, kGroupe, 3, QStringLiteral("Théo"),
                   {feuille(1, QStringLiteral("3F0A"), 3, 0, 100, QStringLiteral("j0-j1-")),
                    feuille(2, QStringLiteral("77B2"), 3, 0, 40, QStringLiteral("o0-p1-"))});
        ecritEleve(d, kGroupe, 7, QStringLiteral("Zoé"),
                   {feuille(1, QStringLiteral("77B2"), 1, 0, 30, QStringLiteral("f0-")),
                    feuille(2, QStringLiteral("77B2"), 2, 0, 55, QStringLiteral("j0-"))});
    }
    std::unique_ptr<Bilan> ouvre()
    {
        ctx().transfert = kGroupe;
        auto w = std::make_unique<Bilan>(ctx());
        w->resize(1000, 580);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    template <typename T = QWidget>
    static T* c(QWidget* w, const QString& nom) { return enfant<T>(w, nom); }
    static void clic(QWidget* w, const QString& nom)
    {
        QTest::mouseClick(c(w, nom), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static QStringList rangees(QWidget* w)
    {
        QStringList r;
        for (int i = 0; i < 20; ++i) {
            auto* e = c<EtiquetteBarre>(w, QStringLiteral("Etiqu(%1)").arg(i));
            if (e->isVisibleTo(w))
                r << e->text();
        }
        return r;
    }
    static bool visible(QWidget* w, const QString& nom) { return c(w, nom)->isVisibleTo(w); }
    QString question(const QString& nom) { return QuestionOuvrirCSV(nom, ctx().dossierDocuments); }
};

} // namespace

TEST_F(Resultats, BilanOuvertureStatistiquesEtTitre)
{
    classe();
    const auto avant = instantane(ctx().dossierEtablissement);
    auto w = ouvre();
    EXPECT_EQ(w->windowTitle(), kCaption);
    auto* romans = c<QListWidget>(w.get(), QStringLiteral("Liste_Romans"));
    ASSERT_EQ(romans->count(), 3);
    EXPECT_EQ(romans->item(0)->text(), QStringLiteral("<Tous les titres>"));
    EXPECT_EQ(romans->item(1)->text(), QStringLiteral("Le Petit Prince"));
    EXPECT_EQ(romans->item(2)->text(), QStringLiteral("Les Misérables, tome 1"));
    EXPECT_EQ(romans->currentRow(), 0);
    EXPECT_TRUE(c<QRadioButton>(w.get(), QStringLiteral("Option_Res(0)"))->isChecked());
    EXPECT_EQ(c<QLabel>(w.get(), QStringLiteral("Etiq(5)"))->text(), QStringLiteral("Nombre de romans (lus ou en cours)"));
    EXPECT_EQ(c<QLabel>(w.get(), QStringLiteral("Etiq_Complet"))->text(), ExplicationStatistique(0));
    // Highest first.
    EXPECT_EQ(rangees(w.get()), (QStringList{QStringLiteral(" 78/100 - soit 31 points sur 40 possibles - Léa"),
                                             QStringLiteral(" 70/100 - soit 14 points sur 20 possibles - Théo"),
                                             QStringLiteral(" 40/100 - soit 8 points sur 20 possibles - Zoé")}));
    EXPECT_FALSE(visible(w.get(), QStringLiteral("Btn_Precedente")));
    EXPECT_FALSE(visible(w.get(), QStringLiteral("Btn_Suivante")));
    EXPECT_TRUE(visible(w.get(), QStringLiteral("Btn_CSV")));
    EXPECT_TRUE(visible(w.get(), QStringLiteral("Btn_Imprimer")));
    // Bars: v % of the label, coloured by band.
    auto* g = w->graphique();
    EXPECT_EQ(g->barre(0)->width(), g->etiquette(0)->width() * 78 / 100);
    EXPECT_EQ(g->barre(0)->couleur(), CouleurBarre(78));
    EXPECT_EQ(g->barre(2)->couleur(), QColor(255, 255, 128));
    EXPECT_FALSE(g->barre(3)->isVisibleTo(w.get()));
    capture(w.get(), QStringLiteral("bilan_moyennes"));

    struct Cas {
        int n;
        QStringList lignes;
    } cas[] = {
        {2, {QStringLiteral(" 60/100 - soit 6 points sur 10 possibles - Zoé")}},
        {3, {QStringLiteral(" 75/100 - soit 3 juste(s) du premier coup pour 4 réalisé(s) - Léa"),
             QStringLiteral(" 50/100 - soit 1 juste(s) du premier coup pour 2 réalisé(s) - Théo"),
             QStringLiteral("  0/100 - soit 0 juste(s) du premier coup pour 1 réalisé(s) - Zoé")}},
        {5, {QStringLiteral("100/100 - (soit 2 roman(s) contre 2 pour celui qui en a lu le plus) - Théo"),
             QStringLiteral(" 50/100 - (soit 1 roman(s) contre 2 pour celui qui en a lu le plus) - Zoé"),
             QStringLiteral(" 50/100 - (soit 1 roman(s) contre 2 pour celui qui en a lu le plus) - Léa")}},
    };
    for (const Cas& k : cas) {
        clic(w.get(), QStringLiteral("Option_Res(%1)").arg(k.n));
        EXPECT_EQ(w->statistique(), k.n);
        EXPECT_EQ(rangees(w.get()), k.lignes) << k.n;
        EXPECT_EQ(c<QLabel>(w.get(), QStringLiteral("Etiq_Complet"))->text(), ExplicationStatistique(k.n));
    }
    // Only first passes for that title: nothing for option 4.
    romans->setCurrentRow(1);
    clic(w.get(), QStringLiteral("Option_Res(4)"));
    EXPECT_EQ(c<QLabel>(w.get(), QStringLiteral("Etiq_Complet"))->text(), QStringLiteral("Pas de résultat."));
    EXPECT_TRUE(rangees(w.get()).isEmpty());
    EXPECT_FALSE(visible(w.get(), QStringLiteral("Btn_CSV")));
    EXPECT_FALSE(visible(w.get(), QStringLiteral("Btn_Imprimer")));
    capture(w.get(), QStringLiteral("bilan_pas_de_resultat"));
    // The title keeps its entries only; a click on a caption chooses its option.
    QTest::mouseClick(c(w.get(), QStringLiteral("Etiq(0)")), Qt::LeftButton);
    EXPECT_EQ(w->statistique(), 0);
    EXPECT_EQ(w->travail().size(), 5);
    EXPECT_EQ(rangees(w.get()), (QStringList{QStringLiteral(" 78/100 - soit 31 points sur 40 possibles - Léa"),
                                             QStringLiteral("100/100 - soit 10 points sur 10 possibles - Théo")}
                                     .mid(0, 0)
                                     + QStringList{QStringLiteral("100/100 - soit 10 points sur 10 possibles - Théo"),
                                                   QStringLiteral(" 78/100 - soit 31 points sur 40 possibles - Léa")}));
    w->close();
    EXPECT_EQ(instantane(ctx().dossierEtablissement), avant);
}

TEST_F(Resultats, BilanVingtEtUnEleves)
{
    for (int i = 0; i < 21; ++i)
        ecritEleve(d, kGroupe, i, QStringLiteral("Élève %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                   {feuille(1, QStringLiteral("3F0A"), 1, 0, 100 - i * 4)});
    auto w = ouvre();
    // 96 gives 10 points too: Élève 02 ties with Élève 01 at 100 and follows
    // the descending text order.
    EXPECT_EQ(rangees(w.get()).size(), 20);
    EXPECT_EQ(rangees(w.get())[0], QStringLiteral("100/100 - soit 10 points sur 10 possibles - Élève 02"));
    EXPECT_EQ(rangees(w.get())[1], QStringLiteral("100/100 - soit 10 points sur 10 possibles - Élève 01"));
    EXPECT_TRUE(visible(w.get(), QStringLiteral("Btn_Precedente")));
    EXPECT_FALSE(visible(w.get(), QStringLiteral("Btn_Suivante")));
    // Captions that say what the buttons do, in the words of their tool tips:
    // "précédents" goes down the ranking (with a downward arrow), "suivants" up.
    for (const auto& [nom, legende, bulle] :
         {std::tuple{"Btn_Precedente", "▼ Bilans &précédents", "Bilans précédents"},
          std::tuple{"Btn_Suivante", "▲ Bilans &suivants", "Bilans suivants"}}) {
        auto* b = w->findChild<QPushButton*>(QString::fromUtf8(nom));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(legende));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(bulle));
    }
    clic(w.get(), QStringLiteral("Btn_Precedente"));
    // 24 and 20 both give 2 points.
    EXPECT_EQ(rangees(w.get()), QStringList{QStringLiteral(" 20/100 - soit 2 points sur 10 possibles - Élève 20")});
    EXPECT_FALSE(visible(w.get(), QStringLiteral("Btn_Precedente")));
    EXPECT_TRUE(visible(w.get(), QStringLiteral("Btn_Suivante")));
    EXPECT_EQ(w->graphique()->barre(0)->couleur(), QColor(255, 192, 128));
    capture(w.get(), QStringLiteral("bilan_page_2"));
    clic(w.get(), QStringLiteral("Btn_Suivante"));
    EXPECT_EQ(rangees(w.get()).size(), 20);
    EXPECT_TRUE(rangees(w.get())[0].endsWith(QStringLiteral("Élève 02")));
    EXPECT_FALSE(visible(w.get(), QStringLiteral("Btn_Suivante")));
    // The bars follow the window's size.
    for (const QSize s : {QSize(780, 520), QSize(1600, 1000)}) {
        w->resize(s);
        QCoreApplication::processEvents();
        auto* g = w->graphique();
        for (int i = 0; i < 20; ++i) {
            const QRect e = g->etiquette(i)->geometry();
            EXPECT_EQ(g->barre(i)->geometry(), GeometrieBarre(e, ValeurClassement(g->etiquette(i)->text())));
        }
        EXPECT_EQ(g->etiquette(19)->geometry().bottom() < g->height(), true);
        EXPECT_EQ(g->lignesPointillees().size(), 6);
        EXPECT_EQ(g->lignesPointillees().last(), g->etiquette(0)->geometry().left() + g->etiquette(0)->width());
    }
}

TEST_F(Resultats, BilanExportDuClassement)
{
    classe();
    auto w = ouvre();
    seam.attendMessage(kCaption, question(QStringLiteral("Bilan.csv")), Icone::Question, Boutons::OuiNon, Reponse::Oui);
    clic(w.get(), QStringLiteral("Btn_CSV"));
    const QString chemin = ctx().dossierDocuments + QStringLiteral("Bilan.csv");
    EXPECT_EQ(seam.lancements(), QStringList{chemin});
    EXPECT_EQ(litCSV(chemin, QStringLiteral(";")),
              (QList<QStringList>{{QStringLiteral("%"), QStringLiteral("Moyennes générales")},
                                  {QStringLiteral("78"), QStringLiteral("soit 31 points sur 40 possibles"), QStringLiteral("Léa"), QStringLiteral("oooooooo")},
                                  {QStringLiteral("70"), QStringLiteral("soit 14 points sur 20 possibles"), QStringLiteral("Théo"), QStringLiteral("ooooooo")},
                                  {QStringLiteral("40"), QStringLiteral("soit 8 points sur 20 possibles"), QStringLiteral("Zoé"), QStringLiteral("oooo")}}));
    // With a tab and the novels' count.
    separateur(QStringLiteral("0"));
    clic(w.get(), QStringLiteral("Option_Res(5)"));
    seam.attendMessage(question(QStringLiteral("Bilan.csv")), Reponse::Non);
    clic(w.get(), QStringLiteral("Btn_CSV"));
    const auto r = litCSV(chemin, QStringLiteral("\t"));
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0], (QStringList{QStringLiteral("%"), QStringLiteral("Nombre de romans (lus ou en cours)")}));
    EXPECT_EQ(r[1], (QStringList{QStringLiteral("100"), QStringLiteral("(soit 2 roman(s) contre 2 pour celui qui en a lu le plus)"),
                                 QStringLiteral("Théo"), QStringLiteral("oooooooooo")}));
    EXPECT_EQ(seam.lancements().size(), 1);
}

TEST_F(Resultats, ExportGeneralParSeparateur)
{
    classe();
    ecritIndex(d, {{kPetitPrince, QStringLiteral("Le Petit Prince ; suite")}, {kMisérables, QStringLiteral("Les Misérables, tome 1")}});
    // A pupil of another group without a group record, and an empty line.
    d.ecrit(ctx().dossierEtablissement + QStringLiteral("1200_elv.txt"),
            QStringLiteral("[_NOM]Maëlle\r\n[_AFA]\r\n\r\n[DT]20121105|[FC]201oka6_77B2.zip|[DET]j0p1-f2--|[SC]66\r\n"));
    const QString chemin = ctx().dossierDocuments + QStringLiteral("Bilans_Général_OKA6.csv");
    auto w = ouvre();
    struct Cas {
        QString reglage, sep, romanPP, romanM;
    } cas[] = {
        {QStringLiteral("2"), QStringLiteral(";"), QStringLiteral("Le Petit Prince, suite"), QStringLiteral("Les Misérables, tome 1")},
        {QStringLiteral("1"), QStringLiteral(","), QStringLiteral("Le Petit Prince ; suite"), QStringLiteral("Les Misérables ; tome 1")},
        {QStringLiteral(""), QStringLiteral("\t"), QStringLiteral("Le Petit Prince ; suite"), QStringLiteral("Les Misérables, tome 1")},
        {QStringLiteral("3"), QStringLiteral("|"), QStringLiteral("Le Petit Prince ; suite"), QStringLiteral("Les Misérables, tome 1")},
        {QStringLiteral("§ séparateur très long §"), QStringLiteral("§ séparateur très long §"), QStringLiteral("Le Petit Prince ; suite"),
         QStringLiteral("Les Misérables, tome 1")},
    };
    for (const Cas& k : cas) {
        separateur(k.reglage);
        seam.attendMessage(kCaption, question(QStringLiteral("Bilans_Général_OKA6.csv")), Icone::Question, Boutons::OuiNon,
                           Reponse::Non);
        clic(w.get(), QStringLiteral("Btn_Export_CSV"));
        const auto r = litCSV(chemin, k.sep);
        ASSERT_EQ(r.size(), 1 + 4 + 2 + 2 + 1) << k.reglage.toStdString();
        QStringList entete{QStringLiteral("Groupe"), QStringLiteral("Elève"), QStringLiteral("Date"), QStringLiteral("Roman"),
                           QStringLiteral("Chapitre"), QStringLiteral("Passage"), QStringLiteral("% réussite")};
        for (int i = 1; i <= 10; ++i)
            entete << QStringLiteral("Question %1").arg(i);
        EXPECT_EQ(r[0], entete);
        // Files in name order: 0500, 0503, 0507, 1200.
        EXPECT_EQ(r[1], (QStringList{QStringLiteral("CM2 Les Hiboux"), QStringLiteral("Léa"), QStringLiteral("01/03/2012"), k.romanPP,
                                     QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("80"), QStringLiteral(" Juste 0"), QString()}));
        EXPECT_EQ(r[5], (QStringList{QStringLiteral("CM2 Les Hiboux"), QStringLiteral("Théo"), QStringLiteral("01/03/2012"), k.romanPP,
                                     QStringLiteral("1"), QStringLiteral("unique"), QStringLiteral("100"), QStringLiteral(" Juste 0"),
                                     QStringLiteral(" Juste 1"), QString()}));
        EXPECT_EQ(r[6][3], k.romanM);
        EXPECT_EQ(r[6].mid(5), (QStringList{QStringLiteral("unique"), QStringLiteral("40"), QStringLiteral(" Oubli 0"), QStringLiteral(" Possible 1"), QString()}));
        EXPECT_EQ(r[8][5], QStringLiteral("2"));
        EXPECT_EQ(r[9], (QStringList{QString(), QStringLiteral("Maëlle"), QStringLiteral("05/11/2012"), k.romanM, QStringLiteral("2"),
                                     QStringLiteral("2"), QStringLiteral("66"), QStringLiteral(" Juste 0 Possible 1"), QStringLiteral(" Faux 2"),
                                     QString(), QString()}));
    }
}

TEST_F(Resultats, ExportGeneralSansAucuneFiche)
{
    auto w = ouvre();
    EXPECT_EQ(c<QLabel>(w.get(), QStringLiteral("Etiq_Complet"))->text(), QStringLiteral("Pas de résultat."));
    EXPECT_EQ(w->windowTitle(), kCaption);
    seam.attendMessage(kCaption, QStringLiteral("Aucun bilan n'a été trouvé"), Icone::Information, Boutons::Ok, Reponse::Ok);
    clic(w.get(), QStringLiteral("Btn_Export_CSV"));
    EXPECT_FALSE(d.existe(ctx().dossierDocuments + QStringLiteral("Bilans_Général_OKA6.csv")));
}

TEST_F(Resultats, BilanImprimeEtOuvreLHistogramme)
{
    classe();
    auto w = ouvre();
    seam.attendMessage(kCaption, QuestionOuvrirPDF(ctx().dossierDocuments), Icone::Question, Boutons::OuiNon, Reponse::Oui);
    clic(w.get(), QStringLiteral("Btn_Imprimer"));
    const QString pdf = ctx().dossierDocuments + QStringLiteral("Bilan.pdf");
    EXPECT_EQ(seam.lancements(), QStringList{pdf});
    QString sortie;
    EXPECT_TRUE(qpdfAccepte(pdf, &sortie)) << sortie.toStdString();
    const QString texte = texteExtrait(pdf);
    EXPECT_TRUE(texte.contains(kCaption));
    EXPECT_TRUE(texte.contains(QStringLiteral("Moyennes générales")));
    EXPECT_TRUE(texte.contains(QStringLiteral("78/100 - soit 31 points sur 40 possibles - Léa")));

    // The second bar is Théo's: his histogram, then the hand-over text is empty.
    QString vu;
    qsizetype feuilles = 0;
    seam.pilote(QStringLiteral("Bilan_Histogramme"), [&](QDialog* h) {
        vu = h->windowTitle();
        feuilles = static_cast<Bilan_Histogramme*>(h)->items().size();
        capture(h, QStringLiteral("histogramme_depuis_bilan"));
    });
    QTest::mouseClick(w->graphique()->etiquette(1), Qt::LeftButton);
    EXPECT_EQ(vu, QStringLiteral("OKA6 - Bilan de Théo"));
    EXPECT_EQ(feuilles, 2);
    EXPECT_TRUE(ctx().transfert.isEmpty());
    // And with the keyboard: Space on the focused bar.
    vu.clear();
    w->graphique()->etiquette(0)->setFocus();
    QTest::keyClick(w->graphique()->etiquette(0), Qt::Key_Space);
    EXPECT_EQ(vu, QStringLiteral("OKA6 - Bilan de Léa"));
    EXPECT_EQ(feuilles, 4);
    clic(w.get(), QStringLiteral("Btn_Quitter"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ctx().transfert.isEmpty());
}

TEST_F(Resultats, EcrituresImpossibles)
{
    classe();
    auto w = ouvre();
    const auto avant = instantane(ctx().dossierEtablissement);
    // Bilan.csv and Bilan.pdf held by something that cannot be replaced.
    QDir().mkpath(ctx().dossierDocuments + QStringLiteral("Bilan.csv"));
    QDir().mkpath(ctx().dossierDocuments + QStringLiteral("Bilan.pdf"));
    seam.attendMessage(kCaption, EchecEcriture(QStringLiteral("Bilan.csv"), ctx().dossierDocuments), Icone::Avertissement, Boutons::Ok,
                       Reponse::Ok);
    clic(w.get(), QStringLiteral("Btn_CSV"));
    seam.attendMessage(kCaption, EchecEcriture(QStringLiteral("Bilan.pdf"), ctx().dossierDocuments), Icone::Avertissement, Boutons::Ok,
                       Reponse::Ok);
    clic(w.get(), QStringLiteral("Btn_Imprimer"));
    // A documents folder that cannot be written (a file stands in its place).
    d.ecrit(d.racine() + QStringLiteral("fichier"), QStringLiteral("x"));
    ctx().dossierDocuments = d.racine() + QStringLiteral("fichier/");
    seam.attendMessage(EchecEcriture(QStringLiteral("Bilans_Général_OKA6.csv"), ctx().dossierDocuments), Reponse::Ok);
    clic(w.get(), QStringLiteral("Btn_Export_CSV"));
    EXPECT_TRUE(seam.lancements().isEmpty());
    EXPECT_EQ(instantane(ctx().dossierEtablissement), avant);
}

TEST_F(Resultats, EntreesAbimeesEtGroupeSansFiche)
{
    QFile::remove(ctx().dossierEtablissement + kGroupe + QStringLiteral("___grp.txt"));
    ecritEleve(d, kGroupe, 2, QStringLiteral("Inès"),
               {QStringLiteral("[DT]20120301|[FC]100oka6_3F0A.zip|[DET]j0-|[SC]abc"), QStringLiteral("[DT]20120302|[FC]1|[SC]150"),
                QStringLiteral("[DT]20120303"), QStringLiteral("[DT]20120304|[FC]10|[DET]zz-|[SC]70"),
                feuille(5, QStringLiteral("3F0A"), 1, 0, 90, QString(100000, QLatin1Char('j')))});
    const auto avant = instantane(ctx().dossierEtablissement);
    auto w = ouvre();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("OKA6 - Rallye lecture - Bilan du groupe "));
    EXPECT_EQ(rangees(w.get()), QStringList{QStringLiteral(" 80/100 - soit 16 points sur 20 possibles - Inès")});
    for (int n = 0; n < NOMBRE_STATISTIQUES; ++n)
        clic(w.get(), QStringLiteral("Option_Res(%1)").arg(n));
    seam.attendMessage(question(QStringLiteral("Bilans_Général_OKA6.csv")), Reponse::Non);
    clic(w.get(), QStringLiteral("Btn_Export_CSV"));
    const auto r = litCSV(ctx().dossierDocuments + QStringLiteral("Bilans_Général_OKA6.csv"), QStringLiteral(";"));
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[1][6], QStringLiteral("abc"));
    EXPECT_EQ(r[3], (QStringList{QString(), QStringLiteral("Inès"), QStringLiteral("03/03/2012"), QString(), QStringLiteral("1"),
                                 QString(), QString(), QString()}));
    EXPECT_EQ(r[5].size(), 8);
    EXPECT_EQ(r[5][7].size(), 100000 * 7);
    EXPECT_EQ(instantane(ctx().dossierEtablissement), avant);
}

TEST_F(Resultats, HistogrammeQuaranteCinqFeuilles)
{
    QStringList lignes;
    for (int i = 0; i < 45; ++i)
        lignes << feuille(i % 28 + 1, i < 30 ? QStringLiteral("3F0A") : QStringLiteral("77B2"), i % 3 == 2 ? 2 : 1, i, i * 2 + 10,
                          i % 5 == 0 ? QStringLiteral("j0-") : QStringLiteral("f0-"));
    ecritEleve(d, kGroupe, 4, QStringLiteral("Noé"), lignes);
    const auto avant = instantane(ctx().dossierEtablissement);
    ctx().transfert = QStringLiteral("[NOMFIC_BILAN]") + ctx().dossierEtablissement + QStringLiteral("0504_elv.txt") + CRLF
        + QStringLiteral("[NOM_ELEVE]Noé") + CRLF;
    Bilan_Histogramme w(ctx());
    w.resize(1000, 580);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("OKA6 - Bilan de Noé"));
    auto* romans = c<QListWidget>(&w, QStringLiteral("Liste_Romans"));
    ASSERT_EQ(romans->count(), 3);
    EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq(3)"))->text(), QStringLiteral("% de tout juste au premier passage"));
    // Newest at the top: 20, 20 and 5 bars.
    QStringList r = rangees(&w);
    ASSERT_EQ(r.size(), 20);
    EXPECT_EQ(r[0], LegendeHistogramme(w.items()[44]));
    EXPECT_EQ(r[0], QStringLiteral("17/03/2012 - Les Misérables, tome 1 - Ch : 45 - Passage : 2 - Score : 98%"));
    EXPECT_EQ(w.graphique()->etiquette(0)->property("det").toString(), QStringLiteral("f0-"));
    EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Total"))->text(), QStringLiteral("Moyenne générale : 54%"));
    EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Complet"))->text(), ExplicationStatistique(0));
    EXPECT_FALSE(visible(&w, QStringLiteral("Btn_Suivante")));
    capture(&w, QStringLiteral("histogramme_page_1"));
    clic(&w, QStringLiteral("Btn_Precedente"));
    clic(&w, QStringLiteral("Btn_Precedente"));
    r = rangees(&w);
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[4], LegendeHistogramme(w.items()[0]));
    EXPECT_FALSE(visible(&w, QStringLiteral("Btn_Precedente")));
    clic(&w, QStringLiteral("Btn_Suivante"));
    r = rangees(&w);
    ASSERT_EQ(r.size(), 20);
    EXPECT_EQ(r[0], LegendeHistogramme(w.items()[24]));

    // A click on a bar shows it in full and points at it.
    QTest::mouseClick(w.graphique()->etiquette(3), Qt::LeftButton);
    EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Complet"))->text(), LegendeHistogramme(w.items()[21]));
    QWidget* pointeur = c(&w, QStringLiteral("Pointeur"));
    EXPECT_TRUE(pointeur->isVisibleTo(&w));
    const QRect e = w.graphique()->etiquette(3)->geometry();
    EXPECT_NEAR(pointeur->geometry().center().y(), e.top() + e.height() / 2, 1);
    EXPECT_LT(pointeur->geometry().right(), e.left());
    capture(&w, QStringLiteral("histogramme_clic"));

    // The CSV file runs from the oldest to the newest, the average last.
    seam.attendMessage(QStringLiteral("OKA6 - Bilan de Noé"), question(QStringLiteral("Bilan.csv")), Icone::Question, Boutons::OuiNon,
                       Reponse::Non);
    clic(&w, QStringLiteral("Btn_CSV"));
    const auto csv = litCSV(ctx().dossierDocuments + QStringLiteral("Bilan.csv"), QStringLiteral(";"));
    ASSERT_EQ(csv.size(), 47);
    EXPECT_EQ(csv[0], (QStringList{QStringLiteral("Noé"), QStringLiteral("Roman"), QStringLiteral("Chapitre"), QStringLiteral("Passage"),
                                   QStringLiteral("% réussite"), QStringLiteral("Histogramme")}));
    EXPECT_EQ(csv[1], (QStringList{QStringLiteral("01/03/2012"), QStringLiteral("Le Petit Prince"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("10"), QStringLiteral("o")}));
    EXPECT_EQ(csv[45][1], QStringLiteral("Les Misérables, tome 1"));
    EXPECT_EQ(csv[46], (QStringList{QString(), QString(), QString(), QString(), QStringLiteral("Moyenne générale : 54%")}));

    // From the page shown: the PDF starts at its first bar.
    seam.attendMessage(QuestionOuvrirPDF(ctx().dossierDocuments), Reponse::Non);
    clic(&w, QStringLiteral("Btn_Imprimer"));
    const QString texte = texteExtrait(ctx().dossierDocuments + QStringLiteral("Bilan.pdf"));
    EXPECT_TRUE(texte.contains(LegendeHistogramme(w.items()[24])));
    EXPECT_FALSE(texte.contains(LegendeHistogramme(w.items()[25])));
    EXPECT_TRUE(texte.contains(QStringLiteral("Moyenne générale : 54%")));

    // One title, exactly; option 3 charts the perfect sheets only.
    romans->setCurrentRow(2);
    EXPECT_EQ(w.items().size(), 15);
    EXPECT_EQ(w.liste().size(), 15);
    clic(&w, QStringLiteral("Option_Res(3)"));
    EXPECT_TRUE(w.items().isEmpty());   // no 100 among these sheets
    EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Complet"))->text(), QStringLiteral("Pas de résultat."));
    EXPECT_TRUE(c<QLabel>(&w, QStringLiteral("Etiq_Total"))->text().isEmpty());
    EXPECT_FALSE(c<QPushButton>(&w, QStringLiteral("Btn_CSV"))->isEnabled());
    EXPECT_TRUE(visible(&w, QStringLiteral("Btn_CSV")));
    EXPECT_FALSE(c<QPushButton>(&w, QStringLiteral("Btn_Imprimer"))->isEnabled());
    clic(&w, QStringLiteral("Btn_Quitter"));
    EXPECT_TRUE(ctx().transfert.isEmpty());
    EXPECT_EQ(instantane(ctx().dossierEtablissement), avant);
}

TEST_F(Resultats, HistogrammeOptionsEtFicheAbsente)
{
    ecritEleve(d, kGroupe, 1, QStringLiteral("Léo"),
               {feuille(1, QStringLiteral("3F0A"), 1, 0, 80), feuille(2, QStringLiteral("3F0A"), 1, 1, 100), feuille(3, QStringLiteral("3F0A"), 1, 2, 90)});
    ctx().transfert = QStringLiteral("[NOMFIC_BILAN]") + ctx().dossierEtablissement + QStringLiteral("0501_ELV.TXT") + CRLF
        + QStringLiteral("[NOM_ELEVE]Léo") + CRLF;
    {
        Bilan_Histogramme w(ctx());
        w.show();
        EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Total"))->text(), QStringLiteral("Moyenne générale : 90%"));
        clic(&w, QStringLiteral("Option_Res(3)"));
        EXPECT_EQ(rangees(&w).size(), 1);
        EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Total"))->text(),
                  QStringLiteral("Pourcentage de scores à 100% au premier passage : 33%"));
        clic(&w, QStringLiteral("Option_Res(2)"));
        EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Complet"))->text(), QStringLiteral("Pas de résultat."));
    }
    ctx().transfert = QStringLiteral("[NOMFIC_BILAN]") + ctx().dossierEtablissement + QStringLiteral("0599_elv.txt") + CRLF
        + QStringLiteral("[NOM_ELEVE]Personne") + CRLF;
    Bilan_Histogramme w(ctx());
    w.show();
    auto* romans = c<QListWidget>(&w, QStringLiteral("Liste_Romans"));
    ASSERT_EQ(romans->count(), 1);
    EXPECT_EQ(romans->item(0)->text(), QStringLiteral("<Tous les titres>"));
    EXPECT_EQ(c<QLabel>(&w, QStringLiteral("Etiq_Complet"))->text(), QStringLiteral("Pas de résultat."));
    EXPECT_FALSE(c<QPushButton>(&w, QStringLiteral("Btn_Imprimer"))->isEnabled());
    capture(&w, QStringLiteral("histogramme_vide"));
}

TEST(Accueil, LeBoutonBilanOuvreLHistogrammeDeLEleveChoisi)
{
    Poste p;
    InteractionTest ui;
    QDir().mkpath(p.d.racine() + QStringLiteral("etablissement"));
    p.d.ecrit(QStringLiteral("etablissement/0001_elv.txt"),
              QStringLiteral("[_NOM]Léo\r\n[_AFA]\r\n[_MOP]\r\n[DT]20261201|[FC]100oka6_FFFF.zip|[DET]j0-|[SC]100\r\n"));
    auto w = p.accueil();
    InstalleFenetres(p.d.ctx());
    QString titre, transfert;
    ui.pilote(QStringLiteral("Bilan_Histogramme"), [&](QDialog* h) {
        titre = h->windowTitle();
        transfert = QStringLiteral("lu");
        EXPECT_EQ(static_cast<Bilan_Histogramme*>(h)->items().size(), 1);
    });
    QTest::mouseClick(w->plaque(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseClick(enfant<QWidget>(w.get(), QStringLiteral("Btn_Bilan")), Qt::LeftButton);
    EXPECT_EQ(titre, QStringLiteral("OKA6 - Bilan de Léo"));
    EXPECT_TRUE(p.d.ctx().transfert.isEmpty());
}

// Entries whose score is not a whole number from 0 to 100 stay out of the
// counts, and the window says how many were left out, for the title chosen.
TEST_F(Resultats, LesResultatsAbimesSontComptesEtAnnonces)
{
    ecritEleve(d, kGroupe, 0, QStringLiteral("Léa"),
               {feuille(1, QStringLiteral("3F0A"), 1, 0, 80),
                entree(QStringLiteral("20120302"), QStringLiteral("101oka6_3F0A.zip"), QStringLiteral("j0-"), QStringLiteral("abc")),
                entree(QStringLiteral("20120303"), QStringLiteral("102oka6_3F0A.zip"), QStringLiteral("j0-"), QStringLiteral("101")),
                QStringLiteral("[DT]20120304|[FC]100oka6_77B2.zip|[DET]j0-")});
    ecritEleve(d, kGroupe, 1, QStringLiteral("Théo"), {feuille(1, QStringLiteral("77B2"), 1, 0, 60)});
    auto w = ouvre();
    auto* abimes = c<QLabel>(w.get(), QStringLiteral("Etiq_Abimes"));
    ASSERT_NE(abimes, nullptr);
    EXPECT_TRUE(abimes->isVisibleTo(w.get()));
    EXPECT_EQ(abimes->text(),
              QStringLiteral("3 résultats abîmés ne sont pas comptés : leur note n'est pas un nombre entier de 0 à 100."));
    // Léa's one sound sheet is all that counts for her.
    EXPECT_TRUE(rangees(w.get()).contains(QStringLiteral(" 80/100 - soit 8 points sur 10 possibles - Léa")))
        << rangees(w.get()).join(QLatin1Char('\n')).toStdString();
    capture(w.get(), QStringLiteral("bilan_abimes"));
    // One title: only its damaged entries are told.
    auto* romans = c<QListWidget>(w.get(), QStringLiteral("Liste_Romans"));
    for (int i = 0; i < romans->count(); ++i)
        if (romans->item(i)->data(Qt::UserRole).toString().endsWith(kMisérables))
            romans->setCurrentRow(i);
    QCoreApplication::processEvents();
    EXPECT_EQ(abimes->text(),
              QStringLiteral("1 résultat abîmé n'est pas compté : sa note n'est pas un nombre entier de 0 à 100."));
    for (int i = 0; i < romans->count(); ++i)
        if (romans->item(i)->data(Qt::UserRole).toString().endsWith(kPetitPrince))
            romans->setCurrentRow(i);
    QCoreApplication::processEvents();
    EXPECT_TRUE(abimes->text().startsWith(QStringLiteral("2 résultats abîmés")));
    // Without damaged entries, nothing is said.
    ecritEleve(d, kGroupe, 0, QStringLiteral("Léa"), {feuille(1, QStringLiteral("3F0A"), 1, 0, 80)});
    auto sain = ouvre();
    EXPECT_FALSE(c<QLabel>(sain.get(), QStringLiteral("Etiq_Abimes"))->isVisibleTo(sain.get()));
}
