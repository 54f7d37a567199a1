// JPEG pictures, links and bookmarks.
#include "FormatPDF.h"
#include "LectureJpeg.h"
#include "OutilsPDF.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <optional>

using namespace oka;
using namespace oka::test;

namespace {
// Ending of the texts PDFImage reports to the user. pdf::analyseJpeg returns its reason without
// this tail, so the tests that call it directly compare the bare sentence.
const QString kImpossible = QStringLiteral("\r\nImpossible d'inclure l'image dans le fichier PDF.");

// A picture of random grey or colour noise, so that its coded data hold
// every byte value.
QByteArray jpegBruit(int largeur, int hauteur, bool gris, int qualite, quint32 graine)
{
    QImage image(largeur, hauteur, gris ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run, so a failing case can be repeated.
    QRandomGenerator g(graine);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            if (gris) {
                const int v = g.bounded(256);
                image.setPixel(x, y, qRgb(v, v, v));
            } else {
                // bounded() excludes its upper limit, so this draws 24 random colour bits. The OR
                // sets the alpha byte to opaque.
                image.setPixel(x, y, 0xFF000000u | g.bounded(0x1000000u));
            }
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter w(&tampon, "jpeg");
    w.setQuality(qualite);
    // An EXPECT and not an ASSERT, because ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(w.write(image));
    return octets;
}

// Gives the index of the 0xFF byte of the first such marker, or -1 when there is none. The search
// starts at 2 to pass the start-of-image marker. It compares raw byte pairs and does not follow
// segment lengths, so it suits pictures made here, whose layout is known.
qsizetype marqueur(const QByteArray& octets, unsigned char code)
{
    for (qsizetype i = 2; i + 1 < octets.size(); ++i)
        if (static_cast<unsigned char>(octets[i]) == 0xFF && static_cast<unsigned char>(octets[i + 1]) == code)
            return i;
    return -1;
}

// Builds a start-of-image marker, one comment segment and then fin. A JPEG segment length is
// big-endian and counts its own two bytes, so the filler is longueurSegment - 2 bytes and fin
// starts at offset 4 + longueurSegment. The length must lie between 2 and 65535. With 293 the
// length bytes are 1 and 37, and fin starts at offset 297.
QByteArray avecCommentaire(qsizetype longueurSegment, const QByteArray& fin)
{
    // The explicit size makes the array exactly these four bytes, with no reliance on a
    // terminating zero.
    QByteArray b("\xFF\xD8\xFF\xFE", 4);
    b.append(char(longueurSegment >> 8));
    b.append(char(longueurSegment & 0xFF));
    b.append(QByteArray(longueurSegment - 2, 'c'));
    b.append(fin);
    return b;
}
} // namespace

// Fixture for the tests that write a whole document. They start it with page(), draw, then call
// termine() and check the objects of the finished file by number. In these tests two objects per
// page plus 16 others come first, then the resources, then one object per placed picture, then the
// pages, then the bookmarks. Adding a page or a picture therefore shifts the numbers expected
// after it.
class Images : public EcriturePDF {
protected:
    wsPDF& page()
    {
        wsPDF& p = nouveau();
        p.PDFOrientation(1);
        p.PDFBeginDoc();
        return p;
    }
    // Writes the bytes under the test's folder and returns the full path, which is what the
    // picture calls take.
    QString fichierJpeg(const QString& nom, const QByteArray& octets)
    {
        const QString f = chemin(nom);
        ecritFichier(f, octets);
        return f;
    }
};

TEST_F(Images, PlacementEtObjetImage)
{
    const QByteArray rouge = jpeg(300, 200, Qt::red);
    // Stops here if the encoder did not put the JFIF segment first.
    ASSERT_EQ(rouge.mid(0, 4), QByteArray("\xFF\xD8\xFF\xE0", 4)) << "a JFIF file";
    const QString f = fichierJpeg(QStringLiteral("rouge.jpg"), rouge);
    wsPDF& p = page();
    EXPECT_EQ(p.PDFImageWidth(f), 300);
    EXPECT_EQ(p.PDFImageHeight(f), 200);
    // With both sizes at 0 a pixel counts as a point. The current position then moves to the far
    // corner of the picture: 20 + 300 and 30 + 200.
    p.PDFImage(f, 20, 30, 0, 0);
    EXPECT_EQ(p.PDFGetX(), 320);
    EXPECT_EQ(p.PDFGetY(), 230);
    // A single zero size is worked out from the other so that the proportions hold: 150 wide gives
    // 200 * 150 / 300 = 100 high, and in the next call 50 high gives 75 wide.
    p.PDFImage(f, 20, 300, 150, 0);
    p.PDFImage(f, 400, 300, 0, 50);
    p.PDFSetUnit(2);
    p.PDFImage(f, 1, 20, 0, 0);   // one pixel per point whatever the unit
    const QList<QByteArray> l = contenu();
    // PDF measures y upwards from the bottom, so the origin is the page height less the top and
    // the picture height: 842 - 30 - 200 = 612. In the last placing only the position is converted
    // from centimetres: 20 cm is 566.93 points, and 842 - 566.93 - 200 = 75.07.
    EXPECT_EQ(l, (QList<QByteArray>{"q", "300.00 0 0 200.00 20.00 612.00 cm /ImgJPEG1 Do Q", "q",
                                    "150.00 0 0 100.00 20.00 442.00 cm /ImgJPEG2 Do Q", "q",
                                    "75.00 0 0 50.00 400.00 492.00 cm /ImgJPEG3 Do Q", "q",
                                    "300.00 0 0 200.00 28.35 75.07 cm /ImgJPEG4 Do Q"}));

    FichierPDF& d = termine();
    // One page: two objects for it and 16 others, so the resources are object 19 and the pictures
    // start at 20.
    const int P = 2 + 14 + 2;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(d.lignes(P + 1 + i),
                  (QList<QByteArray>{QByteArray::number(P + 1 + i) + " 0 obj", "<</Type /XObject", "/Subtype /Image",
                                     "/Filter [/DCTDecode ]", "/Width 300", "/Height 200", "/ColorSpace /DeviceRGB",
                                     "/BitsPerComponent 8", "/Length " + QByteArray::number(rouge.size()),
                                     "/Name /ImgJPEG" + QByteArray::number(i) + ">>"}));
        EXPECT_EQ(d.flux(P + 1 + i), rouge + "\r\n") << "the file, unchanged, stored for each placing";
    }
    // At 72 dots per inch one pixel is one point. (170, 130) is the middle of the first picture,
    // which covers 20 to 320 by 30 to 230, and (10, 130) lies left of it on bare paper. The colour
    // limits leave room for JPEG loss.
    const QImage image = rendu(nom_, 1, 72);
    ASSERT_FALSE(image.isNull());
    const QColor c = image.pixelColor(170, 130);
    EXPECT_GT(c.red(), 240);
    EXPECT_LT(c.green(), 15);
    EXPECT_EQ(image.pixelColor(10, 130), QColor(255, 255, 255));
}

