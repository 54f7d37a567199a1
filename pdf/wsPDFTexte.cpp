// Fonts, metrics and text: free text lines and boxed cells that wrap.
#include "wsPDF.h"

#include "Fichiers.h"
#include "FormatPDF.h"
#include "MetriquesAfm.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace oka {

using pdf::arrondi;
using pdf::entier;
using pdf::fixe;

namespace {
int taille16(int v)
{
    // Sizes are held to the signed 16-bit range, so 100000 becomes 32767 instead of wrapping
    // round.
    return std::clamp(v, -32768, 32767);
}

int espaces(const QByteArray& texte)
{
    return static_cast<int>(texte.count(' '));
}
} // namespace

// --- Metrics ----------------------------------------------------------------------

void wsPDF::PDFLoadAfm(const QString& dossier)
{
    // The requested folder is remembered even when it holds no metrics. The folder actually used
    // for widths changes only below, once at least one font is found.
    dossierPolicesDemande_ = dossier;
    const QString base = avecSeparateurFinal(normaliseSeparateurs(dossier));
    const QFileInfoList entrees =
        QDir(base).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QStringList noms;
    for (const QFileInfo& e : entrees)
        if ((base + e.fileName()).toLower().contains(QLatin1String(".afm")))
            noms << e.fileName();
    // The order in which the file systems of the installations list names.
    std::sort(noms.begin(), noms.end(), [](const QString& a, const QString& b) {
        // Names compare without regard to case, and the exact spelling settles ties. The order
        // matters because numeroPolice turns a font's place in this list into its number on the
        // page.
        const QString A = a.toUpper(), B = b.toUpper();
        return A != B ? A < B : a < b;
    });
    QStringList polices;
    // The four characters of the extension come off, so Helvetica.afm becomes Helvetica, the form
    // of name that PDFSetFont builds.
    for (const QString& n : noms)
        polices << n.left(n.size() - 4);
    if (!polices.isEmpty()) {
        listePolices_ = polices;
        cheminConfiguration_ = dossier;
    }
}

const std::vector<int>& wsPDF::largeurs(const QString& police)
{
    return metriques_->largeurs(cheminConfiguration_, police);
}

double wsPDF::largeur1252(const QByteArray& texte, const QString& police, int taille)
{
    const std::vector<int>& table = largeurs(police);
    long long somme = 0;
    // The cast is needed because char may be signed: an accented letter above 127 would otherwise
    // give a negative index into the width table.
    for (const char c : texte)
        somme += table[static_cast<unsigned char>(c)];
    // Font metrics are in thousandths of the font size, so a sum of 2000 at size 12 is 24 points.
    // The result is in points, not user units.
    return static_cast<double>(somme) * taille / 1000.0;
}

double wsPDF::PDFGetStringWidth(const QString& texte, QString& police, int taille)
{
    // An empty font name is replaced by the current font, and the caller's variable receives that
    // name too. The overload below works on a copy, so its caller's name stays as it was.
    if (police.isEmpty())
        police = nomPolice_;
    return largeur1252(pdf::en1252(texte), police, taille);
}

double wsPDF::PDFGetStringWidth(const QString& texte, const QString& police, int taille)
{
    QString nom = police;
    return PDFGetStringWidth(texte, nom, taille);
}

// --- Font and text settings ----------------------------------------------------------

