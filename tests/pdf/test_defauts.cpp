// Faults of the writer found on absurd or unusual inputs: widths of a
// metrics file, a missing fonts folder, CMYK pictures, cells in millimetres
// and centimetres, underlined rotated text, a document begun twice.
#include "MetriquesAfm.h"
#include "OutilsPDF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

using namespace oka;
using namespace oka::test;

namespace {

// A 16 x 16 red picture in CMYK with an Adobe marker (APP14), as the
// common image tools write it: its inks are stored inverted.
const char kCmykAdobe[] =
    "\xff\xd8\xff\xee\x00\x0e\x41\x64\x6f\x62\x65\x00\x64\x00\x00\x00\x00\x02\xff\xdb\x00\x43\x00\x02"
    "\x01\x01\x01\x01\x01\x02\x01\x01\x01\x02\x02\x02\x02\x02\x04\x03\x02\x02\x02\x02\x05\x04\x04\x03"
    "\x04\x06\x05\x06\x06\x06\x05\x06\x06\x06\x07\x09\x08\x06\x07\x09\x07\x06\x06\x08\x0b\x08\x09\x0a"
    "\x0a\x0a\x0a\x0a\x06\x08\x0b\x0c\x0b\x0a\x0c\x09\x0a\x0a\x0a\xff\xdb\x00\x43\x01\x02\x02\x02\x02"
    "\x02\x02\x05\x03\x03\x05\x0a\x07\x06\x07\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
    "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
    "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\xff\xc0\x00\x14\x08\x00\x10\x00\x10\x04\x01\x11"
    "\x00\x02\x11\x01\x03\x11\x01\x04\x11\x00\xff\xc4\x00\x16\x00\x01\x01\x01\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x08\x09\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\xff\xc4\x00\x16\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x08\x0a\xff\xc4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\xff\xda\x00\x0e\x04\x01\x00\x02\x11\x03\x11\x04\x00\x00\x3f\x00\xb3\x15"
    "\x63\x3f\xed\xfc\x00\x00\x00\x7f\xff\xd9";

class Defauts : public EcriturePDF {
protected:
    wsPDF& page()
    {
        wsPDF& p = nouveau();
        p.PDFFormatPage(0);
        p.PDFOrientation(1);
        p.PDFBeginDoc();
        return p;
    }
    // The text-showing lines of page 1.
    QList<QByteArray> textes()
    {
        QList<QByteArray> r;
        for (const QByteArray& l : contenu())
            if (l.endsWith(") Tj"))
                r << l;
        return r;
    }
};

} // namespace

// A width far beyond any glyph is kept within bounds, so that no sum or
// product of widths overflows.
TEST(MetriquesAfm, LargeursAbsurdes)
{
    const std::vector<int> t = oka::pdf::largeursAfm(
        "StartCharMetrics 4\r\nC 65 ; WX 2147483648 ;\r\nC 66 ; WX -99999999999 ;\r\nC 67 ; WX 99999999999999999999 ;\r\n"
        "C 68 ; WX 600 ;\r\nEndCharMetrics\r\n");
    ASSERT_EQ(t.size(), 256u);
    EXPECT_EQ(t[68], 600);
    for (int c : {65, 66, 67}) {
        SCOPED_TRACE(c);
        EXPECT_LE(std::abs(t[c]), 100000);
    }
    EXPECT_GT(t[65], 0);
    EXPECT_LT(t[66], 0);
}

TEST_F(Defauts, UneLargeurAbsurdeNeDeborde)
{
    const QString d = chemin(QStringLiteral("polices"));
    QDir().mkpath(d);
    ecritFichier(d + "/Helvetica.afm", "StartCharMetrics 2\r\nC 32 ; WX 278 ;\r\nC 65 ; WX 2147483648 ;\r\nEndCharMetrics\r\n");
    wsPDF& p = nouveau();
    p.PDFLoadAfm(d);
    p.PDFBeginDoc();
    p.PDFSetFont(0, 200, 0);
    const double w = p.PDFGetStringWidth(QStringLiteral("AAAA"), QStringLiteral("Helvetica"), 200);
    EXPECT_GT(w, 0);
    EXPECT_LE(w, 4 * 100000 * 200 / 1000.0);
    p.PDFCell(QStringLiteral("AA AA"), 20, 40, 100, 10, QString());
    // Each letter wider than the cell takes a line of its own; nothing is
    // lost and every number written is a number.
    QByteArray montre;
    for (const QByteArray& t : textes())
        montre += t;
    EXPECT_EQ(montre.count('A'), 4);
    for (const QByteArray& l : contenu()) {
        EXPECT_FALSE(l.contains("nan")) << l.constData();
        EXPECT_FALSE(l.contains("inf")) << l.constData();
    }
}

// Without metrics the text would name a font the document does not
// declare and show nothing: the user is told, and no document is written.
TEST_F(Defauts, SansDossierDePolicesLUtilisateurEstPrevenu)
{
    for (const char* cas : {"absent", "vide"}) {
        SCOPED_TRACE(cas);
        const QString dossier = chemin(QString::fromLatin1(cas) + QStringLiteral("/Fonts"));
        if (QLatin1String(cas) == QLatin1String("vide"))
            QDir().mkpath(dossier);
        const QString vide = chemin(QString::fromLatin1(cas) + QStringLiteral("/application/"));
        QDir().mkpath(vide);
        wsPDF p(vide);
        p.PDFLoadAfm(dossier);
        const QString fichier = chemin(QString::fromLatin1(cas) + QStringLiteral(".pdf"));
        ASSERT_TRUE(p.PDFFileName(fichier));
        ui_->attendMessage(QStringLiteral("Polices - wsPDF 4.0"),
                           QStringLiteral("Aucune police n'a été trouvée : le dossier des polices\r\n") + dossier
                               + QStringLiteral("\r\nne contient aucun fichier de métriques (.afm).\r\n"
                                                "Le document ne peut pas être créé."),
                           Icone::Erreur, Boutons::Ok, Reponse::Ok);
        p.PDFBeginDoc();
        p.PDFSetFont(0, 10, 0);
        p.PDFTextOut(QStringLiteral("rien"), 20, 20);
        EXPECT_FALSE(p.PDFEndDoc());
        EXPECT_FALSE(QFileInfo::exists(fichier));
        EXPECT_FALSE(ui_->resteAttentes());
    }
}