TEST_F(Images, ImageEnNiveauxDeGris)
{
    const QString f = fichierJpeg(QStringLiteral("gris.jpeg"), jpeg(40, 30, QColor(128, 128, 128), true));
    wsPDF& p = page();
    p.PDFImage(f, 10, 10, 40, 30);
    FichierPDF& d = termine();
    EXPECT_EQ(d.valeur(20, "/ColorSpace"), QByteArray("/DeviceGray"));
    EXPECT_EQ(d.valeur(20, "/BitsPerComponent"), QByteArray("8"));
    EXPECT_EQ(d.valeur(20, "/Width"), QByteArray("40"));
}

TEST_F(Images, FichiersRefuses)
{
    QByteArray unite3 = jpeg(30, 20, Qt::blue);
    ASSERT_EQ(unite3.mid(6, 5), QByteArray("JFIF\0", 5));
    // In a JFIF file that starts with its APP0 segment, the name is at offset 6, two version bytes
    // follow, and the density unit is at 13. The standard defines units 0, 1 and 2.
    unite3[13] = 3;
    QByteArray sansFin = jpeg(30, 20, Qt::blue);
    // The end-of-image marker is replaced by two other bytes, so the size stays the same and the
    // missing marker is the sole difference.
    sansFin.chop(2);
    sansFin.append("xx");
    QByteArray sansTrame = jpeg(30, 20, Qt::blue);
    // Turns the baseline frame marker into a Huffman table marker, so the reader reaches no frame
    // header and finds no dimensions.
    sansTrame[marqueur(sansTrame, 0xC0) + 1] = char(0xC4);

    struct Cas {
        QString nom;
        QByteArray octets;   // empty: no file
        QString raison;
        // The expected message quotes the name, so passing the bare name keeps the folder out of
        // it. No file is written for such a case, since the missing extension is enough for the
        // refusal.
        bool seul = false;   // the name alone, without its folder
    };
    const QString nonJpeg = QStringLiteral("Fichier image non JPEG.") + kImpossible;
    // The extension test is case sensitive: photo.JPG holds a valid picture and is refused just
    // like photo.png. The two tronque files are 300 bytes long (4 + 293 + 3 and 4 + 288 + 8) and
    // have valid first and last markers, so they get past the size and marker checks and fail
    // while the segments are being walked.
    const QList<Cas> cas{
        {QStringLiteral("sansextension"), jpeg(30, 20, Qt::blue),
         QStringLiteral("Le fichier image sansextension ne possède pas d'extension.") + kImpossible, true},
        {QStringLiteral("photo.JPG"), jpeg(30, 20, Qt::blue),
         QStringLiteral("Format d'image non supportée.\r\nSeule les images de types JPG sont supportées.") + kImpossible},
        {QStringLiteral("photo.png"), jpeg(30, 20, Qt::blue),
         QStringLiteral("Format d'image non supportée.\r\nSeule les images de types JPG sont supportées.") + kImpossible},
        {QStringLiteral("petit.jpg"), QByteArray(100, '\xFF'), nonJpeg},
        {QStringLiteral("absent.jpg"), QByteArray(), nonJpeg},
        {QStringLiteral("faux.jpg"), QByteArray(300, 'x') + "\xFF\xD9", QStringLiteral("Marqueur de début JPEG ou marqueur de fin JPEG non valide.") + kImpossible},
        {QStringLiteral("sansfin.jpg"), sansFin, QStringLiteral("Marqueur de début JPEG ou marqueur de fin JPEG non valide.") + kImpossible},
        {QStringLiteral("unite3.jpg"), unite3,
         QStringLiteral("Erreur de résolution d'image , l'Opcode est 3Les Opcodes valides sont  0, 1, 2.") + kImpossible},
        // A segment ends 3 bytes before the end: its successor's length lies past the end.
        {QStringLiteral("tronque1.jpg"), avecCommentaire(293, QByteArray("\x00\xFF\xD9", 3)), nonJpeg},
        // A frame header cut by the end of the file.
        {QStringLiteral("tronque2.jpg"), avecCommentaire(288, QByteArray("\xFF\xC0\x00\x11\x08\x00\xFF\xD9", 8)), nonJpeg},
        {QStringLiteral("sanstrame.jpg"), sansTrame, nonJpeg},
    };
    wsPDF& p = page();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom.toStdString());
        const QString f = c.seul ? c.nom : chemin(c.nom);
        if (!c.octets.isEmpty() && !c.seul)
            ecritFichier(f, c.octets);
        const QString& texte = c.raison;
        // Three answers are queued beforehand because the three calls below, PDFImage,
        // PDFImageWidth and PDFImageHeight, each report the same error.
        for (int i = 0; i < 3; ++i)
            ui_->attendMessage(QStringLiteral("Fichier Image - wsPDF 4.0"), texte, Icone::Erreur, Boutons::Ok,
                               Reponse::Ok);
        // A link is given too, so the empty page content checked after the loop also shows that a
        // refused picture writes no link text.
        p.PDFImage(f, 10, 10, 0, 0, QStringLiteral("https://exemple.org"));
        EXPECT_EQ(p.PDFImageWidth(f), 0);
        EXPECT_EQ(p.PDFImageHeight(f), 0);
    }
    FichierPDF& d = termine();
    EXPECT_TRUE(d.contenu(1).isEmpty()) << "nothing placed";
    EXPECT_EQ(d.nombreObjets(), 21);
}

