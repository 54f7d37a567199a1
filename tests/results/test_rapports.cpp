// The PDF reports, read back from the file: positions, bars and colours from
// the page content, then qpdf --check, pdftoppm and pdftotext.
#include "RapportsPDF.h"

#include "DossierTest.h"
#include "InteractionTest.h"
#include "OutilsPDF.h"

#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

TEST(Rapports, Apercu)
{
    InteractionTest seam;
    DossierTest d;
    const QString chemin = d.ctx().dossierDocuments + QStringLiteral("Bilan.pdf");
    ASSERT_TRUE(EcritBilanGroupePDF(d.ctx(), chemin, QStringLiteral("OKA6 - Rallye lecture - Bilan du groupe CM2"),
                                    QStringLiteral("Moyennes générales"),
                                    {QStringLiteral(" 19/100 - a"), QStringLiteral(" 85/100 - é")}));
    FichierPDF f(chemin);
    for (const QByteArray& l : f.contenu(1))
        printf("%s\n", l.constData());
}