// An Adobe CMYK picture gets the decode array that turns its inks back:
// red shows red, not cyan.
TEST_F(Defauts, UneImageCmykAdobeGardeSesCouleurs)
{
    const QByteArray octets(kCmykAdobe, sizeof(kCmykAdobe) - 1);
    ASSERT_EQ(octets.mid(6, 5), QByteArray("Adobe"));
    const QString f = chemin(QStringLiteral("cmyk.jpg"));
    ecritFichier(f, octets);
    wsPDF& p = page();
    p.PDFImage(f, 20, 30, 160, 160);
    FichierPDF& d = termine();
    const int P = 2 + 14 + 2;
    EXPECT_EQ(d.valeur(P + 2, "/ColorSpace"), QByteArray("/DeviceCMYK"));
    EXPECT_EQ(d.valeur(P + 2, "/Decode"), QByteArray("[1 0 1 0 1 0 1 0]"));
    const QImage image = rendu(nom_, 1, 72);
    ASSERT_FALSE(image.isNull());
    const QColor c = image.pixelColor(100, 110);
    EXPECT_GT(c.red(), 200) << c.name().toStdString();
    EXPECT_LT(c.green(), 80) << c.name().toStdString();
    EXPECT_LT(c.blue(), 80) << c.name().toStdString();
}

// A cell wide enough for its text keeps it on one line whatever the unit,
// and stands where it was asked.
TEST_F(Defauts, CellulesEnMillimetresEtCentimetres)
{
    struct Cas {
        int unite;
        double x, largeur;
        const char* texte;
    } cas[] = {
        {1, 20, 60, "Bonjour tout le monde, voici"},   // 170 points wide for 130 of text
        {2, 2, 8, "Bonjour"},
        {2, 2, 3, "Une phrase bien trop longue pour trois centimètres"},
    };
    int k = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        fichier_.reset();
        wsPDF& p = nouveau(QStringLiteral("cellule%1.pdf").arg(k++));
        p.PDFBeginDoc();
        p.PDFSetUnit(c.unite);
        p.PDFSetFont(0, 10, 0);
        p.PDFCell(QString::fromUtf8(c.texte), c.x, 4, c.largeur, 1, QString());
        const double echelle = c.unite == 1 ? 72 / 25.4 : 72 / 2.54;
        const double largeurTexte = p.PDFGetStringWidth(QString::fromUtf8(c.texte), QStringLiteral("Helvetica"), 10);
        const QList<QByteArray> t = textes();
        if (largeurTexte < c.largeur * echelle - 6) {
            EXPECT_EQ(t.size(), 1);
        } else {
            // Cut at the blanks, several words a line.
            EXPECT_GT(t.size(), 1);
            EXPECT_LT(t.size(), 6);
        }
        // The text starts inside the cell, one margin from its left side.
        const QList<QByteArray> l = contenu();
        for (const QByteArray& ligne : l) {
            if (!ligne.endsWith(" Td"))
                continue;
            const double x = ligne.split(' ').value(0).toDouble();
            EXPECT_GE(x, c.x * echelle - 0.01) << ligne.constData();
            EXPECT_LE(x, c.x * echelle + 12) << ligne.constData();
        }
    }
}

// The underline of a rotated text turns with it: at 90 degrees both run
// up the page, and nothing is drawn across it.
TEST_F(Defauts, LeSoulignementTourneAvecLeTexte)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 20, 3);
    p.PDFSetRotation(90);
    p.PDFTextOut(QStringLiteral("Souligné et tourné"), 200, 600);
    const QImage image = rendu((termine(), nom_), 1, 72);
    ASSERT_FALSE(image.isNull());
    int gauche = image.width(), droite = -1, haut = image.height(), bas = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                gauche = std::min(gauche, x);
                droite = std::max(droite, x);
                haut = std::min(haut, y);
                bas = std::max(bas, y);
            }
    ASSERT_GE(droite, 0);
    EXPECT_LT(droite - gauche, 40) << gauche << "-" << droite;   // one line of 20 points, on its side
    EXPECT_GT(bas - haut, 120);
}

// A second PDFBeginDoc is refused: one header, a readable file.
TEST_F(Defauts, UnDocumentNeCommenceQuUneFois)
{
    wsPDF& p = page();
    p.PDFSetFont(0, 10, 0);
    p.PDFTextOut(QStringLiteral("avant"), 20, 20);
    p.PDFBeginDoc();
    p.PDFTextOut(QStringLiteral("après"), 20, 40);
    FichierPDF& f = termine();
    EXPECT_EQ(f.octets().count("%PDF-"), 1);
    EXPECT_EQ(f.octets().count("/Type /Catalog"), 1);
    EXPECT_EQ(textes().size(), 2);
    EXPECT_TRUE(qpdfAccepte(nom_));
}
