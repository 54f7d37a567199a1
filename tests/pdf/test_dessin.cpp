// Colours, line styles, drawing modes, lines and shapes.
#include "OutilsPDF.h"

using namespace oka;
using namespace oka::test;

// Drives the colour, line and shape calls of wsPDF and checks three things: the colour strings and
// position the object reports, the operators written into the page, and, for some shapes, the
// pixels of the rendered page. Drawing calls come first and contenu() then returns the page as a
// list of lines, so an expected list also fixes the order of the operators. Positions are given
// from the top of the page while the file counts from the bottom, so a y of 100 on an 842-point
// page is expected as 742.
class Dessin : public EcriturePDF {
protected:
    // Setting the orientation gives a whole-number page height, so the expected values stay exact:
    // y = 40 becomes 802.00. The page is already open when the reference is returned.
    wsPDF& page()
    {
        wsPDF& p = nouveau();
        p.PDFOrientation(1);   // 595 x 842
        p.PDFBeginDoc();
        return p;
    }
};

TEST_F(Dessin, TroisFormesDeCouleur)
{
    wsPDF& p = nouveau();
    struct Cas {
        double valeur;
        const char* composantes;
    };
    // A packed number holds red in its low byte and blue in its high one: 255 is pure red and
    // 16711680 (0xFF0000) is pure blue. The last case shows that the fraction is dropped: 8421504
    // is 0x808080, and 128 / 255 gives 0.502 three times, while rounding up would make red 129, or
    // 0.506.
    const Cas packees[] = {{255, "1.000 0.000 0.000"},        {65280, "0.000 1.000 0.000"},
                           {16711680, "0.000 0.000 1.000"},   {65535, "1.000 1.000 0.000"},
                           {16711935, "1.000 0.000 1.000"},   {16776960, "0.000 1.000 1.000"},
                           {0, "0.000 0.000 0.000"},          {16777215, "1.000 1.000 1.000"},
                           {8421504.9, "0.502 0.502 0.502"}};
    for (const Cas& c : packees) {
        p.PDFSetDrawColor(c.valeur);
        // Shapes and text are painted with the fill operator rg, lines with the stroke operator
        // RG, so the same components must come back with a different ending.
        EXPECT_EQ(p.PDFGetDrawColor(), QString::fromLatin1(c.composantes) + " rg");
        p.PDFSetTextColor(c.valeur);
        EXPECT_EQ(p.PDFGetTextColor(), QString::fromLatin1(c.composantes) + " rg");
        p.PDFSetLineColor(c.valeur);
        EXPECT_EQ(p.PDFGetLineColor(), QString::fromLatin1(c.composantes) + " RG");
    }
    // Unlike the packed number, the HTML form reads red first. Upper and lower case digits are
    // both accepted.
    p.PDFSetLineColor(QStringLiteral("#00FF00"));
    EXPECT_EQ(p.PDFGetLineColor(), QStringLiteral("0.000 1.000 0.000 RG"));
    p.PDFSetDrawColor(QStringLiteral("#ff8000"));
    EXPECT_EQ(p.PDFGetDrawColor(), QStringLiteral("1.000 0.502 0.000 rg"));
    // Those six characters are "000#FF", read in pairs: "00" gives red 0, "0#" counts as green 0
    // and "FF" gives blue 255.
    p.PDFSetTextColor(QStringLiteral("#FF"));   // the last six of "000000#FF"
    EXPECT_EQ(p.PDFGetTextColor(), QStringLiteral("0.000 0.000 1.000 rg"));
    p.PDFSetLineColor(QList<double>{255, 128, 0});
    EXPECT_EQ(p.PDFGetLineColor(), QStringLiteral("1.000 0.502 0.000 RG"));
    p.PDFSetDrawColor(QList<double>{0, 0, 51});
    EXPECT_EQ(p.PDFGetDrawColor(), QStringLiteral("0.000 0.000 0.200 rg"));

    for (const QString& refuse : {QStringLiteral("red"), QStringLiteral("")}) {
        ui_->attendMessage(QStringLiteral("Couleur HTMl - wsPDF 4.0"),
                           QStringLiteral("Code couleur HTMl invalide ") + refuse
                               + QStringLiteral(".\r\nLa couleur utilisée sera le noir."),
                           Icone::Erreur, Boutons::Ok, Reponse::Ok);
        // White goes in first so that black afterwards proves the fallback was applied, and not
        // that an earlier colour was kept.
        p.PDFSetTextColor(QStringLiteral("#FFFFFF"));
        p.PDFSetTextColor(refuse);
        EXPECT_EQ(p.PDFGetTextColor(), QStringLiteral("0.000 0.000 0.000 rg"));
    }
    // Setting a colour writes nothing into the page.
    p.PDFBeginDoc();
    p.PDFSetDrawColor(255);
    p.PDFSetLineColor(255);
    p.PDFSetTextColor(255);
    EXPECT_TRUE(contenu().isEmpty());
}

