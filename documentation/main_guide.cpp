// oka_guide: writes the teacher's guide oka6_documentation.pdf with the
// project's PDF writer.
//
//   oka_guide <guide.txt> <pictures folder> <AFM folder> <output PDF>
//
// The source guide.txt (UTF-8) is a light mark-up of our own, one element a
// line:
//   %titre Text        the title page's title (also %soustitre, %pied)
//   = Chapter          a chapter: new page, bookmark, table of contents entry
//   == Section         a section: bookmark and entry under its chapter
//   - Item             a bullet; the next indented lines continue it
//   > Text             a message of the program, in italics, indented; the
//                      next indented lines continue it
//   [image name] Text  the picture <pictures folder>/name.jpg with its caption
//   # ...              a comment, not printed
// Other lines are paragraph text; a blank line ends the paragraph.
//
// The document: a title page, the table of contents (its entries link to
// their pages), the chapters with a bookmark each, page numbers at the foot
// of every page but the first. It is laid out twice: the first pass, written
// to a scratch file, finds the page of every chapter and section; the
// second writes the file with those pages in the table of contents.
#include "Contexte.h"
#include "wsPDF.h"

#include <QDir>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace oka;

namespace {

enum class Genre { Chapitre, Section, Paragraphe, Puce, Message, Image };

struct Element {
    Genre genre;
    QString texte;
    QString image;   // Image: the picture's name
};

struct Source {
    QString titre, soustitre, pied;
    std::vector<Element> elements;
};

// French typography: a no-break space before ; : ! ? and inside « ».
QString typographie(QString t)
{
    const QChar insec(0x00A0);
    for (const QChar c : {QChar(u':'), QChar(u';'), QChar(u'!'), QChar(u'?'), QChar(0x00BB)})
        t.replace(QStringLiteral(" ") + c, QString(insec) + c);
    t.replace(QChar(0x00AB) + QStringLiteral(" "), QString(QChar(0x00AB)) + insec);
    return t;
}

bool litSource(const QString& chemin, Source& s)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lignes = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    Element* courant = nullptr;   // the paragraph or item being continued
    for (const QString& brute : lignes) {
        const QString l = brute.trimmed();
        if (l.isEmpty()) {
            courant = nullptr;
            continue;
        }
        if (l.startsWith(QLatin1Char('#')))
            continue;
        if (l.startsWith(QLatin1String("%titre "))) {
            s.titre = l.mid(7);
        } else if (l.startsWith(QLatin1String("%soustitre "))) {
            s.soustitre = l.mid(11);
        } else if (l.startsWith(QLatin1String("%pied "))) {
            s.pied = l.mid(6);
        } else if (l.startsWith(QLatin1String("== "))) {
            s.elements.push_back({Genre::Section, l.mid(3), {}});
            courant = nullptr;
        } else if (l.startsWith(QLatin1String("= "))) {
            s.elements.push_back({Genre::Chapitre, l.mid(2), {}});
            courant = nullptr;
        } else if (l.startsWith(QLatin1String("- "))) {
            s.elements.push_back({Genre::Puce, l.mid(2), {}});
            courant = &s.elements.back();
        } else if (l.startsWith(QLatin1String("> "))) {
            s.elements.push_back({Genre::Message, l.mid(2), {}});
            courant = &s.elements.back();
        } else if (l.startsWith(QLatin1String("[image "))) {
            const qsizetype fin = l.indexOf(QLatin1Char(']'));
            if (fin < 0)
                return false;
            s.elements.push_back({Genre::Image, l.mid(fin + 1).trimmed(), l.mid(7, fin - 7).trimmed()});
            courant = nullptr;
        } else if (courant && (brute.startsWith(QLatin1Char(' ')) || courant->genre == Genre::Paragraphe)) {
            courant->texte += QLatin1Char(' ') + l;
        } else {
            s.elements.push_back({Genre::Paragraphe, l, {}});
            courant = &s.elements.back();
        }
    }
    for (Element& e : s.elements)
        e.texte = typographie(e.texte);
    return !s.elements.empty();
}

// Page geometry in points (A4).
constexpr double kLargeur = 595.28;
constexpr double kHauteur = 841.89;
constexpr double kGauche = 62;
constexpr double kDroite = kLargeur - 62;
constexpr double kHaut = 70;
constexpr double kBas = kHauteur - 70;
constexpr int kHelvetica = 0, kTimes = 2;

struct Entree {
    QString titre;
    int niveau;
    int page;
};

class Mise {
public:
    Mise(wsPDF& pdf, const Source& src, const QString& images, const std::vector<Entree>& sommaire, int pagesSommaire)
        : pdf_(pdf), src_(src), images_(images), sommaire_(sommaire), pagesSommaire_(pagesSommaire) {}

