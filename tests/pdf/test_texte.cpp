// Fonts, metrics, free text and cells.
#include "FormatPDF.h"
#include "MetriquesAfm.h"
#include "OutilsPDF.h"

#include <QDir>
#include <QFile>

using namespace oka;
using namespace oka::test;

namespace {
QString nomCourant(wsPDF& p)
{
    QString nom;
    p.PDFGetStringWidth(QStringLiteral("x"), nom, 10);
    return nom;
}

int compte(const QList<QByteArray>& lignes, const QByteArray& texte)
{
    return static_cast<int>(lignes.count(texte));
}
} // namespace

class Texte : public EcriturePDF {
protected:
    // A page in points, A4 oriented (595 x 842), left margin 1.
    wsPDF& page()
    {
        wsPDF& p = nouveau();
        p.PDFFormatPage(0);
        p.PDFOrientation(1);
        p.PDFBeginDoc();
        return p;
    }
};

TEST_F(Texte, ChoixDesPolices)
{
    wsPDF& p = nouveau();
    struct Cas {
        int police, taille, style;
        const char* nom;
        int numero;   // rank in the delivered folder
    };
    const Cas cas[] = {
        {0, 16, 2, "Helvetica-Bold", 5},     {0, 10, 1, "Helvetica-Oblique", 7}, {0, 10, 0, "Helvetica", 8},
        {0, 10, 12, "Helvetica-BoldOblique", 6}, {2, 10, 12, "Times-BoldItalic", 11}, {2, 10, 0, "Times-Roman", 13},
        {2, 10, 1, "Times-Italic", 12},      {2, 10, 2, "Times-Bold", 10},        {1, 10, 21, "Courier-BoldOblique", 2},
        {1, 10, 0, "Courier", 4},            {1, 9, 1, "Courier-Oblique", 3},     {3, 10, 0, "Symbol", 9},
        {4, 10, 0, "ZapfDingbats", 14},      {0, 10, 123, "Helvetica-BoldOblique", 6},
    };
    p.PDFOrientation(1);
    p.PDFBeginDoc();
    for (const Cas& c : cas) {
        p.PDFSetFont(c.police, c.taille, c.style);
        EXPECT_EQ(nomCourant(p), QString::fromLatin1(c.nom));
        p.PDFTextOut(QStringLiteral("x"), 20, 20);
    }
    const QList<QByteArray> l = contenu();
    int n = 0;
    for (const QByteArray& x : l)
        if (x.endsWith(" Tf")) {
            EXPECT_EQ(x, "/F" + QByteArray::number(cas[n].numero) + " " + QByteArray::number(cas[n].taille) + ".00 Tf");
            ++n;
        }
    EXPECT_EQ(n, int(std::size(cas)));
}

TEST_F(Texte, PoliceInconnueEtStyleSansFichier)
{
    wsPDF& p = page();
    ui_->attendMessage(QStringLiteral("Nom de Font - wsPDF 4.0"),
                       QStringLiteral("Nom de font incorrecte : 7.\r\n"
                                      "La font utilisée sera Times New Roman non gras , non italique."),
                       Icone::Erreur, Boutons::Ok, Reponse::Ok);
    p.PDFSetFont(7, 11, 2);
    EXPECT_EQ(nomCourant(p), QStringLiteral("Times-Roman"));
    p.PDFTextOut(QStringLiteral("t"), 20, 20);
    // A bold Symbol has no metrics file: no width, and the first font stands in.
    p.PDFSetFont(3, 10, 2);
    EXPECT_EQ(nomCourant(p), QStringLiteral("Symbol-Bold"));
    EXPECT_EQ(p.PDFGetStringWidth(QStringLiteral("abc"), QString(), 10), 0);
    p.PDFTextOut(QStringLiteral("s"), 20, 40);
    p.PDFCell(QStringLiteral("cellule"), 20, 60, 50, 10, QString());
    const QList<QByteArray> l = contenu();
    EXPECT_EQ(l.indexOf("/F13 11.00 Tf") >= 0, true);
    EXPECT_EQ(l.indexOf("/F1 10.00 Tf") >= 0, true);
    EXPECT_EQ(l.indexOf("/F1 10 Tf") >= 0, true);
}