// Well-formed files of every kind are read whatever their coded data hold.
TEST(LectureJpeg, FichiersBienFormes)
{
    // Serves as the seed. It advances even for a picture that is skipped, so the other cases keep
    // their noise if the set of skipped ones changes.
    int n = 0;
    for (const bool gris : {false, true})
        for (const int qualite : {5, 50, 95, 100})
            for (const QSize taille : {QSize(8, 8), QSize(17, 5), QSize(64, 48), QSize(333, 77)}) {
                SCOPED_TRACE(testing::Message() << gris << " " << qualite << " " << taille.width());
                const QByteArray octets = jpegBruit(taille.width(), taille.height(), gris, qualite, ++n);
                // Very small files are left out: the petit.jpg case above shows that a 100-byte
                // file is refused as not being a JPEG before its markers are judged.
                if (octets.size() < 250)
                    continue;
                pdf::ImageJpeg image;
                // An empty reason means the file was accepted.
                EXPECT_EQ(pdf::analyseJpeg(octets, image), QString());
                EXPECT_EQ(image.largeur, taille.width());
                EXPECT_EQ(image.hauteur, taille.height());
                EXPECT_EQ(image.espaceCouleur, gris ? QStringLiteral("DeviceGray") : QStringLiteral("DeviceRGB"));
                EXPECT_EQ(image.bitsParComposante, 8);
                EXPECT_EQ(image.filtre, QStringLiteral("DCTDecode"));
                // The data kept are the whole file, headers included, because a DCTDecode stream
                // in a PDF is a complete JPEG.
                EXPECT_EQ(image.donnees, octets);
                EXPECT_EQ(image.taille, octets.size());
            }
}