TEST_F(Dessin, StylesDeLigne)
{
    wsPDF& p = page();
    // Dash patterns for the style codes 0 to 3, in points, as they must stand in the page when the
    // unit is the point.
    const std::pair<int, const char*> points[] = {
        {0, "[] 0 d"}, {1, "[16 8 ] 0 d"}, {2, "[8 7 2 7 ] 0 d"}, {3, "[8 4 2 4 2 4 ] 0 d"}};
    for (const auto& [code, motif] : points) {
        p.PDFSetLineStyle(code);
        p.PDFDrawLine(10, 10 + code * 10, 100, 10 + code * 10);
    }
    // Computed with the unit in force when the style is set.
    p.PDFSetUnit(1);
    p.PDFSetLineStyle(1);
    // Back to points before drawing: the coordinates are then points, while the pattern must keep
    // the lengths worked out in millimetres.
    p.PDFSetUnit(0);
    p.PDFDrawLine(10, 90, 100, 90);
    p.PDFSetUnit(2);
    p.PDFSetLineStyle(3);
    p.PDFSetUnit(0);
    p.PDFDrawLine(10, 100, 100, 100);
    ui_->attendMessage(QStringLiteral("Style de Ligne - wsPDF 4.0"),
                       QStringLiteral("Code style de ligne incorrect : 8.\r\nLe style de ligne utilisé sera pSolid."),
                       Icone::Erreur, Boutons::Ok, Reponse::Ok);
    // The style before this one is dashed, so the solid pattern expected for this line can't be a
    // leftover.
    p.PDFSetLineStyle(8);
    p.PDFDrawLine(10, 200, 100, 200);
    const QList<QByteArray> l = contenu();
    // Index where the search for the next line's block starts. It moves just past each end marker,
    // after the block has been read; moving it earlier would skip a block.
    int depuis = 0;
    for (const auto& [code, motif] : points) {
        const QList<QByteArray> ln = entre(l, "%DEBUT_LN/%", "%FIN_LN/%", depuis);
        depuis = static_cast<int>(l.indexOf("%FIN_LN/%", depuis)) + 1;
        // value(0) gives an empty array when no block is found, so a missing line shows up as a
        // failed comparison instead of an access out of range.
        EXPECT_EQ(ln.value(0), QByteArray(motif));
    }
    // Lengths are scaled, then cut to whole points. In millimetres 16 x 2.8346 = 45.35 gives 45
    // and 8 x 2.8346 = 22.68 gives 22, not 23. In centimetres 8, 4 and 2 give 226, 113 and 56. The
    // third pattern belongs to the refused code.
    for (const char* motif : {"[45 22 ] 0 d", "[226 113 56 113 56 113 ] 0 d", "[] 0 d"}) {
        EXPECT_EQ(entre(l, "%DEBUT_LN/%", "%FIN_LN/%", depuis).value(0), QByteArray(motif));
        depuis = static_cast<int>(l.indexOf("%FIN_LN/%", depuis)) + 1;
    }
}