TEST_F(Texte, LargeursDesCaracteres)
{
    wsPDF& p = nouveau();
    struct Cas {
        const char* police;
        QString texte;
        int taille;
        double largeur;
    };
    const Cas cas[] = {
        {"Helvetica", QStringLiteral("up"), 10, 11.12},
        {"Helvetica", QStringLiteral("é"), 10, 5.56},
        {"Helvetica", QStringLiteral("à"), 10, 5.56},
        {"Helvetica", QStringLiteral("ç"), 10, 5.00},
        {"Helvetica", QStringLiteral("«»"), 10, 11.12},
        {"Helvetica", QStringLiteral("É"), 10, 6.67},
        {"Helvetica", QStringLiteral("€"), 10, 5.56},
        {"Helvetica", QStringLiteral("œ"), 10, 9.44},
        {"Helvetica", QStringLiteral("’"), 10, 2.22},
        {"Helvetica", QStringLiteral("\u00a0"), 10, 2.78},   // no-break space: a space
        {"Helvetica-Bold", QStringLiteral("été"), 16, 23.12},
        {"Times-Roman", QStringLiteral("é"), 10, 4.44},
        {"Courier", QStringLiteral("àéç«"), 12, 4 * 7.2},
        {"Helvetica", QStringLiteral("\u4e2d"), 10, 5.56},   // no Windows-1252 byte: '?'
        {"Helvetica", QString(), 10, 0},
        {"Inconnue", QStringLiteral("abc"), 10, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte.toStdString());
        EXPECT_NEAR(p.PDFGetStringWidth(c.texte, QString::fromLatin1(c.police), c.taille), c.largeur, 1e-9);
    }
    // An empty font name measures with the current font and gives its name back.
    p.PDFSetFont(0, 10, 0);
    QString nom;
    EXPECT_NEAR(p.PDFGetStringWidth(QStringLiteral("up"), nom, 10), 11.12, 1e-9);
    EXPECT_EQ(nom, QStringLiteral("Helvetica"));
    EXPECT_DOUBLE_EQ(p.PDFTextHeight(), 10);
    p.PDFSetUnit(2);
    EXPECT_DOUBLE_EQ(p.PDFTextHeight(), 10 * 28.346456692913385);
}