TEST(LectureJpeg, EntetesParticuliers)
{
    const QByteArray base = jpegBruit(40, 30, false, 80, 7);
    // Start of the frame header, used by the changes below. The marker code is at +1 and the
    // number of components at +9, after the length, the precision, the height and the width. The
    // offset holds because each change is applied to a fresh copy of base.
    const qsizetype sof = marqueur(base, 0xC0);
    ASSERT_GT(sof, 0);
    struct Cas {
        const char* nom;
        std::function<void(QByteArray&)> change;
        QString raison;
        QString espace;
        int bits;
        // An empty optional and an empty string differ here: {} skips the check, while QString()
        // demands that no unit was read, as in the fill bytes case.
        std::optional<QString> unite;   // none: not checked
    };
    // The colour space follows from the component count alone: 3 gives DeviceRGB, 4 gives
    // DeviceCMYK and 2 is refused. Just that byte is changed, and the component entries after it
    // still describe three.
    const QList<Cas> cas{
        {"unité 0", [](QByteArray& b) { b[13] = 0; }, QString(), "DeviceRGB", 8, "Dots"},
        {"unité 1", [](QByteArray& b) { b[13] = 1; }, QString(), "DeviceRGB", 8, "Dots/inch (DPI)"},
        {"unité 2", [](QByteArray& b) { b[13] = 2; }, QString(), "DeviceRGB", 8, "Dots/cm"},
        {"quatre composantes", [&](QByteArray& b) { b[sof + 9] = 4; }, QString(), "DeviceCMYK", 8, {}},
        {"deux composantes", [&](QByteArray& b) { b[sof + 9] = 2; }, "Fichier image non JPEG.", "", 16, {}},
        {"trame progressive", [&](QByteArray& b) { b[sof + 1] = char(0xC2); }, QString(), "DeviceRGB", 8, {}},
        // Fill bytes: the segment after them is passed over (the JFIF header here).
        {"octets de remplissage", [](QByteArray& b) { b.insert(2, QByteArray(3, '\xFF')); }, QString(), "DeviceRGB",
         8, QString()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QByteArray b = base;
        c.change(b);
        pdf::ImageJpeg image;
        const QString raison = pdf::analyseJpeg(b, image);
        EXPECT_EQ(raison, c.raison);
        // After a refusal the fields of image are not checked, so the colour space and bits given
        // for the two-component case play no part.
        if (raison.isEmpty()) {
            EXPECT_EQ(image.espaceCouleur, c.espace);
            EXPECT_EQ(image.bitsParComposante, c.bits);
            if (c.unite) {
                EXPECT_EQ(image.uniteResolution, *c.unite);
            }
            EXPECT_EQ(image.largeur, 40);
        }
    }
}

TEST_F(Images, LienSurUnTexte)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    // With an empty address the text shown is itself the address. The next call shows one text and
    // links to another.
    p.PDFLink(20, 30, QStringLiteral("https://exemple.org/a"), QString());
    p.PDFLink(20, 60, QStringLiteral("Le site"), QStringLiteral("https://exemple.org/(b)"));
    p.PDFTextOut(QStringLiteral("ensuite"), 20, 90);
    // The widths are asked from the writer so that the expected underline and link areas hold no
    // copied font metrics.
    const double l1 = p.PDFGetStringWidth(QStringLiteral("https://exemple.org/a"), QStringLiteral("Helvetica"), 10);
    const double l2 = p.PDFGetStringWidth(QStringLiteral("Le site"), QStringLiteral("Helvetica"), 10);
    FichierPDF& f = termine();
    const QList<QByteArray> c = f.contenu(1);
    const QList<QByteArray> lien = entre(c, "%DEBUT_LINK/%", "%FIN_LINK/%");
    ASSERT_EQ(lien.size(), 10);
    // The baseline is at 842 - 30 = 812 and the text starts one point right of the given x. The
    // underline is a filled rectangle as wide as the text, and its negative height makes it grow
    // downwards from 810.11.
    EXPECT_EQ(lien.mid(0, 8), (QList<QByteArray>{"q 0 g ", "%DEBUT_TEXT/%", "BT", "21.00 812.00 Td", "/F8 10.00 Tf",
                                                 "(https://exemple.org/a) Tj", "ET", "21.00 810.11 " + pdf::fixe(l1, 2)
                                                     + " " + pdf::fixe(-0.002 * l1, 2) + " re f"}));
    EXPECT_EQ(entre(c, "%DEBUT_TEXT/%", "%FIN_TEXT/%", static_cast<int>(c.lastIndexOf("%DEBUT_TEXT/%"))).size(), 6)
        << "the underline is for the link only";
    const int a1 = static_cast<int>(l1), a2 = static_cast<int>(l2);
    // The clickable area starts at the given x, not at the shifted text, and runs 10 points down:
    // 812 to 802, then 782 to 772. Its right edge uses the text width cut to a whole number.
    // Parentheses in the address are escaped because they delimit PDF strings.
    EXPECT_EQ(f.annotations(20),
              "[<</Type /Annot /Subtype /Link /Rect [20 812 " + QByteArray::number(20 + a1)
                  + " 802] /Border [0 0 0] /A <</S /URI /URI (https://exemple.org/a)>>>>\r\n"
                    "<</Type /Annot /Subtype /Link /Rect [20 782 "
                  + QByteArray::number(20 + a2)
                  + " 772] /Border [0 0 0] /A <</S /URI /URI (https://exemple.org/\\(b\\))>>>>\r\n]");
    EXPECT_LT(f.lignes(20).indexOf("/Resources 19 0 R"), f.lignes(20).indexOf("/Contents 2 0 R"));
}

