// Colours, line styles and the drawing of lines and shapes.
#include "wsPDF.h"

#include "FormatPDF.h"

#include <algorithm>
#include <cmath>

namespace oka {

using pdf::fixe;

namespace {
// Lowercase rg sets the fill colour in PDF and uppercase RG the stroke colour.
// remplissageDepuisLigne relies on these exact endings, and the leading space keeps the operator
// apart from the last number.
const char* const kNonStroke = " rg";
const char* const kStroke = " RG";
} // namespace

// --- Colours ---------------------------------------------------------------------

QString wsPDF::operateurCouleur(int r, int g, int b, const char* suffixe)
{
    // PDF takes colour channels from 0 to 1, so each value is divided by 255: 128 becomes 0.502.
    // The channels are not clamped here, so callers must pass 0 to 255.
    return QString::fromLatin1(fixe(r / 255.0, 3) + ' ' + fixe(g / 255.0, 3) + ' ' + fixe(b / 255.0, 3) + suffixe);
}

QString wsPDF::couleurPackee(double valeur, const char* suffixe) const
{
    // Red sits in the lowest byte, then green, then blue, the reverse of an HTML code. For 33023,
    // b is 0, g is 33023 / 256 = 128 and r is 33023 - 32768 = 255, an orange. Any fraction is
    // dropped first.
    const long long v = static_cast<long long>(std::trunc(valeur));
    const long long b = v / 65536;
    const long long g = (v - 65536 * b) / 256;
    const long long r = v - 65536 * b - 256 * g;
    return operateurCouleur(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), suffixe);
}

QString wsPDF::couleurListe(const QList<double>& rgb, const char* suffixe) const
{
    // A missing component counts as 0, so a list holding just 255 gives red and an empty list
    // gives black. Entries after the third are ignored.
    const auto composante = [&](int i) { return i < rgb.size() ? rgb[i] : 0.0; };
    return QString::fromLatin1(fixe(composante(0) / 255, 3) + ' ' + fixe(composante(1) / 255, 3) + ' '
                               + fixe(composante(2) / 255, 3) + suffixe);
}

QString wsPDF::couleurHtml(const QString& html, const char* suffixe)
{
    if (!html.startsWith(QLatin1Char('#'))) {
        erreur(QStringLiteral("Couleur HTMl - "),
               QStringLiteral("Code couleur HTMl invalide ") + html + QStringLiteral(".\r\n")
                   + QStringLiteral("La couleur utilisée sera le noir."));
        return operateurCouleur(0, 0, 0, suffixe);
    }
    // Padding on the left guarantees six characters even for a short code, so the three pairs read
    // below exist. A full code such as #FF8000 simply loses its # and splits into FF, 80 and 00.
    const QString six = (QStringLiteral("000000") + html).right(6);
    const auto paire = [&](int i) {
        bool ok = false;
        const int v = six.mid(2 * i, 2).toInt(&ok, 16);
        // A pair that is not hexadecimal counts as 0 without an error message, unlike a missing #.
        return ok ? v : 0;
    };
    return operateurCouleur(paire(0), paire(1), paire(2), suffixe);
}

// The setters write nothing to the page. They keep the finished operator as text, and the drawing
// methods emit it when they need it. Text takes the fill operator because glyphs are filled, not
// stroked.
void wsPDF::PDFSetTextColor(double valeur) { couleurTexte_ = couleurPackee(valeur, kNonStroke); }
void wsPDF::PDFSetTextColor(const QList<double>& rgb) { couleurTexte_ = couleurListe(rgb, kNonStroke); }
void wsPDF::PDFSetTextColor(const QString& html) { couleurTexte_ = couleurHtml(html, kNonStroke); }
void wsPDF::PDFSetLineColor(double valeur) { couleurLigne_ = couleurPackee(valeur, kStroke); }
void wsPDF::PDFSetLineColor(const QList<double>& rgb) { couleurLigne_ = couleurListe(rgb, kStroke); }
void wsPDF::PDFSetLineColor(const QString& html) { couleurLigne_ = couleurHtml(html, kStroke); }
// Despite its name, the draw colour is the fill colour of shapes and cells. Outlines take their
// colour from PDFSetLineColor.
void wsPDF::PDFSetDrawColor(double valeur) { couleurRemplissage_ = couleurPackee(valeur, kNonStroke); }
void wsPDF::PDFSetDrawColor(const QList<double>& rgb) { couleurRemplissage_ = couleurListe(rgb, kNonStroke); }
void wsPDF::PDFSetDrawColor(const QString& html) { couleurRemplissage_ = couleurHtml(html, kNonStroke); }
QString wsPDF::PDFGetTextColor() const { return couleurTexte_; }
QString wsPDF::PDFGetLineColor() const { return couleurLigne_; }
QString wsPDF::PDFGetDrawColor() const { return couleurRemplissage_; }