// The reading rules of the metrics files.
TEST(MetriquesAfm, ReglesDeLecture)
{
    using oka::pdf::largeursAfm;
    struct Cas {
        const char* nom;
        QByteArray contenu;
        std::map<int, int> attendu;   // codes not listed: 0
    };
    const QList<Cas> cas{
        {"ordinaire",
         "StartFontMetrics 4.1\r\nC 65 ; WX 999 ; N A\r\nStartCharMetrics 3\r\nC 32 ; WX 278 ; N space ;\r\n"
         "C 65 ; WX 667 ; N A ; B 0 0 1 1 ;\r\nC 97 ; WX 556.7 ; N a ;\r\nEndCharMetrics\r\n",
         {{32, 278}, {65, 667}, {97, 556}}},
        {"fins de ligne LF et CR", "StartCharMetrics 2\nC 40 ; WX 10 ;\rC 41 ; WX 11 ;\nEndCharMetrics\n",
         {{40, 10}, {41, 11}}},
        {"arrêt sur -1 ;", "StartCharMetrics 3\r\nC 50 ; WX 5 ;\r\nC -1 ; WX 7 ; N x ;\r\nC 60 ; WX 6 ;\r\n",
         {{50, 5}}},
        {"sans fin de lecture", "StartCharMetrics 1\r\nC 50 ; WX 5 ;\r\nC 60 ; WX 6 ;\r\n", {}},
        {"codes hors de la plage lue",
         "StartCharMetrics 3\r\nC 100 ; WX 1 ;\r\nC 50 ; WX 2 ;\r\nC 200 ; WX 3 ;\r\nC 150 ; WX 4 ;\r\nEndCharMetrics",
         {{100, 1}, {150, 4}}},
        {"la ligne après StartCharMetrics compte", "StartCharMetrics\r\nEndCharMetrics\r\nC 50 ; WX 9 ;\r\n", {}},
        {"lignes abîmées",
         "StartCharMetrics 4\r\n\r\nC 70\r\nC 71 ; WX\r\nC 72 ; WX 8 ; N h ;\r\nC 300 ; WX 1 ;\r\nEndCharMetrics\r\n",
         {{72, 8}}},
        {"vide", "", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::vector<int> t = largeursAfm(c.contenu);
        ASSERT_EQ(t.size(), 256u);
        for (int code = 0; code < 256; ++code) {
            const auto it = c.attendu.find(code);
            EXPECT_EQ(t[code], it == c.attendu.end() ? 0 : it->second) << "code " << code;
        }
    }
}

TEST_F(Texte, DossierDesMetriques)
{
    const QString d = chemin(QStringLiteral("metriques"));
    QDir().mkpath(d);
    QFile::copy(dossierPolices() + "/Helvetica.afm", d + "/Helvetica.afm");
    QFile::copy(dossierPolices() + "/Times-Roman.afm", d + "/times-roman.AFM");
    ecritFichier(d + "/lisez-moi.txt", "texte");
    QDir().mkpath(d + "/Courier.afm.d");   // a folder, not a file

    wsPDF& p = nouveau();
    p.PDFLoadAfm(chemin(QStringLiteral("vide")));   // no such folder: nothing changes
    p.PDFLoadAfm(d);
    p.PDFBeginDoc();
    p.PDFSetFont(2, 10, 0);   // Times-Roman: listed as "times-roman", so not found: font 1
    EXPECT_EQ(p.PDFGetStringWidth(QStringLiteral("é"), QStringLiteral("Helvetica"), 10), 5.56);
    EXPECT_EQ(p.PDFGetStringWidth(QStringLiteral("é"), QStringLiteral("times-roman"), 10), 4.44);
    FichierPDF& f = termine();
    // Two font objects, in listing order.
    EXPECT_EQ(f.nombreObjets(), 1 + 2 + 2 + 2 + 1 + 1);
    EXPECT_EQ(f.valeur(4, "/BaseFont"), QByteArray("/Helvetica"));
    EXPECT_EQ(f.valeur(5, "/BaseFont"), QByteArray("/times-roman"));
}

// Before any font is chosen: size 10 and the first font.
TEST_F(Texte, SansPoliceChoisie)
{
    wsPDF& p = page();
    p.PDFTextOut(QStringLiteral("libre"), 20, 20);
    p.PDFCell(QStringLiteral("une cellule assez longue pour être coupée"), 20, 40, 30, 12, QString());
    const QList<QByteArray> l = contenu();
    EXPECT_NE(l.indexOf("/F1 10.00 Tf"), -1);
    EXPECT_NE(l.indexOf("/F1 10 Tf"), -1);
    EXPECT_DOUBLE_EQ(p.PDFTextHeight(), 10);
}

TEST_F(Texte, EchappementDuTexte)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFTextOut(QStringLiteral("a\\b (c) é"), 20, 20);
    p.PDFCell(QStringLiteral("(x\\y)"), 20, 40, 100, 10, QString());
    const QList<QByteArray> l = contenu();
    EXPECT_NE(l.indexOf("(a\\\\b \\(c\\) \xe9) Tj"), -1);
    EXPECT_NE(l.indexOf("(\\(x\\\\y\\)) Tj"), -1);
}

