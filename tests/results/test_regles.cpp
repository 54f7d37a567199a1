// The counting rules, ranking lines, paging and CSV rows of the results
// windows, as tables.
#include "Bilans.h"

#include "Donnees.h"
#include "ImpressionQt.h"
#include "LigneCSV.h"

#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {

// A group of pupils, each a list of result lines, as the window reads it.
GroupeBilan groupe(const QList<QStringList>& eleves)
{
    GroupeBilan g;
    g.code = QStringLiteral("04");
    for (int i = 0; i < eleves.size(); ++i) {
        g.eleves[i].existe = true;
        g.eleves[i].resultats = eleves[i];
    }
    return g;
}

std::array<QString, ELEVES_PAR_GROUPE> noms()
{
    std::array<QString, ELEVES_PAR_GROUPE> n;
    for (int i = 0; i < ELEVES_PAR_GROUPE; ++i)
        n[i] = QStringLiteral("Élève %1").arg(i + 1);
    return n;
}

QStringList statistique(const QList<QStringList>& eleves, int n, const QString& cle = CLE_TOUT)
{
    return CalculeStatistique(ListeTravail(groupe(eleves), cle), n, noms());
}

QStringList scores(std::initializer_list<int> s, int passe = 1)
{
    QStringList l;
    int jour = 1;
    for (int v : s) {
        l << feuille(jour, QStringLiteral("3F0A"), passe, jour, v);
        ++jour;
    }
    return l;
}

} // namespace

TEST(Statistiques, MoyennesArrondiesApresChaqueAjout)
{
    struct Cas {
        QStringList feuilles;
        QString ligne;   // empty: no line
    } cas[] = {
        {scores({80, 75, 60, 90}), QStringLiteral(" 78/100 - soit 31 points sur 40 possibles - Élève 1")},
        {scores({75}), QStringLiteral(" 80/100 - soit 8 points sur 10 possibles - Élève 1")},
        {scores({85}), QStringLiteral(" 80/100 - soit 8 points sur 10 possibles - Élève 1")},
        {scores({100, 100}), QStringLiteral("100/100 - soit 20 points sur 20 possibles - Élève 1")},
        {scores({5}), QString()},
        {scores({5, 5, 0, 4}), QString()},
        {scores({0}), QString()},
        {scores({15}), QStringLiteral(" 20/100 - soit 2 points sur 10 possibles - Élève 1")},
        {scores({5, 15}), QStringLiteral(" 10/100 - soit 2 points sur 20 possibles - Élève 1")},
        // 2.5 gives 2, then 4.5 gives 4.
        {scores({25, 25}), QStringLiteral(" 20/100 - soit 4 points sur 20 possibles - Élève 1")},
    };
    for (const Cas& c : cas) {
        const QStringList items = statistique({c.feuilles}, 0);
        if (c.ligne.isEmpty())
            EXPECT_TRUE(items.isEmpty()) << c.feuilles.join(QLatin1Char(' ')).toStdString();
        else
            EXPECT_EQ(items, QStringList{c.ligne});
    }
}