    // Lays the whole document out; returns the table of contents found.
    std::vector<Entree> rend();
    int erreurs = 0;

private:
    void police(int p, int taille, int style)
    {
        pdf_.PDFSetFont(p, taille, style);
        taille_ = taille;
    }
    double largeur(const QString& t)
    {
        QString nom;
        return pdf_.PDFGetStringWidth(t, nom, taille_);
    }
    QStringList coupe(const QString& texte, double w);
    // The size of a picture on the page: pixels at 0.62 point each, no wider
    // than the text nor taller than 330 points. Empty when it cannot be read.
    QSizeF tailleImage(const Element& e) const
    {
        const QSize s = QImageReader(images_ + e.image + QStringLiteral(".jpg")).size();
        if (!s.isValid() || s.isEmpty())
            return {};
        double w = std::min(kDroite - kGauche, s.width() * 0.62);
        double h = w * s.height() / s.width();
        if (h > 330) {
            h = 330;
            w = h * s.width() / s.height();
        }
        return {w, h};
    }
    void nouvellePage();
    void pied();
    void place(double hauteur)
    {
        if (y_ + hauteur > kBas)
            nouvellePage();
    }
    void lignes(const QString& texte, double x, double w, double interligne);
    void pageTitre();
    void pagesSommaire();

    wsPDF& pdf_;
    const Source& src_;
    QString images_;
    const std::vector<Entree>& sommaire_;
    int pagesSommaire_;
    std::vector<Entree> trouve_;
    double y_ = kHaut;
    int page_ = 1;
    int taille_ = 11;
    QString chapitre_;
};

QStringList Mise::coupe(const QString& texte, double w)
{
    QStringList r;
    QString ligne;
    for (const QString& mot : texte.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString essai = ligne.isEmpty() ? mot : ligne + QLatin1Char(' ') + mot;
        if (!ligne.isEmpty() && largeur(essai) > w) {
            r << ligne;
            ligne = mot;
        } else {
            ligne = essai;
        }
    }
    if (!ligne.isEmpty())
        r << ligne;
    return r;
}

void Mise::lignes(const QString& texte, double x, double w, double interligne)
{
    for (const QString& l : coupe(texte, w)) {
        place(interligne);
        y_ += interligne;
        pdf_.PDFTextOut(l, x, y_ - interligne * 0.25);
    }
}

void Mise::pied()
{
    if (page_ == 1)
        return;
    police(kHelvetica, 9, 0);
    pdf_.PDFSetTextColor(QStringLiteral("#555555"));
    const QString n = QString::number(page_);
    pdf_.PDFTextOut(n, (kLargeur - largeur(n)) / 2, kHauteur - 36);
    if (!chapitre_.isEmpty())
        pdf_.PDFTextOut(chapitre_, kGauche, kHauteur - 36);
    pdf_.PDFTextOut(src_.pied, kDroite - largeur(src_.pied), kHauteur - 36);
    pdf_.PDFSetLineColor(QStringLiteral("#999999"));
    pdf_.PDFSetLineWidth(0.5);
    pdf_.PDFDrawLineHor(kGauche, kHauteur - 50, kDroite - kGauche);
    pdf_.PDFSetTextColor(QStringLiteral("#000000"));
}

void Mise::nouvellePage()
{
    pied();
    pdf_.PDFEndPage();
    pdf_.PDFNewPage();
    ++page_;
    y_ = kHaut;
}

void Mise::pageTitre()
{
    pdf_.PDFSetDrawMode(1);
    pdf_.PDFSetDrawColor(QStringLiteral("#2E6DA4"));
    pdf_.PDFSetLineColor(QStringLiteral("#2E6DA4"));
    pdf_.PDFDrawRectangle(0, 250, kLargeur, 150);
    pdf_.PDFSetDrawMode(0);
    pdf_.PDFSetTextColor(QStringLiteral("#FFFFFF"));
    police(kHelvetica, 30, 2);
    pdf_.PDFTextOut(src_.titre, (kLargeur - largeur(src_.titre)) / 2, 320);
    police(kHelvetica, 16, 0);
    pdf_.PDFTextOut(src_.soustitre, (kLargeur - largeur(src_.soustitre)) / 2, 360);
    pdf_.PDFSetTextColor(QStringLiteral("#000000"));
    // The about box: a picture that no chapter shows again, so that the
    // file holds each picture once.
    const QString couverture = images_ + QStringLiteral("apropos.jpg");
    QImageReader r(couverture);
    const QSize s = r.size();
    if (s.isValid()) {
        const double w = 360, h = w * s.height() / s.width();
        pdf_.PDFImage(couverture, (kLargeur - w) / 2, 440, w, h);
    }
    police(kHelvetica, 11, 0);
    pdf_.PDFTextOut(src_.pied, (kLargeur - largeur(src_.pied)) / 2, kHauteur - 80);
}