TEST_F(Images, LiensParPage)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFLink(20, 30, QStringLiteral("https://a.exemple.org"), QString());
    p.PDFLink(20, 60, QStringLiteral("https://b.exemple.org"), QString());
    p.PDFEndPage();
    p.PDFNewPage();
    p.PDFLink(20, 30, QStringLiteral("https://c.exemple.org"), QString());
    p.PDFEndPage();
    p.PDFNewPage();
    FichierPDF& f = termine();
    // Three pages give 6 + 14 + 2 = 22. The resources are object 23 and the pages are 24, 25 and
    // 26, so a link must be listed by the page that was open when it was made.
    const int P = 6 + 14 + 2;
    EXPECT_EQ(f.annotations(P + 2).count("/Subtype /Link"), 2);
    EXPECT_EQ(f.annotations(P + 3).count("/Subtype /Link"), 1);
    EXPECT_NE(f.annotations(P + 3).indexOf("(https://c.exemple.org)"), -1);
    EXPECT_EQ(f.objet(P + 4).indexOf("/Annots"), -1) << "a page without links";
}

TEST_F(Images, LiensDesFormesEtDesImages)
{
    const QString f = fichierJpeg(QStringLiteral("vert.jpg"), jpeg(30, 20, Qt::green));
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFDrawRectangle(40, 100, 100, 50, QStringLiteral("https://exemple.org/rect"));
    // A link on a shape leaves the text colour white, and the position moves to the left edge and
    // the bottom of the shape, 100 + 50.
    EXPECT_EQ(p.PDFGetTextColor(), QStringLiteral("1.000 1.000 1.000 rg"));
    EXPECT_EQ(p.PDFGetX(), 40);
    EXPECT_EQ(p.PDFGetY(), 150);
    p.PDFDrawEllipse(200, 300, 100, 50, QStringLiteral("https://exemple.org/ellipse"));
    p.PDFImage(f, 20, 400, 0, 0, QStringLiteral("https://exemple.org/image"));
    EXPECT_EQ(p.PDFGetTextColor(), QStringLiteral("0.000 0.000 1.000 rg")) << "a picture link turns text blue";
    // Back to black, so the text link below does not inherit the blue left by the picture link.
    p.PDFSetTextColor(0);
    p.PDFLink(20, 500, QStringLiteral("https://exemple.org/texte"), QString());
    FichierPDF& d = termine();
    const QList<QByteArray> c = d.contenu(1);
    // Shapes write an empty underlined text at the link's place.
    const QList<QByteArray> rect = entre(c, "%DEBUT_RECT/%", "%FIN_RECT/%");
    EXPECT_EQ(rect.mid(4, 3), (QList<QByteArray>{"%DEBUT_LINK/%", "q 1.000 1.000 1.000 rg ", "%DEBUT_TEXT/%"}));
    EXPECT_NE(rect.indexOf("46.00 717.00 Td"), -1) << "at (45, 125)";
    EXPECT_NE(rect.indexOf("() Tj"), -1);
    // Object 19 is the resources and 20 the picture, so the page is 21.
    const QByteArray annots = d.annotations(19 + 1 + 1);
    // The rectangle's area starts 5 points in and halfway down the shape, 842 - 125 = 717, and is
    // as wide as the shape. The picture's area is the picture itself: 20 to 50, and 442 down to
    // 422. The text link's area is not listed, as it depends on the font metrics.
    const QList<QByteArray> rects{"[45 717 145 707]", "[150 531 172 521]", "[20 442 50 422]"};
    // Each search starts at the previous match, so the areas must appear in the order of the
    // calls.
    qsizetype depuis = 0;
    for (const QByteArray& r : rects) {
        const qsizetype i = annots.indexOf("/Rect " + r, depuis);
        EXPECT_GT(i, depuis - 1) << r.constData();
        depuis = i;
    }
    EXPECT_EQ(annots.count("/Subtype /Link"), 4);
    for (const char* u : {"rect", "ellipse", "image", "texte"})
        EXPECT_NE(annots.indexOf(QByteArray("(https://exemple.org/") + u + ")"), -1) << u;
}