TEST(Statistiques, PassagesEtToutJuste)
{
    // First pass 40 and 100 (all right), a second pass 80, a single pass 60
    // with a possible answer only (all right too).
    const QStringList a{feuille(1, QStringLiteral("3F0A"), 1, 0, 40, QStringLiteral("j0-f1-")),
                        feuille(2, QStringLiteral("3F0A"), 2, 0, 80, QStringLiteral("j0-o2-")),
                        feuille(3, QStringLiteral("3F0A"), 1, 1, 100, QStringLiteral("j0-j1-")),
                        feuille(4, QStringLiteral("3F0A"), 3, 2, 60, QStringLiteral("p0-j1-"))};
    // Only first passes: nothing for options 2 and 4.
    const QStringList b{feuille(1, QStringLiteral("3F0A"), 1, 0, 90, QStringLiteral("j0-o1-")),
                        feuille(2, QStringLiteral("3F0A"), 1, 1, 70, QStringLiteral("f0-"))};
    struct Cas {
        int n;
        QStringList lignes;
    } cas[] = {
        {0, {QStringLiteral(" 70/100 - soit 28 points sur 40 possibles - Élève 1"),
             QStringLiteral(" 80/100 - soit 16 points sur 20 possibles - Élève 2")}},
        // 4 + 10 = 14, + 6 = 20: 3 first (and single) passes.
        {1, {QStringLiteral(" 67/100 - soit 20 points sur 30 possibles - Élève 1"),
             QStringLiteral(" 80/100 - soit 16 points sur 20 possibles - Élève 2")}},
        {2, {QStringLiteral(" 80/100 - soit 8 points sur 10 possibles - Élève 1")}},
        {3, {QStringLiteral("  0/100 - soit 0 juste(s) du premier coup pour 2 réalisé(s) - Élève 2"),
             QStringLiteral(" 67/100 - soit 2 juste(s) du premier coup pour 3 réalisé(s) - Élève 1")}},
        {4, {QStringLiteral("  0/100 - soit 0 juste(s) du premier coup pour 1 réalisé(s) - Élève 1")}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(statistique({a, b}, c.n), c.lignes) << "option " << c.n;
    EXPECT_TRUE(statistique({b}, 2).isEmpty());
    EXPECT_TRUE(statistique({b}, 4).isEmpty());
}

TEST(Statistiques, PourcentagesDeToutJusteAuxLimites)
{
    auto sheets = [](int justes, int total) {
        QStringList l;
        for (int i = 0; i < total; ++i)
            l << feuille(i + 1, QStringLiteral("3F0A"), 1, i, 50, i < justes ? QStringLiteral("j0-") : QStringLiteral("f0-"));
        return l;
    };
    struct Cas {
        int justes, total;
        const char* p;
    } cas[] = {{1, 8, " 13"}, {3, 8, " 38"}, {1, 3, " 33"}, {2, 3, " 67"}, {0, 1, "  0"}, {5, 5, "100"}, {1, 200, "  1"}, {1, 201, "  0"}};
    for (const Cas& c : cas) {
        const QStringList l = statistique({sheets(c.justes, c.total)}, 3);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0], QString::fromLatin1(c.p) + QStringLiteral("/100 - soit %1 juste(s) du premier coup pour %2 réalisé(s) - Élève 1")
                               .arg(c.justes).arg(c.total));
    }
}

TEST(Statistiques, RomansEtChapitres)
{
    // Two chapters of one novel with one second pass, one chapter of another.
    const QStringList lea{feuille(1, QStringLiteral("3F0A"), 1, 0, 40), feuille(2, QStringLiteral("3F0A"), 2, 0, 90),
                          feuille(3, QStringLiteral("3F0A"), 1, 1, 70), feuille(4, QStringLiteral("77B2"), 1, 0, 80)};
    const QStringList tom{feuille(1, QStringLiteral("3F0A"), 3, 0, 100)};
    EXPECT_EQ(statistique({lea, tom}, 5),
              (QStringList{QStringLiteral(" 50/100 - (soit 1 roman(s) contre 2 pour celui qui en a lu le plus) - Élève 2"),
                           QStringLiteral("100/100 - (soit 2 roman(s) contre 2 pour celui qui en a lu le plus) - Élève 1")}));
    EXPECT_EQ(statistique({lea, tom}, 6),
              (QStringList{QStringLiteral(" 33/100 - (soit 1 quest. contre 3 pour celui qui en a fait le plus) - Élève 2"),
                           QStringLiteral("100/100 - (soit 3 quest. contre 3 pour celui qui en a fait le plus) - Élève 1")}));
}