void wsPDF::PDFSetFont(int police, int taille, int style)
{
    static const char* const familles[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
    // The size is stored before the font code is checked, so it takes effect even when the font
    // falls back to Times-Roman.
    taillePolice_ = taille16(taille);
    if (police < 0 || police > 4) {
        erreur(QStringLiteral("Nom de Font - "),
               QStringLiteral("Nom de font incorrecte : ") + QString::number(police) + QStringLiteral(".\r\n")
                   + QStringLiteral("La font utilisée sera Times New Roman non gras , non italique."));
        nomPolice_ = QStringLiteral("Times-Roman");
        italique_ = false;
        gras_ = false;
        return;
    }
    // The style is read digit by digit: 1 is italic, 2 bold, 3 underlined. So 12 and 21 both give
    // bold italic, and 0 gives none.
    const QString chiffres = QString::number(style);
    italique_ = chiffres.contains(QLatin1Char('1'));
    gras_ = chiffres.contains(QLatin1Char('2'));
    // Underlining is only ever switched on here. It ends once a text, a cell or a link has been
    // written, whereas bold and italic last until the next PDFSetFont.
    if (chiffres.contains(QLatin1Char('3')))
        souligne_ = true;

    const QString famille = QLatin1String(familles[police]);
    // Times says Italic where the other families say Oblique, and its plain form is Times-Roman.
    // The name must match a loaded metrics file, or numeroPolice falls back to the first font.
    const bool times = police == 2;
    if (gras_ && italique_)
        nomPolice_ = famille + (times ? QStringLiteral("-BoldItalic") : QStringLiteral("-BoldOblique"));
    else if (gras_)
        nomPolice_ = famille + QStringLiteral("-Bold");
    else if (italique_)
        nomPolice_ = times ? QStringLiteral("Times-Italic") : famille + QStringLiteral("-Oblique");
    else
        nomPolice_ = times ? QStringLiteral("Times-Roman") : famille;
}

int wsPDF::numeroPolice() const
{
    if (nomPolice_.isEmpty())
        return 1;
    const qsizetype i = listePolices_.indexOf(nomPolice_);
    // A font without metrics file is not declared: the first font stands in.
    return i < 0 ? 1 : static_cast<int>(i) + 1;
}

double wsPDF::PDFTextHeight() const { return taillePolice_ * echelle_; }
// The angle applies to the next PDFTextOut only, which sets it back to 0.
void wsPDF::PDFSetRotation(double degres) { rotation_ = degres; }

void wsPDF::PDFSetAlignement(int code)
{
    switch (code) {
    case 0: alignement_ = QStringLiteral("C"); break;
    case 1: alignement_ = QStringLiteral("L"); break;
    case 2: alignement_ = QStringLiteral("R"); break;
    case 3: alignement_ = QStringLiteral("FJ"); break;
    default:
        erreur(QStringLiteral("Code Alignement de Cellule - "),
               QStringLiteral("Code alignement incorrect : ") + QString::number(code) + QStringLiteral(".\r\n")
                   + QStringLiteral("L'alignement utilisé sera l'alignement à gauche."));
        alignement_ = QStringLiteral("L");
        break;
    }
}

QString wsPDF::PDFGetAlignement() const
{
    if (alignement_ == QLatin1String("C"))
        return QStringLiteral("Center");
    if (alignement_ == QLatin1String("R"))
        return QStringLiteral("Right");
    // Justified text, stored as FJ, is also reported as Left.
    return QStringLiteral("Left");
}

void wsPDF::PDFSetBorder(int code)
{
    switch (code) {
    case 0: bord_ = QStringLiteral("0"); break;
    case 1: bord_ = QStringLiteral("1"); break;
    case 2: bord_ = QStringLiteral("T"); break;
    case 3: bord_ = QStringLiteral("B"); break;
    case 4: bord_ = QStringLiteral("L"); break;
    case 5: bord_ = QStringLiteral("R"); break;
    default: {
        // Larger codes combine sides by their digits, in any order: 23 and 32 both give TB. With
        // 2, 3, 4 and 5 all present the result is LRTB, which partieBord treats as a full frame.
        const QString chiffres = QString::number(code);
        bord_.clear();
        if (chiffres.contains(QLatin1Char('4')))
            bord_ += QLatin1Char('L');
        if (chiffres.contains(QLatin1Char('5')))
            bord_ += QLatin1Char('R');
        if (chiffres.contains(QLatin1Char('2')))
            bord_ += QLatin1Char('T');
        if (chiffres.contains(QLatin1Char('3')))
            bord_ += QLatin1Char('B');
        break;
    }
    }
}

void wsPDF::PDFSetFill(bool oui) { remplissage_ = oui; }

// --- Free text -----------------------------------------------------------------------

// The underline of a text: a thin filled rectangle below the baseline.
QByteArray wsPDF::soulignement(const QByteArray& texte, double X, double Y, bool cellule, double base)
{
    const double k = echelle_;
    const double H = hauteurPage();
    const int n = espaces(texte);
    double W = largeur1252(texte, nomPolice_, taillePolice_)
        + n * largeur1252(QByteArrayLiteral(" "), nomPolice_, taillePolice_) + espacementMots_ * n;
    if (espacementMots_ != 0)
        W -= (n + 1) * margeCellule_;
    QByteArray u;
    // A cell passes its finished baseline and X in points, with the margin already counted. A free
    // text passes its distance from the top of the page, and the left margin is added here.
    if (cellule) {
        u = fixe(X, 2) + ' ' + fixe(base - 3, 2) + ' ' + fixe(W - margeCellule_, 2);
    } else {
        const double up = static_cast<double>(arrondi(largeur1252(QByteArrayLiteral("up"), nomPolice_, taillePolice_)));
        u = fixe(static_cast<double>(arrondi(X + margeGauche_ * k)), 2) + ' '
            + fixe(H - (Y - up / 1000 * taillePolice_) - 2, 2) + ' ' + fixe(W, 2);
    }
    // The negative height draws the line downwards, and its thickness grows with its length: 100
    // points wide gives 0.2 points.
    u += ' ' + fixe(-0.002 * W, 2) + " re f";
    return u;
}

void wsPDF::PDFTextOut(const QString& texte, double x, double y)
{
    // The text is measured in its encoded form, before escaping. The backslashes that escaping
    // adds for the PDF string must not count in the width.
    const QByteArray t = pdf::en1252(texte);
    const QByteArray e = pdf::echappe(t);
    // A zero coordinate means the current position, so a text cannot be placed at exactly 0 this
    // way.
    if (x == 0)
        x = x_;
    if (y == 0)
        y = y_;
    const int f = numeroPolice();
    if (taillePolice_ == 0)
        taillePolice_ = 10;
    const double k = echelle_;
    const double H = hauteurPage();

    // The text colour is set inside q and Q, so it covers the text and its underline but does not
    // change the colour of what follows.
    ligne("q " + couleurTexte_.toLatin1() + " ");
    QByteArray u;
    if (souligne_)
        u = soulignement(t, x * k, y * k, false, 0);
    ligne("%DEBUT_TEXT/%");
    ligne("BT");
    if (rotation_ != 0) {
        // The matrix turns the text anticlockwise about the start of its baseline. At 90 degrees
        // it is about 0 1 -1 0, and the text reads upwards.
        const double a = rotation_ * 3.1416 / 180;
        const QByteArray matrice = fixe(std::cos(a), 5) + ' ' + fixe(std::sin(a), 5) + ' ' + fixe(-std::sin(a), 5)
            + ' ' + fixe(std::cos(a), 5) + ' ' + fixe(x * k, 2) + ' ' + fixe(H - y * k, 2);
        ligne(matrice + " Tm");
        rotation_ = 0;
        if (!u.isEmpty()) {
            // The underline turns with the text: the same rectangle as for
            // a level text, drawn in the text's own frame (its origin at
            // the start of the baseline).
            const QByteArray niveau = soulignement(t, 0, 0, false, 0);
            const QList<QByteArray> v = niveau.split(' ');   // x y w h re f
            // A text at (0, 0) still carries the left margin and the page height in its underline.
            // Taking them off leaves the offset from the start of the baseline: with a margin of
            // 20 points, x goes from 20 to 0.
            const double dx = v.value(0).toDouble() - static_cast<double>(arrondi(margeGauche_ * k));
            const double dy = v.value(1).toDouble() - H;
            u = "q " + matrice + " cm " + fixe(dx, 2) + ' ' + fixe(dy, 2) + ' ' + v.value(2) + ' ' + v.value(3)
                + " re f Q";
        }
    } else {
        ligne(fixe((x + margeGauche_) * k, 2) + ' ' + fixe(H - y * k, 2) + " Td");
    }
    ligne("/F" + entier(f) + ' ' + fixe(taillePolice_, 2) + " Tf");
    ligne('(' + e + ") Tj");
    ligne("ET");
    // The underline is a path, and PDF does not allow paths inside a text object, so it has to
    // wait until after ET.
    if (!u.isEmpty())
        ligne(u);
    ligne("Q");
    ligne("%FIN_TEXT/%");

    souligne_ = false;
    x_ = x + largeur1252(t, nomPolice_, taillePolice_);
    y_ = y + taillePolice_;
}

// --- Cells ---------------------------------------------------------------------------

// The sides a line of a cell carries. A full frame gives the top to the
// first line, the sides to every line and the bottom to the last; other
// borders keep, on each line, those of their sides that fit its place.
QString wsPDF::partieBord(const QString& bord, Role role, bool seule) const
{
    const bool plein = bord == QLatin1String("1") || bord == QLatin1String("LRTB");
    QString lettres;
    if (plein) {
        lettres = QStringLiteral("LRTB");
    } else {
        // The sides are accepted in either case and put in the fixed order L, R, T, B. A border
        // naming no side, such as 0, is returned unchanged.
        const QString haut = bord.toUpper();
        for (const QChar c : QStringLiteral("LRTB"))
            if (haut.contains(c))
                lettres += c;
    }
    if (lettres.isEmpty())
        return bord;
    // A cell of one line has no first or middle line, so it keeps the whole border. A full frame
    // comes back as letters, so ligneCellule draws it side by side.
    if (role == Role::Dernier && seule)
        return plein ? QStringLiteral("LRTB") : bord;
    const QString garde = role == Role::Premier ? QStringLiteral("LRT")
        : role == Role::Suivant                 ? QStringLiteral("LR")
                                                : QStringLiteral("LRB");
    QString partie;
    for (const QChar c : lettres)
        if (garde.contains(c))
            partie += c;
    // When none of the sides fit, the line gets 0, no border. A TB border over three lines gives
    // T, then 0, then B.
    return partie.isEmpty() ? QStringLiteral("0") : partie;
}

void wsPDF::ligneCellule(const QByteArray& t, double x, double y, double w, double h, const QString& bord)
{
    const QByteArray e = pdf::echappe(t);
    const int f = numeroPolice();
    if (taillePolice_ == 0)
        taillePolice_ = 10;
    const double k = echelle_;
    const double H = hauteurPage();
    const double m = margeCellule_;

    const QString couleurLigne = couleurLigne_.trimmed();
    if (!couleurLigne.isEmpty())
        ligne(couleurLigne.toLatin1());
    if (!couleurRemplissage_.isEmpty())
        ligne(couleurRemplissage_.toLatin1());

    QByteArray R;
    // The background goes into R before the sides, so the lines lie on top of the fill. R itself
    // is written before the text, which would otherwise be covered.
    if (remplissage_ || bord == QLatin1String("1")) {
        const char* op = remplissage_ ? (bord == QLatin1String("1") ? "B" : "f") : "S";
        R = fixe(x * k, 2) + ' ' + fixe(H - y * k, 2) + ' ' + fixe(w * k, 2) + ' ' + fixe(-h * k, 2) + " re "
            + op + '\r';
    }
    if (bord != QLatin1String("0") && bord != QLatin1String("1")) {
        ligne(fixe(epaisseur_ * k, 2) + " w");
        const QByteArray x1 = fixe(x * k, 2);
        const QByteArray x2 = fixe(x * k + w * k, 2);
        const QByteArray y1 = fixe(H - y * k, 2);
        const QByteArray y2 = fixe(H - (y + h) * k, 2);
        const QString b = bord.toUpper();
        if (b.contains(QLatin1Char('L')))
            R += x1 + ' ' + y1 + " m " + x1 + ' ' + y2 + " l S" + '\r';
        if (b.contains(QLatin1Char('T')))
            R += x1 + ' ' + y1 + " m " + x2 + ' ' + y1 + " l S " + '\r';
        if (b.contains(QLatin1Char('R')))
            R += x2 + ' ' + y1 + " m " + x2 + ' ' + y2 + " l S " + '\r';
        if (b.contains(QLatin1Char('B')))
            R += x1 + ' ' + y2 + " m " + x2 + ' ' + y2 + " l S " + '\r';
    }
    // A border serves one cell and is then cleared. PDFCell therefore keeps its own copy, as this
    // already happens after the first of its lines.
    bord_ = QStringLiteral("0");

    const double tw = largeur1252(t, nomPolice_, taillePolice_);
    double d = 2 * m;
    if (alignement_ == QLatin1String("R")) {
        // The offset d is in points from the cell's left edge. With 100 points of width, a margin
        // of 3 and a text of 30, right alignment gives 67 and centring gives 35. Any other
        // alignment keeps two margins.
        d = static_cast<double>(arrondi((w * k - m) - static_cast<double>(arrondi(tw))));
    } else if (alignement_ == QLatin1String("C")) {
        d = static_cast<double>(arrondi((w * k - static_cast<double>(arrondi(tw))) / 2));
    } else if (alignement_ == QLatin1String("FJ")) {
        const int n = espaces(t);
        // The space left over is shared among the gaps: 200 points wide, a margin of 3, a text of
        // 170 and 4 spaces give (200 - 15 - 170) / 4 = 3.75. The divisor 1 avoids dividing by zero
        // for a single word. soulignement reads this field, so it must be set before the underline
        // is drawn.
        espacementMots_ = (w * k - (n + 1) * m - tw) / (n == 0 ? 1 : n);
        ligne(fixe(espacementMots_ * k, 3) + " Tw");
    }
    if (!R.isEmpty())
        ligne(R);

    // The baseline lies 0.3 of the font size below the middle of the line, which centres the
    // letters by eye. With H = 842, y = 100, h = 20 and size 10 at a scale of 1, it is 842 - 113 =
    // 729.
    const double base = H - (y * k + 0.5 * h * k + 0.3 * taillePolice_);
    ligne("q " + couleurTexte_.toLatin1() + " ");
    if (souligne_)
        ligne(soulignement(t, x * k + d, 0, true, base));
    ligne("BT");
    ligne("/F" + entier(f) + ' ' + entier(taillePolice_) + " Tf");
    ligne(fixe(x * k + d, 2) + ' ' + fixe(base, 2) + " Td");
    ligne('(' + e + ") Tj");
    ligne("ET");
    ligne("Q");

    // The position ends at the line's lower right corner. PDFCell starts its next line from this
    // y, so each wrapped line is h high and a cell of three lines takes 3h.
    x_ = x + w;
    y_ = y + h;
}

void wsPDF::PDFCell(const QString& texte, double x, double y, double w, double h, const QString& lien)
{
    ligne("%DEBUT_CELL/%");
    if (taillePolice_ == 0)
        taillePolice_ = 10;
    // The cell margin is in points, the cell in user units: the cell's width
    // is taken in points before the margins come off, so that a cell in
    // millimetres or centimetres wraps where its text no longer fits. The
    // factor 10 / size is the writer's own rule of the line limit (a cell
    // in points wraps where it always has: the reports keep their bytes).
    const double k = echelle_;
    const double m = margeCellule_;
    const int s = taillePolice_;
    const double limite = (w * k - 2 * m) * 10 / s;
    const double xm = x - m / k;   // the cell's left side, one margin out, in user units
    const QByteArray t = pdf::en1252(texte);
    const std::vector<int>& table = largeurs(nomPolice_);
    const QString bordInitial = bord_;

    const int n = static_cast<int>(t.size());
    // These positions count from 1: i is the character being read, j the first one of the current
    // line, and sep the latest space in it, with 0 for none. Byte access therefore uses i - 1.
    int i = 1, j = 1, sep = 0;
    long long l = 0;
    double yl = y;
    bool ecrit = false;
    // Draws a line that is known not to be the last, then moves yl down for the next one. The
    // first call gets the top border and later ones just the sides.
    const auto ecritLigne = [&](int de, int longueur, double xl) {
        ligneCellule(t.mid(de - 1, longueur), xl, yl, w, h,
                     partieBord(bordInitial, ecrit ? Role::Suivant : Role::Premier, false));
        yl = y_;
        ecrit = true;
    };
    while (i <= n) {
        const unsigned char c = static_cast<unsigned char>(t[i - 1]);
        if (c == '\r' || c == '\n') {
            // A line break in the text ends the line.
            ecritLigne(j, i - j, xm);
            // A carriage return followed by a line feed counts as one break. As i counts from 1,
            // t[i] is the character after the current one. Breaks are not printed, and two in a
            // row give an empty line.
            if (c == '\r' && i < n && t[i] == '\n')
                ++i;
            ++i;
            j = i;
            sep = 0;
            l = 0;
            continue;
        }
        if (c == ' ')
            sep = i;
        // The running width is rounded at each character, so it can differ from largeur1252 for
        // the same text. Rounding once at the end would move the places where lines wrap.
        l = arrondi(static_cast<double>(l) + static_cast<double>(table[c]) * s / 1000.0);
        if (l <= limite) {
            ++i;
            continue;
        }
        if (sep == 0) {
            // A word with no space is cut before the character that overflows. If that character
            // is alone on its line, it is taken anyway, as the loop would otherwise never move on.
            if (i == j)
                ++i;
            ecritLigne(j, i - j, x);
        } else {
            // The line stops before the space, which is dropped, and reading goes back to just
            // after it. For "aa bb" overflowing at the fifth character, "aa" is written and i
            // returns to 4, so the start of "bb" is measured again.
            ecritLigne(j, sep - j, xm);
            i = sep + 1;
        }
        j = i;
        sep = 0;
        l = 0;
    }
    // What remains is written even when empty, so a cell without text still gets its border and
    // fill. If no line came before, it takes the whole border.
    ligneCellule(t.mid(j - 1), xm, yl, w, h, partieBord(bordInitial, Role::Dernier, !ecrit));

    souligne_ = false;
    if (alignement_ == QLatin1String("FJ")) {
        // Word spacing stays in force in PDF after a text object ends, so it is set back to 0
        // here. Later texts would otherwise be stretched, and their underlines measured with it.
        ligne("0 Tw");
        espacementMots_ = 0;
    }
    ligne("%FIN_CELL/%");

    if (!lien.isEmpty()) {
        // The cell's link starts at its top-left corner; the cell's end
        // stays the current position.
        const double fx = x_, fy = y_;
        formeLien_ = QStringLiteral("CELL");
        // PDFLink measures the clickable width from this label, so it must be the cell's text. The
        // width follows the text, not the cell.
        libelleLien_ = texte;
        PDFLink(x, y, lien, QString());
        formeLien_.clear();
        libelleLien_.clear();
        lienImage_ = false;
        x_ = fx;
        y_ = fy;
    }
}

} // namespace oka
