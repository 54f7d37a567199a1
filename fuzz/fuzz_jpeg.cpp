// JPEG pictures: any bytes walked as JPEG segments; a picture accepted is
// then placed in a PDF document.
#include "Commun.h"
#include "LectureJpeg.h"
#include "wsPDF.h"

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QByteArray entree = octets(data, size);
    pdf::ImageJpeg image;
    const QString refus = pdf::analyseJpeg(entree, image);
    if (!refus.isEmpty())
        return 0;
    verifie(image.largeur > 0 && image.hauteur > 0, "image acceptée sans taille");
    verifie(image.largeur <= 65535 && image.hauteur <= 65535, "taille hors du cadre");
    verifie(image.donnees == entree && image.taille == entree.size(), "données changées");
    verifie(!image.espaceCouleur.isEmpty() && image.bitsParComposante > 0, "couleurs");

    const QString racine = dossierVide(QStringLiteral("jpeg"));
    const QString fichier = racine + QStringLiteral("image.jpg");
    ecrit(fichier, entree);
    pdf::ImageJpeg relue;
    verifie(pdf::litJpeg(fichier, relue).isEmpty() && relue.largeur == image.largeur, "litJpeg");
    wsPDF p(racine);
    // The delivered metrics: a document is only begun with fonts to name.
    p.PDFLoadAfm(QStringLiteral(OKA_POLICES));
    verifie(p.PDFFileName(racine + QStringLiteral("sortie.pdf")), "PDFFileName");
    p.PDFSetUnit(1);
    p.PDFBeginDoc();
    p.PDFImageWidth(fichier);
    p.PDFImageHeight(fichier);
    p.PDFImage(fichier, 10, 10, 0, 0);
    p.PDFImage(fichier, 10, 100, 50, 0, QStringLiteral("https://example.org/"));
    p.PDFImage(fichier, 10, 200, 0, 40);
    verifie(p.PDFEndDoc(), "PDFEndDoc");
    return 0;
}