TEST_F(Texte, TexteLibre)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 16, 2);
    p.PDFTextOut(QStringLiteral("Groupe"), 20, 45);
    const double largeur = p.PDFGetStringWidth(QStringLiteral("Groupe"), QStringLiteral("Helvetica-Bold"), 16);
    EXPECT_EQ(p.PDFGetX(), qRound(20 + largeur));
    EXPECT_EQ(p.PDFGetY(), 61);
    // 0, 0: at the current position, after the first text.
    p.PDFSetFont(0, 10, 0);
    p.PDFTextOut(QStringLiteral("A"), 0, 0);
    p.PDFTextOut(QStringLiteral("B"), 0, 0);
    const QList<QByteArray> l = contenu();
    EXPECT_EQ(entre(l, "%DEBUT_TEXT/%", "%FIN_TEXT/%"),
              (QList<QByteArray>{"BT", "21.00 797.00 Td", "/F5 16.00 Tf", "(Groupe) Tj", "ET", "Q"}));
    EXPECT_EQ(l[0], QByteArray("q 0 g "));
    const QByteArray x = pdf::fixe(20 + largeur + 1, 2);
    EXPECT_NE(l.indexOf(x + " 781.00 Td"), -1) << x.constData();
    const QByteArray x2 = pdf::fixe(20 + largeur + 6.67 + 1, 2);
    EXPECT_NE(l.indexOf(x2 + " 771.00 Td"), -1) << x2.constData();
}

TEST_F(Texte, RotationPourLeTexteSuivantSeulement)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFSetRotation(30);
    p.PDFTextOut(QStringLiteral("tourné"), 20, 45);
    p.PDFTextOut(QStringLiteral("droit"), 20, 65);
    p.PDFSetRotation(-90);
    p.PDFTextOut(QStringLiteral("vertical"), 100, 100);
    const QList<QByteArray> l = contenu();
    EXPECT_NE(l.indexOf("0.86602 0.50000 -0.50000 0.86602 20.00 797.00 Tm"), -1);
    EXPECT_NE(l.indexOf("21.00 777.00 Td"), -1);
    EXPECT_NE(l.indexOf("0.00000 -1.00000 1.00000 0.00000 100.00 742.00 Tm"), -1);
}

TEST_F(Texte, SoulignementDuTexteSuivant)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 3);
    p.PDFTextOut(QStringLiteral("ab"), 20, 45);
    p.PDFTextOut(QStringLiteral("ab"), 20, 65);
    p.PDFSetFont(0, 10, 0);
    p.PDFSetFont(0, 10, 13);   // italic underlined
    p.PDFTextOut(QStringLiteral("a b"), 20, 85);
    const QList<QByteArray> l = contenu();
    const QList<QByteArray> premier = entre(l, "%DEBUT_TEXT/%", "%FIN_TEXT/%");
    // u = [11.12] = 11; W = 11.12; y = 842 - (45 - 11 / 1000 * 10) - 2.
    EXPECT_EQ(premier.mid(4), (QList<QByteArray>{"ET", "21.00 795.11 11.12 -0.02 re f", "Q"}));
    EXPECT_EQ(entre(l, "%DEBUT_TEXT/%", "%FIN_TEXT/%", 10).mid(4), (QList<QByteArray>{"ET", "Q"}));
    // One space: W = width + width of a space.
    EXPECT_NE(l.indexOf("21.00 755.11 16.68 -0.03 re f"), -1);
}