TEST(Statistiques, TitreChoisiEtClassement)
{
    const QStringList a{feuille(1, QStringLiteral("3F0A"), 1, 0, 90), feuille(2, QStringLiteral("77B2"), 1, 0, 30)};
    const QStringList b{feuille(1, QStringLiteral("77B2"), 1, 0, 60)};
    const QStringList c{feuille(1, QStringLiteral("3F0A"), 1, 0, 60)};
    // Only the entries whose line holds the archive name.
    EXPECT_EQ(ListeTravail(groupe({a, b, c}), QStringLiteral("oka6_77B2.zip")),
              (QStringList{QStringLiteral("[ELV]0400|") + a[1], QStringLiteral("[ELV]0401|") + b[0]}));
    EXPECT_EQ(ListeTravail(groupe({a, b, c}), CLE_TOUT).size(), 4);
    // Ascending text order; equal percentages follow the rest of their text
    // ("12 points" before "6 points").
    EXPECT_EQ(statistique({c, a, b}, 0),
              (QStringList{QStringLiteral(" 60/100 - soit 12 points sur 20 possibles - Élève 2"),
                           QStringLiteral(" 60/100 - soit 6 points sur 10 possibles - Élève 1"),
                           QStringLiteral(" 60/100 - soit 6 points sur 10 possibles - Élève 3")}));
    QList<int> eleves;
    CalculeStatistique(ListeTravail(groupe({c, a, b}), CLE_TOUT), 0, noms(), &eleves);
    EXPECT_EQ(eleves, (QList<int>{1, 0, 2}));
}

TEST(Statistiques, CompteursLarges)
{
    // 40 000 sheets overflow 16-bit counters; the totals stay right.
    QStringList beaucoup;
    for (int i = 0; i < 40000; ++i)
        beaucoup << feuille(1, QStringLiteral("3F0A"), 1, 0, 100);
    EXPECT_EQ(statistique({beaucoup}, 0),
              QStringList{QStringLiteral("100/100 - soit 400000 points sur 400000 possibles - Élève 1")});
    EXPECT_EQ(statistique({beaucoup}, 6),
              QStringList{QStringLiteral("100/100 - (soit 40000 quest. contre 40000 pour celui qui en a fait le plus) - Élève 1")});
    EXPECT_EQ(statistique({beaucoup}, 3),
              QStringList{QStringLiteral("100/100 - soit 40000 juste(s) du premier coup pour 40000 réalisé(s) - Élève 1")});
}

TEST(Statistiques, PourcentageSurTroisCaracteres)
{
    EXPECT_EQ(Pourcentage3(77.5), QStringLiteral(" 78"));
    EXPECT_EQ(Pourcentage3(0.5), QStringLiteral("  1"));
    EXPECT_EQ(Pourcentage3(5), QStringLiteral("  5"));
    EXPECT_EQ(Pourcentage3(100), QStringLiteral("100"));
    EXPECT_EQ(Pourcentage3(999.4), QStringLiteral("999"));
    EXPECT_EQ(Pourcentage3(999.5), QStringLiteral("###"));
    EXPECT_EQ(ValeurClassement(QStringLiteral(" 78/100 - soit")), 78);
    EXPECT_EQ(ValeurClassement(QStringLiteral("###/100 - soit")), 0);
}