TEST_F(Images, SignetsEnArbre)
{
    struct Cas {
        QList<std::pair<QString, int>> signets;
        // per item: parent, prev, next, first, last (-1 absent, 99 the root)
        QList<QList<int>> liens;
        // Indexes of the first and last top-level bookmarks, which the outline root points to.
        std::pair<int, int> racine;
    };
    // In the first case B sits under A, so A has B as both first and last child and C as its next
    // sibling. In the last case the levels 1, 3, 1, -2 act as 0, 1, 1, 0: B goes one step below A
    // although it asks for two, C stays beside it, and D returns to the top.
    const QList<Cas> cas{
        {{{"A", 0}, {"B", 1}, {"C", 0}}, {{99, -1, 2, 1, 1}, {0, -1, -1, -1, -1}, {99, 0, -1, -1, -1}}, {0, 2}},
        {{{"A", 0}, {"B", 0}}, {{99, -1, 1, -1, -1}, {99, 0, -1, -1, -1}}, {0, 1}},
        {{{"A", 0}}, {{99, -1, -1, -1, -1}}, {0, 0}},
        {{{"A", 0}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 0}},
         {{99, -1, 4, 1, 3}, {0, -1, 3, 2, 2}, {1, -1, -1, -1, -1}, {0, 1, -1, -1, -1}, {99, 0, -1, -1, -1}},
         {0, 4}},
        // Levels that jump or begin deeper than 0: one step at a time.
        {{{"A", 1}, {"B", 3}, {"C", 1}, {"D", -2}},
         {{99, -1, 3, 1, 2}, {0, -1, 2, -1, -1}, {0, 1, -1, -1, -1}, {99, 0, -1, -1, -1}},
         {0, 3}},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(n);
        // Clears what the previous case left in the fixture before another document is started
        // under its own file name.
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("signets%1.pdf").arg(++n));
        p.PDFOrientation(1);
        p.PDFUseOutlines(true);
        p.PDFBeginDoc();
        double y = 100;
        for (const auto& [titre, niveau] : c.signets) {
            p.PDFSetBookmark(titre, niveau, y);
            y += 10;
        }
        FichierPDF& f = termine();
        // With one page and no picture the page is object 20. The bookmarks follow from 21 in the
        // order they were set, and the root comes after the last of them.
        const int b = 21;
        const int racine = b + static_cast<int>(c.signets.size());
        EXPECT_EQ(f.valeur(f.catalogue(), "/Outlines"), QByteArray::number(racine) + " 0 R");
        EXPECT_EQ(f.lignes(racine), (QList<QByteArray>{QByteArray::number(racine) + " 0 obj",
                                                        "<</Type /Outlines /First " + QByteArray::number(b + c.racine.first) + " 0 R",
                                                        "/Last " + QByteArray::number(b + c.racine.second) + " 0 R>>",
                                                        "endobj"}));
        for (int i = 0; i < c.signets.size(); ++i) {
            QList<QByteArray> attendu{QByteArray::number(b + i) + " 0 obj",
                                      "<</Title (" + c.signets[i].first.toLatin1() + ")"};
            const QList<int>& l = c.liens[i];
            // Turns an index of the table into an object reference: with three bookmarks, 2
            // becomes 23 0 R and 99 becomes the root, 24 0 R.
            const auto numero = [&](int v) { return QByteArray::number(v == 99 ? racine : b + v) + " 0 R"; };
            attendu << "/Parent " + numero(l[0]);
            const char* cles[] = {"/Prev ", "/Next ", "/First ", "/Last "};
            // A missing neighbour or child must leave its key out altogether. The parent is
            // written above without a test because a top-level bookmark has the root as parent.
            for (int k = 1; k < 5; ++k)
                if (l[k] >= 0)
                    attendu << cles[k - 1] + numero(l[k]);
            // The heights were set from 100 in steps of 10, so the second bookmark expects 842 -
            // 110 = 732.00. Count stays 0 even for a bookmark with children.
            attendu << "/Dest [20 0 R /XYZ 0 " + pdf::fixe(842 - 100 - 10 * i, 2) + " null]" << "/Count 0>>"
                    << "endobj";
            EXPECT_EQ(f.lignes(b + i), attendu) << i;
        }
    }
}