TEST_F(Texte, Bordures)
{
    struct Cas {
        int code;
        QList<QByteArray> cotes;   // segments of the line R, in order
        bool epaisseur;
    };
    // A cell of 50 x 10 at (40, 100): x - m = 37, top 742, bottom 732, right 87.
    const QByteArray L = "37.00 742.00 m 37.00 732.00 l S";
    const QByteArray T = "37.00 742.00 m 87.00 742.00 l S ";
    const QByteArray R = "87.00 742.00 m 87.00 732.00 l S ";
    const QByteArray B = "37.00 732.00 m 87.00 732.00 l S ";
    const QList<Cas> cas{
        {0, {}, false},   {1, {L, T, R, B}, true}, {2, {T}, true},    {3, {B}, true},         {4, {L}, true},
        {5, {R}, true},   {45, {L, R}, true},     {2345, {L, T, R, B}, true}, {7, {}, true}, {53, {R, B}, true},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code);
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("bord%1.pdf").arg(++n));
        p.PDFOrientation(1);
        p.PDFBeginDoc();
        p.PDFSetFont(0, 10, 0);
        p.PDFSetBorder(c.code);
        p.PDFCell(QStringLiteral("ab"), 40, 100, 50, 10, QString());
        const QList<QByteArray> l = entre(contenu(), "%DEBUT_CELL/%", "%FIN_CELL/%");
        EXPECT_EQ(l.indexOf("0.57 w") >= 0, c.epaisseur);
        QByteArray attendu;
        for (const QByteArray& s : c.cotes)
            attendu += s + '\r';
        const int r = static_cast<int>(l.indexOf("q 0 g ")) - 1;
        if (attendu.isEmpty())
            EXPECT_FALSE(l[r].endsWith('\r')) << l[r].constData();
        else
            EXPECT_EQ(l[r], attendu);
    }
}

TEST_F(Texte, CelluleUneLigneEncadreeEtRemplie)
{
    wsPDF& p = page();
    p.PDFSetBorder(1);
    p.PDFSetFill(true);
    p.PDFSetDrawColor(16776960);
    p.PDFSetFont(0, 3, 0);
    p.PDFCell(QStringLiteral(" "), 125 - 85, 111, 85, 4, QString());
    EXPECT_EQ(p.PDFGetX(), 122);
    EXPECT_EQ(p.PDFGetY(), 115);
    const QList<QByteArray> l = entre(contenu(), "%DEBUT_CELL/%", "%FIN_CELL/%");
    EXPECT_EQ(l, (QList<QByteArray>{
                     "0 G",
                     "0.000 1.000 1.000 rg",
                     "0.57 w",
                     "37.00 731.00 85.00 -4.00 re f\r37.00 731.00 m 37.00 727.00 l S\r"
                     "37.00 731.00 m 122.00 731.00 l S \r122.00 731.00 m 122.00 727.00 l S \r"
                     "37.00 727.00 m 122.00 727.00 l S \r",
                     "q 0 g ",
                     "BT",
                     "/F8 3 Tf",
                     "43.00 728.10 Td",
                     "( ) Tj",
                     "ET",
                     "Q",
                 }));
    // Rendered: a cyan bar framed in black (4 pixels to the point).
    const QImage image = rendu(nom_, 1, 288);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(320, 452), QColor(0, 255, 255));
    EXPECT_LT(image.pixelColor(320, 443).lightness(), 60) << "top of the frame";
    EXPECT_LT(image.pixelColor(148, 452).lightness(), 60) << "left of the frame";
    EXPECT_EQ(image.pixelColor(320, 470), QColor(255, 255, 255)) << "below the bar";
}

TEST_F(Texte, CellulesEtroites)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 3, 0);
    p.PDFSetFill(true);
    for (const double w : {7.0, 8.0, 6.0, 0.0}) {
        p.PDFSetBorder(1);
        p.PDFCell(QStringLiteral(" "), 200, 100, w, 4, QString());
    }
    p.PDFSetBorder(1);
    p.PDFCell(QString(), 300, 100, 20, 4, QString());
    const QList<QByteArray> l = contenu();
    int depuis = 0;
    for (const int lignesAttendues : {1, 1, 2, 2, 1}) {
        const QList<QByteArray> c = entre(l, "%DEBUT_CELL/%", "%FIN_CELL/%", depuis);
        depuis = static_cast<int>(l.indexOf("%FIN_CELL/%", depuis)) + 1;
        EXPECT_EQ(compte(c, "BT"), lignesAttendues);
        if (lignesAttendues == 2) {
            // The second box is h lower; the two boxes carry top + sides and sides + bottom.
            EXPECT_TRUE(c[3].startsWith("197.00 742.00 ")) << c[3].constData();
            EXPECT_EQ(c[3].count('\r'), 1 + 3);
            const QByteArray second = c[c.indexOf("BT") + 9];
            EXPECT_TRUE(second.startsWith("197.00 738.00 ")) << second.constData();
            EXPECT_EQ(second.count('\r'), 1 + 3);
        }
    }
}