// --- Line style, width, drawing mode -------------------------------------------------

void wsPDF::PDFSetLineStyle(int code)
{
    const double k = echelle_;
    // Dash lengths are scaled to points and cut down to whole numbers: with a scale of 2.5, the
    // dash of 16 becomes 40 and the gap of 8 becomes 20.
    const auto e = [](double v) { return QString::number(static_cast<long long>(std::floor(v))); };
    switch (code) {
    // An empty dash array means a solid line in PDF.
    case 0: tirets_ = QStringLiteral("[] 0 d"); break;
    case 1: tirets_ = QLatin1Char('[') + e(16 * k) + QLatin1Char(' ') + e(8 * k) + QStringLiteral(" ] 0 d"); break;
    case 2:
        tirets_ = QLatin1Char('[') + e(8 * k) + QLatin1Char(' ') + e(7 * k) + QLatin1Char(' ') + e(2 * k)
            + QLatin1Char(' ') + e(7 * k) + QStringLiteral(" ] 0 d");
        break;
    case 3:
        tirets_ = QLatin1Char('[') + e(8 * k) + QLatin1Char(' ') + e(4 * k) + QLatin1Char(' ') + e(2 * k)
            + QLatin1Char(' ') + e(4 * k) + QLatin1Char(' ') + e(2 * k) + QLatin1Char(' ') + e(4 * k)
            + QStringLiteral(" ] 0 d");
        break;
    default:
        erreur(QStringLiteral("Style de Ligne - "),
               QStringLiteral("Code style de ligne incorrect : ") + QString::number(code) + QStringLiteral(".\r\n")
                   + QStringLiteral("Le style de ligne utilisé sera pSolid."));
        tirets_ = QStringLiteral("[] 0 d");
        break;
    }
}

// The width is kept in user units and multiplied by the scale when a shape is written, so a later
// change of scale would also change it.
void wsPDF::PDFSetLineWidth(double largeur) { epaisseur_ = largeur; }

void wsPDF::PDFSetDrawMode(int code)
{
    // An empty mode strokes the outline, D fills without an outline, and DB does both.
    // lignesModeCouleur and operateurForme both read this text, so a new mode must be added to
    // each of them.
    switch (code) {
    case 0: modeTrace_.clear(); break;
    case 1: modeTrace_ = QStringLiteral("D"); break;
    case 2: modeTrace_ = QStringLiteral("DB"); break;
    default:
        erreur(QStringLiteral("Objet Rectangle - "),
               QStringLiteral("Code type de traçage incorrect : ") + QString::number(code) + QStringLiteral(".\r\n")
                   + QStringLiteral("Le type de traçage utilisé sera bordure et remplissage."));
        modeTrace_ = QStringLiteral("DB");
        break;
    }
}

// The colour operators a closed shape needs in the drawing mode.
void wsPDF::lignesModeCouleur()
{
    // These branches must stay in step with operateurForme. Otherwise a shape would be painted
    // with a colour left over from an earlier drawing.
    if (modeTrace_ == QLatin1String("D")) {
        ligne(couleurRemplissage_.toLatin1());
    } else if (modeTrace_ == QLatin1String("DB")) {
        ligne(couleurRemplissage_.toLatin1());
        ligne(couleurLigne_.toLatin1());
    } else {
        ligne(couleurLigne_.toLatin1());
    }
}