TEST(Statistiques, EntreesAbimees)
{
    QString longue = feuille(9, QStringLiteral("3F0A"), 1, 0, 70, QString(100000, QLatin1Char('j')));
    const QStringList lignes{
        entree(QStringLiteral("20120301"), QStringLiteral("100oka6_3F0A.zip"), QStringLiteral("j0-"), QStringLiteral("abc")),
        entree(QStringLiteral("20120302"), QStringLiteral("100oka6_3F0A.zip"), QStringLiteral("j0-"), QStringLiteral("150")),
        entree(QStringLiteral("20120303"), QStringLiteral("100oka6_3F0A.zip"), QStringLiteral("j0-"), QString()),
        QStringLiteral("[DT]20120304"),
        QStringLiteral("[DT]20120305|[FC]1|[SC]50"),
        entree(QStringLiteral("20120306"), QStringLiteral("100oka6_3F0A.zip"), QStringLiteral("xyz-"), QStringLiteral("30")),
        longue,
        QStringLiteral("[DT]|[FC]|[DET]|[SC]-5"),
    };
    // Counted: 50 ([FC] too short), 30 (unknown letters, all right), 70.
    EXPECT_EQ(statistique({lignes}, 0), QStringList{QStringLiteral(" 50/100 - soit 15 points sur 30 possibles - Élève 1")});
    EXPECT_EQ(statistique({lignes}, 3),
              QStringList{QStringLiteral("100/100 - soit 3 juste(s) du premier coup pour 3 réalisé(s) - Élève 1")});
    // A code too short names no novel.
    EXPECT_EQ(statistique({lignes}, 5),
              QStringList{QStringLiteral("100/100 - (soit 1 roman(s) contre 1 pour celui qui en a lu le plus) - Élève 1")});
    for (int n = 0; n < NOMBRE_STATISTIQUES; ++n)
        statistique({lignes}, n);
    EXPECT_EQ(ScoreFeuille(QStringLiteral("100")), 100);
    EXPECT_EQ(ScoreFeuille(QStringLiteral("0")), 0);
    EXPECT_EQ(ScoreFeuille(QStringLiteral("101")), -1);
    EXPECT_EQ(ScoreFeuille(QStringLiteral("7.5")), -1);
    EXPECT_EQ(ScoreFeuille(QStringLiteral("0100")), -1);
}

TEST(Statistiques, LignesDeResultat)
{
    const Resultat r = LisResultat(QStringLiteral("[DT]20120315|[FC]102oka6_3F0A.zip|[DET]j0-f1o2-j0j3-|[SC]75"));
    EXPECT_EQ(r.date, QStringLiteral("20120315"));
    EXPECT_EQ(r.code, QStringLiteral("102oka6_3F0A.zip"));
    EXPECT_EQ(r.detail, QStringLiteral("j0-f1o2-j0j3-"));
    EXPECT_EQ(r.score, QStringLiteral("75"));
    EXPECT_EQ(NumeroQuestionnaire(r.code), QStringLiteral("3F0A"));
    EXPECT_EQ(ChapitreAffiche(r.code), 3);
    EXPECT_EQ(PassageAffiche(QStringLiteral("302oka6_3F0A.zip")), QStringLiteral("unique"));
    EXPECT_EQ(DateAffichee(QStringLiteral("20120315")), QStringLiteral("15/03/2012"));
    EXPECT_EQ(DateAffichee(QStringLiteral("2012")), QStringLiteral("2012"));
}