TEST_F(Texte, CoupureDeTexteAccentue)
{
    // Helvetica 10, margin 3: the limit is w - 6 points of rounded running width.
    struct Cas {
        double largeur;
        QList<QByteArray> lignes;
    };
    const QList<Cas> cas{
        {40, {"\xe9t\xe9 \xe0", "la mer"}},
        {44, {"\xe9t\xe9 \xe0 la", "mer"}},
        {70, {"\xe9t\xe9 \xe0 la mer"}},
        // No space within reach: the word is cut where it overflows.
        {20, {"\xe9t", "\xe9", "\xe0", "la", "me", "r"}},
        {14, {"\xe9", "t", "\xe9", "\xe0", "la", "m", "e", "r"}},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.largeur);
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("coupure%1.pdf").arg(++n));
        p.PDFOrientation(1);
        p.PDFBeginDoc();
        p.PDFSetFont(0, 10, 0);
        p.PDFCell(QStringLiteral("été à la mer"), 40, 100, c.largeur, 12, QString());
        QList<QByteArray> textes;
        for (const QByteArray& l : contenu())
            if (l.endsWith(") Tj"))
                textes << l.mid(1, l.size() - 5);
        EXPECT_EQ(textes, c.lignes);
        EXPECT_EQ(pdf_->PDFGetY(), 100 + 12 * c.lignes.size());
    }
}

TEST_F(Texte, PositionsDesLignesDUneCellule)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    // "un deux" cut after "un": at x - m; "trois" cut without space: at x.
    p.PDFCell(QStringLiteral("un deux"), 40, 100, 30, 12, QString());
    p.PDFCell(QStringLiteral("trois"), 40, 200, 14, 12, QString());
    const QList<QByteArray> l = contenu();
    // Baseline: 842 - (y + 0.5 * 12 + 0.3 * 10).
    EXPECT_NE(l.indexOf("43.00 733.00 Td"), -1) << "un: (40 - 3) + 2 m";
    EXPECT_NE(l.indexOf("43.00 721.00 Td"), -1) << "deux, 12 lower";
    EXPECT_NE(l.indexOf("46.00 633.00 Td"), -1) << "tr: 40 + 2 m";
}

TEST_F(Texte, Alignements)
{
    struct Cas {
        int code;
        const char* nom;
        QByteArray position;
        QByteArray espacement;
    };
    // "a b" (13.90 points) in a cell of 100 at (40, 100), height 20: x - m = 37.
    const QList<Cas> cas{
        {0, "Center", "80.00 729.00 Td", ""},    // [(100 - [13.9]) / 2] = 43
        {1, "Left", "43.00 729.00 Td", ""},
        {2, "Right", "120.00 729.00 Td", ""},    // [(100 - 3) - 14] = 83
        {3, "Left", "43.00 729.00 Td", "80.100 Tw"},   // (100 - 2 * 3 - 13.9) / 1
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("aligne%1.pdf").arg(++n));
        p.PDFOrientation(1);
        p.PDFBeginDoc();
        p.PDFSetFont(0, 10, 0);
        p.PDFSetAlignement(c.code);
        EXPECT_EQ(p.PDFGetAlignement(), QString::fromLatin1(c.nom));
        p.PDFCell(QStringLiteral("a b"), 40, 100, 100, 20, QString());
        const QList<QByteArray> l = entre(contenu(), "%DEBUT_CELL/%", "%FIN_CELL/%");
        EXPECT_NE(l.indexOf(c.position), -1);
        if (c.espacement.isEmpty()) {
            EXPECT_EQ(l.indexOf("0 Tw"), -1);
        } else {
            EXPECT_LT(l.indexOf(c.espacement), l.indexOf("q 0 g ")) << "before the text";
            EXPECT_EQ(l.last(), QByteArray("0 Tw"));
        }
    }
    wsPDF& p = *pdf_;
    ui_->attendMessage(QStringLiteral("Code Alignement de Cellule - wsPDF 4.0"),
                       QStringLiteral("Code alignement incorrect : 9.\r\nL'alignement utilisé sera l'alignement à gauche."),
                       Icone::Erreur, Boutons::Ok, Reponse::Ok);
    p.PDFSetAlignement(2);
    p.PDFSetAlignement(9);
    EXPECT_EQ(p.PDFGetAlignement(), QStringLiteral("Left"));
}