QByteArray wsPDF::operateurForme(bool rectangle) const
{
    // A rectangle made with re is already closed, so f is enough. Other paths get h first to close
    // them.
    if (modeTrace_ == QLatin1String("D"))
        return rectangle ? QByteArrayLiteral("f") : QByteArrayLiteral("h f");
    // B fills and strokes but does not close the path, so callers must bring the path back to its
    // first point themselves, as the ellipse and the polygon do.
    if (modeTrace_ == QLatin1String("DB"))
        return QByteArrayLiteral("B");
    return QByteArrayLiteral("s");
}

QByteArray wsPDF::point(double x, double y) const
{
    // User coordinates run down from the top of the page and PDF coordinates run up from the
    // bottom, hence the subtraction. On a page 842 points high with a scale of 1, y = 100 becomes
    // 742.
    return fixe(x * echelle_, 2) + ' ' + fixe(hauteurPage() - y * echelle_, 2);
}

// --- Lines -----------------------------------------------------------------------------

void wsPDF::trace(const char* debut, const char* fin, double x1, double y1, double x2, double y2)
{
    // The opening and closing markers start with %, which PDF reads as a comment, so they mark out
    // the object without drawing anything.
    ligne(debut);
    ligne(tirets_.toLatin1());
    ligne(point(x1, y1) + " m");
    ligne(point(x2, y2) + " l");
    ligne(couleurLigne_.toLatin1());
    ligne(fixe(epaisseur_ * echelle_, 2) + " w S");
    ligne(fin);
}

void wsPDF::PDFDrawLine(double x1, double y1, double x2, double y2)
{
    trace("%DEBUT_LN/%", "%FIN_LN/%", x1, y1, x2, y2);
    // The current position becomes the right and lower extremes of the line, whichever way it was
    // drawn: from (50, 80) to (10, 20) it ends at (50, 80).
    x_ = std::max(x1, x2);
    y_ = std::max(y1, y2);
}

// Horizontal and vertical lines fill in the line colour too.
static QString remplissageDepuisLigne(const QString& ligne)
{
    // Only the operator changes and the numbers stay: "1 0 0 RG" becomes "1 0 0 rg". Any other
    // non-empty text has its last letter replaced, so a grey "0 G" becomes "0 g".
    if (ligne.endsWith(QLatin1String("RG")))
        return ligne.left(ligne.size() - 2) + QStringLiteral("rg");
    if (ligne.isEmpty())
        return ligne;
    return ligne.left(ligne.size() - 1) + QLatin1Char('g');
}

void wsPDF::PDFDrawLineHor(double x, double y, double w)
{
    // This replaces the stored fill colour for good. Shapes and cells drawn later are filled with
    // the line colour until PDFSetDrawColor is called again.
    couleurRemplissage_ = remplissageDepuisLigne(couleurLigne_);
    trace("%DEBUT_LNH/%", "%FIN_LNH/%", x, y, x + w, y);
    x_ = x + w;
    y_ = y;
}

void wsPDF::PDFDrawLineVer(double x, double y, double h)
{
    couleurRemplissage_ = remplissageDepuisLigne(couleurLigne_);
    trace("%DEBUT_LNV/%", "%FIN_LNV/%", x, y, x, y + h);
    x_ = x;
    y_ = y + h;
}

// --- Shapes -----------------------------------------------------------------------------

