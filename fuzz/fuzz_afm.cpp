// AFM files: any bytes read as the metrics of a font, then used by the PDF
// writer to measure and wrap text into cells.
#include "Commun.h"
#include "MetriquesAfm.h"
#include "wsPDF.h"

#include <QDir>

using namespace oka;
using namespace oka::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const QByteArray entree = octets(data, size);
    const std::vector<int> table = pdf::largeursAfm(entree);
    verifie(table.size() == 256, "largeursAfm : taille");
    verifie(table[0] == 0, "largeursAfm : code 0");

    const QString racine = dossierVide(QStringLiteral("afm"));
    const QString polices = racine + QStringLiteral("Fonts/");
    QDir().mkpath(polices);
    ecrit(polices + QStringLiteral("helvetica.AFM"), entree);
    pdf::MetriquesAfm m;
    verifie(m.largeurs(polices, QStringLiteral("Helvetica")) == table, "MetriquesAfm : fichier relu autrement");

    // The text of every code, with blanks and line breaks, measured and
    // wrapped in a narrow cell and a wide one.
    QString texte;
    for (int c = 32; c < 256; ++c) {
        texte += QChar(c);
        if (c % 7 == 0)
            texte += QLatin1Char(' ');
        if (c % 50 == 0)
            texte += QStringLiteral("\r\n");
    }
    wsPDF p(racine);
    p.PDFLoadAfm(polices);
    verifie(p.PDFFileName(racine + QStringLiteral("sortie.pdf")), "PDFFileName");
    p.PDFSetUnit(0);
    p.PDFBeginDoc();
    p.PDFSetFont(0, 11, 0);
    QString police;
    p.PDFGetStringWidth(texte, police, 11);
    p.PDFSetAlignement(3);
    p.PDFCell(texte, 20, 20, 60, 12);
    p.PDFSetAlignement(2);
    p.PDFCell(texte, 20, 200, 400, 12);
    p.PDFSetFont(0, 30, 3);
    p.PDFTextOut(texte.left(40), 30, 700);
    verifie(p.PDFEndDoc(), "PDFEndDoc");
    return 0;
}