TEST_F(Images, SignetsSurPlusieursPages)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFTextOut(QStringLiteral("début"), 20, 45);
    p.PDFSetBookmark(QStringLiteral("Chapitre (1) \\ début"));   // y: the current position, 55
    p.PDFEndPage();
    // The new format applies to the page opened next, which is why the second destination is
    // measured from 792 and the first from 842.
    p.PDFFormatPage(3);
    p.PDFNewPage();
    p.PDFSetBookmark(QStringLiteral("Suite"), 1, 100);
    p.PDFSetUnit(2);   // the outline uses the unit in force at the end
    FichierPDF& f = termine();
    const int P = 4 + 14 + 2;
    // Two pages give P = 20: resources 21, pages 22 and 23, first bookmark 24.
    const int b = P + 1 + 2 + 1;
    // The literal is split after \xe9 because a hexadecimal escape takes in every hex digit that
    // follows, and the b of "but" is one.
    EXPECT_EQ(f.lignes(b)[1], QByteArray("<</Title (Chapitre \\(1\\) \\\\ d\xe9" "but)"));
    // The height was stored as the plain number 55 and is converted at the end as centimetres: 842
    // - 1559.06 = -717.06, below the page. A conversion at the time of the call would give 787.00.
    EXPECT_EQ(f.valeur(b, "/Dest"), "[" + QByteArray::number(P + 2) + " 0 R /XYZ 0 " + pdf::fixe(842 - 55 * 28.346456692913385, 2) + " null]");
    EXPECT_EQ(f.valeur(b + 1, "/Dest"), "[" + QByteArray::number(P + 3) + " 0 R /XYZ 0 " + pdf::fixe(792 - 100 * 28.346456692913385, 2) + " null]");
    // PDFUseOutlines was not called here, so the bookmark objects are written but the catalogue
    // does not refer to them.
    EXPECT_EQ(f.valeur(f.catalogue(), "/Outlines"), QByteArray());
}