void Mise::pagesSommaire()
{
    nouvellePage();
    police(kHelvetica, 20, 2);
    y_ += 24;
    pdf_.PDFTextOut(QStringLiteral("Table des matières"), kGauche, y_);
    pdf_.PDFSetBookmark(QStringLiteral("Table des matières"), 0, y_ - 24);
    y_ += 18;
    int premiere = page_;
    for (const Entree& e : sommaire_) {
        const double interligne = e.niveau == 0 ? 19 : 15;
        if (y_ + interligne > kBas)
            nouvellePage();
        y_ += interligne;
        const double x = kGauche + (e.niveau == 0 ? 0 : 18);
        police(kHelvetica, e.niveau == 0 ? 12 : 10, e.niveau == 0 ? 2 : 0);
        pdf_.PDFTextOut(e.titre, x, y_);
        const QString n = QString::number(e.page);
        pdf_.PDFTextOut(n, kDroite - largeur(n), y_);
        // Dotted leader between the title and the page number.
        const double debut = x + largeur(e.titre) + 6, fin = kDroite - largeur(n) - 6;
        const double point = largeur(QStringLiteral(". "));
        if (fin > debut && point > 0)
            pdf_.PDFTextOut(QString(int((fin - debut) / point), QLatin1Char('.')).replace(QLatin1String("."), QLatin1String(". ")).trimmed(),
                            debut, y_);
        // The whole line links to the entry's page: an invisible frame.
        pdf_.PDFSetLineColor(QStringLiteral("#FFFFFF"));
        pdf_.PDFDrawRectangle(x - 5, y_ - taille_ - 2, kDroite - x, 2, QStringLiteral("#page=%1").arg(e.page));
        pdf_.PDFSetTextColor(QStringLiteral("#000000"));
    }
    // The same number of pages in both passes.
    while (page_ - premiere + 1 < pagesSommaire_)
        nouvellePage();
}

std::vector<Entree> Mise::rend()
{
    pdf_.PDFBeginDoc();
    pageTitre();
    pagesSommaire();
    for (size_t i = 0; i < src_.elements.size(); ++i) {
        const Element& e = src_.elements[i];
        switch (e.genre) {
        case Genre::Chapitre:
            nouvellePage();
            chapitre_ = e.texte;
            police(kHelvetica, 22, 2);
            pdf_.PDFSetTextColor(QStringLiteral("#2E6DA4"));
            y_ += 30;
            pdf_.PDFTextOut(e.texte, kGauche, y_);
            pdf_.PDFSetTextColor(QStringLiteral("#000000"));
            pdf_.PDFSetBookmark(e.texte, 0, y_ - 30);
            trouve_.push_back({e.texte, 0, page_});
            pdf_.PDFSetLineColor(QStringLiteral("#2E6DA4"));
            pdf_.PDFSetLineWidth(1.5);
            pdf_.PDFDrawLineHor(kGauche, y_ + 10, kDroite - kGauche);
            y_ += 24;
            break;
        case Genre::Section:
            // A section title stays with the start of its text or its picture.
            place(i + 1 < src_.elements.size() && src_.elements[i + 1].genre == Genre::Image
                      ? 50 + tailleImage(src_.elements[i + 1]).height()
                      : 70);
            y_ += 14;
            police(kHelvetica, 14, 2);
            y_ += 16;
            pdf_.PDFTextOut(e.texte, kGauche, y_);
            pdf_.PDFSetBookmark(e.texte, 1, y_ - 18);
            trouve_.push_back({e.texte, 1, page_});
            y_ += 4;
            break;
        case Genre::Paragraphe:
            police(kTimes, 11, 0);
            y_ += 5;
            lignes(e.texte, kGauche, kDroite - kGauche, 14);
            break;
        case Genre::Puce: {
            police(kTimes, 11, 0);
            y_ += 2;
            place(14);
            pdf_.PDFTextOut(QString(QChar(0x2022)), kGauche + 8, y_ + 14 - 3.5);
            lignes(e.texte, kGauche + 20, kDroite - kGauche - 20, 14);
            break;
        }
        case Genre::Message:
            police(kTimes, 11, 1);
            y_ += 5;
            lignes(e.texte, kGauche + 24, kDroite - kGauche - 48, 14);
            break;
        case Genre::Image: {
            const QString chemin = images_ + e.image + QStringLiteral(".jpg");
            const QSizeF t = tailleImage(e);
            if (t.isEmpty()) {
                std::fprintf(stderr, "oka_guide : image %s introuvable\n", qPrintable(chemin));
                ++erreurs;
                break;
            }
            const double w = t.width(), h = t.height();
            police(kHelvetica, 9, 1);
            const QStringList legende = coupe(e.texte, kDroite - kGauche);
            place(h + 16 + 12 * legende.size());
            y_ += 10;
            const double x = (kLargeur - w) / 2;
            pdf_.PDFImage(chemin, x, y_, w, h);
            pdf_.PDFSetLineColor(QStringLiteral("#888888"));
            pdf_.PDFSetLineWidth(0.5);
            pdf_.PDFSetDrawMode(0);
            pdf_.PDFDrawRectangle(x, y_, w, h);
            pdf_.PDFSetTextColor(QStringLiteral("#000000"));
            y_ += h + 2;
            police(kHelvetica, 9, 1);
            for (const QString& l : legende) {
                y_ += 12;
                pdf_.PDFTextOut(l, (kLargeur - largeur(l)) / 2, y_ - 2);
            }
            y_ += 4;
            break;
        }
        }
    }
    pied();
    pdf_.PDFEndPage();
    if (!pdf_.PDFEndDoc())
        ++erreurs;
    return trouve_;
}