TEST_F(Texte, CelluleJustifieeSurPlusieursLignes)
{
    wsPDF& p = page();
    p.PDFSetFont(2, 11, 0);
    p.PDFSetAlignement(3);
    p.PDFSetBorder(1);
    p.PDFCell(QStringLiteral("Les élèves ont lu le roman « Le Petit Prince » avec attention, et la plupart ont "
                             "répondu juste à presque toutes les questions."),
              40, 200, 300, 14, QString());
    p.PDFSetAlignement(1);
    p.PDFTextOut(QStringLiteral("après"), 40, 300);
    const QList<QByteArray> l = contenu();
    const QList<QByteArray> c = entre(l, "%DEBUT_CELL/%", "%FIN_CELL/%");
    EXPECT_EQ(compte(c, "BT"), 3);
    int tw = 0;
    for (const QByteArray& x : c)
        if (x.endsWith(" Tw") && x != "0 Tw")
            ++tw;
    EXPECT_EQ(tw, 3);
    EXPECT_EQ(c.last(), QByteArray("0 Tw"));
    // The frame: top on the first line, sides on each, bottom on the last.
    QList<int> segments;
    for (const QByteArray& x : c)
        if (x.contains(" re S\r") || x.contains(" l S"))
            segments << static_cast<int>(x.count('\r'));
    EXPECT_EQ(segments, (QList<int>{3, 2, 3}));
    const QImage image = rendu(nom_, 1, 72);
    ASSERT_FALSE(image.isNull());
}

TEST_F(Texte, BordsPartielsSurPlusieursLignes)
{
    struct Cas {
        int code;
        QList<int> cotes;   // segments per line (-1: no line-width line)
    };
    const QList<Cas> cas{{2, {1, -1, -1}}, {3, {-1, -1, 1}}, {45, {2, 2, 2}}, {0, {-1, -1, -1}}, {7, {0, 0, 0}}};
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code);
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("partiel%1.pdf").arg(++n));
        p.PDFBeginDoc();
        p.PDFSetFont(0, 10, 0);
        p.PDFSetBorder(c.code);
        p.PDFCell(QStringLiteral("un deux trois"), 40, 100, 30, 12, QString());
        const QList<QByteArray> l = entre(contenu(), "%DEBUT_CELL/%", "%FIN_CELL/%");
        QList<int> cotes;
        for (int i = 0; i < l.size(); ++i)
            if (l[i] == "q 0 g ")
                cotes << (l[i - 2] == "0.57 w" ? static_cast<int>(l[i - 1].count('\r'))
                          : l[i - 1] == "0.57 w" ? 0
                                                 : -1);
        EXPECT_EQ(cotes, c.cotes);
    }
}

TEST_F(Texte, CelluleSoulignee)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 3);
    p.PDFCell(QStringLiteral("ab cd"), 40, 100, 100, 20, QString());
    p.PDFCell(QStringLiteral("ab"), 40, 200, 100, 20, QString());
    const QList<QByteArray> l = contenu();
    // X = 37 + 6; B = 729; W = 24.46 + 2.78 (one space).
    const int q = static_cast<int>(l.indexOf("q 0 g "));
    EXPECT_EQ(l[q + 1], QByteArray("43.00 726.00 24.24 -0.05 re f"));
    EXPECT_EQ(compte(l, "BT"), 2);
    int soulignes = 0;
    for (const QByteArray& x : l)
        if (x.endsWith(" re f") && !x.contains('\r'))
            ++soulignes;
    EXPECT_EQ(soulignes, 1) << "the underline is cleared after the cell";
}