TEST(ListeTitres, TousLesTitresPuisOrdreAlphabetique)
{
    Titres t;
    t.ajoute(QStringLiteral("oka6_3F0A.zip"), QStringLiteral("Zazie dans le métro"));
    t.ajoute(QStringLiteral("oka6_77B2.zip"), QStringLiteral("20 000 lieues sous les mers, un titre bien trop long"));
    t.ajoute(QStringLiteral("oka6_AAAA.zip"), QStringLiteral("les Misérables"));
    const QStringList a{feuille(1, QStringLiteral("3F0A"), 1, 0, 50), feuille(2, QStringLiteral("AAAA"), 1, 0, 50),
                        QStringLiteral("[DT]20120101|[FC]|[SC]50")};
    const QStringList b{feuille(1, QStringLiteral("77B2"), 1, 0, 50), feuille(2, QStringLiteral("3f0a"), 1, 0, 50),
                        feuille(3, QStringLiteral("9999"), 1, 0, 50)};
    // Codes of three characters or fewer: not empty, so kept; from their
    // fourth character they name the empty archive, once.
    const QStringList c{QStringLiteral("[DT]20120101|[FC]102|[SC]50"), QStringLiteral("[DT]20120102|[FC]3|[SC]50")};
    const QStringList l = ListeTitres({&a, &b, &c}, t);
    EXPECT_EQ(l, (QStringList{
                     QStringLiteral("<Tous les titres>             |tout"),
                     // The empty name: an empty title, padded, and an empty key.
                     QString(30, QLatin1Char(' ')) + QStringLiteral("|"),
                     // Not in the index: an empty title, padded.
                     QString(30, QLatin1Char(' ')) + QStringLiteral("|oka6_9999.zip"),
                     QStringLiteral("20 000 lieues sous les mers, u|oka6_77B2.zip"),
                     QStringLiteral("les Misérables                |oka6_AAAA.zip"),
                     QStringLiteral("Zazie dans le métro           |oka6_3F0A.zip"),
                 }));
    EXPECT_EQ(CleElementTitre(l[3]), QStringLiteral("oka6_77B2.zip"));
    EXPECT_EQ(CleElementTitre(l[1]), QString());
    EXPECT_EQ(CleElementTitre(l[0]), CLE_TOUT);
}

TEST(Pagination, VingtEtUnEtQuaranteCinqLignes)
{
    auto suite = [](int from, int to) {
        QList<int> l;
        for (int i = from; i >= to; --i)
            l << i;
        return l;
    };
    Pagination p;
    p.commence(21);
    EXPECT_EQ(p.page(), suite(20, 1));
    EXPECT_TRUE(p.precedenteVisible());
    EXPECT_FALSE(p.suivanteVisible());
    EXPECT_EQ(p.page(), suite(0, 0));
    EXPECT_FALSE(p.precedenteVisible());
    EXPECT_TRUE(p.suivanteVisible());
    EXPECT_EQ(p.pageAuDessus(), suite(20, 1));
    EXPECT_FALSE(p.suivanteVisible());

    p.commence(45);
    EXPECT_EQ(p.page(), suite(44, 25));
    EXPECT_EQ(p.page(), suite(24, 5));
    EXPECT_TRUE(p.suivanteVisible());
    EXPECT_EQ(p.page(), suite(4, 0));
    EXPECT_FALSE(p.precedenteVisible());
    EXPECT_EQ(p.pageAuDessus(), suite(24, 5));
    EXPECT_EQ(p.position(), 4);
    EXPECT_EQ(p.pageAuDessus(), suite(44, 25));
    EXPECT_FALSE(p.suivanteVisible());

    p.commence(0);
    EXPECT_TRUE(p.page().isEmpty());
    EXPECT_FALSE(p.precedenteVisible());
    EXPECT_FALSE(p.suivanteVisible());
}

TEST(Barres, CouleursEtGeometrie)
{
    struct Cas {
        int v;
        QColor c;
    } cas[] = {{0, QColor(255, 128, 128)},   {19, QColor(255, 128, 128)}, {20, QColor(255, 192, 128)},
               {39, QColor(255, 192, 128)},  {40, QColor(255, 255, 128)}, {59, QColor(255, 255, 128)},
               {60, QColor(128, 255, 128)},  {79, QColor(128, 255, 128)}, {80, QColor(128, 255, 255)},
               {100, QColor(128, 255, 255)}, {-1, QColor(128, 255, 255)}};
    for (const Cas& c : cas)
        EXPECT_EQ(CouleurBarre(c.v), c.c) << c.v;
    // A label of 255 x 17 at (18, 34): 100 twips of 255 is 7 pixels of 17.
    for (const QRect& e : {QRect(18, 34, 600, 17), QRect(10, 0, 300, 9), QRect(0, 100, 2400, 68)}) {
        const QRect b = GeometrieBarre(e, 85);
        EXPECT_EQ(b.left(), e.left());
        EXPECT_EQ(b.width(), e.width() * 85 / 100);
        EXPECT_NEAR(b.height(), e.height() * 100.0 / 255.0, 1.0);
        EXPECT_GE(b.top(), e.top());
        EXPECT_LE(b.bottom(), e.bottom());
        EXPECT_EQ(b.top() - e.top(), 2 * (e.height() - b.height()) / 3);
        EXPECT_EQ(GeometrieBarre(e, 150).width(), e.width());
        EXPECT_EQ(GeometrieBarre(e, -4).width(), 0);
    }
}

