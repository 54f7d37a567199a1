// The module Impression: printing lines of text with Qt's printing support
// (see ImpressionLignes.h). The only code of the programs that links
// QtPrintSupport.
#include "ImpressionLignes.h"

#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace oka {

namespace {

// Prints one entry per line without wrapping, so a long line runs past the right edge. An empty
// list still yields one blank page.
bool imprimeLignes(QPrinter& imprimante, const QStringList& lignes)
{
    QPainter p;
    if (!p.begin(&imprimante))
        return false;
    QFont police(QStringLiteral("Arial"));
    police.setPointSizeF(8);
    p.setFont(police);
    // Measured for the printer: screen metrics would be far too small at its resolution and the
    // lines would overlap.
    const QFontMetrics fm(police, &imprimante);
    const QRect page = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
    const int hauteur = fm.lineSpacing();
    int y = 0;
    for (const QString& ligne : lignes) {
        // Tested before drawing, so no blank page follows the last line. With a height of 1000 and
        // lines of 48, 20 lines fit and the 21st opens a page.
        if (y + hauteur > page.height()) {
            imprimante.newPage();
            y = 0;
        }
        // drawText takes the baseline, hence the ascent added to the line's top.
        p.drawText(0, y + fm.ascent(), ligne);
        y += hauteur;
    }
    return p.end();
}

// Null when there is neither a PDF file named nor a default printer.
std::unique_ptr<QPrinter> imprimanteParDefaut(const QString& document)
{
    const QString fichier = qEnvironmentVariable("OKA_IMPRIMANTE_PDF");
    // A named PDF file wins over any printer; the document name is then unused.
    if (!fichier.isEmpty()) {
        auto imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
        imprimante->setOutputFormat(QPrinter::PdfFormat);
        imprimante->setOutputFileName(fichier);
        return imprimante;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto imprimante = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    imprimante->setDocName(document);
    return imprimante;
}

} // namespace

class ImpressionQt : public QObject, public ImpressionLignes {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OKA_IMPRESSION_LIGNES_IID)
    Q_INTERFACES(oka::ImpressionLignes)

public:
    Issue imprime(const QStringList& lignes, const QString& document) override
    {
        // Chosen anew at each call, so a changed default printer is picked up.
        std::unique_ptr<QPrinter> imprimante = imprimanteParDefaut(document);
        if (!imprimante)
            return Issue::PasImprimante;
        return imprimeLignes(*imprimante, lignes) ? Issue::Imprimee : Issue::Echec;
    }
};

} // namespace oka

#include "Impression.moc"