bool ecrit(const QString& fichier, const Source& src, const QString& images, const QString& afm,
           const std::vector<Entree>& sommaire, int pagesSommaire, std::vector<Entree>& trouve)
{
    wsPDF pdf(afm);
    pdf.PDFSetUnit(0);
    pdf.PDFFormatPage(0);
    pdf.PDFOrientation(1);
    pdf.PDFSetMargins(0, 0, 0, 0);
    pdf.PDFTitle(src.titre + QStringLiteral(" - ") + src.soustitre);
    pdf.PDFAuthor(QStringLiteral("OKA6"));
    pdf.PDFSubject(QStringLiteral("Guide de l'enseignant"));
    pdf.PDFCreator(QStringLiteral("oka_guide"));
    // The producer text of the installation's settings (configuration.txt of
    // the resources folder, beside the AFM folder Fonts/).
    pdf.PDFProducer(Configuration::charge(QDir(afm).absoluteFilePath(QStringLiteral("..")) + QLatin1Char('/'))
                        .pdfProducteur);
    pdf.PDFUseOutlines(true);
    pdf.PDFLoadAfm(afm);
    if (!pdf.PDFFileName(fichier))
        return false;
    Mise m(pdf, src, images, sommaire, pagesSommaire);
    trouve = m.rend();
    return m.erreurs == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage : oka_guide <guide.txt> <dossier des images> <dossier AFM> <fichier PDF>\n");
        return 2;
    }
    Source src;
    if (!litSource(QFile::decodeName(argv[1]), src)) {
        std::fprintf(stderr, "oka_guide : %s illisible ou vide\n", argv[1]);
        return 1;
    }
    const QString images = QFile::decodeName(argv[2]) + QLatin1Char('/');
    const QString afm = QFile::decodeName(argv[3]) + QLatin1Char('/');

    // Pass 1: the pages of the entries, with a table of contents of the
    // right length (its entries' page numbers are not known yet).
    std::vector<Entree> sommaire;
    for (const Element& e : src.elements)
        if (e.genre == Genre::Chapitre || e.genre == Genre::Section)
            sommaire.push_back({e.texte, e.genre == Genre::Chapitre ? 0 : 1, 0});
    double hauteur = 42;
    int pages = 1;
    for (const Entree& e : sommaire) {
        const double l = e.niveau == 0 ? 19 : 15;
        if (kHaut + hauteur + l > kBas) {
            ++pages;
            hauteur = 0;
        }
        hauteur += l;
    }
    QTemporaryDir tmp;
    std::vector<Entree> trouve;
    if (!ecrit(tmp.path() + QStringLiteral("/brouillon.pdf"), src, images, afm, sommaire, pages, trouve))
        return 1;
    // Pass 2: the real file.
    std::vector<Entree> verif;
    if (!ecrit(QFile::decodeName(argv[4]), src, images, afm, trouve, pages, verif))
        return 1;
    for (size_t i = 0; i < trouve.size(); ++i)
        if (verif.size() != trouve.size() || verif[i].page != trouve[i].page) {
            std::fprintf(stderr, "oka_guide : la mise en page a changé entre les deux passes\n");
            return 1;
        }
    return 0;
}