TEST(CSV, RangeesDuClassement)
{
    const QStringList items{QStringLiteral(" 25/100 - soit 5 points sur 20 possibles - Tom"),
                            QStringLiteral(" 78/100 - soit 31 points sur 40 possibles - Léa")};
    const QStringList r = RangeesBilanCSV(items, 0);
    EXPECT_EQ(r, (QStringList{QStringLiteral("%|Moyennes générales"),
                              QStringLiteral("78|soit 31 points sur 40 possibles|Léa|oooooooo"),
                              QStringLiteral("25|soit 5 points sur 20 possibles|Tom|oo")}));
    EXPECT_EQ(LigneCSV(r[1], QStringLiteral(";")), QStringLiteral("78;soit 31 points sur 40 possibles;Léa;oooooooo"));
    EXPECT_EQ(BarreLettres(25), QStringLiteral("oo"));
    EXPECT_EQ(BarreLettres(35), QStringLiteral("oooo"));
    EXPECT_EQ(BarreLettres(4), QString());
}

TEST(CSV, RangeesGeneralesParSeparateur)
{
    Titres t;
    t.ajoute(QStringLiteral("oka6_3F0A.zip"), QStringLiteral("Un, deux ; trois\tquatre"));
    const QString ligne = entree(QStringLiteral("20120315"), QStringLiteral("302oka6_3F0A.zip"), QStringLiteral("j0-f1o2-p3-"),
                                 QStringLiteral("75"));
    const QString r = RangeeGenerale(QStringLiteral("CM2 b"), QStringLiteral("Zoé"), ligne, t);
    EXPECT_EQ(r, QStringLiteral("CM2 b|Zoé|15/03/2012|Un, deux ; trois\tquatre|3|unique|75| Juste 0| Faux 1 Oubli 2| Possible 3|"));
    struct Cas {
        QString sep;
        QString attendu;
    } cas[] = {
        {QStringLiteral(","), QStringLiteral("CM2 b,Zoé,15/03/2012,Un ; deux ; trois\tquatre,3,unique,75, Juste 0, Faux 1 Oubli 2, Possible 3,")},
        {QStringLiteral(";"), QStringLiteral("CM2 b;Zoé;15/03/2012;Un, deux, trois\tquatre;3;unique;75; Juste 0; Faux 1 Oubli 2; Possible 3;")},
        {QStringLiteral("\t"), QStringLiteral("CM2 b\tZoé\t15/03/2012\tUn, deux ; trois ; quatre\t3\tunique\t75\t Juste 0\t Faux 1 Oubli 2\t Possible 3\t")},
        {QStringLiteral("|"), r},
        {QStringLiteral("<->"), QStringLiteral("CM2 b<->Zoé<->15/03/2012<->Un, deux ; trois\tquatre<->3<->unique<->75<-> Juste 0<-> Faux 1 Oubli 2<-> Possible 3<->")},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(LigneCSV(r, c.sep), c.attendu) << c.sep.toStdString();
    EXPECT_EQ(EnTeteGeneral(QStringLiteral(";")),
              QStringLiteral("Groupe;Elève;Date;Roman;Chapitre;Passage;% réussite;Question 1;Question 2;Question 3;Question 4;"
                             "Question 5;Question 6;Question 7;Question 8;Question 9;Question 10"));
}

TEST(Histogramme, LignesMoyennesEtFiltre)
{
    Titres t;
    t.ajoute(QStringLiteral("oka6_3F0A.zip"), QStringLiteral("Le Petit Prince"));
    const QStringList l{feuille(1, QStringLiteral("3F0A"), 1, 0, 80, QStringLiteral("j0-f1-")),
                        feuille(2, QStringLiteral("3F0A"), 1, 1, 100, QStringLiteral("j0-")),
                        feuille(3, QStringLiteral("77B2"), 1, 0, 90, QStringLiteral("j0-o1-"))};
    Histogramme h = CalculeHistogramme(l, CLE_TOUT, 0, t);
    EXPECT_EQ(h.items, (QStringList{QStringLiteral("01/03/2012|Le Petit Prince|Ch : 1|Passage : 1|Score : 80|j0-f1-"),
                                    QStringLiteral("02/03/2012|Le Petit Prince|Ch : 2|Passage : 1|Score : 100|j0-"),
                                    QStringLiteral("03/03/2012||Ch : 1|Passage : 1|Score : 90|j0-o1-")}));
    EXPECT_EQ(h.total, QStringLiteral("Moyenne générale : 90%"));
    h = CalculeHistogramme(l, CLE_TOUT, 3, t);
    EXPECT_EQ(h.items.size(), 1);
    EXPECT_EQ(h.total, QStringLiteral("Pourcentage de scores à 100% au premier passage : 33%"));
    EXPECT_TRUE(CalculeHistogramme(l, CLE_TOUT, 2, t).items.isEmpty());
    EXPECT_TRUE(CalculeHistogramme(l, CLE_TOUT, 4, t).total.isEmpty());
    // The title filter compares the archive name exactly.
    EXPECT_EQ(CalculeHistogramme(l, QStringLiteral("oka6_3F0A.zip"), 0, t).items.size(), 2);
    EXPECT_EQ(CalculeHistogramme(l, QStringLiteral("oka6_3f0a.zip"), 0, t).items.size(), 0);
    EXPECT_EQ(CalculeHistogramme(l, QStringLiteral("3F0A"), 0, t).items.size(), 0);
    // An average of 0 shows no digit.
    EXPECT_EQ(CalculeHistogramme({feuille(1, QStringLiteral("3F0A"), 1, 0, 0)}, CLE_TOUT, 0, t).total,
              QStringLiteral("Moyenne générale : %"));
    EXPECT_EQ(CalculeHistogramme(scores({50, 55}, 2), CLE_TOUT, 2, t).total, QStringLiteral("Moyenne au second passage : 53%"));
    EXPECT_EQ(FormatDiese(0.4), QString());
    EXPECT_EQ(FormatDiese(52.5), QStringLiteral("53"));

    const QString item = h.items.isEmpty() ? QString() : CalculeHistogramme(l, CLE_TOUT, 0, t).items[0];
    EXPECT_EQ(LegendeHistogramme(item), QStringLiteral("01/03/2012 - Le Petit Prince - Ch : 1 - Passage : 1 - Score : 80%"));
    EXPECT_EQ(DetailHistogramme(item), QStringLiteral("j0-f1-"));
    EXPECT_EQ(ScoreHistogramme(item), 80);
    EXPECT_EQ(RangeesHistogrammeCSV(CalculeHistogramme(l, CLE_TOUT, 0, t).items, QStringLiteral("Léa"),
                                    QStringLiteral("Moyenne générale : 90%")),
              (QStringList{QStringLiteral("Léa|Roman|Chapitre|Passage|% réussite|Histogramme"),
                           QStringLiteral("01/03/2012|Le Petit Prince|1|1|80|oooooooo"),
                           QStringLiteral("02/03/2012|Le Petit Prince|2|1|100|oooooooooo"),
                           QStringLiteral("03/03/2012||1|1|90|ooooooooo"),
                           QStringLiteral("||||Moyenne générale : 90%")}));
}
