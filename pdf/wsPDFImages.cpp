// JPEG pictures, web links and the outline tree.
#include "wsPDF.h"

#include "Fichiers.h"
#include "FormatPDF.h"
#include "Interaction.h"
#include "LectureJpeg.h"

#include <algorithm>
#include <cmath>

namespace oka {

using pdf::entier;
using pdf::fixe;

namespace {
const QString kImpossible = QStringLiteral("Impossible d'inclure l'image dans le fichier PDF.");

// This only shows the message. The caller still has to give up on the picture by returning false.
void erreurImage(const QString& texte)
{
    ui().message(nullptr, QStringLiteral("Fichier Image - wsPDF 4.0"), texte, Icone::Erreur, Boutons::Ok);
}
} // namespace

// --- Pictures -------------------------------------------------------------------------

bool wsPDF::litImage(const QString& fichier, pdf::ImageJpeg& image)
{
    // A dot anywhere in the path passes this test. The next one looks at the ending and is case
    // sensitive, so a name ending in JPG is refused.
    if (!fichier.contains(QLatin1Char('.'))) {
        erreurImage(QStringLiteral("Le fichier image ") + fichier + QStringLiteral(" ne possède pas d'extension.\r\n")
                    + kImpossible);
        return false;
    }
    if (!fichier.endsWith(QLatin1String("jpg")) && !fichier.endsWith(QLatin1String("jpeg"))) {
        erreurImage(QStringLiteral("Format d'image non supportée.\r\n")
                    + QStringLiteral("Seule les images de types JPG sont supportées.\r\n") + kImpossible);
        return false;
    }
    const QString chemin = normaliseSeparateurs(fichier);
    const qsizetype coupure = chemin.lastIndexOf(QLatin1Char('/'));
    // The path is cut after its last slash, so "img/a.jpg" gives "img/" and "a.jpg" for resoutNom.
    // A bare name skips that step and is used as it stands.
    const QString resolu = coupure < 0 ? chemin : resoutNom(chemin.left(coupure + 1), chemin.mid(coupure + 1));
    const QString raison = pdf::litJpeg(resolu, image);
    // An empty reason means the picture was read. Otherwise the reason is shown to the user and
    // the caller gets false.
    if (!raison.isEmpty()) {
        erreurImage(raison + QStringLiteral("\r\n") + kImpossible);
        return false;
    }
    return true;
}

double wsPDF::PDFImageWidth(const QString& fichier)
{
    pdf::ImageJpeg image;
    // The file is read again on each call. The result is the picture's own width, not divided by
    // the scale, and 0 after a failed read, which has already shown its message.
    return litImage(fichier, image) ? image.largeur : 0;
}

double wsPDF::PDFImageHeight(const QString& fichier)
{
    pdf::ImageJpeg image;
    return litImage(fichier, image) ? image.hauteur : 0;
}

void wsPDF::PDFImage(const QString& fichier, double x, double y, double w, double h, const QString& lien)
{
    pdf::ImageJpeg image;
    // A picture that cannot be read leaves the page, the picture list and the current position
    // untouched.
    if (!litImage(fichier, image))
        return;
    const double k = echelle_;
    // With no size given, one pixel takes one point: a picture 200 pixels wide at a scale of 2
    // gets w = 100, which is 200 points once scaled again.
    if (w == 0 && h == 0) {
        w = image.largeur / k;
        h = image.hauteur / k;
    }
    // A single missing side follows from the other and keeps the proportions: with h = 50, a
    // picture of 200 by 100 gives w = 100. Both being zero was settled above, so the known side is
    // not zero here.
    if (w == 0)
        w = h * image.largeur / image.hauteur;
    if (h == 0)
        h = w * image.hauteur / image.largeur;
    // The picture is moved into the list, so its sizes must be read before this line. Its name on
    // the page uses its rank counted from 1, and the page resources must use the same number.
    images_.push_back(std::move(image));
    const int n = static_cast<int>(images_.size());

    ligne("q");
    // The matrix stretches PDF's unit square to the picture's size and places its lower left
    // corner, hence y + h. With y = 100, h = 50 and a page of 842 points at a scale of 1, that
    // corner is at 692. The surrounding q and Q keep the matrix from affecting later drawing.
    ligne(fixe(w * k, 2) + " 0 0 " + fixe(h * k, 2) + ' ' + fixe(x * k, 2) + ' ' + fixe(hauteurPage() - (y + h) * k, 2)
          + " cm /ImgJPEG" + entier(n) + " Do Q");
    // PDFLink sizes a picture's clickable area from these two fields, so they must be stored
    // before it is called.
    largeurDerniereImage_ = w;
    hauteurDerniereImage_ = h;
    if (!lien.isEmpty()) {
        lienImage_ = true;
        PDFLink(x, y, lien, QString());
        formeLien_.clear();
        libelleLien_.clear();
        lienImage_ = false;
    }
    x_ = (x + w) * k;
    y_ = (y + h) * k;
}

// --- Links ------------------------------------------------------------------------------

void wsPDF::PDFLink(double x, double y, const QString& texte, const QString& lien)
{
    ligne("%DEBUT_LINK/%");
    // PDFTextOut reads this flag to underline the link's text. The flag is cleared again below, so
    // a link ends any underlining set before it.
    souligne_ = true;
    if (taillePolice_ == 0)
        taillePolice_ = 10;
    double largeur = 0;
    double hauteur = taillePolice_;
    if (lienImage_) {
        PDFSetTextColor(16711680.0);
        largeur = std::trunc(largeurDerniereImage_);
        hauteur = std::trunc(hauteurDerniereImage_);
        PDFTextOut(QString(), x, y);
    } else if (formeLien_ == QLatin1String("ELLIPSE") || formeLien_ == QLatin1String("CELL")) {
        // The width comes from the stored label, not from texte, which holds the address for these
        // shapes: "LINK" for an ellipse, the cell's own text for a cell. The empty text prints
        // nothing but still moves the current position.
        largeur = std::trunc(largeur1252(pdf::en1252(libelleLien_), nomPolice_, taillePolice_));
        PDFTextOut(QString(), x, y);
    } else if (formeLien_ == QLatin1String("RECTANGLE")) {
        largeur = largeurFormeLien_;
        PDFTextOut(QString(), x, y);
    } else {
        // Only a plain link prints its text, and its clickable width is measured from that same
        // text.
        largeur = std::trunc(largeur1252(pdf::en1252(texte), nomPolice_, taillePolice_));
        PDFTextOut(texte, x, y);
    }
    lienImage_ = false;
    souligne_ = false;
    // The shape counts for one link. Left set, it would make the next plain link measure a label
    // instead of printing its text.
    formeLien_.clear();
    const double k = echelle_;
    // The area is stored in points with y counted from the bottom of the page. Without a separate
    // target, the text serves as the address.
    enregistreLien(x * k, hauteurPage() - y * k, largeur * k, hauteur * k, lien.isEmpty() ? texte : lien);
    ligne("%FIN_LINK/%");
}

void wsPDF::enregistreLien(double x, double y, double largeur, double hauteur, const QString& uri)
{
    ++nombreLiens_;
    // A link placed before the first page counts as being on page 1. Pages without links get empty
    // lists: a first link on page 3 grows the list to three and goes into slot 2.
    const int page = std::max(1, numeroPage_);
    if (static_cast<int>(liens_.size()) < page)
        liens_.resize(page);
    liens_[page - 1].push_back(Lien{x, y, largeur, hauteur, uri});
}

// --- Bookmarks ----------------------------------------------------------------------------

void wsPDF::PDFSetBookmark(const QString& titre, int niveau, double y)
{
    // A y of -1 stands for the current position. The page is also taken at the moment of the call,
    // so a bookmark must be set while its page is being written.
    if (y == -1)
        y = y_;
    Signet s;
    s.titre = titre;
    s.niveau = niveau;
    s.y = y;
    s.page = numeroPage_;
    signets_.push_back(s);
}

void wsPDF::ecritSignets(int premier)
{
    const int n = static_cast<int>(signets_.size()) - 1;
    // The root object is written after all the items, so its offset is one past the last index.
    // With three bookmarks and premier at 10, the items are objects 10 to 12 and the root is 13.
    // There must be at least one bookmark.
    const int racine = n + 1;

    // Links between the items. A level may rise by one at most from one
    // bookmark to the next (the first is at level 0): a deeper level is taken
    // as the next one down, so that every item has a parent.
    std::vector<int> dernierAuNiveau;
    int niveauPrecedent = 0;
    for (int i = 0; i <= n; ++i) {
        Signet& s = signets_[i];
        // Levels 0, 3, 1 are thus taken as 0, 1, 1.
        const int L = std::clamp(s.niveau, 0, i == 0 ? 0 : niveauPrecedent + 1);
        if (L <= 0) {
            s.parent = racine;
        } else {
            // The parent is the latest item one level up. Its last child is overwritten by each
            // new child, so the final one stays, while its first child is set only when the level
            // has just gone down.
            const int p = dernierAuNiveau[L - 1];
            s.parent = p;
            signets_[p].dernier = i;
            if (L > niveauPrecedent)
                signets_[p].premier = i;
        }
        // At the same level or higher up, the latest item of that level is the previous sibling.
        // The two are linked both ways.
        if (L <= niveauPrecedent && i != 0) {
            const int q = dernierAuNiveau[L];
            signets_[q].suivant = i;
            s.precedent = q;
        }
        // Shrinking the list drops the deeper levels of a finished branch. With levels 0, 1, 0, 1,
        // the fourth item becomes the first child of the third and is not linked to the second.
        dernierAuNiveau.resize(L + 1);
        dernierAuNiveau[L] = i;
        niveauPrecedent = L;
    }

    // This holds only if the page objects were written one after another just before the
    // bookmarks. With 4 pages and premier at 12, the pages are objects 8 to 11.
    const int objetPage1 = premier - numeroPage_;   // object of page k: objetPage1 + k - 1
    const double k = echelle_;
    for (int i = 0; i <= n; ++i) {
        const Signet& s = signets_[i];
        // The references are computed as premier plus an index, so the object counter must stand
        // at premier - 1 when the loop starts, and no other object may be numbered in between.
        const int numero = ++nombreObjets_;
        QByteArray b;
        b += entier(numero) + " 0 obj\r\n";
        b += "<</Title (" + pdf::echappe(pdf::en1252(s.titre)) + ")\r\n";
        b += "/Parent " + entier(premier + s.parent) + " 0 R\r\n";
        if (s.precedent >= 0)
            b += "/Prev " + entier(premier + s.precedent) + " 0 R\r\n";
        if (s.suivant >= 0)
            b += "/Next " + entier(premier + s.suivant) + " 0 R\r\n";
        if (s.premier >= 0)
            b += "/First " + entier(premier + s.premier) + " 0 R\r\n";
        if (s.dernier >= 0)
            b += "/Last " + entier(premier + s.dernier) + " 0 R\r\n";
        // The target height uses the format of the bookmark's own page, since pages may differ in
        // size. The null keeps the reader's current zoom.
        b += "/Dest [" + entier(objetPage1 + s.page - 1) + " 0 R /XYZ 0 "
            + fixe(formatDePage(s.page).hauteur - s.y * k, 2) + " null]\r\n";
        b += "/Count 0>>\r\n";
        b += "endobj\r\n";
        ecritBloc(b);
    }

    const int numero = ++nombreObjets_;
    QByteArray b;
    b += entier(numero) + " 0 obj\r\n";
    b += "<</Type /Outlines /First " + entier(premier) + " 0 R\r\n";
    // The list's first slot holds the latest item at level 0, which is the last top-level
    // bookmark.
    b += "/Last " + entier(premier + dernierAuNiveau.front()) + " 0 R>>\r\n";
    b += "endobj\r\n";
    ecritBloc(b);
}

} // namespace oka