TEST_F(Dessin, LignesDroites)
{
    wsPDF& p = page();
    p.PDFDrawLine(100, 40, 20, 20);
    EXPECT_EQ(p.PDFGetX(), 100);
    EXPECT_EQ(p.PDFGetY(), 40);
    p.PDFSetLineColor(16711680);
    p.PDFSetLineWidth(2);
    // The arguments are x, y and length: the stroke runs from 20 to 70 and the position ends at
    // its right end. The vertical line below does the same downwards, from 110 to 170.
    p.PDFDrawLineHor(20, 100, 50);
    EXPECT_EQ(p.PDFGetDrawColor(), QStringLiteral("0.000 0.000 1.000 rg")) << "the fill takes the line colour";
    EXPECT_EQ(p.PDFGetX(), 70);
    EXPECT_EQ(p.PDFGetY(), 100);
    p.PDFSetLineColor(QStringLiteral("#FF0000"));
    p.PDFDrawLineVer(30, 110, 60);
    EXPECT_EQ(p.PDFGetDrawColor(), QStringLiteral("1.000 0.000 0.000 rg"));
    EXPECT_EQ(p.PDFGetX(), 30);
    EXPECT_EQ(p.PDFGetY(), 170);
    // Each line takes seven entries here, hence the slices at 0, 7 and 14. The first keeps the
    // default width 0.57; the width of 2 then holds for both later lines.
    const QList<QByteArray> l = contenu();
    // No style set: an empty line before each path.
    EXPECT_EQ(l.mid(0, 7), (QList<QByteArray>{"%DEBUT_LN/%", "", "100.00 802.00 m", "20.00 822.00 l", "0 G",
                                              "0.57 w S", "%FIN_LN/%"}));
    EXPECT_EQ(l.mid(7, 7), (QList<QByteArray>{"%DEBUT_LNH/%", "", "20.00 742.00 m", "70.00 742.00 l",
                                              "0.000 0.000 1.000 RG", "2.00 w S", "%FIN_LNH/%"}));
    EXPECT_EQ(l.mid(14, 7), (QList<QByteArray>{"%DEBUT_LNV/%", "", "30.00 732.00 m", "30.00 672.00 l",
                                               "1.000 0.000 0.000 RG", "2.00 w S", "%FIN_LNV/%"}));

    // A grey line colour "0 G" gives the fill "0 g".
    wsPDF q;
    // Red is set first, so "0 g" can only come from the line colour that the drawing call copies
    // into the fill.
    q.PDFSetDrawColor(255);
    q.PDFDrawLineHor(1, 1, 1);
    EXPECT_EQ(q.PDFGetDrawColor(), QStringLiteral("0 g"));
}

TEST_F(Dessin, RectanglesSelonLeMode)
{
    struct Cas {
        int mode;
        QList<QByteArray> lignes;
    };
    // The mode decides both the colours written and the closing operator: 0 strokes (s) and writes
    // the stroke colour, 1 fills (f) and writes the fill colour, 2 does both (B). The height is
    // negative because the rectangle starts at its top edge, 842 - 100 = 742, and goes down. The
    // blank entry is the line style, which isn't set here.
    const QList<Cas> cas{
        {0, {"%DEBUT_RECT/%", "0 G", "", "40.00 742.00 100.00 -50.00 re s", "0.57 w S", "%FIN_RECT/%"}},
        {1, {"%DEBUT_RECT/%", "1.000 0.000 0.000 rg", "", "40.00 742.00 100.00 -50.00 re f", "0.57 w S",
             "%FIN_RECT/%"}},
        {2, {"%DEBUT_RECT/%", "1.000 0.000 0.000 rg", "0 G", "", "40.00 742.00 100.00 -50.00 re B", "0.57 w S",
             "%FIN_RECT/%"}},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mode);
        // The file read in the previous turn is dropped before a new document starts under its own
        // name.
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("rect%1.pdf").arg(++n));
        p.PDFOrientation(1);
        p.PDFBeginDoc();
        p.PDFSetDrawColor(255);
        p.PDFSetDrawMode(c.mode);
        p.PDFSetTextColor(0);
        p.PDFDrawRectangle(40, 100, 100, 50, QString());
        EXPECT_EQ(p.PDFGetTextColor(), QStringLiteral("1.000 1.000 1.000 rg")) << "text turns white";
        EXPECT_EQ(p.PDFGetX(), 40);
        EXPECT_EQ(p.PDFGetY(), 150);
        EXPECT_EQ(contenu(), c.lignes);
    }
    // Rendered: a filled rectangle is red inside and white outside.
    const QImage image = rendu(nom_, 1, 72);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(90, 125), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(150, 125), QColor(255, 255, 255));

    ui_->attendMessage(QStringLiteral("Objet Rectangle - wsPDF 4.0"),
                       QStringLiteral("Code type de traçage incorrect : 5.\r\n"
                                      "Le type de traçage utilisé sera bordure et remplissage."),
                       Icone::Erreur, Boutons::Ok, Reponse::Ok);
    fichier_.reset();
    wsPDF& p = nouveau(QStringLiteral("mode.pdf"));
    p.PDFOrientation(1);
    p.PDFBeginDoc();
    // Starts from border only, so that "re B" shows the refused code 5 switched to border and
    // fill.
    p.PDFSetDrawMode(0);
    p.PDFSetDrawMode(5);
    p.PDFDrawRectangle(40, 100, 100, 50, QString());
    EXPECT_NE(contenu().indexOf("40.00 742.00 100.00 -50.00 re B"), -1);
}

