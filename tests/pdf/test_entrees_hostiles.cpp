// Metrics and pictures from files that lie: inputs the fuzz targets found
// (fuzz/), kept as cases of the normal suite.
#include "MetriquesAfm.h"
#include "OutilsPDF.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace oka;
using namespace oka::test;

namespace {
class Hostiles : public EcriturePDF {};
}

// An AFM file whose widths do not fit an int once multiplied by the font
// size (found by fuzz_afm): each such character is wider than any cell, so
// the cell is cut before each of them, one character per line.
TEST_F(Hostiles, LargeurImmenseDansUneCellule)
{
    const QString d = chemin(QStringLiteral("metriques"));
    QDir().mkpath(d);
    ecritFichier(d + "/Helvetica.afm",
                 "StartCharMetrics 3\r\nC 32 ; WX 278 ; N space ;\r\nC 97 ; WX 999999999999 ; N a ;\r\n"
                 "C 98 ; WX 556 ; N b ;\r\nEndCharMetrics\r\n");
    EXPECT_EQ(pdf::largeursAfm("StartCharMetrics\r\nC 97 ; WX 999999999999 ; N a ;\r\nEndCharMetrics\r\n")[97],
              100000);   // an absurd width is kept at the writer's bound
    wsPDF& p = nouveau();
    p.PDFLoadAfm(d);
    p.PDFBeginDoc();
    p.PDFSetFont(0, 11, 0);
    p.PDFSetAlignement(1);
    p.PDFCell(QStringLiteral("aaa"), 20, 20, 60, 12, QString());
    const QList<QByteArray> l = entre(contenu(), "%DEBUT_CELL/%", "%FIN_CELL/%");
    EXPECT_EQ(l.count("(a) Tj"), 3) << l.join('\n').toStdString();
    EXPECT_EQ(l.count("(aaa) Tj"), 0);
}