TEST_F(Texte, SautsDeLigneDansUneCellule)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFCell(QStringLiteral("un\r\ndeux\ntrois\rquatre"), 40, 100, 200, 12, QString());
    QList<QByteArray> textes;
    for (const QByteArray& l : contenu())
        if (l.endsWith(") Tj"))
            textes << l;
    EXPECT_EQ(textes, (QList<QByteArray>{"(un) Tj", "(deux) Tj", "(trois) Tj", "(quatre) Tj"}));
    EXPECT_EQ(p.PDFGetY(), 148);
}

TEST_F(Texte, CelluleAvecLien)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFCell(QStringLiteral("ab"), 40, 100, 100, 20, QStringLiteral("https://exemple.org/cellule"));
    EXPECT_EQ(p.PDFGetX(), 137) << "the end of the cell (written from x - m) stays the current position";
    EXPECT_EQ(p.PDFGetY(), 120);
    FichierPDF& f = termine();
    const QByteArray annotations = f.annotations(f.catalogue() - 1);
    EXPECT_EQ(annotations, QByteArray("[<</Type /Annot /Subtype /Link /Rect [40 742 51 732] /Border [0 0 0] "
                                      "/A <</S /URI /URI (https://exemple.org/cellule)>>>>\r\n]"));
}

// The bars of the results reports: a framed filled box 6 points or less
// wide becomes two boxes.
TEST_F(Texte, BarresDesBilans)
{
    wsPDF& p = page();
    p.PDFSetAlignement(1);
    struct Barre {
        int valeur;
        double couleur;
    };
    const Barre barres[] = {{85, 16776960}, {0, 255}, {19, 255}, {20, 16711935}, {59, 65535}, {60, 65280}, {6, 255}};
    double y = 115;
    for (const Barre& b : barres) {
        p.PDFSetFont(0, 8, 0);
        p.PDFTextOut(QStringLiteral("%1/100 élève").arg(b.valeur), 130, y);
        p.PDFSetBorder(1);
        p.PDFSetFill(true);
        p.PDFSetDrawColor(b.couleur);
        p.PDFSetFont(0, 3, 0);
        p.PDFCell(QStringLiteral(" "), 125 - b.valeur, y - 4, b.valeur, 4, QString());
        y += 10;
    }
    const QList<QByteArray> l = contenu();
    int depuis = 0;
    y = 115;
    for (const Barre& b : barres) {
        const QList<QByteArray> c = entre(l, "%DEBUT_CELL/%", "%FIN_CELL/%", depuis);
        depuis = static_cast<int>(l.indexOf("%FIN_CELL/%", depuis)) + 1;
        const QByteArray boite = pdf::fixe(122 - b.valeur, 2) + " " + pdf::fixe(842 - (y - 4), 2) + " "
            + pdf::fixe(b.valeur, 2) + " -4.00 re f\r";
        EXPECT_TRUE(c[3].startsWith(boite)) << b.valeur << " " << c[3].constData();
        EXPECT_EQ(compte(c, "BT"), b.valeur <= 6 ? 2 : 1) << b.valeur;
        y += 10;
    }
    const QImage image = rendu(nom_, 1, 72);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(80, 113), QColor(0, 255, 255)) << "85: cyan from 37 to 122";
    EXPECT_EQ(image.pixelColor(112, 133), QColor(255, 0, 0)) << "19: red";
    EXPECT_EQ(image.pixelColor(112, 143), QColor(255, 0, 255)) << "20: magenta";
    EXPECT_EQ(image.pixelColor(80, 153), QColor(255, 255, 0)) << "59: yellow";
    EXPECT_EQ(image.pixelColor(80, 163), QColor(0, 255, 0)) << "60: green";
    EXPECT_EQ(image.pixelColor(30, 113), QColor(255, 255, 255)) << "nothing left of the bar";
}