TEST_F(Dessin, EllipsesEtCercles)
{
    wsPDF& p = page();
    p.PDFSetLineStyle(0);
    // The point given is the corner of the enclosing box, and a height of 0 takes the width: the
    // centre is (120, 120). The position ends on the leftmost point of the curve, (100, 120).
    p.PDFDrawEllipse(100, 100, 40, 0, QString());   // a circle of diameter 40
    EXPECT_EQ(p.PDFGetX(), 100);
    EXPECT_EQ(p.PDFGetY(), 120);
    p.PDFSetDrawMode(1);
    p.PDFSetDrawColor(65280);
    p.PDFDrawEllipse(200, 300, 100, 50, QString());
    const QList<QByteArray> l = contenu();
    // a = b = 20, control distance 11.
    EXPECT_EQ(l.mid(0, 8), (QList<QByteArray>{
                               "0 G",
                               "[] 0 d",
                               "100.00 722.00 m",
                               "100.00 733.00 109.00 742.00 120.00 742.00 c",
                               "131.00 742.00 140.00 733.00 140.00 722.00 c",
                               "140.00 711.00 131.00 702.00 120.00 702.00 c",
                               "109.00 702.00 100.00 711.00 100.00 722.00 c",
                               "0.57 w s",
                           }));
    // Eight entries for each ellipse, so the second starts at index 8 with its fill colour, has
    // its style at 9 and its start point at 10.
    EXPECT_EQ(l.size(), 16) << "no marker comments around an ellipse";
    EXPECT_EQ(l[8], QByteArray("0.000 1.000 0.000 rg"));
    EXPECT_EQ(l[10], QByteArray("200.00 517.00 m"));
    EXPECT_EQ(l[15], QByteArray("0.57 w h f"));
    EXPECT_EQ(p.PDFGetTextColor(), QStringLiteral("1.000 1.000 1.000 rg"));
    const QImage image = rendu(nom_, 1, 72);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(250, 325), QColor(0, 255, 0)) << "centre of the filled ellipse";
    // (203, 302) lies in the box but outside the curve: (47/50)² + (23/25)² is about 1.73, above
    // 1.
    EXPECT_EQ(image.pixelColor(203, 302), QColor(255, 255, 255)) << "corner of its box";
}

TEST_F(Dessin, Polygones)
{
    wsPDF& p = page();
    p.PDFSetTextColor(0);
    // The numbers are x, y pairs. The path goes back to the first point explicitly, so three
    // corners give one m and three l operators.
    p.PDFDrawPolygon({400, 350, 500, 350, 450, 420});
    EXPECT_EQ(p.PDFGetX(), 1) << "the position does not change";
    p.PDFSetDrawMode(2);
    p.PDFSetDrawColor(255);
    p.PDFDrawPolygon({10, 10, 20, 10, 20, 20, 10, 20, 99});   // the odd last number is left out
    // Fewer than two numbers make no point, and nothing is written, not even markers: the list
    // compared below ends with the polygon before.
    p.PDFDrawPolygon({});
    p.PDFDrawPolygon({5});
    EXPECT_EQ(p.PDFGetTextColor(), QStringLiteral("0.000 0.000 0.000 rg")) << "polygons keep the text colour";
    const QList<QByteArray> l = contenu();
    EXPECT_EQ(l.mid(0, 8), (QList<QByteArray>{"0 G", "%DEBUT_POLY/%", "", "400.00 492.00 m", "500.00 492.00 l",
                                              "450.00 422.00 l", "400.00 492.00 l", "0.57 w s"}));
    EXPECT_EQ(l[8], QByteArray("%FIN_POLY/%"));
    EXPECT_EQ(l.mid(9), (QList<QByteArray>{"1.000 0.000 0.000 rg", "0 G", "%DEBUT_POLY/%", "", "10.00 832.00 m",
                                           "20.00 832.00 l", "20.00 822.00 l", "10.00 822.00 l", "10.00 832.00 l",
                                           "0.57 w B", "%FIN_POLY/%"}));
    const QImage image = rendu(nom_, 1, 72);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
}

// Text written after a shape stays white until the text colour is set again.
TEST_F(Dessin, TexteBlancApresUneForme)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFDrawRectangle(10, 10, 5, 5, QString());
    p.PDFTextOut(QStringLiteral("blanc"), 20, 50);
    p.PDFSetTextColor(0);
    p.PDFTextOut(QStringLiteral("noir"), 20, 70);
    const QList<QByteArray> l = contenu();
    // Every text block here opens with its own colour, so the entry must match as a whole,
    // trailing space included.
    EXPECT_NE(l.indexOf("q 1.000 1.000 1.000 rg "), -1);
    EXPECT_NE(l.indexOf("q 0.000 0.000 0.000 rg "), -1);
}