void wsPDF::PDFDrawRectangle(double x, double y, double w, double h, const QString& lien)
{
    const double k = echelle_;
    ligne("%DEBUT_RECT/%");
    lignesModeCouleur();
    ligne(tirets_.toLatin1());
    // The height is negative because the rectangle starts at its top edge and PDF's y axis points
    // up, so it must extend downwards.
    ligne(fixe(x * k, 2) + ' ' + fixe(hauteurPage() - y * k, 2) + ' ' + fixe(w * k, 2) + ' ' + fixe(-h * k, 2)
          + " re " + operateurForme(true));
    ligne(fixe(epaisseur_ * k, 2) + " w S");
    // The text colour is left white (255 in all three channels) after a rectangle, and likewise
    // after an ellipse. Text written next needs its own PDFSetTextColor call to show in another
    // colour.
    PDFSetTextColor(16777215.0);
    if (!lien.isEmpty()) {
        // PDFLink picks the width of the clickable area from formeLien_, so the shape name and the
        // rounded width must be set before the call.
        formeLien_ = QStringLiteral("RECTANGLE");
        libelleLien_ = QStringLiteral("LINK");
        largeurFormeLien_ = static_cast<int>(pdf::arrondi(w));
        // The address goes in as the text and the link argument stays empty, so PDFLink falls back
        // on the text as its target. In its shape branches that text is not printed.
        PDFLink(std::floor(x + 5), std::floor(y + h / 2), lien, QString());
        formeLien_.clear();
        libelleLien_.clear();
        lienImage_ = false;
    }
    ligne("%FIN_RECT/%");
    // Set after the link, because PDFLink writes an empty text that moves the current position.
    // The next object can then start at the rectangle's lower left corner.
    x_ = x;
    y_ = y + h;
}

void wsPDF::PDFDrawEllipse(double x, double y, double rx, double ry, const QString& lien)
{
    // A zero second size asks for a circle. Both sizes are full width and height, not radii, and
    // (x, y) is the top left corner of the enclosing box.
    if (ry == 0)
        ry = rx;
    const double a = rx / 2;
    const double b = ry / 2;
    // A Bézier curve comes close to a quarter ellipse when its control points lie about 0.55 of
    // the half axis from the arc's ends. For a circle of 100 at (0, 0), the first arc runs from
    // (0, 50) to (50, 0) with controls (0, 22.5) and (22.5, 0).
    const double ca = 0.55 * a;
    const double cb = 0.55 * b;
    lignesModeCouleur();
    ligne(tirets_.toLatin1());
    ligne(point(x, y + b) + " m");
    const auto courbe = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        ligne(point(x1, y1) + ' ' + point(x2, y2) + ' ' + point(x3, y3) + " c");
    };
    // The four arcs go from the left point to the top, the right, the bottom and back to the left.
    // Each begins where the last one ended, so their order cannot change.
    courbe(x, y + b - cb, x + a - ca, y, x + a, y);
    courbe(x + a + ca, y, x + rx, y + b - cb, x + rx, y + b);
    courbe(x + rx, y + b + cb, x + a + ca, y + ry, x + a, y + ry);
    courbe(x + a - ca, y + ry, x, y + b + cb, x, y + b);
    ligne(fixe(epaisseur_ * echelle_, 2) + " w " + operateurForme(false));
    PDFSetTextColor(16777215.0);
    if (!lien.isEmpty()) {
        formeLien_ = QStringLiteral("ELLIPSE");
        libelleLien_ = QStringLiteral("LINK");
        PDFLink(std::floor(x - rx / 2), std::floor(y + ry / 2 - 0.55 * ry / 2), lien, QString());
        formeLien_.clear();
        libelleLien_.clear();
        lienImage_ = false;
    }
    // The current position ends at the left edge, halfway down, which is where the path started.
    x_ = x;
    y_ = y + b;
}

void wsPDF::PDFDrawPolygon(const QList<double>& coordonnees)
{
    // An odd last coordinate has no partner and is left out.
    const qsizetype n = coordonnees.size() / 2;
    // With fewer than two values there is no point to draw, and nothing is written, not even the
    // markers. The current position is left alone here and after a drawn polygon too.
    if (n < 1)
        return;
    lignesModeCouleur();
    ligne("%DEBUT_POLY/%");
    ligne(tirets_.toLatin1());
    const QByteArray premier = point(coordonnees[0], coordonnees[1]);
    ligne(premier + " m");
    for (qsizetype i = 1; i < n; ++i)
        ligne(point(coordonnees[2 * i], coordonnees[2 * i + 1]) + " l");
    // The outline returns to the first point explicitly because the fill and stroke operator would
    // leave the last side undrawn.
    ligne(premier + " l");
    ligne(fixe(epaisseur_ * echelle_, 2) + " w " + operateurForme(false));
    ligne("%FIN_POLY/%");
}

} // namespace oka
